// A building's death: destruction for one marked to be destroyed, else capture by the side that
// hit it hardest in the last five seconds. The host decides the capture and tells the other
// players (message 332); every machine applies it the same way. Also the notices the local player
// gets when his buildings are attacked, lost or wrecked.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cPortal.h"
#include "Game/GameData/cResourceEvent.h"
#include "Game/GameData/cVillage.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Objects/cPortalInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

const int32_t kTallyWindow = 5000;
const int16_t kCaptureId = 332;

std::string DisplayName(cBuildingInstance* building) {
  char name[128];
  building->GetDisplayName(name, sizeof name, nullptr, 0);
  return name;
}

void Notice(const std::string& text, const cBuildingInstance* at) {
  if (at) {
    const GridPos cell = at->m_gridPos;
    PostNotice(text.c_str(), &cell);
  } else {
    PostNotice(text.c_str(), nullptr);
  }
}

void Log(const char* format, int32_t a, int32_t b) {
  char line[160];
  std::snprintf(line, sizeof line, format, a, b);
  cNetContext::GetCurrent()->Machine().Log("%s", line);
}

}  // namespace

int16_t cBuildingInstance::DecideCapturer() {
  const int32_t now = building_lookup::GameNow();
  int16_t best = -1;
  for (int16_t i = 0; i < 8; ++i) {
    if (static_cast<int64_t>(now) - m_lastHitBySide[i] >= kTallyWindow) continue;
    if (best == -1) {
      best = i;
      continue;
    }
    const int16_t d = m_damageBySide[i];
    if (best == m_side && i != m_side && d > 0) {
      best = i;
    } else if (d > 0 && (d > m_damageBySide[best] ||
                         (d == m_damageBySide[best] && m_lastHitBySide[i] > m_lastHitBySide[best]))) {
      best = i;
    }
  }
  if (best == -1) {
    m_alive = 1;
    m_noAutoSpawn = 0;
    return 8;
  }
  return best == m_side ? int16_t(8) : best;
}

void cBuildingInstance::Die(cMapObjectActiveInstance* killer) {
  cMapObjectActiveInstance::Die(killer);
  m_production.CancelAll();
  const int32_t killerId = killer ? killer->m_id : -1;
  if (m_parent != kNoInstance) {
    // This building counts as complete for its parent's test.
    const uint8_t complete = m_complete;
    m_complete = 1;
    if (cBuildingInstance* parent = building_lookup::BuildingById(m_parent))
      if (parent->AllAttachedComplete()) parent->m_attachReady = 1;
    m_complete = complete;
  }
  if (cPortalInstance* portal = dynamic_cast<cPortalInstance*>(this)) portal->ReleasePendingBuilding();
  if (m_kind == BK_SITE && m_garrisonGroup != -1)
    if (UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(m_garrisonGroup))
      for (int16_t i = 0; i < group->GetCount(); ++i)
        if (cArmyInstance* unit = group->GetUnit(i)) {
          const int32_t damage = static_cast<int32_t>(unit->m_stats.m_life / 2.0f);
          if (damage > 0 && killer) unit->TakeDamage(killerId, damage);
        }
  ClearGarrison();

  const bool local = m_side == cGameMode::Get().GetLocalSide();
  if (m_destroyOnDeath) {
    cObjectListeners::BuildingDestroyed(*this);
    Deselect();
    HoverOff();
    building_lookup::RunTypeScript(this, cBuildingEventScripts::ON_DESTROY, m_id, killerId, 0, 2);
    building_lookup::RunSlot(m_scripts, cBuildingEventScripts::ON_DESTROY, m_id, killerId, 0, 2);
    Explode(killer);
    const int32_t race = GetRace();
    if (local && ((race == 0 && HasFlag(UF_MORTAL)) || (race == 1 && HasFlag(UF_DEMON))))
      Notice(FormatText(NoticeTagText("[BEING_DESTROYED]"), {DisplayName(this).c_str()}), this);
    return;
  }

  const std::string name = DisplayName(this);
  const int32_t race = GetRace();
  if (local) {
    const char* tag = nullptr;
    if (m_kind == BK_LAIR) tag = "[BEING_CAPTURED_LAIR]";
    if (m_kind == BK_CITY) tag = race == 1 ? "[BEING_CAPTURED_CONVERT]" : "[BEING_CAPTURED_CITY]";
    if (m_kind == BK_VILLAGE) tag = race == 1 ? "[BEING_CAPTURED_CONVERT]" : "[BEING_CAPTURED_VILLAGE]";
    if (tag) Notice(FormatText(NoticeTagText(tag), {name.c_str()}), this);
  } else if (m_side == 8 && killer && killer->m_side != 8 && killer->m_side != cGameMode::Get().GetLocalSide() &&
             (m_kind == BK_LAIR || m_kind == BK_CITY || m_kind == BK_VILLAGE)) {
    const NoticeSide by = NoticeSideName(killer->m_side);
    const char* tag = by.named ? "[ENEMY_CAPTURED_NEUTRAL_BUILDING]" : "[ENEMY_CAPTURED_NEUTRAL_BUILDING2]";
    Notice(FormatText(NoticeTagText(tag), {by.text, name}), nullptr);
  }
  const float maxLife = m_stats.m_maxLife[cObjectStats::FINAL];
  m_stats.m_life = m_kind == BK_STRATEGIC_POINT ? maxLife : maxLife * 0.25f;
  // Who takes the building is the host's to decide, from the tally it keeps; its capture tells
  // every other machine.
  if (cHostOutbox::Level().Decides()) {
    int16_t side = DecideCapturer();
    if (side == 8) {
      if (killer && killer->m_side != m_side) side = killer->m_side;
      m_alive = 1;
      m_noAutoSpawn = 0;
    }
    Capture(side, killer);
  }
  cModificationManager::GetInstance()->ApplyToObject(m_id);
  OnAttached();
  cObjectListeners::UnitAbilitiesChanged();
}

void cBuildingInstance::Capture(int16_t side, cMapObjectActiveInstance* capturer) {
  ApplyCapture(side, capturer);
  cCaptureMessage message;
  message.building = m_id;
  message.capturer = capturer ? capturer->m_id : -1;
  message.side = side;
  message.time = building_lookup::GameNow();
  message.regrown = m_regrowPass == message.time ? 1 : 0;
  cHostOutbox::Level().Tell(kCaptureId, message);
}

void cBuildingInstance::ApplyCapture(int16_t side, cMapObjectActiveInstance* capturer) {
  const int16_t old = m_side;
  ClearGarrison();
  building_lookup::RunTypeScript(this, cBuildingEventScripts::ON_CAPTURE, m_id, side, 0, 2);
  if (capturer) GrantResourceEvent(RESOURCE_EVENT_CAPTURE, capturer->m_side);
  m_alive = m_collapsing ? 0 : 1;
  // A repair in progress belongs to the old owner.
  if (side != old) m_repairing = 0;
  const bool wasSelected = m_selected != 0;
  const int32_t race0 = old == 8 ? GetRace() : 0;
  UnlinkSide();
  ChangeSide(side, old, 0);
  LinkSide(side);
  m_production.m_side = side;
  StartNamedEffect("Capture", m_position);

  cGameSide* newSide = cGameScenarioData::GetInstance()->GetGameSide(side);
  cGameSide* oldSide = cGameScenarioData::GetInstance()->GetGameSide(old);
  if (newSide && newSide->m_startCity == -1) newSide->m_startCity = m_id;
  const bool raceChanges =
      (old == 8 && newSide && newSide->m_race != race0) || (newSide && oldSide && newSide->m_race != oldSide->m_race);
  if (raceChanges) {
    // Dying detaches each one from this building, so the list is taken first.
    std::vector<cBuildingInstance*> family;
    for (InstanceId id : m_attached)
      if (cBuildingInstance* child = building_lookup::BuildingById(id)) family.push_back(child);
    for (cBuildingInstance* child : family) {
      child->m_destroyOnDeath = 1;
      const cPortal* portal = dynamic_cast<const cPortal*>(child->m_type);
      if (child->m_kind == BK_PORTAL && portal && portal->m_own.downgrade) child->m_attachFlag = 0;
      child->Die(nullptr);
    }
  } else {
    for (size_t i = 0; i < m_attached.size(); ++i)
      if (cBuildingInstance* child = building_lookup::BuildingById(m_attached[i])) child->ApplyCapture(side, capturer);
  }
  char sound[160];
  std::snprintf(sound, sizeof sound, "%sCapture.wav", "Assets\\Sounds\\Buildings\\");
  PlayWorldSoundAt(sound, m_position);
  std::memset(m_sideBytes, 0, sizeof m_sideBytes);
  std::memset(m_damageBySide, 0, sizeof m_damageBySide);
  std::memset(m_lastHitBySide, 0, sizeof m_lastHitBySide);
  if (wasSelected) {
    cListManager::GetInstance()->ClearSelection();
    Select();
  }
  if (side != 8) ReleaseAgents(side);
  if (m_kind == BK_CITY || m_kind == BK_VILLAGE) {
    if (newSide) AddSidePopulation(side, m_initialPopulation);
    if (oldSide) AddSidePopulation(old, -m_initialPopulation);
  }
  const cVillage* village = dynamic_cast<const cVillage*>(m_type);
  if (m_kind == BK_VILLAGE && village && village->m_own.isCamp) {
    if (!m_campRecord) m_campRecord.reset(new CampRecord());
    *m_campRecord = CampRecord();
    if (side >= 0 && side <= 7) {
      m_campRecord->captured[side] = 1;
      m_campRecord->countdown[side] = 60000;
    }
  }
  cStatisticsManager::AddStat(5, side, -1, -1, -1, 1);
  cStatisticsManager::AddStat(6, old, -1, -1, -1, 1);
  building_lookup::RunSlot(m_scripts, cBuildingEventScripts::ON_CAPTURE, m_id, side, 0, 2);
}

void cBuildingInstance::NotifyUnderAttack(int16_t) {
  if (m_side != cGameMode::Get().GetLocalSide()) return;
  const int32_t race = GetRace();
  const char* tag = nullptr;
  if (m_kind == BK_LAIR) tag = "[UNDERATTACK_LAIR]";
  if (m_kind == BK_CITY) tag = race == 1 ? "[UNDERATTACK_CONVERT]" : "[UNDERATTACK_CITY]";
  if (m_kind == BK_VILLAGE) tag = race == 1 ? "[UNDERATTACK_CONVERT]" : "[UNDERATTACK_VILLAGE]";
  if (tag) Notice(FormatText(NoticeTagText(tag), {DisplayName(this).c_str()}), this);
  if (cObjectSoundPlayer* sound = cObjectSoundPlayer::Get())
    sound->PlayScreenSound("Assets\\Sounds\\Armies\\LevelUp.wav", -1, -1, -1, -1);
}

namespace {

// The host's capture at its time. Captured here later than there, the building takes its new
// side as of that time and its life grows from it at once, through this machine's last pass,
// from the host's pass at that time or the next as the host's grew; a building that fell here to
// the host's hit keeps that hit in its tally, as the host counted it after the capture that the
// hit brought. One that stood here through that hit (its life grew on while the hit travelled,
// and kept it above the fall) falls now, as of the host's time: the host's word says the hit
// took it.
void ApplyHostsCapture(const cCaptureMessage& message) {
  cBuildingInstance* building = building_lookup::BuildingById(message.building);
  if (!building) return;
  cGameTimer* clock = cGameTimer::GetInstance();
  const int32_t now = clock->m_total;
  const bool fell = !building->m_alive;
  const int16_t side = building->m_side;
  const int16_t hitSide = building->m_lastHitSide;
  const bool stoodTheHit = !fell && !building->m_destroyOnDeath && hitSide >= 0 && hitSide <= 8 &&
                           building->m_lastHitBySide[hitSide] == message.time;
  const int32_t hitAmount = building->m_lastHitAmount;
  int16_t tally[9];
  int32_t lastHit[9];
  std::memcpy(tally, building->m_damageBySide, sizeof tally);
  std::memcpy(lastHit, building->m_lastHitBySide, sizeof lastHit);
  if (message.time < now) clock->m_total = message.time;
  cMapObjectActiveInstance* capturer = building_lookup::ObjectById(message.capturer);
  if (stoodTheHit) building->Die(capturer);
  building->ApplyCapture(static_cast<int16_t>(message.side), capturer);
  clock->m_total = now;
  if (fell) {
    std::memcpy(building->m_damageBySide, tally, sizeof tally);
    std::memcpy(building->m_lastHitBySide, lastHit, sizeof lastHit);
  } else if (stoodTheHit) {
    building->m_damageBySide[hitSide] = static_cast<int16_t>(std::clamp<int32_t>(hitAmount, INT16_MIN, INT16_MAX));
    building->m_lastHitBySide[hitSide] = message.time;
  }
  if (fell || stoodTheHit) {
    // The host's striker gave up its order on the building it took.
    cArmyInstance* striker = dynamic_cast<cArmyInstance*>(building_lookup::ObjectById(message.capturer));
    if (striker && building->m_side != side) striker->m_orders.RemoveAt(0);
  }
  const int32_t lastPass = cActiveObjectInstanceManager::GetInstance()->m_previousTickTime;
  if (message.time > lastPass) return;
  building->m_countsFrom = message.regrown ? message.time : message.time - clock->m_scaledDelta;
  building->CatchUpToLastStep();
}

}  // namespace

// The host's capture, as every other machine applies it. The dispatcher has taken it from the
// host alone; what it names is still checked here, as every received id is. One dated ahead of
// this machine's clock waits for it, behind the hit that brought it.
void HandleNetMessage(int16_t id, uint32_t sender, const cCaptureMessage& message) {
  cBuildingInstance* building = building_lookup::BuildingById(message.building);
  if (!building || message.side < 0 || message.side > 8) {
    Log("capture from player %d dropped: no building %d or no such side", static_cast<int32_t>(sender),
        message.building);
    return;
  }
  (void)id;
  if (message.time > building_lookup::GameNow() &&
      cNetContext::GetCurrent()->HoldRecord<cCaptureMessage, &ApplyHostsCapture>(message, sender))
    return;
  ApplyHostsCapture(message);
}

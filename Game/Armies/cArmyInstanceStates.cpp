// The states that interrupt whatever an army was doing and end by picking its task up again:
// thrown, landing, knocked down, a scripted custom animation; and the casting of a spell.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameTimer.h"

namespace {
// Gravity of a throw, world units per ms².
constexpr float kGravity = -0.0006f;

// The display's own animation of the slot, without the idle it falls back to.
bool HasAnimation(const cMapObjectDisplay* display, int32_t slot) {
  const char* name = display ? display->m_animationName[slot].GetText() : nullptr;
  return name && name[0] && std::strcmp(name, "Undefined_Anim") != 0;
}
}  // namespace

bool cArmyInstance::KnockBack(int32_t hitLevel, int32_t force) {
  const int32_t level = m_type ? m_type->m_stats.m_knockdownLevel : 100;
  if (hitLevel < level) return false;
  if (!HasAnimation(m_display, ACTION_THROWN)) return false;
  if (m_animAction == ACTION_DYING || m_animAction == ACTION_THROWN || m_animAction == ACTION_LANDING) return false;
  float velocity[3] = {0.0f, 0.0f, 0.0f};
  // Game data may set the level to -1 (anything knocks it down); the throw then counts from 0.
  if (force > 0)
    velocity[2] = std::sqrt(static_cast<float>(static_cast<int64_t>(force) + 1) /
                            static_cast<float>(std::max<int64_t>(level, 0) + 1)) *
                  0.12f;
  // The host decides the throw, which every machine, the host's too, plays through its handler;
  // a client only reports what the host's word will bring.
  ObjectsMessages::SendKnockdown(m_id, -1, hitLevel, velocity);
  return true;
}

void cArmyInstance::Throw(int32_t, const float velocity[3]) {
  PlayAnimation(ACTION_THROWN, nullptr);
  for (int i = 0; i < 3; ++i) {
    m_throwVelocity[i] = velocity[i];
    m_throwStart[i] = m_position[i];
  }
}

bool cArmyInstance::KnockDown(int32_t ms) {
  if (m_animAction == ACTION_DYING || m_animAction == ACTION_THROWN || m_animAction == ACTION_LANDING ||
      m_animAction == ACTION_KNOCKED_DOWN)
    return false;
  m_knockedDownUntil = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(Now()) + ms, INT32_MAX));
  PlayAnimation(ACTION_KNOCKED_DOWN, nullptr);
  return true;
}

void cArmyInstance::PlayLanding() { PlayAnimation(ACTION_LANDING, nullptr); }

void cArmyInstance::UpdateThrown(int32_t now) {
  const float t = static_cast<float>(static_cast<int64_t>(now) - m_animStart);
  float d[3];
  for (int i = 0; i < 3; ++i) d[i] = m_throwVelocity[i] * t;
  d[2] += 0.5f * kGravity * t * t;
  // Never below where the throw began.
  if (d[2] < 0.0f) d[2] = 0.0f;
  for (int i = 0; i < 3; ++i) m_position[i] = m_throwStart[i] + d[i];
  if (m_actor) m_actor->set_position(m_position[0], m_position[1], m_position[2]);
  if (now >= m_animEnd && d[2] == 0.0f) {
    if (HasAnimation(m_display, ACTION_LANDING))
      PlayLanding();
    else
      ProcessAction();
  }
}

void cArmyInstance::UpdateLanding(int32_t now) {
  if (now >= m_animEnd) ProcessAction();
}

namespace {
// A timed pose held until its own end time: played again while time is left.
void HoldPose(cArmyInstance* army, int32_t now, int32_t state, int32_t& until) {
  if (now < army->m_animEnd) return;
  if (now < until) {
    army->PlayAnimation(state, nullptr);
    return;
  }
  until = -1;
  army->ProcessAction();
}
}  // namespace

void cArmyInstance::UpdateKnockedDown(int32_t now) { HoldPose(this, now, ACTION_KNOCKED_DOWN, m_knockedDownUntil); }

void cArmyInstance::UpdateCustomAnimation(int32_t now) { HoldPose(this, now, ACTION_CUSTOM, m_customAnimationUntil); }

// --- casting ------------------------------------------------------------------------------

void cArmyInstance::SetPendingSpell(uint8_t flag, int16_t spellId, int16_t x, int16_t y, int32_t castAt) {
  if (!m_pendingSpell) m_pendingSpell.reset(new (std::nothrow) PendingSpell());
  if (!m_pendingSpell) return;
  m_pendingSpell->m_flag = flag;
  m_pendingSpell->m_spellId = spellId;
  m_pendingSpell->m_target = GridPos(x, y);
  m_pendingSpell->m_castAt = castAt;
  m_pendingSpell->m_castDone = 0;
}

void cArmyInstance::StartCasting() {
  if (!m_pendingSpell || m_pendingSpell->m_flag) return;
  const GridPos target = m_pendingSpell->m_target;
  if (!target.IsNone() && target.x != m_gridPos.x && target.y != m_gridPos.y) {
    const float angle = std::atan2(target.y * 60.0f - m_position[1], target.x * 60.0f - m_position[0]);
    // The parts hang from the actor's bones and turn with it.
    if (m_actor) m_actor->set_heading(angle);
  }
  const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(m_pendingSpell->m_spellId);
  PlayAnimation(ACTION_CASTING, spell ? spell->AnimName : nullptr);
}

void cArmyInstance::ContinueCasting() {
  if (m_pendingSpell) return StartCasting();
  SetAction(ACTION_IDLE, -1, -1, nullptr);
  ProcessAction();
}

void cArmyInstance::UpdateCasting(int32_t now) {
  if (!m_pendingSpell) return ProcessAction();
  if (m_pendingSpell->m_flag) return;
  cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(m_pendingSpell->m_spellId);
  if (!spell) {
    m_pendingSpell.reset();
    return ProcessAction();
  }
  const bool due =
      static_cast<int64_t>(now) >= static_cast<int64_t>(m_animStart) + spell->CastDelay || now >= m_animEnd;
  if (!m_pendingSpell->m_castDone && due) {
    m_pendingSpell->m_castDone = 1;
    // Much may have changed since the order: the army's power, its distance to the target, what
    // the spell's own test says and whether its effect still exists.
    const GridPos target = m_pendingSpell->m_target;
    if (SpellManager::GetInstance()->CanCastSpellAt(m_pendingSpell->m_spellId, m_id, target.Packed()) != 1)
      return ProcessAction();
    // The spell takes effect at the same point of the cast on every machine; the cast began at
    // the caster's machine's time, whenever it reached this one.
    const int64_t castAt = m_pendingSpell->m_castAt != -1 ? m_pendingSpell->m_castAt : m_animStart;
    const int64_t into = std::min<int64_t>(spell->CastDelay, static_cast<int64_t>(m_animEnd) - m_animStart);
    const int64_t effect = castAt + std::max<int64_t>(0, into);
    if (spell->PowerCost > 0)
      PayPower(spell->PowerCost, static_cast<int32_t>(std::min<int64_t>(effect, now)),
               cActiveObjectInstanceManager::GetInstance()->m_previousTickTime,
               cGameTimer::GetInstance()->m_scaledDelta);
    if (spell->CoolDown > 0) {
      m_spellCooldowns.push_back(
          {m_pendingSpell->m_spellId, static_cast<int32_t>(std::min<int64_t>(effect + spell->CoolDown, INT32_MAX))});
    }
    if (!spell->OnActivateFunc.IsEmpty())
      spell->OnActivateFunc.Call(ScriptValue(m_id), ScriptValue(static_cast<int32_t>(target.x)),
                                 ScriptValue(static_cast<int32_t>(target.y)), ScriptValue(spell->EffectiveRadius));
    cStatisticsManager::AddStat(STAT_SPELLS_CAST, m_side, 0, 0, 0, 1);
    if (now < m_animEnd) return;
  }
  if (now < m_animEnd) return;
  m_pendingSpell.reset();
  ProcessAction();
}

// --- leaving a building -------------------------------------------------------------------

cBuildingInstance* cArmyInstance::GarrisonBuilding() const {
  return m_garrisonBuildingId == kNoInstance ? nullptr : building_lookup::BuildingById(m_garrisonBuildingId);
}

// The player's machine lets its army out at once, by the door as it finds it, and asks the host;
// the host's word then says where the army stands, which is where every machine puts it. Each
// machine finding the cell by the door from its own map put the army on other cells where the host
// had stepped another army beside the door; and where the army was still on its way in on the
// host, the host's word of its cell brings it back to where the host stopped it.
void cArmyInstance::RunOnUnGarrisonScripts() {
  // Another player's army comes out here only by the host's word: a copy that acted on an order
  // it holds here stood outside while the host and its player kept it in, or the other way round.
  if (!IsLocallyControlled() && !cHostOutbox::Level().Decides()) {
    SetAction(ACTION_IDLE, -1, -1, nullptr);
    return;
  }
  cBuildingInstance* building = GarrisonBuilding();
  if (building) {
    building->UngarrisonUnit(m_id);
    if (IsLocallyControlled()) ObjectsMessages::AskToLeave(m_id);
  }
  ObjectsMessages::TellLeft(m_id, IsOnMap() ? m_gridPos : GridPos(), Now());
  FinishLeaving(building ? building->m_id : -1);
}

void cArmyInstance::FinishLeaving(int32_t buildingId) {
  SetAction(ACTION_IDLE, -1, -1, nullptr);
  ProcessAction();
  const ScriptValue args[2] = {ScriptValue(m_id), ScriptValue(buildingId)};
  CallEventScripts(cArmyEventScripts::ON_UNGARRISON, args, 2);
}

void cArmyInstance::TakeHostsLeaving(GridPos cell) {
  if (cBuildingInstance* building = GarrisonBuilding()) {
    building->LeaveGarrisonAt(m_id, cell);
    FinishLeaving(building->m_id);
    return;
  }
  // Out already, by the door as this machine found it, or never in: it stands where the host has it.
  if (cell.IsNone() || m_gridPos == cell) return;
  if (!PlaceAtCell(cell, 1) && IsOnMap()) TakeHeldCell(cell);
}

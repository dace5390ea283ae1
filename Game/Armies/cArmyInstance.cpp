#include "Game/Armies/cArmyInstance.h"

#include <algorithm>
#include <climits>

#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/GameData/NameGenerator.h"
#include "Game/GameData/cArmy.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cMapGridOccupants.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"

cMapSystem* cArmyInstance::Map() { return cMapSystem::GetInstance(); }

PathFinder& cArmyInstance::Finder() { return *PathFinder::GetInstance(); }

int32_t cArmyInstance::Now() { return cGameTimer::GetInstance()->m_total; }

int32_t cArmyInstance::SaturatingSub(int32_t value, int32_t amount) {
  const int64_t d = static_cast<int64_t>(value) - amount;
  return d < INT32_MIN ? INT32_MIN : (d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d));
}

cArmyInstance::cArmyInstance() : m_unitAI(this), m_orders(this) {
  m_activeKind = KIND_ARMY;
  m_deathTime = -1;
}

cArmyInstance::cArmyInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats)
    : cMapObjectActiveInstance(id, side, typeId, KIND_ARMY), m_unitAI(this), m_orders(this) {
  m_stats = stats;
  m_deathTime = -1;
  m_gridPos = GridPos();
  if (side != 8 && cGameMode::Get().IsGame())
    if (cUnitCount* count = cUnitCapManager::GetInstance()->GetCount(side)) count->Add(typeId);
  cStatisticsManager::AddStat(STAT_ARMIES_GAINED, side, 0, 0, 0, 1);
}

cArmyInstance::~cArmyInstance() {
  LeaveTaskforce();
  if (m_actor) DestroyPartActors();
  // No cell may keep pointing at an army that is gone, whoever deletes it.
  if (cMapGrid* cell = IsOnMap() ? Map()->GetGrid(m_gridPos) : nullptr)
    if (cell->m_army == this) cMapGridOccupants::RemoveArmy(*cell);
  ClearFootprint();
  m_extraActors.clear();
  m_actorList.clear();
  if (m_actor == m_ownActor.get()) m_actor = nullptr;
}

const cArmy* cArmyInstance::ArmyType() const { return dynamic_cast<const cArmy*>(m_type); }
const cArmyDisplay* cArmyInstance::ArmyDisplay() const { return dynamic_cast<const cArmyDisplay*>(m_display); }

void cArmyInstance::AttachActors() {
  if (!m_actor && m_display) {
    m_ownActor = m_display->MakeMainActor(true);
    m_actor = m_ownActor.get();
  }
  // The figure stands as large as its display makes it (a veteran, a giant), as its reach and
  // radius already count.
  if (m_display) m_scale = m_display->m_scale;
  cMapObjectActiveInstance::AttachActors();
  m_selectSoundVariant = -1;
  if (m_taskforceId != -1) SetTaskforce(m_taskforceId);
  m_unitGroupId = -1;
  m_displayLevel = -1;
  m_remove = 0;
  m_orderLinesUntil = 0;
  ResetWait();
  // A loaded army keeps the name it was saved with. A new one's name is the same on every machine
  // of a network game: it is drawn for the army's id, not from the game's dice.
  const cArmy* type = ArmyType();
  if (type && type->m_namingSet > 0 && m_name.IsEmpty())
    m_name = GenerateName(static_cast<int16_t>(type->m_namingSet), static_cast<uint32_t>(m_id));
  m_requestedGoal = GridPos();
}

void cArmyInstance::ChangeSide(int16_t newSide, int16_t oldSide, int flag) {
  // Per-side tables hold 0..7 and the neutral 8; any other side would index past them.
  if (newSide < 0 || newSide > 8) return;
  LeaveTaskforce();
  const int16_t before = m_side;
  cMoraleManager::OnSideChanged(this, before, newSide);
  cMapObjectActiveInstance::ChangeSide(newSide, oldSide, flag);
  DressPartActors(newSide);
  // The same side (a new army dressed in its colours, before the table lists it) changes no
  // count.
  if (!cGameMode::Get().IsGame() || oldSide == newSide || (oldSide == -1 && before == newSide)) return;
  cUnitCapManager::GetInstance()->Recount(m_typeId, oldSide == -1 ? before : oldSide, newSide);
}

bool cArmyInstance::LeaveUnitGroup() {
  UnitGroupManager* groups = UnitGroupManager::GetInstance();
  const bool member = groups->HasUnits(m_unitGroupId);
  groups->RemoveUnitFromGroup(this);
  m_unitGroupId = -1;
  return member;
}

// The computer player of the army's side keeps its taskforces: the army's id and the taskforce's
// member list change together, so neither ever names the other alone.
cAITaskforce* cArmyInstance::FindTaskforce(int32_t id) const {
  cAIPlayer* player = id == -1 ? nullptr : SideManager::PeekAIPlayer(m_side);
  return player ? player->m_military.GetTaskforce(id) : nullptr;
}

bool cArmyInstance::SetTaskforce(int32_t id) {
  cAITaskforce* taskforce = FindTaskforce(id);
  if (taskforce && id == m_taskforceId && taskforce->IsMember(this)) return true;
  LeaveTaskforce();
  // Leaving may have ended a taskforce: look the new one up again.
  taskforce = FindTaskforce(id);
  if (!taskforce) return false;
  taskforce->AddMember(this);
  m_taskforceId = id;
  return true;
}

int32_t cArmyInstance::LeaveTaskforce() {
  if (m_taskforceId == -1) return -1;
  const int32_t id = m_taskforceId;
  m_taskforceId = -1;
  // The last member leaving ends the taskforce.
  if (cAITaskforce* taskforce = FindTaskforce(id)) taskforce->RemoveMember(this);
  return 0;
}

void cArmyInstance::CallEventScripts(int slot, const ScriptValue* args, int count) {
  auto run = [args, count](ScriptCall& call) {
    for (int i = 0; i < count; ++i) call.SetArg(i, args[i]);
    call.Call();
  };
  ScriptCall& own = m_eventScripts.m_slots[slot];
  if (!own.IsEmpty()) run(own);
  const cArmy* type = ArmyType();
  if (type && !type->m_scripts.m_slots[slot].IsEmpty()) {
    ScriptCall call = type->m_scripts.m_slots[slot];
    run(call);
  }
}

// --- the update ---------------------------------------------------------------------------

namespace {
bool IsIdleTask(int32_t task) { return task == ACTION_IDLE || task == ACTION_IDLE_B || task == ACTION_IDLE_C; }
}  // namespace

void cArmyInstance::RefreshPanel() const {
  if (!cGameMode::Get().IsRunningGame()) return;
  const cBuildingInstance* garrison = nullptr;
  if (!m_selected && m_garrisonBuildingId != kNoInstance)
    garrison = dynamic_cast<const cBuildingInstance*>(
        cActiveObjectInstanceManager::GetInstance()->GetObject(m_garrisonBuildingId));
  if (m_selected || (garrison && garrison->m_selected)) cObjectListeners::SelectionChanged();
}

void cArmyInstance::UpdateAnimationState(int32_t now) {
  switch (m_animAction) {
    case ACTION_IDLE:
    case ACTION_IDLE_B:
    case ACTION_IDLE_C: RunAction(now); break;
    case ACTION_MOVE:
    case ACTION_CAUTIOUS_MOVE: UpdateMoveOverFrame(now); break;
    case ACTION_ATTACK: AttackUpdate(now); break;
    case ACTION_DYING: UpdateDying(now); break;
    case ACTION_THROWN: UpdateThrown(now); break;
    case ACTION_LANDING: UpdateLanding(now); break;
    case ACTION_CASTING: UpdateCasting(now); break;
    case ACTION_KNOCKED_DOWN: UpdateKnockedDown(now); break;
    case ACTION_CUSTOM: UpdateCustomAnimation(now); break;
    case ACTION_NONE:
      // A new army has played nothing yet: its task starts it.
      if (m_alive) ProcessAction();
      break;
    default: break;
  }
}

void cArmyInstance::Update(int32_t now, int32_t realTime) {
  if (m_displayLevel != m_stats.m_level) RefreshLevelDisplay();
  cMapObjectActiveInstance::Update(now, realTime);
  UpdateAnimationState(now);
  if (cGameMode::Get().IsRunningEditor()) return;
  if (m_alive && !UpdateAlive(now)) return;
  if (!m_alive) UpdateFade(now);
  if (m_remove) Remove();
}

bool cArmyInstance::UpdateAlive(int32_t now) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const int32_t previous = table->m_previousTickTime == -1 ? now : table->m_previousTickTime;
  const int32_t elapsed = SaturatingSub(now, previous);
  m_unitAI.Update();
  ArmyStatus& st = m_status;
  if (st.m_concealMode == 1) {
    st.m_concealTimeLeft = SaturatingSub(st.m_concealTimeLeft, elapsed);
    if (st.m_concealTimeLeft < 0) {
      EndConceal(0);
      EndConceal(1);
    }
  }
  if (m_ambushStrikeLeft > 0) m_ambushStrikeLeft = std::max(0, SaturatingSub(m_ambushStrikeLeft, elapsed));
  if (st.m_hasLifeSpan) {
    st.m_lifeSpanLeft = SaturatingSub(st.m_lifeSpanLeft, elapsed);
    if (st.m_lifeSpanLeft < 0) {
      Die(nullptr);
      return false;
    }
  }
  // An invisible army that moves is seen: the host says so, on every machine through the
  // concealment's handler.
  if (st.m_invisible && m_orders.IsOrderType(ORDER_MOVE)) ObjectsMessages::DecideConcealEnd(m_id);
  if (st.m_invisibleTimeLeft > 0) {
    st.m_invisibleTimeLeft = std::max(0, SaturatingSub(st.m_invisibleTimeLeft, elapsed));
    if (!IsOnMap() || !IsGridWithinRange(&m_gridPos, &st.m_invisibleCell, 30)) {
      const bool was = st.m_invisible != 0;
      EndConceal(1);
      if (was) ObjectsMessages::SendConceal(m_id, 0, GridPos());
    }
  }
  if (m_guardRadius == 0 && !m_keptFromAI && m_side != 8 && IsComputerControlled() && SideManager::IsAIPlayer(m_side) &&
      m_taskforceId == -1)
    SideManager::AdoptArmy(m_side, m_id);
  if (table->IsEconomyPeriod()) ApplyUpkeep(now);
  m_regrowPass = now;
  Regenerate(elapsed);
  if (m_stats.m_life < 1.0f) {
    Die(nullptr);
    return false;
  }
  ExpireSpellCooldowns();
  if (m_side == 8) CheckHomeAndStone();
  return true;
}

void cArmyInstance::RegainPower(int32_t elapsed) {
  cObjectStats& s = m_stats;
  const float maxPower = s.m_maxPower[cObjectStats::FINAL];
  if (s.m_power < maxPower) {
    s.m_power += static_cast<float>(elapsed) * s.m_powerRegen[cObjectStats::FINAL] / 1000.0f;
    if (s.m_power >= maxPower) {
      m_powerSpilled = s.m_power - maxPower;
      m_powerFullPasses = 0;
    }
    RefreshPanel();
  } else if (m_powerFullPasses < INT32_MAX) {
    ++m_powerFullPasses;
  }
  s.m_power = std::min(s.m_power, maxPower);
}

void cArmyInstance::PayPower(int32_t cost, int32_t paidAt, int32_t lastPass, int32_t step) {
  cObjectStats& s = m_stats;
  const float maxPower = s.m_maxPower[cObjectStats::FINAL];
  const bool full = s.m_power >= maxPower;
  const int32_t fullPasses = m_powerFullPasses;
  const float spilled = m_powerSpilled;
  s.m_power = std::max(0.0f, std::min(maxPower, s.m_power - static_cast<float>(cost)));
  if (!full || step <= 0 || lastPass < paidAt) return;
  // Paid late from a full store: on the machine that paid in time the store has refilled in
  // every pass since, while this one's took nothing in the passes it stood full, and only part
  // of its regeneration in the pass that filled it. Those are given back, the passes step by
  // step, so a store full since before the cost ends with the same sum to the last bit.
  int64_t passes = (static_cast<int64_t>(lastPass) - paidAt) / step + 1;
  if (fullPasses < passes) {
    s.m_power = std::min(maxPower, s.m_power + spilled);
    passes = fullPasses;
  }
  for (int64_t pass = 0; pass < passes; ++pass) RegainPower(step);
}

void cArmyInstance::Regenerate(int32_t elapsed) {
  cObjectStats& s = m_stats;
  RegainPower(elapsed);
  const float rate = s.m_healthRegen[cObjectStats::FINAL] + (IsOnMap() ? 0.0f : 1.0f);
  const float maxLife = s.m_maxLife[cObjectStats::FINAL];
  const float step = static_cast<float>(elapsed) * rate / 1000.0f;
  const int16_t local = cGameMode::Get().GetLocalSide();
  if ((s.m_class & 0xFF) == CLASS_DIABLO) {
    // Each side brings the boss down on its own: its values heal or drain, never its life.
    for (int side = 0; side < 8; ++side) {
      float& value = s.m_sideLife[side];
      if (rate > 0.0001f && value < maxLife) {
        value = std::min(maxLife, value + step);
        if (side == local) RefreshPanel();
      } else if (rate < -0.0001f) {
        if (value > 0.0f) value += step;
        if (value < 1.0f) {
          value = 0.0f;
          // Told once when the side's value is gone, not on every tick after.
          const uint8_t bit = static_cast<uint8_t>(1u << side);
          if (!(m_sideLifeGone & bit)) ObjectsMessages::SendBossNotice(337, side, m_id, 0);
          m_sideLifeGone |= bit;
        } else {
          m_sideLifeGone &= static_cast<uint8_t>(~(1u << side));
        }
        if (side == local) RefreshPanel();
      }
    }
    return;
  }
  if (rate < -0.0001f) {
    if (s.m_life > 0.0f) s.m_life += step;
    RefreshPanel();
  } else {
    RegrowLife(elapsed);
  }
}

void cArmyInstance::RegrowLife(int32_t elapsed) {
  cObjectStats& s = m_stats;
  const float growth = LifeGrowth(elapsed);
  const float maxLife = s.m_maxLife[cObjectStats::FINAL];
  if (growth <= 0.0f || s.m_life >= maxLife) return;
  s.m_life = std::min(maxLife, s.m_life + growth);
  RefreshPanel();
}

float cArmyInstance::LifeGrowth(int32_t elapsed) const {
  const float rate = m_stats.m_healthRegen[cObjectStats::FINAL] + (IsOnMap() ? 0.0f : 1.0f);
  if ((m_stats.m_class & 0xFF) == CLASS_DIABLO || rate <= 0.0001f) return 0.0f;
  return static_cast<float>(elapsed) * rate / 1000.0f;
}

int32_t cArmyInstance::FadePercent(int32_t now) const {
  const cArmyDisplay* display = ArmyDisplay();
  const int64_t since = static_cast<int64_t>(now) - m_deathTime;
  // Integer arithmetic kept in range: a clock far from the death only means fully faded.
  const int64_t p = display && display->m_death.vanish ? since - 1 : (since - kFadeDelay) * 100 / kFadeLength;
  return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(100, p)));
}

void cArmyInstance::UpdateFade(int32_t now) {
  const int32_t p = FadePercent(now);
  if (p > 0) {
    if (m_actor) m_actor->set_cast_shadow(0);
    for (int32_t i = 0; i < static_cast<int32_t>(m_actorList.size()); ++i)
      if (Actor* part = m_actorList[i].actor) part->set_cast_shadow(0);
  }
  const cArmyDisplay* display = ArmyDisplay();
  const bool partsRun = display && display->m_death.runAttachedActors;
  SetTransparency(static_cast<int16_t>(100 - p), !partsRun, true);
  if (m_removeWhenFaded && p >= 100) m_remove = 1;
}

void cArmyInstance::Remove() {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  if (m_garrisonBuildingId != kNoInstance)
    if (cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(table->GetObject(m_garrisonBuildingId)))
      building->UngarrisonUnit(m_id);
  if (m_alive && m_side != 8 && cGameMode::Get().IsRunningGame())
    if (cUnitCount* count = cUnitCapManager::GetInstance()->GetCount(m_side)) count->Remove(m_typeId);
  LeaveTaskforce();
  RemoveFromMap();
  // Deletes this army: nothing of it is touched after.
  table->DeleteObject(m_id);
}

void cArmyInstance::ApplyUpkeep(int32_t) {
  if (m_noUpkeep || m_side == 8) return;
  cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(m_side);
  const cArmy* type = ArmyType();
  if (!side || !type) return;
  if (GetRace() != 0) {
    side->m_bloodIncome.base -= type->m_upkeepBlood;
    side->m_bloodUpkeep -= type->m_upkeepBlood;
    return;
  }
  float food = type->m_upkeepFood;
  if (m_garrisonBuildingId != kNoInstance) {
    const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(
        cActiveObjectInstanceManager::GetInstance()->GetObject(m_garrisonBuildingId));
    // Armies housed in a lair, city or village live off it for half.
    if (building && (building->m_kind == BK_LAIR || building->m_kind == BK_CITY || building->m_kind == BK_VILLAGE))
      food /= 2.0f;
  }
  side->m_foodIncome.base -= food;
  side->m_foodUpkeep -= food;
}

void cArmyInstance::CheckHomeAndStone() {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const bool idle = IsIdleTask(m_action.action);
  if (cBuildingInstance* home = dynamic_cast<cBuildingInstance*>(table->GetObject(m_homeBuildingId))) {
    if (!IsOnMap()) return;
    cOrder* attack = m_orders.GetOrderOfType(ORDER_ATTACK);
    const bool awayOrBusy = !idle && (!attack || IsGridWithinRange(&m_gridPos, &home->m_gridPos, kHomeLeash));
    if (!awayOrBusy) {
      const cMapObjectActiveInstance* target = attack ? table->GetObject(attack->GetTargetId()) : nullptr;
      const cMapObjectActiveInstance* victim = target ? table->GetObject(target->m_action.targetId) : nullptr;
      // Keeps defending its side against one who attacks it.
      if (target && target->m_action.action == ACTION_ATTACK && victim && victim->m_side == m_side) return;
      // Orders home are the orders' business; the army goes idle towards them.
      if (home->m_side == m_side) {
        if (home->CanGarrison(this) || !home->IsUnitAdjacent(m_id)) {
          m_orders.Clear();
          SetAction(ACTION_IDLE, -1, -1, nullptr);
        }
      } else {
        m_orders.Clear();
        SetAction(ACTION_IDLE, -1, -1, nullptr);
      }
    }
  }
  if (m_guardedStoneId != kNoInstance && idle) {
    const cMapObjectActiveInstance* stone = table->GetObject(m_guardedStoneId);
    if (!stone || !dynamic_cast<const cDemonStoneInstance*>(stone) || !stone->m_alive) {
      m_removeWhenFaded = 1;
      Die(nullptr);
    }
  }
}

void cArmyInstance::ExpireSpellCooldowns() {
  const int32_t now = Now();
  m_spellCooldowns.erase(std::remove_if(m_spellCooldowns.begin(), m_spellCooldowns.end(),
                                        [now](const SpellCooldown& c) {
                                          return !SpellManager::GetInstance()->GetSpell(c.spellId) || c.readyTime < now;
                                        }),
                         m_spellCooldowns.end());
}

void cArmyInstance::Draw(int32_t realTime) {
  if (cGameMode::Get().IsRunningGame()) m_orders.DrawOrderLines(realTime);
}

/*
 * Runs one think step for each kind of AI taskforce slot: attack, defence, demonstone and
 * diplomatic. Each entry point gets the slot's taskforce through EnsureSlotTaskforce, then sends
 * it out, lets it wait, or runs a building step, which it starts only while slot.orderedType is
 * -1. The slot carries state from one step to the next: lastDispatch times the next departure, and
 * storedDraw is zeroed at a launch. A target is always chosen before Launch, with the home base's
 * cell given to the choice.
 */
#include <string>
#include <vector>

#include "Game/AI/AIBase.h"
#include "Game/AI/AITaskforceRules.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"

namespace Rules = AITaskforceRules;

namespace {

// The code of a building upgrade on the AI queue: while one waits, reputation is kept for it.
constexpr int32_t kUpgradeCode = 18;

bool Debugging() { return cObjectSettings::Get().GetAiDebugLevel() > 0; }

// A negative id stands for no object, so the instance table is not asked about it.
const cMapObjectActiveInstance* Object(InstanceId id) {
  if (id < 0) return nullptr;
  return cActiveObjectInstanceManager::GetInstance()->GetObject(id);
}

// A base id that names no object yields a default GridPos, so the target choices still receive a
// cell.
GridPos BaseCell(int32_t baseId) {
  const cMapObjectActiveInstance* base = Object(baseId);
  return base ? base->m_gridPos : GridPos();
}

// The result is never null, because callers append it to a std::string and print it with %s.
const char* UnitTypeName(const cArmyInstance& army) {
  const cArmy* type = army.ArmyType();
  return type && type->m_name.GetText() ? type->m_name.GetText() : "";
}

int32_t UnitCount(const cAITaskforce* taskforce) { return taskforce ? taskforce->GetUnitCount() : 0; }

// The debug lines of a dispatch: the side, what leaves and its units' names, then their rank.
void LogDispatch(const cAIPlayer& player, const cAITaskforce& taskforce, const char* words,
                 float (*rank)(int32_t, const TaskforceMakeup*)) {
  // Leaving here spares the name building and the ranking when debugging is off.
  if (!Debugging()) return;
  const int32_t n = taskforce.GetUnitCount();
  std::string line = "DEBUG: AI" + std::to_string(player.m_side) + words + std::to_string(taskforce.m_id) + " with " +
                     std::to_string(n) + " units:";
  float total = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const cArmyInstance* unit = taskforce.GetMember(i);
    if (!unit) continue;
    line += std::string(" ") + UnitTypeName(*unit);
    total += rank(unit->m_typeId, nullptr);
  }
  // The text goes through "%s" so that a percent sign in a unit's name is not read as a format.
  StartupLogLine("%s\n", line.c_str());
  StartupLogLine("DEBUG: AI taskforce has rank %f\n", static_cast<double>(total));
}

// The taskforce's promotable unit with the highest level (the first of equals): the veteran
// gains most from one more level.
cArmyInstance* PromotableUnit(const cAITaskforce& taskforce) {
  cArmyInstance* chosen = nullptr;
  for (int32_t i = 0, n = taskforce.GetUnitCount(); i < n; ++i) {
    cArmyInstance* unit = taskforce.GetMember(i);
    const cArmy* type = unit ? unit->ArmyType() : nullptr;
    if (!type || !type->m_canPromote) continue;
    if (!chosen || unit->m_stats.m_level > chosen->m_stats.m_level) chosen = unit;
  }
  return chosen;
}

// Promotes one unit as far as the side can pay. A promotion that leaves the level where it was
// ends the loop too, so a promotion set whose script keeps agreeing cannot hold the frame.
void PromoteWithSpareReputation(cAIPlayer& player, const cAITaskforce& taskforce) {
  // The unit is picked once, so all the spare reputation goes to it even if another would rank
  // higher afterwards.
  cArmyInstance* unit = PromotableUnit(taskforce);
  if (!unit) return;
  bool promoted = false;
  for (;;) {
    const int32_t before = unit->m_stats.m_level;
    // Promote may refuse, which ends the loop. A unit raised from level 2 to 4 and then refused
    // leaves promoted true and gives one log line, for level 4.
    if (!unit->Promote(0) || unit->m_stats.m_level == before) break;
    promoted = true;
  }
  if (promoted && Debugging())
    StartupLogLine("DEBUG: AI%d promoting unit%d (%s)  to level %d\n", static_cast<int>(player.m_side),
                   static_cast<int>(unit->m_id), UnitTypeName(*unit), static_cast<int>(unit->m_stats.m_level));
}

bool UpgradeQueued(const cAIPlayer& player) { return player.m_buildings.CountQueuedByCode(kUpgradeCode, -1, -1) > 0; }

int32_t PlayTime(int32_t side) { return cStatisticsManager::GetStat(STAT_GAME_TIME, side, -1); }

// The attack slot's dispatch; true when the callback ends without building.
bool DispatchAttack(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot, cAITaskforce& taskforce, bool campaign,
                    bool atLimit, int32_t now) {
  const int32_t level = player.GetAILevel();
  Rules::AttackClock clock;
  clock.campaign = campaign;
  clock.hasAttacked = player.m_hasAttacked != 0;
  // The play time is looked up in a campaign only; elsewhere the clock carries 0.
  clock.playTime = campaign ? PlayTime(player.m_side) : 0;
  clock.level = level;
  clock.now = now;
  clock.lastDispatch = slot.lastDispatch;
  // Both tests must pass before anything is spent or changed, so a force that is not ready uses no
  // reputation. Returning false lets the caller go on to a building step.
  if (!Rules::AttackReady(taskforce.GetUnitCount(), now, atLimit) || !Rules::AttackTimeToGo(clock)) return false;

  const int32_t armies =
      cActiveObjectInstanceManager::GetInstance()->GetArmyCountWithQueued(static_cast<int16_t>(player.m_side));
  const float reputation = player.m_buildings.GetUncommittedResources().m_amount[cResourceAmounts::REPUTATION];
  if (Rules::MayPromote(campaign, level, armies, reputation, UpgradeQueued(player)))
    PromoteWithSpareReputation(player, taskforce);

  // A force already under way is not launched again. In a campaign the step ends here; in other
  // games false lets the slot go on building.
  if (taskforce.m_attacking) return campaign;
  // Remembered before the choice, so that a refusal further down can put it back.
  const InstanceId previous = taskforce.m_targetId;
  const InstanceId target = taskforce.ChooseAttackTarget(BaseCell(baseId));
  bool ok = true;
  const cMapObjectActiveInstance* targetObject = Object(target);
  // Only a neutral target at AI level 1 or above is tested for strength. At level 0, or against
  // another side, ok stays true.
  if (level >= 1 && targetObject && targetObject->m_side == cScenarioData::kNeutralSide)
    ok = taskforce.CanTakeNeutralTarget(target);
  // In a campaign the clock restarts even when the force then stays home, so a refusal waits as
  // long as a launch would.
  if (campaign) {
    slot.storedDraw = 0.0f;
    slot.lastDispatch = now;
  }
  // At the population limit the force leaves even if CanTakeNeutralTarget said no.
  if (atLimit || ok) {
    slot.lastDispatch = now;
    taskforce.Launch();
    slot.storedDraw = 0.0f;
    // The next step reads this flag back as clock.hasAttacked.
    if (campaign) player.m_hasAttacked = 1;
    LogDispatch(player, taskforce, " dispatching taskforce", RankAttackUnit);
    return true;
  }
  // A force that stays home keeps the target it had.
  taskforce.m_targetId = previous;
  // True without a launch: a campaign slot does no building in the step that refused a target.
  if (campaign) return true;
  // Outside a campaign the dispatch time is moved by the refusal rule instead of being set to now,
  // and false sends the caller on to building.
  slot.lastDispatch = Rules::RefusedDispatchTime(now, slot.lastDispatch);
  return false;
}

// The dispatch both small taskforces share: out once the interval has passed since the last.
void DispatchAfterInterval(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot, cAITaskforce& taskforce,
                           int32_t interval, int32_t now) {
  if (taskforce.m_attacking) return;
  // The subtraction is done in 64 bits so that it cannot overflow. The interval must be exceeded,
  // not just reached: with a last dispatch at 500 and an interval of 100, time 600 still waits and
  // 601 goes.
  if (static_cast<int64_t>(now) - slot.lastDispatch <= interval) return;
  // The slot's index picks both the ranking and the target choice; any slot other than the
  // demonstone one is handled as diplomatic.
  const bool demonstone = slot.index == AI_SLOT_DEMONSTONE;
  if (demonstone) {
    LogDispatch(player, taskforce, " dispatching demonstone taskforce", RankDemonstoneUnit);
    taskforce.ChooseDemonstoneTarget(BaseCell(baseId));
  } else {
    LogDispatch(player, taskforce, " dispatching diplomatic taskforce", RankDiplomaticUnit);
    taskforce.ChooseDiplomaticTarget(BaseCell(baseId));
  }
  taskforce.Launch();
  slot.storedDraw = 0.0f;
  slot.lastDispatch = now;
}

// Demon sides are measured in blood, the others in gold. A side without a record counts as having
// 0.
float SideMoney(int32_t side) {
  const cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(side));
  if (!record) return 0.0f;
  const int money = cStatisticsManager::IsDemonSide(side) ? cResourceAmounts::BLOOD : cResourceAmounts::GOLD;
  return record->m_resources.m_amount[money];
}

// The diplomats past the wanted number are collected first and dismissed afterwards: a dismissal
// takes its army out of the taskforce and so changes the member order under a walk.
void DismissSurplusDiplomats(cAITaskforce& taskforce, int32_t wanted) {
  std::vector<cArmyInstance*> surplus;
  // The first `wanted` members stay. With 5 units and 2 wanted, members 2, 3 and 4 are collected.
  for (int32_t i = wanted, n = taskforce.GetUnitCount(); i < n; ++i)
    if (cArmyInstance* unit = taskforce.GetMember(i)) surplus.push_back(unit);
  for (cArmyInstance* unit : surplus) unit->RequestRemoval();
}

}  // namespace

// A side without attack bias leaves before EnsureSlotTaskforce, so the step does not touch the
// slot at all.
void ThinkAttackTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot) {
  if (player.GetBias(ATTACK_BIAS) <= 0.0f) return;
  const bool campaign = cVictoryConditions::GetInstance()->m_campaignGame;
  cAITaskforce* taskforce = EnsureSlotTaskforce(player, baseId, slot);
  const bool atLimit = player.IsAtPopulationLimit();
  // A true result ends the step. A slot without a taskforce skips the dispatch and may build.
  if (taskforce && DispatchAttack(player, baseId, slot, *taskforce, campaign, atLimit, cGameTimer::GameTime())) return;
  if (slot.orderedType == -1) RunSlotBuildingStep(player, baseId, slot);
}

// Keeps a home guard: one unit in peace, and a force that grows only while it is empty or the base
// is threatened.
void ThinkDefenceTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot) {
  if (player.GetBias(DEFENSE_BIAS) <= 0.0f) return;
  cAITaskforce* taskforce = EnsureSlotTaskforce(player, baseId, slot);
  // Counted before any transfer. In peace 4 units send 3 to the attack force, and the step then
  // ends below because one defender remains.
  const int32_t n = UnitCount(taskforce);
  bool threatened = false;
  if (taskforce && taskforce->HasUnits()) {
    int16_t side = -1;
    int32_t threat = 0;
    GridPos cell;
    // Only the sign of the result matters here; the side, threat and cell written by the call are
    // not used.
    threatened = player.GetThreatNearBase(baseId, &side, &threat, &cell) > 0;
    // In peace one defender is enough; the others are more use in the base's attacks.
    if (!threatened && n > 1)
      if (cAITaskforce* attack = player.m_military.FindAttackTaskforceByHome(baseId))
        player.m_military.TransferUnits(attack, taskforce, n - 1);
  }
  // Building goes on only for a missing or empty force, or a threatened one, and only with no
  // order pending.
  if ((taskforce && taskforce->HasUnits() && !threatened) || slot.orderedType != -1) return;
  // The wanted size depends on game time, so the same number of defenders can be enough at one
  // moment and too few at another.
  if (n < Rules::DefenceWantedSize(cGameTimer::GameTime())) RunSlotBuildingStep(player, baseId, slot);
}

// Two units make this force complete. From then on the step returns even while the interval is
// still running, so it does not order a third.
void ThinkDemonstoneTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot) {
  cAITaskforce* taskforce = EnsureSlotTaskforce(player, baseId, slot);
  if (taskforce && taskforce->GetUnitCount() >= 2) {
    DispatchAfterInterval(player, baseId, slot, *taskforce, Rules::DemonstoneInterval(player.GetAILevel()),
                          cGameTimer::GameTime());
    return;
  }
  if (slot.orderedType == -1) RunSlotBuildingStep(player, baseId, slot);
}

// The wanted number is worked out from the side's money at each step, so a drop in funds can
// dismiss diplomats that were wanted before.
void ThinkDiplomaticTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot) {
  cAITaskforce* taskforce = EnsureSlotTaskforce(player, baseId, slot);
  const int32_t wanted = Rules::WantedDiplomats(SideMoney(player.m_side));
  if (taskforce && taskforce->GetUnitCount() > wanted) DismissSurplusDiplomats(*taskforce, wanted);
  // The count is read again after the dismissals, so the remaining diplomats can still leave in
  // the same step.
  if (taskforce && taskforce->GetUnitCount() >= wanted) {
    DispatchAfterInterval(player, baseId, slot, *taskforce, Rules::DiplomaticInterval(player.GetAILevel()),
                          cGameTimer::GameTime());
    return;
  }
  if (slot.orderedType == -1) RunSlotBuildingStep(player, baseId, slot);
}

/*
 * Runs the taskforces of one computer player: it owns them in a table indexed by id, moves armies
 * between them and decides when to defend and attack. Each think step first updates the
 * taskforces, then checks for a threatened base, and only if that does not claim the step goes on
 * to a suicide run in a campaign or to planned attacks otherwise. Those plans draw their armies
 * through AssembleForce, which changes membership through the army itself. Moving armies can end a
 * taskforce, so code that goes on using one looks it up again by id or in a list. m_ids and
 * m_category are scratch lists overwritten by several methods.
 */
#include "Game/AI/cAIMilitaryManager.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <ostream>

#include "Game/AI/AIQueries.h"
#include "Game/AI/AISideLists.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/Armies/UnitGroup.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/Objects/cStrategicPointInstance.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/win32/CRuntime.h"

namespace {

// One row per AI level, 0 to 4. In each row the inner five numbers add up to the number before
// them, for example 2 + 6 = 8 in the last.
const AIDifficulty kDifficulties[5] = {
    {300000, 50, 320000, 5, {0, 0, 0, 0, 5}}, {240000, 60, 250000, 6, {0, 0, 0, 0, 6}},
    {180000, 70, 180000, 7, {0, 0, 0, 0, 7}}, {120000, 80, 100000, 8, {0, 0, 0, 0, 8}},
    {60000, 95, 60000, 8, {0, 0, 0, 2, 6}},
};

// Null both for an id that finds nothing and for an object that is not a building, as dynamic_cast
// passes null through.
cBuildingInstance* BuildingOf(InstanceId id) {
  return dynamic_cast<cBuildingInstance*>(cActiveObjectInstanceManager::Find(id));
}

bool IsBaseKind(const cBuildingInstance& building) {
  return building.m_kind == BK_LAIR || building.m_kind == BK_CITY || building.m_kind == BK_VILLAGE;
}

bool IsStrategicPoint(const cMapObjectActiveInstance* object) {
  return dynamic_cast<const cStrategicPointInstance*>(object) != nullptr;
}

}  // namespace

// Lowest priority value first; type and taskforce id settle ties, so the order in which requests
// are served does not depend on how they were added.
bool cAIUnitRequest::operator<(const cAIUnitRequest& other) const {
  if (priority != other.priority) return priority < other.priority;
  if (typeId != other.typeId) return typeId < other.typeId;
  return taskforceId < other.taskforceId;
}

// Levels outside 0 to 4 use the nearest row.
const AIDifficulty& AIDifficulty::ForLevel(int32_t level) { return kDifficulties[std::clamp(level, 0, 4)]; }

cAIMilitaryManager::cAIMilitaryManager(cAIPlayer* owner) : m_owner(owner) {}

cAIMilitaryManager::~cAIMilitaryManager() {
  // Each taskforce's destructor takes itself out of the table and the lists.
  for (size_t i = 0; i < m_taskforces.size(); ++i) m_taskforces[i].reset();
  // Cleared only after the loop, because the destructors still walk the table while it runs.
  // reset() empties a slot before it deletes, so a taskforce does not find itself there.
  m_taskforces.clear();
  m_requests.clear();
}

int16_t cAIMilitaryManager::side() const { return m_owner ? static_cast<int16_t>(m_owner->m_side) : -1; }

// --- the table ----------------------------------------------------------------------------

cAITaskforce* cAIMilitaryManager::GetTaskforce(int32_t id) const {
  if (id < 0 || id >= static_cast<int32_t>(m_taskforces.size())) return nullptr;
  // An id in range can still give null, since a deleted taskforce leaves its slot empty until it
  // is reused.
  return m_taskforces[static_cast<size_t>(id)].get();
}

// Takes the lowest free slot, so with 0 and 2 in use the new id is 1. Ids are therefore reused,
// and an old id may later name another taskforce.
int32_t cAIMilitaryManager::CreateTaskforce(int32_t kind) {
  size_t id = 0;
  while (id < m_taskforces.size() && m_taskforces[id]) ++id;
  if (id >= static_cast<size_t>(INT32_MAX)) return -1;
  std::unique_ptr<cAITaskforce> taskforce(new (std::nothrow) cAITaskforce(this, static_cast<int32_t>(id), kind));
  if (!taskforce) return -1;
  cAITaskforce* made = taskforce.get();
  if (id == m_taskforces.size())
    m_taskforces.push_back(std::move(taskforce));
  else
    m_taskforces[id] = std::move(taskforce);
  // These lists hold plain pointers beside the owning table; RemoveTaskforce has to clear them
  // before the taskforce is gone.
  if (kind == AI_TASKFORCE_PLAIN || kind == AI_TASKFORCE_DIPLOMATIC || kind == AI_TASKFORCE_DEMONSTONE)
    m_otherForces.push_back(made);
  else if (kind == AI_TASKFORCE_ATTACK)
    m_attackForces.push_back(made);
  else if (kind == AI_TASKFORCE_DEFENCE)
    m_defenceForces.push_back(made);
  return static_cast<int32_t>(id);
}

void cAIMilitaryManager::DeleteTaskforce(int32_t id) {
  if (id < 0 || id >= static_cast<int32_t>(m_taskforces.size())) return;
  // Out of the table first: the destructor's own call then finds nothing to clear there.
  std::unique_ptr<cAITaskforce> gone = std::move(m_taskforces[static_cast<size_t>(id)]);
}

// For a taskforce that is already being destroyed: the slot is released, not reset, as a reset
// would run the destructor a second time. The slot stays in the table so that the other ids keep
// their meaning.
void cAIMilitaryManager::RemoveTaskforce(cAITaskforce* taskforce) {
  for (std::unique_ptr<cAITaskforce>& entry : m_taskforces)
    if (entry.get() == taskforce) entry.release();
  for (std::vector<cAITaskforce*>* list : {&m_attackForces, &m_otherForces, &m_defenceForces})
    list->erase(std::remove(list->begin(), list->end(), taskforce), list->end());
}

// The size is read on each pass, so a taskforce appended by an update is updated in the same call,
// while one placed in a slot already passed waits for the next.
void cAIMilitaryManager::UpdateTaskforces() {
  // By index, each entry read afresh: an update may end its own taskforce or make new ones.
  for (size_t i = 0; i < m_taskforces.size(); ++i)
    if (cAITaskforce* taskforce = m_taskforces[i].get()) taskforce->Update();
}

// --- queries --------------------------------------------------------------------------------

cAITaskforce* cAIMilitaryManager::FindDefenceTaskforce(InstanceId building) const {
  for (cAITaskforce* taskforce : m_defenceForces)
    if (taskforce && taskforce->m_homeId == building) return taskforce;
  return nullptr;
}

// Collects the homes of the other defence forces, sorts them by distance and maps the first back
// to its force. Homes that no longer exist or are strategic points do not count.
cAITaskforce* cAIMilitaryManager::FindNearestDefenceTaskforce(InstanceId building) {
  const cMapObjectActiveInstance* from = cActiveObjectInstanceManager::Find(building);
  if (!from) return nullptr;
  m_ids.resize(0);
  for (const cAITaskforce* taskforce : m_defenceForces) {
    if (!taskforce || taskforce->m_homeId == building) continue;
    const cBuildingInstance* home = BuildingOf(taskforce->m_homeId);
    if (home && !IsStrategicPoint(home)) m_ids.push_back(home->m_id);
  }
  if (m_ids.size() == 0) return nullptr;
  SortNearestFirst(m_ids, from->m_gridPos);
  return FindDefenceTaskforce(m_ids[0]);
}

cAITaskforce* cAIMilitaryManager::FindAttackTaskforceByHome(InstanceId building) const {
  for (const std::unique_ptr<cAITaskforce>& taskforce : m_taskforces)
    if (taskforce && taskforce->m_kind == AI_TASKFORCE_ATTACK && taskforce->m_homeId == building)
      return taskforce.get();
  return nullptr;
}

// Counts by current target, so a force whose target has vanished or changed no longer counts.
int32_t cAIMilitaryManager::CountStrategicPointForces() const {
  int32_t n = 0;
  for (const std::unique_ptr<cAITaskforce>& taskforce : m_taskforces)
    if (taskforce && taskforce->m_kind == AI_TASKFORCE_ATTACK &&
        IsStrategicPoint(cActiveObjectInstanceManager::Find(taskforce->m_targetId)))
      ++n;
  return n;
}

// Leaves out suicide runs, as AssembleForce does, so the count covers the units that could be
// drawn on.
int32_t cAIMilitaryManager::CountAttackPoolUnits() const {
  int32_t n = 0;
  for (const std::unique_ptr<cAITaskforce>& taskforce : m_taskforces)
    if (taskforce && taskforce->m_kind == AI_TASKFORCE_ATTACK && !taskforce->m_suicideRun)
      n += taskforce->GetUnitCount();
  return n;
}

void cAIMilitaryManager::TransferUnits(cAITaskforce* to, cAITaskforce* from, int32_t count) {
  if (!to || !from || to == from) return;
  // Ids first: the last member leaving ends `from`.
  m_moving.clear();
  for (int32_t i = 0; i < count; ++i)
    if (const cArmyInstance* army = from->GetMember(i)) m_moving.push_back(army->m_id);
  const int32_t fromId = from->m_id, toId = to->m_id;
  for (InstanceId id : m_moving) {
    // Moving an army can end either taskforce, so the pointers are compared with the table before
    // each move and not followed.
    if (GetTaskforce(fromId) != from || GetTaskforce(toId) != to) break;
    if (cArmyInstance* army = dynamic_cast<cArmyInstance*>(cActiveObjectInstanceManager::Find(id)))
      army->SetTaskforce(toId);
  }
}

void cAIMilitaryManager::RouteNewUnit(cArmyInstance* army, int32_t purchaseKind) {
  // The empty case must leave here, since the sort below takes the address of the first element.
  if (!army || m_requests.size() == 0) return;
  std::sort(&m_requests[0], &m_requests[0] + m_requests.size());
  for (int32_t i = 0; i < m_requests.size(); ++i) {
    const cAIUnitRequest& request = m_requests[i];
    const cAITaskforce* taskforce = GetTaskforce(request.taskforceId);
    if (request.typeId != army->m_typeId || !taskforce) continue;
    // Kind 2 passes over defence requests and kind 1 attack requests; other values may fill both.
    // With no match the army is left as it is and the requests stay.
    if ((purchaseKind == 2 && taskforce->m_kind == AI_TASKFORCE_DEFENCE) ||
        (purchaseKind == 1 && taskforce->m_kind == AI_TASKFORCE_ATTACK))
      continue;
    // Joining through the army alone: it is then listed once.
    const int32_t id = request.taskforceId;
    // The reference into the list is no longer valid for this request after the erase, which is
    // why the id was copied and the loop ends here.
    m_requests.erase(i);
    army->SetTaskforce(id);
    return;
  }
}

// --- the think step -------------------------------------------------------------------------

void cAIMilitaryManager::Update() {
  AIPlanInputs in;
  in.now = cGameTimer::GetInstance()->m_total;
  in.level = m_owner ? m_owner->GetAILevel() : 0;
  in.victoryType = cGameScenarioData::GetInstance()->m_victoryType;
  // A battle of the scenario series is played as a game outside a campaign: planned attacks
  // and the hill's forces, no suicide runs.
  const cVictoryConditions* rules = cVictoryConditions::GetInstance();
  in.campaign = rules->m_campaignGame && !rules->m_seriesGame;
  Update(in);
}

void cAIMilitaryManager::Update(const AIPlanInputs& in) {
  UpdateTaskforces();
  // -1 means the clock has not started. Starting it now makes the first plan wait a full interval;
  // the defence clock starts in the future, so its first check waits kDefenceDelay plus
  // kDefenceInterval.
  if (m_lastAttackCheck == -1) m_lastAttackCheck = in.now;
  if (m_lastAttack == -1) m_lastAttack = in.now;
  if (m_lastDefenceCheck == -1) m_lastDefenceCheck = in.now + kDefenceDelay;
  // A threatened base uses up this step. The attack clocks are left alone, so a plan that was due
  // gets its turn in the next step that gets past this line.
  if (in.now - m_lastDefenceCheck > kDefenceInterval && !CheckDefence(in)) return;
  if (in.campaign) {
    SuicideRun(in);
    return;
  }
  if (in.now - m_lastAttackCheck > kPlanInterval) PlanAttacks(in);
}

// Returns true when no base is threatened and attack planning may go on, false when one is, even
// if nobody could be sent.
bool cAIMilitaryManager::CheckDefence(const AIPlanInputs& in) {
  // Stamped before anything else, so every outcome waits a full interval.
  m_lastDefenceCheck = in.now;
  if (!m_owner) return true;
  int16_t enemySide = -1;
  int32_t threat = 0;
  GridPos nearest;
  const int32_t building = m_owner->FindThreatenedBase(&enemySide, &threat, &nearest);
  if (building < 0) return true;
  cAITaskforce* taskforce = FindDefenceTaskforce(building);
  cAITaskforce* neighbour = nullptr;
  if (taskforce)
    taskforce->m_targetId = -1;
  else
    taskforce = neighbour = FindNearestDefenceTaskforce(building);
  if (!taskforce) return false;
  // The force already holds as many units as the side has live armies, so there is nobody left to
  // add.
  if (taskforce->GetUnitCount() >= GetLiveArmyCountOfSide(m_owner->m_side)) return false;
  // Five more than the gap: a threat of 60 against a strength of 40 asks for 25.
  const int32_t need = threat - taskforce->GetStrength(nullptr, false) + 5;
  if (need > 0) {
    // The result is looked up again by id because moving armies may have ended the force.
    const int32_t made = AssembleForce(kAssembleByStrength, need, 0, taskforce, nullptr);
    if (cAITaskforce* force = GetTaskforce(made)) force->GuardArea(nearest.Packed());
  }
  // The neighbour may have ended while the force was assembled.
  if (neighbour && std::find(m_defenceForces.begin(), m_defenceForces.end(), neighbour) != m_defenceForces.end())
    neighbour->m_targetId = building;
  return false;
}

void cAIMilitaryManager::SuicideRun(const AIPlanInputs& in) {
  const AIDifficulty& table = AIDifficulty::ForLevel(in.level);
  if (!m_owner || in.now - m_owner->m_startTime <= table.suicideDelay) return;
  // With a run size of 5 the pool must hold at least 8 units, so a run does not empty it.
  if (CountAttackPoolUnits() <= table.suicideSize + 2) return;
  const int16_t local = cGameScenarioData::GetInstance()->m_localSide;
  const InstanceId target = PickRandomPlayerSettlement(true, local);
  if (target >= 0) {
    // The last base of the side in its list is the run's home; a side without one sends none.
    InstanceId home = -1;
    // Each base found overwrites the one before it.
    ForEachInList(cListManager::LIST_SIDE, ailists::kBuildings, m_owner->m_side, [&](cMapObjectActiveInstance* object) {
      const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(object);
      if (building && IsBaseKind(*building)) home = building->m_id;
    });
    const int32_t id = home >= 0 ? CreateTaskforce(AI_TASKFORCE_ATTACK) : -1;
    if (cAITaskforce* run = GetTaskforce(id)) {
      run->SetHome(home);
      // With a mix the size is a number of units, not a percentage. The run is already in the
      // table as an attack force, and AssembleForce leaves it out as a source because it is also
      // the destination.
      AssembleForce(kAssembleByCount, table.suicideSize, 0, run, table.suicideMix);
      // Assembly may have moved nobody: an empty run is not kept waiting in the table.
      if (!run->HasMembers()) {
        DeleteTaskforce(id);
      } else {
        // From here on AssembleForce and CountAttackPoolUnits pass this force over, so its units
        // are not drawn back. The flag and the target are set before Launch.
        run->m_suicideRun = 1;
        run->m_targetId = target;
        run->Launch();
      }
    }
    if (cObjectSettings::Get().GetAiDebugLevel() > 0) {
      char heading[64];
      std::snprintf(heading, sizeof heading, "DEBUG: AI%dstarts a suicide run", m_owner->m_side);
      PostNotice(heading, nullptr);
    }
  }
  // The wait starts again even if no target or home was found; a pool that was too small returned
  // earlier and is tried again in the next step.
  m_owner->m_startTime = in.now;
}

void cAIMilitaryManager::PlanPointForces(const AIPlanInputs& in) {
  PointsStanding standing;
  standing.toWin = kNoDominationTarget;
  GetPointsStanding(m_owner->m_side, &standing);
  // The points left to win matter in domination alone; elsewhere the value is put back so that
  // only the lead can trigger forces.
  if (in.victoryType != VICTORY_DOMINATION) standing.toWin = kNoDominationTarget;
  m_ids.resize(0);
  ForEachInList(cListManager::LIST_ALL, ailists::kBuildings, 0, [&](cMapObjectActiveInstance* object) {
    if (IsStrategicPoint(object)) m_ids.push_back(object->m_id);
  });
  KeepEnemyStrategicPoints(m_ids, m_owner->m_side);
  // Zeroed before the early return, because PlanAttacks reads it to decide whether the general
  // attack has to wait.
  m_pointForcesWanted = 0;
  const int32_t lead = standing.best - standing.points;
  // Acts when the best side leads by more than 400 points or when a domination win is near. The
  // size test also guarantees that m_ids[0] exists below.
  if (m_ids.size() == 0 || !(lead > 400 || standing.toWin < standing.best + 2500)) return;
  // One force for each full 600 points of lead, plus one, but no more than there are enemy points:
  // a lead of 1300 asks for 3.
  m_pointForcesWanted = static_cast<int16_t>(std::min<int32_t>(lead / 600 + 1, m_ids.size()));
  const int32_t fresh = std::max(0, m_pointForcesWanted - CountStrategicPointForces());
  for (int32_t i = 0; i < fresh; ++i) {
    // The forces split 70 percent of the side's armies: two new ones ask for 35 percent each. The
    // division is reached only when fresh is above 0.
    cAITaskforce* force = GetTaskforce(AssembleForce(kAssembleByCount, 70 / fresh, 10, nullptr, nullptr));
    if (!force) continue;
    // Sorted again for each force, as its home differs; without a home the list keeps its present
    // order.
    if (m_ids.size() > 1)
      if (const cBuildingInstance* home = force->GetHome()) SortNearestFirst(m_ids, home->m_gridPos);
    force->m_targetId = m_ids[0];
    force->Launch();
  }
}

void cAIMilitaryManager::PlanAttacks(const AIPlanInputs& in) {
  // Stamped first, so a plan that comes to nothing is also not tried again before kPlanInterval
  // has passed.
  m_lastAttackCheck = in.now;
  if (!m_owner) return;
  const bool points = in.victoryType == VICTORY_KING_OF_THE_HILL || in.victoryType == VICTORY_DOMINATION;
  if (points) PlanPointForces(in);
  const AIDifficulty& table = AIDifficulty::ForLevel(in.level);
  if (in.now - m_lastAttack <= table.attackInterval) return;
  if (points && m_pointForcesWanted > 0) {
    // The general attack waits half an interval for the point forces.
    m_lastAttack = in.now - table.attackInterval / 2;
    return;
  }
  // On about half of the checks the force goes for Diablo. If one is alive the plan ends here even
  // when no force could be gathered; if none is, the general attack below follows.
  if (in.victoryType == VICTORY_DIEDIABLO && (crt::rand() & 1)) {
    m_ids.resize(0);
    ForEachInList(cListManager::LIST_ALL, ailists::kArmies, 0, [&](cMapObjectActiveInstance* object) {
      if (object->m_alive && (object->m_stats.m_class & 0xFF) == CLASS_DIABLO) m_ids.push_back(object->m_id);
    });
    if (m_ids.size() > 0) {
      if (cAITaskforce* force = GetTaskforce(AssembleForce(kAssembleByCount, table.attackSize, 0, nullptr, nullptr))) {
        force->m_nextTargetId = m_ids[0];
        m_lastAttack = in.now - table.attackInterval / 2;
      }
      return;
    }
  }
  const int16_t bases = static_cast<int16_t>(m_owner->m_villageCount + m_owner->m_cityCount + m_owner->m_lairCount);
  // With one base or none the side does not send a general attack.
  if (bases <= 1) return;
  const InstanceId target = ChooseAttackTarget(m_owner->m_side);
  if (target < 0) return;
  // m_lastAttack moves only when a force really leaves, so a failed attempt is repeated at the
  // next plan and not after a whole attack interval.
  if (cAITaskforce* force = GetTaskforce(AssembleForce(kAssembleByCount, table.attackSize, 20, nullptr, nullptr))) {
    force->m_targetId = target;
    force->Launch();
    m_lastAttack = in.now;
  }
}

// --- force assembly and the enemy to attack ---------------------------------------------------

AIUnitCategory CategoryOf(const cMapObjectActiveInstance& army) {
  // The first match decides, so a mounted hero counts as a hero and a god or lord is important
  // whatever its flags say.
  const int32_t special = army.m_stats.m_class & 0xFF;
  const uint32_t flags = army.m_stats.m_flags;
  // Siege comes before greater: a greater siege engine is still kept out of the first wave.
  if (special == CLASS_GOD || special == CLASS_LORD) return AI_CATEGORY_IMPORTANT;
  if (special == CLASS_SIEGE) return AI_CATEGORY_SIEGE;
  if (flags & UF_GREATER) return AI_CATEGORY_IMPORTANT;
  if (flags & UF_HERO) return AI_CATEGORY_HERO;
  if (flags & UF_MOUNTED) return AI_CATEGORY_MOUNTED;
  return AI_CATEGORY_OTHER;
}

cNearestFirstOrder::cNearestFirstOrder(GridPos from)
    : m_from(from), m_table(cActiveObjectInstanceManager::GetInstance()) {}

cNearestFirstOrder::cNearestFirstOrder(const cMapObjectActiveInstance& from) : cNearestFirstOrder(from.m_gridPos) {}

int32_t cNearestFirstOrder::DistanceOf(InstanceId id) const {
  const cMapObjectActiveInstance* object = m_table ? m_table->GetObject(id) : nullptr;
  // Objects that are gone sort to the end and compare equal with each other, which keeps the order
  // valid for std::sort. Squared distances give the same order as real ones.
  return object ? GetGridDistanceSquared(&object->m_gridPos, &m_from) : INT32_MAX;
}

bool cNearestFirstOrder::operator()(InstanceId a, InstanceId b) const { return DistanceOf(a) < DistanceOf(b); }

void SortNearestFirst(VectorDynArray<int32_t>& ids, GridPos from) {
  // Also guards the address of the first element, which an empty list does not have.
  if (ids.size() < 2) return;
  std::sort(&ids[0], &ids[0] + ids.size(), cNearestFirstOrder(from));
}

// Counts are raised only after the army has accepted the move, so an army that is gone or refuses
// leaves the totals as they were.
bool cAIMilitaryManager::MoveIntoForce(int32_t armyId, int32_t collectorId, int32_t* count, int32_t* strength,
                                       bool addStrength) {
  cArmyInstance* army = dynamic_cast<cArmyInstance*>(cActiveObjectInstanceManager::Find(armyId));
  if (!army || !army->SetTaskforce(collectorId)) return false;
  ++*count;
  if (addStrength) *strength += GetArmyThreat(army);
  return true;
}

// Gathers units from the attack forces into one and returns its id, or -1 when there is none to
// gather into. By count, amount is a percentage of the side's armies; by strength, it is the
// threat value to add; with a mix, it is a number of units.
int32_t cAIMilitaryManager::AssembleForce(int32_t mode, int32_t amount, int32_t siegeShare, cAITaskforce* into,
                                          const int32_t* mix) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const int32_t armies = table ? table->GetArmyCount(side()) : 0;
  // Rounded down: 50 percent of 31 armies is 15, and a siege share of 20 percent of those is 3.
  const int32_t wanted = amount * armies / 100;
  const int32_t siegeCap = siegeShare * wanted / 100;
  int32_t collector = into ? into->m_id : -1;
  int32_t count = 0, strength = 0;
  for (VectorDynArray<int32_t>& list : m_category) list.resize(0);
  for (const std::unique_ptr<cAITaskforce>& entry : m_taskforces) {
    cAITaskforce* taskforce = entry.get();
    if (!taskforce || taskforce->m_kind != AI_TASKFORCE_ATTACK || taskforce->m_suicideRun || taskforce == into)
      continue;
    // Without a given destination the first usable attack force becomes the collector. Its own
    // units count towards the wanted number, whereas units already in a given destination do not.
    if (collector == -1) {
      collector = taskforce->m_id;
      count = taskforce->GetUnitCount();
      continue;
    }
    if (taskforce->m_id == collector) continue;
    // Members are listed by category first and moved later, so the forces are not changed while
    // they are being walked.
    taskforce->SortMembersByCategory(m_category[AI_CATEGORY_IMPORTANT], m_category[AI_CATEGORY_HERO],
                                     m_category[AI_CATEGORY_MOUNTED], m_category[AI_CATEGORY_SIEGE],
                                     m_category[AI_CATEGORY_OTHER], !into);
  }
  if (collector == -1) return -1;
  const bool byCount = mode == kAssembleByCount;
  auto complete = [&] { return byCount ? count >= wanted : strength >= amount; };
  int32_t taken[5] = {0, 0, 0, 0, 0};
  // Takes the next listed unit of the category; false when the list is spent.
  auto takeNext = [&](int32_t category, bool addStrength) {
    VectorDynArray<int32_t>& list = m_category[category];
    // The position advances even when a move fails, so a unit that has vanished is skipped and
    // none is offered twice, also across the later passes.
    while (taken[category] < list.size())
      if (MoveIntoForce(list[taken[category]++], collector, &count, &strength, addStrength)) return true;
    return false;
  };
  if (mix) {
    static const int32_t kMixOrder[5] = {AI_CATEGORY_IMPORTANT, AI_CATEGORY_HERO, AI_CATEGORY_SIEGE,
                                         AI_CATEGORY_MOUNTED, AI_CATEGORY_OTHER};
    // A category that runs short ends its turn early; the gap is then filled from others, heroes
    // last, until the amount is reached.
    for (int32_t category : kMixOrder)
      for (int32_t n = 0; n < mix[category] && takeNext(category, false); ++n) {
      }
    // Commanders and siege engines are too precious or too slow to fill a gap.
    for (int32_t category : {AI_CATEGORY_OTHER, AI_CATEGORY_MOUNTED, AI_CATEGORY_HERO})
      while (count < amount && takeNext(category, false)) {
      }
    return collector;
  }
  // Returns whether the goal is met, so the chain of || below stops at the first category that
  // completes the force.
  auto fill = [&](int32_t category, int32_t cap) {
    for (int32_t n = 0; n < cap && !complete() && takeNext(category, true); ++n) {
    }
    return complete();
  };
  if (fill(AI_CATEGORY_IMPORTANT, INT32_MAX) || fill(AI_CATEGORY_HERO, INT32_MAX) ||
      fill(AI_CATEGORY_SIEGE, siegeCap) || fill(AI_CATEGORY_MOUNTED, INT32_MAX) || fill(AI_CATEGORY_OTHER, INT32_MAX))
    return collector;
  // Reached when the other categories are spent: siege units beyond the cap are taken after all,
  // going on from where the capped pass stopped.
  fill(AI_CATEGORY_SIEGE, INT32_MAX);
  return collector;
}

// Picks the weakest other side by armies plus buildings, then its cheapest building to reach. The
// own side must be ahead by more than 20: 50 against 30 gives no target, 50 against 29 does.
InstanceId cAIMilitaryManager::ChooseAttackTarget(int32_t ownSide) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // The side is used as an index into the eight values below.
  if (!table || ownSide < 0 || ownSide > 7) return -1;
  int16_t value[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int16_t s = 0; s < 8; ++s)
    if (cGameScenarioData::SideInGame(s))
      value[s] = static_cast<int16_t>(table->GetArmyCount(s) + table->CountBuildingsOfSide(s));
  int16_t weakest = -1;
  // On a tie the lower side number stays chosen.
  for (int16_t s = 0; s < 8; ++s)
    if (s != ownSide && value[s] > 0 && (weakest == -1 || value[s] < value[weakest])) weakest = s;
  // With no enemy left standing there is nothing to choose.
  if (weakest == -1 || value[ownSide] - value[weakest] <= 20) return -1;
  GridPos from(0, 0);
  bool found = false;
  ailists::ForEachBuildingOf(ownSide, [&](cBuildingInstance& building) {
    // The walk goes on after a hit, so the flag keeps the first fitting building as the starting
    // point. Without one, distances are measured from (0, 0).
    if (found || !building.m_alive || building.m_kind == BK_VILLAGE || building.m_kind == BK_PORTAL ||
        building.m_kind == BK_SITE)
      return;
    from = building.m_gridPos;
    found = true;
  });
  InstanceId target = -1;
  float best = 99999999.0f;
  ailists::ForEachBuildingOf(weakest, [&](cBuildingInstance& building) {
    if (!building.m_alive || building.m_kind == BK_PORTAL || building.m_kind == BK_SITE) return;
    // A garrison that cannot strike back makes an easier target.
    int32_t helpless = 0;
    if (const UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(building.m_garrisonGroup))
      for (int16_t i = 0; i < group->GetCount(); ++i)
        if (const cArmyInstance* unit = group->GetUnit(i)) helpless += unit->CanAttack() ? -1 : 1;
    // The lowest score wins. Each unit that cannot attack takes 2 off and each that can adds 2: a
    // squared distance of 100 with three of the first and one of the second gives 96.
    const float score = static_cast<float>(GetGridDistanceSquared(&building.m_gridPos, &from) - 2 * helpless);
    if (score < best) {
      best = static_cast<float>(static_cast<int32_t>(score));
      target = building.m_id;
    }
  });
  if (target >= 0) return target;
  // With no building to go for, the first army listed becomes the target; the result stays -1 if
  // there is none either.
  ForEachInList(cListManager::LIST_SIDE, ailists::kArmies, weakest, [&](cMapObjectActiveInstance* army) {
    if (target < 0) target = army->m_id;
  });
  return target;
}

void cAIMilitaryManager::ListEnemyBases(VectorDynArray<int32_t>& out, int32_t victoryType) const {
  out.resize(0);
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  const int16_t own = side();
  // Strategic points count as bases in the two point modes, but not for side 8.
  const bool points = own != 8 && (victoryType == VICTORY_KING_OF_THE_HILL || victoryType == VICTORY_DOMINATION);
  ForEachInList(cListManager::LIST_ALL, ailists::kBuildings, 0, [&](cMapObjectActiveInstance* object) {
    const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(object);
    if (!building || !(IsBaseKind(*building) || (points && IsStrategicPoint(building)))) return;
    // The own side is tested separately from the alliance question, so its buildings are left out
    // whatever AreAllied says.
    const bool allied = building->m_side == own || scenario->AreAllied(building->m_side, own);
    if (!allied) out.push_back(building->m_id);
  });
  if (victoryType != VICTORY_DIEDIABLO) return;
  ForEachInList(cListManager::LIST_ALL, ailists::kArmies, 0, [&](cMapObjectActiveInstance* object) {
    // Diablo is an army and not a building, so he is added from the army list, and only while he
    // belongs to side 8.
    if (object->m_side == 8 && (object->m_stats.m_class & 0xFF) == CLASS_DIABLO) out.push_back(object->m_id);
  });
}

// --- text -----------------------------------------------------------------------------------

std::ostream& FormatResourceAmounts(std::ostream& out, const cResourceAmounts& amounts) {
  // The order must match the indexes of m_amount, and there must be a name for each index below
  // COUNT.
  static const char* const kNames[] = {"Food:", "Gold:", "Rep:", "Blood:", "Souls:", "Stone:"};
  out << '{';
  bool first = true;
  for (int r = 0; r < cResourceAmounts::COUNT; ++r) {
    // Resources at zero or below are left out: 100 gold and 25 stone print as {Gold:100 Stone:25},
    // and nothing at all as {}.
    if (!(amounts.m_amount[r] > 0.0f)) continue;
    if (!first) out << ' ';
    out << kNames[r] << amounts.m_amount[r];
    first = false;
  }
  return out << '}';
}

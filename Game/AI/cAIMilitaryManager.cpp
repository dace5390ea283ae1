#include "Game/AI/cAIMilitaryManager.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <ostream>

#include "Game/AI/AIQueries.h"
#include "Game/AI/AISideLists.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/Armies/cArmyInstance.h"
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

const AIDifficulty kDifficulties[5] = {
    {300000, 50, 320000, 5, {0, 0, 0, 0, 5}}, {240000, 60, 250000, 6, {0, 0, 0, 0, 6}},
    {180000, 70, 180000, 7, {0, 0, 0, 0, 7}}, {120000, 80, 100000, 8, {0, 0, 0, 0, 8}},
    {60000, 95, 60000, 8, {0, 0, 0, 2, 6}},
};

cMapObjectActiveInstance* Object(InstanceId id) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  return table && id >= 0 ? table->GetObject(id) : nullptr;
}

cBuildingInstance* BuildingOf(InstanceId id) { return dynamic_cast<cBuildingInstance*>(Object(id)); }

bool IsBaseKind(const cBuildingInstance& building) {
  return building.m_kind == BK_LAIR || building.m_kind == BK_CITY || building.m_kind == BK_VILLAGE;
}

bool IsStrategicPoint(const cMapObjectActiveInstance* object) {
  return dynamic_cast<const cStrategicPointInstance*>(object) != nullptr;
}

// Sorts the ids nearest-first from the cell; ids that name nothing go last.
void SortNearestFirst(VectorDynArray<int32_t>& ids, GridPos from) {
  if (ids.size() < 2) return;
  std::sort(&ids[0], &ids[0] + ids.size(), [from](int32_t a, int32_t b) {
    const cMapObjectActiveInstance* x = Object(a);
    const cMapObjectActiveInstance* y = Object(b);
    if (!x || !y) return x && !y;
    return GetGridDistanceSquared(&x->m_gridPos, &from) < GetGridDistanceSquared(&y->m_gridPos, &from);
  });
}

}  // namespace

bool cAIUnitRequest::operator<(const cAIUnitRequest& other) const {
  if (priority != other.priority) return priority < other.priority;
  if (typeId != other.typeId) return typeId < other.typeId;
  return taskforceId < other.taskforceId;
}

const AIDifficulty& AIDifficulty::ForLevel(int32_t level) { return kDifficulties[std::clamp(level, 0, 4)]; }

cAIMilitaryManager::cAIMilitaryManager(cAIPlayer* owner) : m_owner(owner) {}

cAIMilitaryManager::~cAIMilitaryManager() {
  // Each taskforce's destructor takes itself out of the table and the lists.
  for (size_t i = 0; i < m_taskforces.size(); ++i) m_taskforces[i].reset();
  m_taskforces.clear();
  m_requests.clear();
}

int16_t cAIMilitaryManager::side() const { return m_owner ? static_cast<int16_t>(m_owner->m_side) : -1; }

// --- the table ----------------------------------------------------------------------------

cAITaskforce* cAIMilitaryManager::GetTaskforce(int32_t id) const {
  if (id < 0 || id >= static_cast<int32_t>(m_taskforces.size())) return nullptr;
  return m_taskforces[static_cast<size_t>(id)].get();
}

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

void cAIMilitaryManager::RemoveTaskforce(cAITaskforce* taskforce) {
  for (std::unique_ptr<cAITaskforce>& entry : m_taskforces)
    if (entry.get() == taskforce) entry.release();
  for (std::vector<cAITaskforce*>* list : {&m_attackForces, &m_otherForces, &m_defenceForces})
    list->erase(std::remove(list->begin(), list->end(), taskforce), list->end());
}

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

cAITaskforce* cAIMilitaryManager::FindNearestDefenceTaskforce(InstanceId building) {
  const cMapObjectActiveInstance* from = Object(building);
  if (!from) return nullptr;
  m_ids.clear();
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

int32_t cAIMilitaryManager::CountStrategicPointForces() const {
  int32_t n = 0;
  for (const std::unique_ptr<cAITaskforce>& taskforce : m_taskforces)
    if (taskforce && taskforce->m_kind == AI_TASKFORCE_ATTACK && IsStrategicPoint(Object(taskforce->m_targetId))) ++n;
  return n;
}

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
    if (GetTaskforce(fromId) != from || GetTaskforce(toId) != to) break;
    if (cArmyInstance* army = dynamic_cast<cArmyInstance*>(Object(id))) army->SetTaskforce(toId);
  }
}

void cAIMilitaryManager::RouteNewUnit(cArmyInstance* army, int32_t purchaseKind) {
  if (!army || m_requests.size() == 0) return;
  std::sort(&m_requests[0], &m_requests[0] + m_requests.size());
  for (int32_t i = 0; i < m_requests.size(); ++i) {
    const cAIUnitRequest& request = m_requests[i];
    const cAITaskforce* taskforce = GetTaskforce(request.taskforceId);
    if (request.typeId != army->m_typeId || !taskforce) continue;
    if ((purchaseKind == 2 && taskforce->m_kind == AI_TASKFORCE_DEFENCE) ||
        (purchaseKind == 1 && taskforce->m_kind == AI_TASKFORCE_ATTACK))
      continue;
    // Joining through the army alone: it is then listed once.
    const int32_t id = request.taskforceId;
    m_requests.erase(i);
    army->SetTaskforce(id);
    return;
  }
}

// --- the think step -------------------------------------------------------------------------

void cAIMilitaryManager::Update() {
  AIPlanInputs in;
  in.now = cGameTimer::HasInstance() ? cGameTimer::GetInstance()->m_total : 0;
  in.level = m_owner ? m_owner->GetAILevel() : 0;
  if (cGameScenarioData::HasInstance()) in.victoryType = cGameScenarioData::GetInstance()->m_victoryType;
  in.campaign = cVictoryConditions::HasInstance() && cVictoryConditions::GetInstance()->m_campaignGame;
  Update(in);
}

void cAIMilitaryManager::Update(const AIPlanInputs& in) {
  UpdateTaskforces();
  if (m_lastAttackCheck == -1) m_lastAttackCheck = in.now;
  if (m_lastAttack == -1) m_lastAttack = in.now;
  if (m_lastDefenceCheck == -1) m_lastDefenceCheck = in.now + kDefenceDelay;
  if (in.now - m_lastDefenceCheck > kDefenceInterval && !CheckDefence(in)) return;
  if (in.campaign) {
    SuicideRun(in);
    return;
  }
  if (in.now - m_lastAttackCheck > kPlanInterval) PlanAttacks(in);
}

bool cAIMilitaryManager::CheckDefence(const AIPlanInputs& in) {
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
  if (taskforce->GetUnitCount() >= GetLiveArmyCountOfSide(m_owner->m_side)) return false;
  const int32_t need = threat - taskforce->GetStrength(nullptr, false) + 5;
  if (need > 0) {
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
  if (CountAttackPoolUnits() <= table.suicideSize + 2) return;
  const int16_t local = cGameScenarioData::HasInstance() ? cGameScenarioData::GetInstance()->m_localSide : -1;
  const InstanceId target = PickRandomPlayerSettlement(true, local);
  if (target >= 0) {
    // The last base of the side in its list is the run's home; a side without one sends none.
    InstanceId home = -1;
    ailists::ForEachInList(cListManager::LIST_SIDE, ailists::kBuildings, m_owner->m_side,
                           [&](cMapObjectActiveInstance& object) {
                             const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(&object);
                             if (building && IsBaseKind(*building)) home = building->m_id;
                           });
    const int32_t id = home >= 0 ? CreateTaskforce(AI_TASKFORCE_ATTACK) : -1;
    if (cAITaskforce* run = GetTaskforce(id)) {
      run->SetHome(home);
      AssembleForce(kAssembleByCount, table.suicideSize, 0, run, table.suicideMix);
      // Assembly may have moved nobody: an empty run is not kept waiting in the table.
      if (!run->HasMembers()) {
        DeleteTaskforce(id);
      } else {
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
  m_owner->m_startTime = in.now;
}

void cAIMilitaryManager::PlanPointForces(const AIPlanInputs& in) {
  PointsStanding standing;
  standing.toWin = kNoDominationTarget;
  GetPointsStanding(m_owner->m_side, &standing);
  if (in.victoryType != VICTORY_DOMINATION) standing.toWin = kNoDominationTarget;
  m_ids.clear();
  ailists::ForEachInList(cListManager::LIST_ALL, ailists::kBuildings, 0, [&](cMapObjectActiveInstance& object) {
    if (IsStrategicPoint(&object)) m_ids.push_back(object.m_id);
  });
  KeepEnemyStrategicPoints(m_ids, m_owner->m_side);
  m_pointForcesWanted = 0;
  const int32_t lead = standing.best - standing.points;
  if (m_ids.size() == 0 || !(lead > 400 || standing.toWin < standing.best + 2500)) return;
  m_pointForcesWanted = static_cast<int16_t>(std::min<int32_t>(lead / 600 + 1, m_ids.size()));
  const int32_t fresh = std::max(0, m_pointForcesWanted - CountStrategicPointForces());
  for (int32_t i = 0; i < fresh; ++i) {
    cAITaskforce* force = GetTaskforce(AssembleForce(kAssembleByCount, 70 / fresh, 10, nullptr, nullptr));
    if (!force) continue;
    if (m_ids.size() > 1)
      if (const cBuildingInstance* home = force->GetHome()) SortNearestFirst(m_ids, home->m_gridPos);
    force->m_targetId = m_ids[0];
    force->Launch();
  }
}

void cAIMilitaryManager::PlanAttacks(const AIPlanInputs& in) {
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
  if (in.victoryType == VICTORY_DIEDIABLO && (crt::rand() & 1)) {
    m_ids.clear();
    ailists::ForEachInList(cListManager::LIST_ALL, ailists::kArmies, 0, [&](cMapObjectActiveInstance& object) {
      if (object.m_alive && (object.m_stats.m_class & 0xFF) == CLASS_DIABLO) m_ids.push_back(object.m_id);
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
  if (bases <= 1) return;
  const InstanceId target = ChooseAttackTarget(m_owner->m_side);
  if (target < 0) return;
  if (cAITaskforce* force = GetTaskforce(AssembleForce(kAssembleByCount, table.attackSize, 20, nullptr, nullptr))) {
    force->m_targetId = target;
    force->Launch();
    m_lastAttack = in.now;
  }
}

// --- left for later work ----------------------------------------------------------------------

// Not built yet: force assembly from the attack pool; no force is made
int32_t cAIMilitaryManager::AssembleForce(int32_t, int32_t, int32_t, cAITaskforce*, const int32_t*) { return -1; }
// Not built yet: the choice of an enemy to attack; none is chosen
InstanceId cAIMilitaryManager::ChooseAttackTarget(int32_t) { return -1; }

// --- text -----------------------------------------------------------------------------------

std::ostream& FormatResourceAmounts(std::ostream& out, const cResourceAmounts& amounts) {
  static const char* const kNames[] = {"Food:", "Gold:", "Rep:", "Blood:", "Souls:", "Stone:"};
  out << '{';
  bool first = true;
  for (int r = 0; r < cResourceAmounts::COUNT; ++r) {
    if (!(amounts.m_amount[r] > 0.0f)) continue;
    if (!first) out << ' ';
    out << kNames[r] << amounts.m_amount[r];
    first = false;
  }
  return out << '}';
}

/*
 * Collects what lies within an object's vision and sorts it by allegiance into a caller's record.
 * A search gathers candidate ids from the map system, drops dead ones, puts allies and friendly
 * neutral buildings on the friend lists, and filters the rest into the enemy list. The records
 * come from a fixed set with a heap fallback and must be given back with Release, which Lease does
 * by itself. Searches share the scratch lists m_candidates and m_deferred, so one must end before
 * the next starts.
 */
#include "Game/AI/cVisibleUnitsPool.h"

#include <algorithm>

#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace {

constexpr uint32_t kNoThreatAssess = 0x40000000u;
constexpr uint32_t kSpecialUnit = 0x800000u;
constexpr uint16_t kDemonstoneSeeker = 0x400;
constexpr uint16_t kDiplomaticClass = 3;

const cBuildingInstance* AsBuilding(const cMapObjectActiveInstance* object) {
  return object && object->m_activeKind == KIND_BUILDING ? static_cast<const cBuildingInstance*>(object) : nullptr;
}

// The top of the building's attached-to chain; null when the chain is broken or loops.
const cBuildingInstance* RootOf(const cBuildingInstance* building, const cActiveObjectInstanceManager* table) {
  // The step limit ends a walk round a loop. A parent that is gone or is no building makes
  // AsBuilding return null, which ends the walk too.
  for (int step = 0; building && step < cVisibleUnitsPool::kMaxAttachDepth; ++step) {
    if (building->m_parent == kNoInstance) return building;
    building = AsBuilding(table->GetObject(building->m_parent));
  }
  return nullptr;
}

// A neutral building's hate toward a side: 0 or more is friendly. The neutral side has no entry.
bool RootFriendlyTo(const cBuildingInstance* building, int16_t side, const cActiveObjectInstanceManager* table) {
  const cBuildingInstance* root = RootOf(building, table);
  // The bounds test comes before the read of m_disposition, so a side outside 0 to 7 is simply not
  // friendly.
  return root && side >= 0 && side < 8 && root->m_disposition[side] >= 0;
}

}  // namespace

void cVisibleUnits::Clear() {
  m_enemies.resize(0);
  m_friends.resize(0);
  m_friendlyArmies.resize(0);
}

cVisibleUnitsPool::cVisibleUnitsPool() : m_candidates(30), m_deferred(30) {}

cVisibleUnitsPool::~cVisibleUnitsPool() {
  for (cVisibleUnits* record : m_heap) delete record;
}

bool cVisibleUnitsPool::IsPreallocated(const cVisibleUnits* record) const {
  return record >= m_records && record < m_records + kRecords;
}

cVisibleUnits* cVisibleUnitsPool::Acquire() {
  for (int i = 0; i < kRecords; ++i)
    if (!m_inUse[i]) {
      m_inUse[i] = 1;
      m_records[i].Clear();
      return &m_records[i];
    }
  // m_heap lists the heap records that are out, which lets Release recognise them; they are freed
  // there, not kept for reuse.
  m_heap.push_back(new cVisibleUnits);
  return m_heap.back();
}

bool cVisibleUnitsPool::Release(cVisibleUnits* record) {
  if (IsPreallocated(record)) {
    const int i = static_cast<int>(record - m_records);
    if (!m_inUse[i]) return false;
    m_inUse[i] = 0;
    return true;
  }
  auto found = std::find(m_heap.begin(), m_heap.end(), record);
  // Only a pointer found in the list is deleted, so an unknown one is neither freed nor read.
  if (found == m_heap.end()) return false;
  m_heap.erase(found);
  delete record;
  return true;
}

void cVisibleUnitsPool::FindVisibleUnits(InstanceId viewerId, cVisibleUnits* out, bool excludeInvulnerable) {
  m_candidates.resize(0);
  m_deferred.resize(0);
  if (!out) return;
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const cMapObjectActiveInstance* viewer = table->GetObject(viewerId);
  if (!viewer || viewer->m_gridPos.IsNone()) return;
  // Vision counts from the object's edge: vision 6 and radius 1 search 7 cells round its position.
  const int32_t radius = viewer->m_stats.m_vision[cObjectStats::FINAL] + viewer->GetRadius();
  if (radius < 0) return;
  cMapSystem::GetInstance()->GetObjectsWithinRange(viewer->m_gridPos, radius, m_candidates);

  const cGameScenarioData& scenario = *cGameScenarioData::GetInstance();
  const int16_t side = viewer->m_side;
  const cBuildingInstance* viewerBuilding = AsBuilding(viewer);
  const bool viewerNeutralBuilding = viewerBuilding && side == cScenarioData::kNeutralSide;
  const bool computer = viewer->IsComputerControlled();
  const uint16_t viewerClass = viewer->m_stats.m_class;
  const bool seeksStones = computer && (viewerClass & kDemonstoneSeeker) != 0;

  for (int i = 0; i < m_candidates.size(); ++i) {
    const InstanceId id = m_candidates[i];
    const cMapObjectActiveInstance* c = table->GetObject(id);
    if (!c || !c->m_alive) continue;
    const cBuildingInstance* building = AsBuilding(c);
    const bool demonstone = building && building->m_kind == BK_DEMONSTONE;
    bool neutralFriend = false;
    // A neutral building as viewer is judged by its own root's disposition toward the candidate's
    // side; for a viewer of another side, a neutral candidate building's root is asked about the
    // viewer's side.
    if (viewerNeutralBuilding)
      neutralFriend = RootFriendlyTo(viewerBuilding, c->m_side, table);
    else if (building && c->m_side == cScenarioData::kNeutralSide && side != cScenarioData::kNeutralSide)
      neutralFriend = RootFriendlyTo(building, side, table);
    // For a computer's viewer a friendly disposition does not make a demonstone a friend, so
    // unless the sides are allied it goes on to the enemy tests below and can be deferred.
    if (demonstone && computer) neutralFriend = false;

    if (scenario.AreAllied(side, c->m_side) || neutralFriend) {
      out->m_friends.push_back(id);
      if (c->m_activeKind == KIND_ARMY) out->m_friendlyArmies.push_back(id);
      continue;
    }
    bool listed = true, deferred = false;
    if (c->GetUnitFlags() & kNoThreatAssess) {
      listed = false;
    } else if (building && (viewerClass & 0xFF) == kDiplomaticClass) {
      if (!(demonstone && (viewerClass & kDemonstoneSeeker))) listed = false;
    } else if ((c->GetUnitFlags() & kSpecialUnit) && !scenario.AreSpecialsHostile(side, c->m_side)) {
      listed = false;
    }
    // A demonstone does not join in search order: a computer viewer whose class has the seeker bit
    // gets it through m_deferred, and other viewers do not get it as an enemy.
    if (demonstone) {
      listed = false;
      if (seeksStones) deferred = true;
    }
    if (excludeInvulnerable && c->m_invincible) listed = false;
    if (listed)
      out->m_enemies.push_back(id);
    else if (deferred)
      m_deferred.push_back(id);
  }
  for (int i = 0; i < m_deferred.size(); ++i) out->m_enemies.push_back(m_deferred[i]);
}

int32_t cVisibleUnitsPool::CountCombatThreats(InstanceId viewer) {
  // m_query belongs to the pool and keeps its storage, so repeated counts need no Lease; it must
  // be cleared because the search appends.
  m_query.Clear();
  FindVisibleUnits(viewer, &m_query, true);
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  int32_t threats = 0;
  for (int i = 0; i < m_query.m_enemies.size(); ++i) {
    const cMapObjectActiveInstance* enemy = table->GetObject(m_query.m_enemies[i]);
    if (enemy && (enemy->m_activeKind == KIND_ARMY || (enemy->m_activeKind == KIND_BUILDING && enemy->CanAttack())))
      ++threats;
  }
  return threats;
}

bool cVisibleUnitsPool::CountVisibleAllies(const cBuildingInstance* building, int32_t* allied, int32_t* alliedSecond) {
  *allied = *alliedSecond = 0;
  if (!building) return false;
  Lease seen;
  GetInstance()->FindVisibleUnits(building->m_id, seen.Get(), false);
  *allied = seen->m_friends.size();
  *alliedSecond = seen->m_friendlyArmies.size();
  return true;
}

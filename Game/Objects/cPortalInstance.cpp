/*
 * Gives a demon portal its blood income, retires the building it stood in for and turns a finished
 * portal into the type before it. UpdateConstruction only marks the change in m_upgradeDue; Update
 * carries it out after the building's own update, because RunUpgrade deletes the object it runs
 * on. RunUpgrade lifts the nearby armies off the map, swaps the portals under one id, ties the new
 * one to the old children and parent, and puts the armies back through ResettleArmy.
 */
#include "Game/Objects/cPortalInstance.h"

#include <cmath>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cPortal.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Rules/cStatisticsManager.h"

namespace {

// Indices of the building's income figures that the portal sets: its blood rate, and the two
// next-income times.
const int kFirstIncomeTime = 0, kSecondIncomeTime = 1;

const cModification* Definition(const LiveModification& record) {
  return cModificationManager::GetInstance()->GetModification(record.kind, record.defIndex);
}

int16_t FootprintRadius(const cMapObject* type) { return type ? type->GetRadius() : int16_t(0); }

// Holds an army by id, not by pointer, so that it is looked up afresh after the portals are
// swapped.
struct MovedArmy {
  InstanceId id;
  GridPos cell;
};

}  // namespace

cPortalInstance::cPortalInstance() : cBuildingKind(BK_PORTAL) {}

cPortalInstance::cPortalInstance(const cBuildingStart& start) : cBuildingKind(BK_PORTAL, start) {}

void cPortalInstance::Update(int32_t gameTime, int32_t realTime) {
  // The building's update deletes a portal whose removal is due: only its id is asked after it.
  const InstanceId id = m_id;
  // A portal whose cell is not on the map is updated only while it collapses, and then without
  // upkeep.
  const bool onCell = cMapSystem::GetInstance()->GetGrid(m_gridPos) != nullptr;
  if (onCell) {
    if (cGameMode::Get().IsGame() && cActiveObjectInstanceManager::GetInstance()->IsEconomyPeriod())
      ApplyUpkeep(gameTime);
    cBuildingInstance::Update(gameTime, realTime);
  } else if (m_collapsing) {
    cBuildingInstance::Update(gameTime, realTime);
  }
  // Last of all: the upgrade deletes this object.
  if (building_lookup::BuildingById(id) == this && m_upgradeDue) {
    // Cleared before the call: afterwards this object may be gone, and where the type before is no
    // portal the attempt is not repeated at each update.
    m_upgradeDue = 0;
    RunUpgrade();
  }
}

// Adds up the flat blood figure of the resource modifications in both lists; a record of another
// kind or without a resource definition adds nothing.
float cPortalInstance::GetBloodIncome() {
  if (GetRace() != 1) return 0.0f;
  float sum = 0.0f;
  for (const std::vector<LiveModification*>* list : {&m_typeMods, &m_statMods})
    for (const LiveModification* record : *list)
      if (record && record->kind == MOD_RESOURCE)
        if (const auto* def = dynamic_cast<const cResourceModification*>(Definition(*record)))
          sum += def->bloodIncome.add;
  return sum;
}

void cPortalInstance::ApplyUpkeep(int32_t time) {
  cBuildingInstance::ApplyUpkeep(time);
  if (GetRace() != 1) {
    // -1 means that no income time is set, so a portal that loses its demon race also drops a time
    // already waiting.
    m_kindTimers[kFirstIncomeTime] = -1;
    m_kindTimers[kSecondIncomeTime] = -1;
    return;
  }
  const float rate = GetBloodIncome();
  m_incomePerMinute[cResourceAmounts::BLOOD] = static_cast<int32_t>(rate);
  m_incomePerMinute[cResourceAmounts::SOULS] = 0;
  if (!cGameMode::Get().IsGame()) return;
  m_kindTimers[kFirstIncomeTime] = -1;
  // A time still waiting is kept, so repeated upkeep does not push it back. The rate is per
  // minute: 30 gives 0.5 a second, so the time is set 2000 ms ahead. The test for a rate above 0
  // also keeps the division from meeting zero.
  if (m_kindTimers[kSecondIncomeTime] < 0 && rate > 0.0f)
    m_kindTimers[kSecondIncomeTime] = time + static_cast<int32_t>(1000.0f / (rate / 60.0f));
  // GetUpkeep() is 0: the owner's demon upkeep does not change.
}

void cPortalInstance::UpdateConstruction(int32_t time) {
  // Compared with the state after the base call, so that what follows runs only on the step from
  // unfinished to complete.
  const uint8_t wasComplete = m_complete;
  cBuildingInstance::UpdateConstruction(time);
  if (wasComplete || !m_complete) return;
  ReleasePendingBuilding();
  const cPortal* type = dynamic_cast<const cPortal*>(m_type);
  if (type && type->m_own.downgrade) m_upgradeDue = 1;
}

// The parent holds the old building in the portal's place while that one dies, and takes the
// portal back at the end. With no pending id nothing happens, and the id is cleared, so a second
// call is harmless.
void cPortalInstance::ReleasePendingBuilding() {
  if (m_pendingBuildingId == -1) return;
  const InstanceId parentId = m_parent;
  cBuildingInstance* parent = building_lookup::BuildingById(parentId);
  if (parent) parent->DetachBuilding(m_id);
  if (cBuildingInstance* pending = building_lookup::BuildingById(m_pendingBuildingId)) {
    if (parent) parent->AttachBuilding(pending->m_id);
    // The qualified name calls this base version directly, past any override of Die.
    pending->cMapObjectActiveInstance::Die(nullptr);
    if (parent) parent->DetachBuilding(pending->m_id);
  }
  cActiveObjectInstanceManager::GetInstance()->DeleteObject(m_pendingBuildingId);
  m_pendingBuildingId = -1;
  if (parent) parent->AttachBuilding(m_id);
}

GridPos cPortalInstance::PushedCell(GridPos centre, GridPos cell, int32_t reach) {
  const int32_t dx = cell.x - centre.x, dy = cell.y - centre.y;
  // The root is cut to a whole number. From centre (10,10), cell (13,14) and reach 10, d is 5 and
  // the army goes to (16,18).
  const int32_t d = static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
  // An army on the centre has no direction to be pushed in; the free-cell search moves it.
  if (d == 0) return cell;
  return GridPos(static_cast<int16_t>(centre.x + dx * reach / d), static_cast<int16_t>(centre.y + dy * reach / d));
}

bool cPortalInstance::ResettleArmy(InstanceId id, GridPos near) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cArmyInstance* army = dynamic_cast<cArmyInstance*>(table->GetObject(id));
  if (!army) return false;
  GridPos free(-1, -1);
  cMapSystem::GetInstance()->GetFreeLocation(&free, near, static_cast<int16_t>(army->GetRadius() + 1),
                                             kArmySearchRadius);
  // A negative x means that no cell was found; a failed placing ends the same way, with the army
  // deleted.
  if (free.x >= 0 && army->PlaceAtCell(free, 1)) return true;
  table->DeleteObject(id);
  return false;
}

cPortalInstance* cPortalInstance::RunUpgrade() {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const int16_t newType = static_cast<int16_t>(m_typeId - 1);
  const cMapObject* next = cActiveObjectManager::GetInstance()->GetTypeById(newType);
  // A table whose type before this one is no portal has nothing to become.
  if (!dynamic_cast<const cPortal*>(next)) return nullptr;

  // What is needed after the deletion is copied to locals first, since no member may be read from
  // then on.
  const bool wasSelected = m_selected != 0;
  const InstanceId parentId = m_parent;
  const InstanceId id = m_id;
  const int16_t side = m_side;
  const GridPos centre = m_gridPos;
  const int32_t reach = FootprintRadius(next) + 1;

  std::vector<MovedArmy> armies;
  cMapSystem* map = cMapSystem::GetInstance();
  if (map) {
    VectorDynArray<int32_t> near;
    map->GetObjectsWithinRange(centre, reach, near);
    for (int i = 0; i < near.size(); ++i) {
      cMapObjectActiveInstance* o = table->GetObject(near[i]);
      if (o && o->m_activeKind == KIND_ARMY) armies.push_back({o->m_id, o->m_gridPos});
    }
  }
  // With a current radius of 3 and a next one of 3, reach is 4 and the armies are pushed; with a
  // current radius of 4 they keep their cells.
  if (FootprintRadius(m_type) < reach)
    for (MovedArmy& a : armies) a.cell = PushedCell(centre, a.cell, reach);
  // Done before the new portal is placed, so that the armies are not standing on its cells.
  for (const MovedArmy& a : armies)
    if (cMapObjectActiveInstance* o = table->GetObject(a.id)) o->RemoveFromMap();

  const std::vector<InstanceId> attached = m_attached;
  table->DeleteObject(id);  // this object is gone from here on
  // The old id is handed on, so whoever kept it finds the new portal; the old one must have left
  // the table first.
  cPortalInstance* made = table->CreatePortal(newType, side, 1, id);
  cStatisticsManager::AddStat(4, side, -1, -1, -1, -1);
  const bool placed = made && made->PlaceAt(centre.x, centre.y);
  if (made) {
    // The children are tied to the new portal even when it could not be placed; the parent and the
    // type's modifications wait for a successful placing.
    for (InstanceId child : attached) made->AttachBuilding(child);
    if (placed) {
      if (cBuildingInstance* parent = building_lookup::BuildingById(parentId)) parent->AttachBuilding(id);
      made->ApplyTypeModifications();
    }
  }
  // Every army is put back around its cell, or leaves the table when no cell near it is free:
  // none stays off the map, whether or not the new portal stood.
  for (const MovedArmy& a : armies) ResettleArmy(a.id, a.cell);
  if (made && placed) {
    PlayWorldSoundAt("Assets\\Sounds\\Misc\\UpgradeBuilding.wav", made->m_position);
    if (wasSelected) made->Select();
  }
  return made;
}

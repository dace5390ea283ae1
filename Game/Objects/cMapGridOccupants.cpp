// The live objects' occupancy of a map cell: an army, a building, a chest, features or a flag
// taken onto the cell, their actors onto its sector and their row into the row lists, and taken
// off again. The cell only keeps who stands on it; placing is the simulation's.
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSectorData.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFeatureInstance.h"

namespace {

template <class Fn>
void ForEachActor(cMapObjectInstance* object, Fn fn) {
  if (object->m_actor) fn(object->m_actor);
  for (int i = 0; i < object->m_actorList.size(); ++i) fn(object->m_actorList[i].actor);
  for (int i = 0; i < object->m_extraActors.size(); ++i) fn(object->m_extraActors[i]);
}

void Detach(cMapSectorData* sector, cMapObjectInstance* object) {
  ForEachActor(object, [sector](Actor* actor) { sector->DetachActor(actor); });
}

// A building or a chest taken onto the cell: its actors onto the sector, then the cell's slot and
// the row lists.
template <class T>
int16_t Occupy(cMapGrid* cell, T*& slot, T* object) {
  const int16_t index = cell->LinkToSector(object);
  if (index < 0) return -1;
  slot = object;
  object->LinkRow(cell->m_position.y);
  return index;
}

// ... and taken off it; the sector's box shrinks back around what stays.
template <class T>
void Vacate(cMapSectorData* sector, T*& slot) {
  if (sector) Detach(sector, slot);
  slot->UnlinkRow();
  slot = nullptr;
  if (sector) sector->UpdateBounds(nullptr);
}

}  // namespace

int16_t cMapGrid::LinkToSector(cMapObjectInstance* object) {
  object->m_gridPos = m_position;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map) return -1;
  const int16_t index = map->GetSectorIndex(m_position);
  cMapSectorData* sector = map->GetSectorData(index);
  if (!sector) return -1;
  ForEachActor(object, [sector](Actor* actor) { sector->AttachActor(actor); });
  return index;
}

bool cMapGrid::UnlinkFromSector(cMapObjectInstance* object) {
  cMapSectorData* sector = GetSector();
  if (!sector) return false;
  Detach(sector, object);
  return true;
}

int16_t cMapGrid::SetArmy(cArmyInstance* army) {
  if (army->GetUnitFlags() & UF_FLYER) {
    if (m_army) return -1;
  } else if (!IsFree()) {
    return -1;
  }
  const int16_t index = LinkToSector(army);
  if (index < 0) return -1;
  army->LinkRow(m_position.y);
  m_army = army;
  return index;
}

int16_t cMapGrid::SetBuilding(cBuildingInstance* building) {
  if (m_army || m_building || m_chest || IsBlocked()) return -1;
  return Occupy(this, m_building, building);
}

int16_t cMapGrid::SetChest(cChestInstance* chest) {
  if (!IsFree()) return -1;
  return Occupy(this, m_chest, chest);
}

int16_t cMapGrid::AddFeature(cFeatureInstance* feature) {
  if (m_army) return -1;
  const int16_t index = LinkToSector(feature);
  if (index < 0) return -1;
  m_features.push_back(feature);
  ++m_featureCount;
  return index;
}

int16_t cMapGrid::LinkFlag(cMapObjectInstance* flag) {
  if (m_army) return -1;
  if (!flag->m_actor) return 1;
  return LinkToSector(flag);
}

void cMapGrid::RemoveArmy() {
  if (!m_army) return;
  if (cMapSectorData* sector = GetSector()) Detach(sector, m_army);
  m_army->UnlinkRow();
  m_army = nullptr;
}

void cMapGrid::RemoveBuilding() {
  if (m_building) Vacate(GetSector(), m_building);
}

void cMapGrid::RemoveChest() {
  if (m_chest) Vacate(GetSector(), m_chest);
}

bool cMapGrid::RemoveFeature(cFeatureInstance* feature) {
  for (int i = 0; i < m_features.size(); ++i) {
    if (m_features[i] != feature) continue;
    --m_featureCount;
    m_features.erase(i);
    if (cMapSectorData* sector = GetSector()) Detach(sector, feature);
    return true;
  }
  return false;
}

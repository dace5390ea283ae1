/*
 * Places live objects on map cells and takes them off again, keeping the cell's slot, the sector's
 * actors and the object's row list in step. A placing call first asks whether the cell will have
 * the object, then attaches its actors through LinkToSector, and fills the slot once that has
 * given a sector index. A removal detaches the actors while the object can still be reached
 * through the cell. The cell keeps plain pointers, so an object has to be taken off before it is
 * deleted.
 */
#include "Game/Objects/cMapGridOccupants.h"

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
  const int16_t index = cMapGridOccupants::LinkToSector(*cell, object);
  if (index < 0) return -1;
  slot = object;
  object->LinkRow(cell->m_position.y);
  return index;
}

// ... and taken off it; the sector's box shrinks back around what stays.
template <class T>
void Vacate(cMapSectorData* sector, T*& slot) {
  // The slot is a reference into the cell, so whatever needs the object comes before it is set to
  // null.
  if (sector) Detach(sector, slot);
  slot->UnlinkRow();
  slot = nullptr;
  if (sector) sector->UpdateBounds(nullptr);
}

}  // namespace

// m_gridPos is written before the sector is looked up, so the object has the cell's position even
// when the answer is -1.
int16_t cMapGridOccupants::LinkToSector(cMapGrid& cell, cMapObjectInstance* object) {
  object->m_gridPos = cell.m_position;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map) return -1;
  const int16_t index = map->GetSectorIndex(cell.m_position);
  cMapSectorData* sector = map->GetSectorData(index);
  if (!sector) return -1;
  ForEachActor(object, [sector](Actor* actor) { sector->AttachActor(actor); });
  return index;
}

bool cMapGridOccupants::UnlinkFromSector(cMapGrid& cell, cMapObjectInstance* object) {
  cMapSectorData* sector = cell.GetSector();
  if (!sector) return false;
  Detach(sector, object);
  return true;
}

int16_t cMapGridOccupants::SetArmy(cMapGrid& cell, cArmyInstance* army) {
  // A flyer shares the cell with whatever stands below and is stopped by another army alone; a
  // ground army needs IsFree.
  if (army->GetUnitFlags() & UF_FLYER) {
    if (cell.m_army) return -1;
  } else if (!cell.IsFree()) {
    return -1;
  }
  const int16_t index = LinkToSector(cell, army);
  if (index < 0) return -1;
  army->LinkRow(cell.m_position.y);
  cell.m_army = army;
  return index;
}

int16_t cMapGridOccupants::SetBuilding(cMapGrid& cell, cBuildingInstance* building) {
  if (cell.m_army || cell.m_building || cell.m_chest || cell.IsBlocked()) return -1;
  return Occupy(&cell, cell.m_building, building);
}

int16_t cMapGridOccupants::SetChest(cMapGrid& cell, cChestInstance* chest) {
  if (!cell.IsFree()) return -1;
  return Occupy(&cell, cell.m_chest, chest);
}

int16_t cMapGridOccupants::AddFeature(cMapGrid& cell, cFeatureInstance* feature) {
  if (cell.m_army) return -1;
  const int16_t index = LinkToSector(cell, feature);
  if (index < 0) return -1;
  cell.m_features.push_back(feature);
  ++cell.m_featureCount;
  return index;
}

int16_t cMapGridOccupants::LinkFlag(cMapGrid& cell, cMapObjectInstance* flag) {
  if (cell.m_army) return -1;
  // With no main actor nothing is attached, and the 1 means success rather than a sector index.
  if (!flag->m_actor) return 1;
  return LinkToSector(cell, flag);
}

void cMapGridOccupants::RemoveArmy(cMapGrid& cell) {
  if (!cell.m_army) return;
  // Unlike Vacate, this leaves the sector's bounds as they are.
  if (cMapSectorData* sector = cell.GetSector()) Detach(sector, cell.m_army);
  cell.m_army->UnlinkRow();
  cell.m_army = nullptr;
}

void cMapGridOccupants::RemoveBuilding(cMapGrid& cell) {
  if (cell.m_building) Vacate(cell.GetSector(), cell.m_building);
}

void cMapGridOccupants::RemoveChest(cMapGrid& cell) {
  if (cell.m_chest) Vacate(cell.GetSector(), cell.m_chest);
}

bool cMapGridOccupants::RemoveFeature(cMapGrid& cell, cFeatureInstance* feature) {
  for (int i = 0; i < cell.m_features.size(); ++i) {
    if (cell.m_features[i] != feature) continue;
    --cell.m_featureCount;
    // Erasing shifts the later entries down, which does no harm because the search ends here.
    cell.m_features.erase(i);
    if (cMapSectorData* sector = cell.GetSector()) Detach(sector, feature);
    return true;
  }
  return false;
}

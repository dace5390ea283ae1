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
  const int16_t index = LinkToSector(building);
  if (index < 0) return -1;
  m_building = building;
  building->LinkRow(m_position.y);
  return index;
}

int16_t cMapGrid::SetChest(cChestInstance* chest) {
  if (!IsFree()) return -1;
  const int16_t index = LinkToSector(chest);
  if (index < 0) return -1;
  m_chest = chest;
  chest->LinkRow(m_position.y);
  return index;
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
  if (!m_building) return;
  cMapSectorData* sector = GetSector();
  if (sector) Detach(sector, m_building);
  m_building->UnlinkRow();
  m_building = nullptr;
  if (sector) sector->UpdateBounds(nullptr);
}

void cMapGrid::RemoveChest() {
  if (!m_chest) return;
  cMapSectorData* sector = GetSector();
  if (sector) Detach(sector, m_chest);
  m_chest->UnlinkRow();
  m_chest = nullptr;
  if (sector) sector->UpdateBounds(nullptr);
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

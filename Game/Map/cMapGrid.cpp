#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSectorData.h"

#include <cmath>
#include <cstdlib>

#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Armies/cArmyInstance.h"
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

cMapGrid::cMapGrid() : m_features(30) {}

void cMapGrid::Init(GridPos position, int16_t height) {
  m_height = height;
  m_position = position;
  UpdateWorldPosition();
  m_blendPending = 0;
  m_buildingHeight = 0;
  m_features.clear();
  m_terrain.Init(position.x, position.y);
}

void cMapGrid::UpdateWorldPosition() {
  m_worldPosition.x = static_cast<float>(m_position.x * kCellSize);
  m_worldPosition.y = static_cast<float>(m_position.y * kCellSize);
  m_worldPosition.z = static_cast<float>(m_height);
}

cMapSectorData* cMapGrid::GetSector() const {
  const cMapSystem* map = cMapSystem::GetInstance();
  return map ? map->GetSectorData(map->GetSectorIndex(m_position)) : nullptr;
}

bool cMapGrid::IsFree() const { return m_blockerCount <= 0 && !m_army && !m_building && !m_chest && !IsBlocked(); }

bool cMapGrid::IsUnderWater() const {
  const cMapSectorData* sector = GetSector();
  return sector && sector->m_waterLevel >= m_height;
}

int16_t cMapGrid::SurfaceHeight() const {
  const cMapSectorData* sector = GetSector();
  return sector && sector->m_waterLevel > m_height ? sector->m_waterLevel : m_height;
}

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

bool cMapGrid::SharesOccupant(const cMapGrid* other, const cMapGrid* third) const {
  if (!other) return false;
  if (m_army && m_army == other->m_army && (!third || third->m_army != m_army)) return true;
  if (m_building && m_building == other->m_building) return true;
  for (int i = 0; i < m_features.size(); ++i)
    for (int j = 0; j < other->m_features.size(); ++j)
      if (m_features[i] == other->m_features[j]) return true;
  return false;
}

void cMapGrid::SetTerrain(int16_t terrainId) {
  if (terrainId != -1) {
    m_terrain.m_baseTerrain = terrainId;
  } else {
    const cMapSystem* map = cMapSystem::GetInstance();
    int difference = 0;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        if (!dx && !dy) continue;
        const cMapGrid* n =
            map->GetGrid(static_cast<int16_t>(m_position.x + dx), static_cast<int16_t>(m_position.y + dy));
        if (!n) continue;
        const int d = std::abs(static_cast<int>(n->m_height) - m_height);
        if (d > difference) difference = d;
      }
    }
    // The difference is a 16-bit value; heights at the far ends of their range cannot wrap it.
    if (difference > 32767) difference = 32767;
    const double slope = std::atan(static_cast<double>(difference) / kCellSize) / 0.017453292;
    const uint8_t id = cTerrainSystem::GetInstance()->GetSchemeTerrain(m_height, static_cast<int16_t>(slope));
    if (id != cTerrainSystem::kNoTerrain) m_terrain.m_baseTerrain = id;
  }
  m_terrain.ResetToBase();
}

void cMapGrid::ResetTerrainBlend() {
  m_terrain.ComputeBlend();
  m_blendPending = 0;
}

cMapGridRecord cMapGrid::Record() const {
  cMapGridRecord record;
  record.terrain = m_terrain;
  record.height = m_height;
  record.blocked = IsBlocked();
  return record;
}

int16_t cMapGrid::Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, Record(), at); }

namespace {

void SetBlocked(uint8_t& flags, bool blocked) {
  if (blocked)
    flags |= cMapGrid::FLAG_BLOCKED;
  else
    flags &= static_cast<uint8_t>(~cMapGrid::FLAG_BLOCKED);
}

}  // namespace

int16_t cMapGrid::Load(cFile& stream, const StoredContext& at) {
  cMapGridRecord record = Record();
  const int16_t status = ReadRecord(stream, record, at);
  if (status != kStoredOk) return status;
  m_terrain = record.terrain;
  m_height = record.height;
  m_features.clear();
  m_blockerCount = 0;
  m_featureCount = 0;
  m_army = nullptr;
  m_building = nullptr;
  m_flags &= static_cast<uint8_t>(~(FLAG_ELEVATED | FLAG_COVER));
  if (at.version >= cMapGridRecord::kFlagByteVersion) SetBlocked(m_flags, record.blocked);
  return kStoredOk;
}

int16_t cMapGrid::LoadTerrainAndHeight(cFile& stream, const StoredContext& at) {
  cMapGridRecord record = Record();
  const int16_t status = ReadRecord(stream, record, at);
  if (status != kStoredOk) return status;
  m_terrain = record.terrain;
  m_height = record.height;
  // The ground moved: the world position follows the new height.
  UpdateWorldPosition();
  if (at.version >= cMapGridRecord::kFlagByteVersion) SetBlocked(m_flags, record.blocked);
  return kStoredOk;
}

bool cMapGrid::HasGroundArmy() const { return m_army && !m_army->HasFlag(UF_FLYER); }

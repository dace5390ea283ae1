/*
 * Keeps the state of one map cell: it caches the cell's world position, answers whether the cell
 * is free, under water or shared, picks its ground, and saves and loads it. The water level
 * belongs to the sector and is looked up through cMapSystem on each question, so a cell without a
 * sector counts as dry. Both loads fill a cMapGridRecord from the cell, read over it, and copy it
 * back only when the read succeeds. The world position is a copy that UpdateWorldPosition
 * refreshes from the grid position and height.
 */
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSectorData.h"

#include <cmath>
#include <cstdlib>

#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/GameData/cLiveObjects.h"

cMapGrid::cMapGrid() : m_features(30) {}

bool cMapGrid::HasGroundArmy() const {
  const cLiveObjects* objects = cLiveObjects::Get();
  // Without the object table no army is known to fly.
  return m_army && !(objects && objects->IsFlyingArmy(m_army));
}

void cMapGrid::Init(GridPos position, int16_t height) {
  m_height = height;
  m_position = position;
  // Height and position must both be set before this call, which reads them.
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

// A flying army counts here as much as one on the ground, unlike in HasGroundArmy. Features and
// m_zoneBuilding are not looked at.
bool cMapGrid::IsFree() const { return m_blockerCount <= 0 && !m_army && !m_building && !m_chest && !IsBlocked(); }

bool cMapGrid::IsUnderWater() const {
  const cMapSectorData* sector = GetSector();
  return sector && sector->m_waterLevel >= m_height;
}

// At equal levels, say ground 200 and water 200, IsUnderWater says yes and this gives 200 either
// way, so the strict comparison loses nothing.
int16_t cMapGrid::SurfaceHeight() const {
  const cMapSectorData* sector = GetSector();
  return sector && sector->m_waterLevel > m_height ? sector->m_waterLevel : m_height;
}

// The third cell limits only the army test: an army standing on all three cells does not count as
// shared. Buildings and features count whatever stands on the third cell.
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
        // Neighbours beyond the map's edge are left out, so a border cell takes its slope from
        // those it has.
        if (!n) continue;
        const int d = std::abs(static_cast<int>(n->m_height) - m_height);
        if (d > difference) difference = d;
      }
    }
    // The difference is a 16-bit value; heights at the far ends of their range cannot wrap it.
    if (difference > 32767) difference = 32767;
    // The steepest step to a neighbour becomes whole degrees, rounded down: a difference equal to
    // kCellSize gives atan(1), so 45.
    const double slope = std::atan(static_cast<double>(difference) / kCellSize) / 0.017453292;
    const uint8_t id = cTerrainSystem::GetInstance()->GetSchemeTerrain(m_height, static_cast<int16_t>(slope));
    // When the scheme has no terrain for this height and slope, the earlier base terrain stays.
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

// Changes the blocked bit alone. The complement of 0x04 is an int, and the cast cuts it to 0xFB,
// which keeps the other flags.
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
  // The occupants are let go, not deleted: the cell only points at them.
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

// One map cell: a vertex of the terrain with its height, ground, flags and the slots of what
// stands on it. The map holds every cell in one array; path searches, placement tests, the
// computer players and the terrain meshes all read them.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/cGridTerrain.h"
#include "Platform/d3d9/D3D9Types.h"

class cFile;
class cMapObjectInstance;
class cArmyInstance;
class cBuildingInstance;
class cChestInstance;
class cFeatureInstance;
class cMapSectorData;

// A cell as map files store it: its ground, its height and, from version 22, whether it is
// blocked (written 0xFF or 0x00; bit 0 set reads as blocked). A cell loads through it, so a
// record cut short leaves the cell as it was.
struct cMapGridRecord {
  static constexpr int32_t kFlagByteVersion = 22;

  cGridTerrain terrain;
  int16_t height = 0;
  bool blocked = false;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f.Record("terrain", terrain, at);
    f("height", height);
    if (at.version >= kFlagByteVersion) {
      uint8_t flag = blocked ? 0xFF : 0x00;
      f("blocked", flag);
      if (F::kReading) blocked = (flag & 0x01) != 0;
    }
  }
};

class cMapGrid {
public:
  enum : uint8_t { FLAG_ELEVATED = 0x01, FLAG_COVER = 0x02, FLAG_BLOCKED = 0x04 };

  cMapGrid();
  virtual ~cMapGrid() = default;
  cMapGrid(const cMapGrid&) = delete;
  cMapGrid& operator=(const cMapGrid&) = delete;

  void Init(GridPos position, int16_t height);
  void UpdateWorldPosition();

  bool IsFree() const;
  bool IsUnderWater() const;
  // The ground height, or the water level of the cell's sector where that lies higher.
  int16_t SurfaceHeight() const;
  bool IsBlocked() const { return (m_flags & FLAG_BLOCKED) != 0; }
  // An army stands on the cell and does not fly: a flying army hovers above the ground and
  // leaves the cell to whatever is built under it.
  bool HasGroundArmy() const;

  // Who stands on the cell is set by the simulation (cMapGridOccupants).
  // The sector the cell lies in; null before the sectors exist.
  cMapSectorData* GetSector() const;
  bool SharesOccupant(const cMapGrid* other, const cMapGrid* third) const;

  // -1 chooses the terrain by the cell's height and slope through the current scheme.
  void SetTerrain(int16_t terrainId);
  void ResetTerrainBlend();

  // The cell's record as it stands now.
  cMapGridRecord Record() const;
  int16_t Save(cFile& stream, const StoredContext& at) const;
  // Load takes the record for a cell of a map being built: the occupants and the elevated and
  // cover flags go, and before version 22 the blocked flag stays as it was.
  // LoadTerrainAndHeight takes it for a cell that keeps its occupants: its world position
  // follows the new height. Both change nothing when the record is cut short.
  int16_t Load(cFile& stream, const StoredContext& at);
  int16_t LoadTerrainAndHeight(cFile& stream, const StoredContext& at);

  uint8_t m_blendPending = 0;
  int8_t m_shadowCount = 0;
  int16_t m_height = 0;
  GridPos m_position;
  D3DVECTOR m_worldPosition = {0.0f, 0.0f, 0.0f};
  int16_t m_blockerCount = 0;
  cArmyInstance* m_army = nullptr;
  cBuildingInstance* m_building = nullptr;
  cBuildingInstance* m_zoneBuilding = nullptr;
  cChestInstance* m_chest = nullptr;
  VectorDynArray<cFeatureInstance*> m_features;
  int16_t m_featureCount = 0;
  int16_t m_buildingHeight = 0;
  cGridTerrain m_terrain;
  uint8_t m_flags = 0;
};

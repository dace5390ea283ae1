// The map of a running level: the grid of cells, the table of sectors that draw them, cell
// lookups for the whole game, the selected building and chest, and the map's per-frame work.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/cMapGrid.h"
#include "Platform/d3d9/D3D9Types.h"

class cArmyInstance;
class cFile;
class cMapSectorData;
class cMapSectorMaker;
class SceneObject;
struct LineSegment;
template <typename T>
class VectorDynArray;

class cMapSystem : public SingletonBase<cMapSystem> {
public:
  enum {
    kMaxSectors = 2500,
    kSectorSize = 11,
    // Neighbouring sectors share an edge row and column, so a sector begins every 10 cells.
    kSectorStep = kSectorSize - 1,
    kMinMapSize = 2,
    // The side of a new map made without a chosen size.
    kNewMapSize = 500,
    kEditorRefreshMs = 50,
    // The newest file version the map section knows, and the first whose cell records carry
    // the blocked flag.
    kSectionVersion = 91,
    kFlagByteVersion = 22,
  };

  cMapSystem();
  virtual ~cMapSystem();
  cMapSystem(const cMapSystem&) = delete;
  cMapSystem& operator=(const cMapSystem&) = delete;

  // True when a map of that size fits: each side at least 2 cells and its sectors within the
  // table. Sizes read from a file are checked with it before anything is allocated.
  static bool IsValidMapSize(int32_t width, int32_t height);
  // False, with nothing changed, for a size that does not fit, when memory runs out and when a
  // map is set up already (it stays as it is: Uninitialize first).
  bool Initialize(int16_t width, int16_t height);
  void Uninitialize();
  void SetupMapSectors();

  cMapGrid* GetGrid(int16_t x, int16_t y) const {
    if (!m_initialised || x < 0 || x >= m_width || y < 0 || y >= m_height) return nullptr;
    return &m_cells[static_cast<int32_t>(x) * m_height + y];
  }
  cMapGrid* GetGrid(GridPos p) const { return GetGrid(p.x, p.y); }
  // The cell under a world point; the division truncates toward zero.
  cMapGrid* GetGridAtWorldPos(int16_t wx, int16_t wy) const {
    return GetGrid(static_cast<int16_t>(wx / kCellSize), static_cast<int16_t>(wy / kCellSize));
  }
  int16_t GetGridHeight(int16_t x, int16_t y) const;
  D3DVECTOR GetCellWorldPosition(GridPos p) const;
  int16_t GetSectorIndex(GridPos p) const;
  cMapSectorData* GetSectorData(int16_t index) const {
    return index >= 0 && index < kMaxSectors ? m_sectors[index] : nullptr;
  }
  // The scene object of the sector, which holds the lights that shine on it; null for none.
  SceneObject* GetSectorScene(int16_t index) const;

  void RefreshSectorsInRect(GridPos low, GridPos high);
  void RebuildBlockedSectors();
  void RefreshEditorSectors(bool all);

  // The map section of scenario files, saved games and the editor's undo snapshot. Save fails
  // when the stream took fewer bytes than written, or when the fog grid does not match the map. Load reads the whole
  // section before it touches the current map: a section cut short or holding a size, count or flag that does not fit
  // is refused with an error in the start-up log, and the map, the fog and the sides stay as they were. Without a
  // stream Load builds a new flat map of the size given (the editor's new-map screen gives its
  // choice; a size the sector table cannot hold is refused). LoadTerrain takes back heights, ground and blocked flags
  // of a snapshot of this same map; occupants stay.
  int16_t Save(cFile& stream, const StoredContext& at);
  int16_t Load(cFile* stream, const StoredContext& at, int16_t newWidth = int16_t(kNewMapSize),
               int16_t newHeight = int16_t(kNewMapSize));
  int16_t LoadTerrain(cFile& stream, const StoredContext& at);

  // Heights and tilt under a world point. Before the map has cells they give 0.
  float GetGroundHeight(float wx, float wy) const;
  float GetInterpolatedHeight(float wx, float wy) const;
  void GetGroundTilt(float wx, float wy, float heading, float* pitch, float* roll) const;
  // The first point where the segment meets the ground, or its start when it meets none.
  void PickTerrain(D3DVECTOR* out, const LineSegment& segment) const;
  cMapGrid* PickCell(const LineSegment& segment) const;

  // Free spots: cells above water with nothing on them.
  bool IsSquareFree(int16_t x, int16_t y, int16_t radius) const;
  bool IsCircleFree(int16_t x, int16_t y, int16_t radius, const cArmyInstance* ignored) const;
  // Both write (-1, -1) when nothing within the search radius is free.
  void GetFreeLocation(GridPos* out, GridPos centre, int16_t areaRadius, int32_t searchRadius) const;
  void FindFreeGrid(GridPos* out, GridPos centre, int16_t circleRadius, int32_t searchRadius,
                    const cArmyInstance* ignored, GridPos target) const;

  // Appends the live objects within `radius` cells of the centre, each once, reading only the
  // sectors around it.
  void GetObjectsWithinRange(GridPos centre, int32_t radius, VectorDynArray<int32_t>& out) const;
  // The object list of the sector holding the cell, which that search reads; nothing for a
  // cell off the map.
  void AddSectorObject(GridPos cell, int32_t id);
  void RemoveSectorObject(GridPos cell, int32_t id);

  // Terrain editing. The brushes only mark sectors; the editor's paced refresh rebuilds them.
  void PaintTerrain(int16_t x, int16_t y, int16_t radius, int16_t strength, int16_t terrainId, bool circle);
  void SetBlockedInCircle(int16_t x, int16_t y, int16_t radius, int blocked);
  void ApplyPendingBlends(uint8_t blendClass);
  // A new map's heights and terrains from pictures (either may be null). A scheme of 0 or more
  // becomes the catalogue's current scheme and paints the terrains by height and slope; below 0
  // the current scheme stays. A picture that cannot be read, or is not of 24 or 32 bits, is told to
  // the map's listeners (the editor shows the import error box) and gives false; a refused
  // height map leaves the map unchanged.
  bool ImportMaps(const char* heightFile, const char* colourFile, int16_t scheme);
  // After a level's objects stand: the elevated and cover flags, and the mean height.
  void PreProcessCoverAndElevation();
  // Flags: 1 resets the shadow counts of the region, 2 counts the buildings' shadows again.
  void RecomputeShadows(GridPos low, GridPos high, float heading, float elevation, int flags);
  // A building placed on `cell` darkens the cells its shadow line reaches.
  void AddBuildingShadow(GridPos cell, float heading, float elevation);

  // The graphics options changed what the terrain's mesh is built for (its bump quality): every
  // sector is rebuilt at the map's next frame step, once, whatever the number of requests.
  void RequestSectorRebuild() { m_rebuildAllSectors = 1; }
  // The per-frame step. The water's waves are only ever looked at: a frame nobody sees leaves
  // them where they are.
  void Update(bool seen = true);
  // The water waves' frame step: the drawing's (MapDrawing), which the sector maker runs.
  void UpdateWater();

  cMapGrid* m_cells = nullptr;
  int16_t m_width = -1, m_height = -1;
  uint8_t m_initialised = 0;
  cMapSectorData* m_sectors[kMaxSectors] = {};
  int16_t m_sectorCount = 0;
  int16_t m_sectorWidth = kSectorSize, m_sectorHeight = kSectorSize;
  int16_t m_meanHeight = 0;
  int16_t m_sectorsAcross = -1, m_sectorsDown = -1;
  int32_t m_waterUpdateDue = -1;
  int32_t m_nextEditorRefresh = -1;
  // What makes the sectors, and draws the map's water, from set-up to Uninitialize; null: the
  // sectors are the model's alone.
  cMapSectorMaker* m_sectorMaker = nullptr;
  uint8_t m_rebuildAllSectors = 0;
  int16_t m_selectedBuilding = -1;
  int32_t m_selectedChest = -1;  // an InstanceId
};

// Squared whole-cell distance, and whether b lies within radius cells of a.
int32_t GetGridDistanceSquared(const GridPos* a, const GridPos* b);
bool IsGridWithinRange(const GridPos* a, const GridPos* b, int32_t radius);
inline bool IsGridWithinRange(GridPos a, GridPos b, int32_t radius) { return IsGridWithinRange(&a, &b, radius); }

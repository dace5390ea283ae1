/*
 * Redraws what the fog of war changes on one sector: the brightness in the red byte of its terrain
 * vertices, the matching cells of the mini-map's fog picture, and the water. ApplyFog prepares one
 * FogRefresh and runs it over the terrain plane and its levels of detail. For each vertex over a
 * map cell, Shade paints that cell and blends the brightness of nearby cell corners. The tables
 * and the picture lock are shared by all these planes, so the lock is released only after the last
 * one.
 */
#include <cstring>

#include "Engine/ar3d/Plane.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/MapDrawing/cWaterSurface.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/GameMode.h"

namespace {

// Corner brightness per cell offset from the sector's first cell; a vertex needs the cell's
// far corners too, hence one more than the sector's vertex grid.
constexpr int kCache = cMapSector::kGridSize + 1;
// Brightness is at most 255, so this value cannot be mistaken for a stored one.
constexpr uint16_t kEmpty = 0xFFFF;
// Below this fraction of a cell a vertex counts as lying on the cell's corner.
constexpr float kOnCorner = 0.0625f;
// The terrain's vertex layout.
constexpr int8_t kTerrainLayout = 2;

// The sector, the mask and both tables have no defaults and must be set before Shade runs.
struct FogRefresh {
  const cMapSector* sector;
  uint32_t mask;
  uint16_t brightness[kCache][kCache];
  uint8_t painted[cMapSector::kGridSize][cMapSector::kGridSize];
  bool lockTried = false;
  bool locked = false;
  uint32_t* pixels = nullptr;
  int pitch = 0;

  // Corners outside the table are still answered, but worked out anew on each call.
  uint16_t Corner(int cx, int cy) {
    const int dx = cx - sector->m_x, dy = cy - sector->m_y;
    const bool cached = dx >= 0 && dy >= 0 && dx < kCache && dy < kCache;
    if (cached && brightness[dx][dy] != kEmpty) return brightness[dx][dy];
    const uint16_t b =
        sector->GetVertexBrightness(static_cast<float>(cx * kCellSize), static_cast<float>(cy * kCellSize));
    if (cached) brightness[dx][dy] = b;
    return b;
  }

  void Paint(GridPos cell) {
    const int dx = cell.x - sector->m_x, dy = cell.y - sector->m_y;
    const bool tracked = dx >= 0 && dy >= 0 && dx < cMapSector::kGridSize && dy < cMapSector::kGridSize;
    if (tracked) {
      if (painted[dx][dy]) return;
      painted[dx][dy] = 1;
    }
    StratMap* map = StratMap::GetInstance();
    // The lock waits for the first cell to paint and is tried once; after a failure the terrain is
    // still shaded and only the picture is skipped.
    if (!lockTried) {
      lockTried = true;
      locked = map->LockFogLayer(&pixels, &pitch);
    }
    if (!locked) return;
    switch (GlobalVisibilityMap::GetVisibility(cell, mask)) {
      case 0: map->PaintCellInSight(cell, pixels, pitch); break;
      case 1: map->PaintCellFogged(cell, pixels, pitch); break;
      default: map->PaintCellUnexplored(cell, pixels, pitch); break;
    }
  }

  void Shade(Plane* plane) {
    int stride = 0;
    uint8_t* data = static_cast<uint8_t*>(plane->get_vertices(&stride));
    if (!data || plane->vertex_type != kTerrainLayout || stride != static_cast<int>(sizeof(TerrainVertex))) return;
    const cMapSystem* map = cMapSystem::GetInstance();
    for (int32_t v = 0; v < plane->vertex_count; ++v) {
      TerrainVertex* vertex = reinterpret_cast<TerrainVertex*>(data + static_cast<size_t>(v) * sizeof(TerrainVertex));
      const int cx = static_cast<int>(vertex->x) / kCellSize;
      const int cy = static_cast<int>(vertex->y) / kCellSize;
      // Checked before narrowing, since cell 65536 would otherwise wrap round to cell 0.
      if (cx < -32768 || cx > 32767 || cy < -32768 || cy > 32767) continue;
      const GridPos cell(static_cast<int16_t>(cx), static_cast<int16_t>(cy));
      // The apron beyond the map has no cell and keeps its colour.
      if (!map->GetGrid(cell)) continue;
      Paint(cell);
      const float fx = vertex->x / kCellSize - static_cast<float>(cx);
      const float fy = vertex->y / kCellSize - static_cast<float>(cy);
      const float b00 = Corner(cx, cy);
      float value = b00;
      // With corners of 100 and 200 and fx 0.25, fy 0, the value is 0.75 * 100 + 0.25 * 200 = 125.
      // A vertex on a corner needs one lookup instead of four.
      if (fx >= kOnCorner && fy >= kOnCorner) {
        const float b10 = Corner(cx + 1, cy), b01 = Corner(cx, cy + 1), b11 = Corner(cx + 1, cy + 1);
        value = (1 - fy) * ((1 - fx) * b00 + fx * b10) + fy * ((1 - fx) * b01 + fx * b11);
      } else if (fx >= kOnCorner) {
        value = (1 - fx) * b00 + fx * Corner(cx + 1, cy);
      } else if (fy >= kOnCorner) {
        value = (1 - fy) * b00 + fy * Corner(cx, cy + 1);
      }
      vertex->red = static_cast<uint8_t>(static_cast<int32_t>(value) & 0xFF);
    }
    plane->mark_dirty(PLANE_CHANGED_VERTICES);
  }
};

}  // namespace

void cMapSector::ApplyFog() {
  const cGameScenarioData* options = cGameScenarioData::InGame();
  if (!options || (!options->m_fogOfWar && !options->m_hiddenMap)) {
    m_fogRefresh = 0;
    return;
  }
  FogRefresh refresh;
  refresh.sector = this;
  refresh.mask = GlobalVisibilityMap::GetVisionMask(cGameMode::Get().GetLocalSide());
  // Filling each byte with 0xFF makes every 16-bit entry equal kEmpty.
  std::memset(refresh.brightness, 0xFF, sizeof(refresh.brightness));
  std::memset(refresh.painted, 0, sizeof(refresh.painted));

  for (const std::unique_ptr<SectorPass>& pass : m_passes) {
    // All passes lie in the one plane, so a pass without a scene object needs no shading of its
    // own.
    if (!pass || !pass->m_sceneObject) continue;
    Plane* plane = GetPlane();
    if (!plane) continue;
    refresh.Shade(plane);
    for (int level = 1; level <= plane->lod_count && level <= PLANE_MAX_LODS; ++level) {
      // A copy goes to get_lod by address, so the loop counter stays untouched.
      int at = level;
      if (Plane* lod = plane->get_lod(&at, false)) refresh.Shade(lod);
    }
  }
  // Called after a failed lock too, with the result passed on, but not when no cell was painted.
  if (refresh.lockTried) StratMap::GetInstance()->UnlockFogLayer(refresh.locked);
  if (m_waterSurface) m_waterSurface->ApplyFog();
  m_fogRefresh = 0;
}

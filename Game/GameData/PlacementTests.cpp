// Whether a building or a treasure chest can stand at a cell. Both tests only read the map:
// the callers (the player's placement, the editor, the computer players, the loader and the
// chest spawner) decide what to do with the answer.
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cChest.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Map/cMapBlocker.h"

namespace {

// The whole square must lie inside the map, the outermost row and column excluded.
bool InsideBorders(const cMapSystem* map, int16_t x, int16_t y, int32_t r) {
  return !(x + r > map->m_width - 1 || x - r < 0 || y + r > map->m_height - 1 || y - r < 0);
}

}  // namespace

bool cBuilding::canPlaceBuilding(int16_t x, int16_t y, float scale, float angle, bool noFeatures) const {
  const cMapSystem* map = cMapSystem::GetInstance();
  cBuildingDisplay* display = dynamic_cast<cBuildingDisplay*>(m_display);
  // A building type without a building display has no footprint to test.
  if (!display || !map->m_initialised) return false;
  const int32_t r = display->GetBlockingRadius();
  if (!InsideBorders(map, x, y, r)) return false;
  GridPos low, high;
  cUtility::GetInstance()->GetGridBounds(x, y, static_cast<int16_t>(r), &low, &high);
  if (scale < 0.0f) scale = display->m_scale;
  const cMapBlocker footprint(display->m_footprint, angle, scale);

  int32_t minHeight = 1000, maxHeight = 0;
  for (int32_t i = low.x; i <= high.x; ++i) {
    for (int32_t j = low.y; j <= high.y; ++j) {
      const int32_t dx = i - x, dy = j - y;
      if (dx * dx + dy * dy > r * r) continue;
      const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(i), static_cast<int16_t>(j));
      if (!cell || cell->IsUnderWater()) return false;
      if (cell->m_building || cell->m_zoneBuilding || cell->m_chest) return false;
      if (footprint.IsBlocked(GridPos(static_cast<int16_t>(dx), static_cast<int16_t>(dy)))) {
        if (cell->HasGroundArmy() || cell->IsBlocked()) return false;
        if (noFeatures && cell->m_featureCount > 0) return false;
      }
      if (cell->m_height > maxHeight) maxHeight = cell->m_height;
      if (cell->m_height < minHeight) minHeight = cell->m_height;
    }
  }
  return maxHeight - minHeight < 200;
}

bool cChest::CanPlace(int16_t x, int16_t y, int32_t, int32_t) const {
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map->m_initialised) return false;
  const int32_t r = GetRadius();
  if (!InsideBorders(map, x, y, r)) return false;
  GridPos low, high;
  cUtility::GetInstance()->GetGridBounds(x, y, static_cast<int16_t>(r), &low, &high);
  for (int32_t i = low.x; i <= high.x; ++i) {
    for (int32_t j = low.y; j <= high.y; ++j) {
      const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(i), static_cast<int16_t>(j));
      if (!cell || cell->IsUnderWater()) return false;
      if (cell->m_chest || cell->m_building || cell->m_zoneBuilding) return false;
      if (cell->HasGroundArmy() || cell->IsBlocked() || cell->m_featureCount > 0) return false;
    }
  }
  return true;
}

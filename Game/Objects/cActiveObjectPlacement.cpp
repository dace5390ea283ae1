// Where a scripted building may stand, and the armies that step aside while it is created.
#include <cmath>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Map/cMapBlocker.h"
#include "Game/Scenario/GameMode.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Null both for an unknown id and for a type that is not a building, since dynamic_cast passes a
// null through; one test in the caller covers both.
const cBuilding* BuildingType(int16_t typeId) {
  return dynamic_cast<const cBuilding*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId));
}

// The editor keeps a fixed square per kind, so that its buildings keep their distance whatever
// their models; -1 for a kind without one.
int32_t EditorHalfSize(int32_t kind) {
  switch (kind) {
    case BK_LAIR:
    case BK_CITY:
    case BK_VILLAGE: return 12;
    case BK_DEMONSTONE: return 8;
    case BK_PORTAL:
    case BK_SITE:
    case BK_STRATEGIC_POINT: return 6;
    default: return -1;
  }
}

}  // namespace

// Works in two passes: the first only reads the cells and may refuse, the second removes features
// and runs only when no cell refused. An unknown type or a map not yet initialised refuses at
// once.
bool cActiveObjectInstanceManager::CanPlaceBuildingAt(int16_t typeId, int16_t x, int16_t y, int32_t rotation,
                                                      InstanceId ignoredId) {
  const cBuilding* type = BuildingType(typeId);
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!type || !map || !map->m_initialised) return false;
  const cMapObjectActiveInstance* ignored = IsValidInstanceId(ignoredId) ? GetObject(ignoredId) : nullptr;
  const cBuildingDisplay* display = dynamic_cast<const cBuildingDisplay*>(type->m_display);
  const float scale = type->m_display ? type->m_display->m_scale : 1.0f;
  const bool editor = cGameMode::Get().IsRunningEditor();

  int32_t half = editor ? EditorHalfSize(type->m_buildingKind) : -1;
  // The footprint decides in the game, and in the editor for a kind without a fixed square. The
  // longer side counts, because the area must hold the building at any rotation; 7 by 4 gives 3.
  if (half < 0) {
    const int32_t w = display ? display->m_footprint.m_width : 0;
    const int32_t d = display ? display->m_footprint.m_height : 0;
    half = (w > d ? w : d) / 2;
  }
  // Rounded up so that scaling never loses part of a cell: a half size of 3 at scale 1.5 gives
  // 4.5, then 5. The editor's squares are scaled too. A result outside the range, or not a number,
  // becomes 0, which keeps the later cast to int16_t in bounds.
  const float scaled = std::ceil(static_cast<float>(half) * scale);
  half = scaled > 0.0f && scaled < 512.0f ? static_cast<int32_t>(scaled) : 0;

  GridPos low, high;
  cUtility::GetInstance()->GetGridBounds(x, y, static_cast<int16_t>(half), &low, &high);
  cMapBlocker mask;
  if (display) mask = cMapBlocker(display->m_footprint, static_cast<float>(rotation) * kDegreesToRadians, scale);

  // Every cell is looked at before any feature goes: a refused place keeps its scenery.
  std::vector<cMapGrid*> withFeatures;
  for (int32_t i = low.x; i <= high.x; ++i) {
    for (int32_t j = low.y; j <= high.y; ++j) {
      cMapGrid* cell = map->GetGrid(static_cast<int16_t>(i), static_cast<int16_t>(j));
      if (!cell) continue;
      // The ignored building's own cells do not count against it. With no ignored object the
      // pointer is null and any building counts.
      const bool otherBuilding = cell->m_building && cell->m_building != ignored;
      // The editor tests the whole square rather than the turned mask, and looks at buildings
      // alone. It collects no features, so the removal below never runs for it.
      if (editor) {
        if (otherBuilding) return false;
        continue;
      }
      // The mask is asked by offset from the centre: with the centre at (10, 10), cell (12, 9) is
      // asked as (2, -1).
      if (!mask.IsBlocked(GridPos(static_cast<int16_t>(i - x), static_cast<int16_t>(j - y)))) continue;
      if (otherBuilding || cell->m_army) return false;
      if (cell->m_featureCount > 0 || !cell->m_features.empty()) withFeatures.push_back(cell);
    }
  }
  if (!withFeatures.empty()) {
    cFeatureInstanceManager* features = cFeatureInstanceManager::GetInstance();
    for (cMapGrid* cell : withFeatures) {
      while (!cell->m_features.empty()) {
        const int before = cell->m_features.size();
        // The list is read afresh on each pass because a removal shortens it. If it did not
        // shrink, the loop would never end, so it stops there and the place still counts as free.
        if (!features->RemoveFeature(cell->m_features[0]) || cell->m_features.size() == before) break;
      }
    }
  }
  return true;
}

bool cActiveObjectInstanceManager::ClearBuildingArea(int16_t typeId, GridPos centre, std::vector<InstanceId>& ids,
                                                     std::vector<GridPos>& cells) {
  const cBuilding* type = BuildingType(typeId);
  if (!type) return false;
  ids.clear();
  cells.clear();
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map) return true;
  // One cell more than the building's radius, used both to find the armies and as the distance of
  // their return cells.
  const int32_t r = type->GetRadius() + 1;
  VectorDynArray<int32_t> near;
  map->GetObjectsWithinRange(centre, r, near);
  for (int k = 0; k < near.size(); ++k) {
    const cMapObjectActiveInstance* object = GetObject(near[k]);
    if (object && object->m_activeKind == KIND_ARMY) ids.push_back(near[k]);
  }
  for (InstanceId id : ids) {
    const cMapObjectActiveInstance* army = GetObject(id);
    // The return cell lies in the army's own direction from the centre, at distance r. With r 6,
    // centre (20, 20) and an army at (23, 24), the offsets 3.6 and 4.8 round up to give (24, 25).
    // An army exactly on the centre has angle 0 and gets (26, 20).
    const double a = std::atan2(static_cast<double>(army->m_gridPos.y - centre.y),
                                static_cast<double>(army->m_gridPos.x - centre.x));
    cells.emplace_back(static_cast<int16_t>(centre.x + static_cast<int32_t>(std::ceil(r * std::cos(a)))),
                       static_cast<int16_t>(centre.y + static_cast<int32_t>(std::ceil(r * std::sin(a)))));
  }
  // Removal comes last, so the range query and the positions above are read from an unchanged map.
  // The armies stay in the table, where ReplaceClearedArmies finds them again by id.
  for (InstanceId id : ids) GetObject(id)->RemoveFromMap();
  return true;
}

void cActiveObjectInstanceManager::ReplaceClearedArmies(const std::vector<InstanceId>& ids,
                                                        const std::vector<GridPos>& cells) {
  const cMapSystem* map = cMapSystem::GetInstance();
  // The two lists are paired by index, so they must be passed on in the order ClearBuildingArea
  // filled them. An id that no longer names an army is skipped.
  for (size_t i = 0; i < ids.size() && i < cells.size(); ++i) {
    cArmyInstance* army = dynamic_cast<cArmyInstance*>(GetObject(ids[i]));
    if (!army) continue;
    GridPos free;
    if (map) map->GetFreeLocation(&free, cells[i], static_cast<int16_t>(army->GetRadius() + 1), 20);
    // An army that cannot stand anywhere near would stay off the map for good.
    if (free.IsNone() || !army->PlaceAtCell(free, 1)) DeleteObject(ids[i]);
  }
}

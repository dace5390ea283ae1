/*
 * Answers whether an object described by a PlacementSpec may stand on a map cell. CanPlaceObject
 * settles the editor's simple cases first, then the distance rule of some building kinds, then the
 * ground under the object's footprint. RefusePlaceBuilding checks a remote player's request
 * against this machine's own sides, types and objects, builds a spec from it and puts it through
 * the same test. Nothing is placed or changed here, so the caller acts on the answer.
 */
#include "Game/Objects/PlacementRules.h"

#include <algorithm>
#include <cmath>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Displays/cFeatureDisplay.h"
#include "Game/Map/cMapBlocker.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

cMapObjectDisplay* PlacementDisplay(const PlacementSpec& p) {
  cMapObjectDisplayManager* displays = cMapObjectDisplayManager::GetInstance();
  // Flags are recognised by class, so a flag's spec needs no valid m_displayId.
  if (p.m_class == PLACEMENT_FLAG) return reinterpret_cast<cMapObjectDisplay*>(displays->GetFlagDisplay());
  return displays->GetDisplay(p.m_displayId);
}

bool CanPlaceObject(const PlacementSpec& p, int16_t cellX, int16_t cellY, bool editor, float placementScale) {
  const cMapSystem* map = cMapSystem::GetInstance();
  const cMapGrid* cell = map->GetGrid(cellX, cellY);
  // Of the named classes, only buildings go on to the tests below in the editor; the others are
  // answered here.
  if (editor) {
    if (p.m_class == PLACEMENT_FEATURE || p.m_class == PLACEMENT_FLAG) return true;
    if (p.m_class == PLACEMENT_ARMY) return cell && cell->IsFree();
  }
  if (!cell) return false;
  const int32_t kind = p.m_buildingKind;
  // These two kinds must stand near a living reference object. The limit of 900 is a squared
  // distance, so 30 cells away still passes: offsets 18 and 24 give 324 + 576 = 900, while 31
  // straight gives 961 and is refused.
  if (p.m_class == PLACEMENT_BUILDING && (kind == 3 || kind == 4)) {
    const cMapObjectActiveInstance* reference =
        IsValidInstanceId(p.m_reference) ? cActiveObjectInstanceManager::GetInstance()->GetObject(p.m_reference)
                                         : nullptr;
    if (!reference || !reference->m_alive) return false;
    const GridPos here(cellX, cellY);
    if (GetGridDistanceSquared(&reference->m_gridPos, &here) > 900) return false;
  }
  cMapObjectDisplay* display = PlacementDisplay(p);
  if (p.m_class == PLACEMENT_BUILDING) {
    const cMapObject* type =
        p.m_typeIndex >= 0 ? cActiveObjectManager::GetInstance()->GetTypeAt(p.m_typeIndex) : nullptr;
    // A known building type brings its own test, which decides alone. The footprint test further
    // down serves specs without one, for example with m_typeIndex at -1, and works from the
    // display.
    if (const cBuilding* building = dynamic_cast<const cBuilding*>(type)) {
      const float scale = building->m_display ? building->m_display->m_scale : 1.0f;
      return building->canPlaceBuilding(cellX, cellY, scale, p.m_heading, false);
    }
    if (!display) return false;
    const cBuildingDisplay* footprint = dynamic_cast<const cBuildingDisplay*>(display);
    float radius;
    if (editor) {
      radius = kind <= 2 ? 12.0f : kind == 5 ? 8.0f : 6.0f;  // kind 6 takes the portal's and site's
    } else {
      const int32_t w = footprint ? footprint->m_footprint.m_width : 0;
      const int32_t h = footprint ? footprint->m_footprint.m_height : 0;
      // In a game the radius is the footprint's diagonal, which covers it at any heading. A 5 by 5
      // footprint gives 7.07, cut to 7; at scale 1.5 that is 10.5, rounded up to 11 cells each
      // way. Without a footprint it is 0.
      radius = std::trunc(std::sqrt(static_cast<float>(w * w + h * h)));
    }
    const int16_t r = static_cast<int16_t>(std::ceil(radius * display->m_scale));
    GridPos low, high;
    cUtility::GetInstance()->GetGridBounds(cellX, cellY, r, &low, &high);
    // The mask is turned and scaled like the building and is asked in offsets from the centre
    // cell, hence the subtraction in the loop.
    const cMapBlocker mask =
        footprint ? cMapBlocker(footprint->m_footprint, p.m_heading, display->m_scale) : cMapBlocker();
    // The height range starts from the first cell of the square.
    bool first = true;
    int16_t lowest = 0, highest = 0;
    for (int32_t x = low.x; x <= high.x; ++x)
      for (int32_t y = low.y; y <= high.y; ++y) {
        const cMapGrid* c = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
        if (!c) return false;
        // The editor wants the whole square clear of buildings and water. A game tests just the
        // cells the mask blocks, so a building may stand close to others if the footprints do not
        // meet.
        if (editor) {
          if (c->m_building || c->IsUnderWater()) return false;
        } else if (mask.IsBlocked(GridPos(static_cast<int16_t>(x - cellX), static_cast<int16_t>(y - cellY)))) {
          if (!c->IsFree() || c->IsUnderWater()) return false;
        }
        if (first) {
          lowest = highest = c->m_height;
          first = false;
        }
        // Heights count over the whole square, also for cells the mask leaves open.
        lowest = std::min(lowest, c->m_height);
        highest = std::max(highest, c->m_height);
      }
    // The ground must be level enough: heights from 100 to 499 differ by 399 and pass, 100 to 500
    // is refused.
    return highest - lowest < 400;
  }
  if (p.m_class == PLACEMENT_FEATURE) {
    const cFeatureDisplay* feature = dynamic_cast<const cFeatureDisplay*>(display);
    // A feature that blocks nothing, or has no feature display, needs just its own cell free.
    if (!feature || !feature->m_useBlocking) return cell->IsFree();
    // The longer side is used so that the square fits either orientation; 7 by 4 gives 7, halved
    // to 3 cells each way.
    const int32_t side = std::max(feature->m_footprint.m_width, feature->m_footprint.m_height);
    const cMapBlocker mask(feature->m_footprint, p.m_heading, placementScale);
    GridPos low, high;
    cUtility::GetInstance()->GetGridBounds(cellX, cellY, static_cast<int16_t>(side / 2), &low, &high);
    for (int32_t x = low.x; x <= high.x; ++x)
      for (int32_t y = low.y; y <= high.y; ++y) {
        // Cells outside the mask are skipped before the lookup, so a missing cell refuses the
        // feature only where the footprint lies on it.
        if (!mask.IsBlocked(GridPos(static_cast<int16_t>(x - cellX), static_cast<int16_t>(y - cellY)))) continue;
        const cMapGrid* c = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
        if (!c || !c->IsFree()) return false;
      }
    return true;
  }
  // In a game, armies and flags end here and are refused whatever the cell.
  return false;
}

const char* RefusePlaceBuilding(uint32_t sender, const cPlaceBuildingMessage& m) {
  // The dispatcher hands a game's message on only while its level is loaded.
  if (m.side < 0 || m.side >= 8) return "the side is out of range";
  const cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(m.side);
  // A side without a player holds -1, which must be ruled out before the cast to unsigned makes it
  // look like an ordinary id.
  if (!side || side->m_playerId == -1 || static_cast<uint32_t>(side->m_playerId) != sender)
    return "the side is not the sender's";
  const cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  const int16_t typeIndex = types->GetTypeIndex(m.type);
  const cBuilding* building = dynamic_cast<const cBuilding*>(types->GetTypeAt(typeIndex));
  if (!building) return "the type is no building type";
  // The kind named by the sender must match the type's own, since it goes into the spec and
  // decides whether the distance rule applies.
  if (building->m_buildingKind != m.kind) return "the type is not of the kind named";
  if (!IsValidInstanceId(m.parent)) return "the producing building is out of range";
  // The parent must be alive, a building and of the same side, so a player cannot build from
  // another's building or from one already destroyed.
  const cMapObjectActiveInstance* parent = cActiveObjectInstanceManager::GetInstance()->GetObject(m.parent);
  if (!parent || !parent->m_alive || parent->m_activeKind != KIND_BUILDING)
    return "the producing building does not exist";
  if (parent->m_side != m.side) return "the producing building is not the sender's";
  // Infinity and NaN are stopped here, before the heading reaches the footprint calculations.
  if (!std::isfinite(m.heading)) return "the heading is not a number";
  PlacementSpec placement;
  placement.m_class = PLACEMENT_BUILDING;
  placement.m_typeIndex = typeIndex;
  placement.m_displayId = building->m_display ? building->m_display->m_id : -1;
  placement.m_buildingKind = m.kind;
  // The producing building becomes the reference, so kinds 3 and 4 are measured from it.
  placement.m_reference = m.parent;
  placement.m_heading = m.heading;
  if (!CanPlaceObject(placement, m.cell.x, m.cell.y, false)) return "the building cannot stand on that cell";
  return nullptr;
}

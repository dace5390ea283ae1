// The neutral demonstones (some with a guard) and treasure chests the host scatters over the map
// when a game starts; the other machines learn of them by message.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ilib/Util.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cChest.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cScenarioData.h"
#include "Platform/win32/CRuntime.h"

namespace {

// The limit is a squared distance so that NearListed needs no square root; to change the spacing
// to 25 cells, for example, the value must become 625.
constexpr int32_t kSpacingSquared = 400;  // 20 cells between stones, or between chests
constexpr int32_t kRowReach = 35;         // no stone within 35 cells of another building
constexpr int32_t kChestTries = 300;
constexpr int32_t kChestHeightSpread = 100;
constexpr int32_t kGuardSearch = 6;
constexpr int32_t kGuardPromotions = 4;
constexpr float kPi = 3.14159265358979f;

// The cells of the neutral objects of one kind already standing.
std::vector<GridPos> StandingCells(int16_t filter, bool stonesOnly) {
  std::vector<GridPos> cells;
  cListIterator it;
  // Both scatterers go through this list, buildings with filter 2 and chests with filter 4. Filter
  // 2 also lets through neutral buildings of other kinds, so stonesOnly drops what is not a
  // demonstone.
  it.Init(cListManager::LIST_SIDE, filter, cScenarioData::kNeutralSide);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    if (stonesOnly) {
      const cBuildingInstance* b = dynamic_cast<const cBuildingInstance*>(o);
      if (!b || b->m_kind != BK_DEMONSTONE) continue;
    }
    cells.push_back(o->m_gridPos);
  }
  return cells;
}

bool NearListed(const std::vector<GridPos>& cells, int32_t x, int32_t y) {
  for (const GridPos& c : cells) {
    const int32_t dx = c.x - x, dy = c.y - y;
    // The comparison is strict, so a pair exactly 20 cells apart is allowed: offsets of 12 and 16
    // give 144 + 256 = 400 and pass, while 12 and 15 give 369 and count as near.
    if (dx * dx + dy * dy < kSpacingSquared) return true;
  }
  return false;
}

// Any building of the rows around whose cell lies within the columns around (every building
// of each row is looked at, not only the first one met).
bool BuildingNearby(const cMapSystem* map, int32_t x, int32_t y) {
  // The reach is clamped to the map so that no list is asked for a row outside it. The area is a
  // square with its borders included: for y = 10 on a map of 200 rows it covers rows 0 to 45.
  const int32_t top = std::max(y - kRowReach, 0), bottom = std::min(y + kRowReach, map->m_height - 1);
  const int32_t left = std::max(x - kRowReach, 0), right = std::min(x + kRowReach, map->m_width - 1);
  for (int32_t row = top; row <= bottom; ++row) {
    cListIterator it;
    it.Init(cListManager::LIST_ROW, 2, static_cast<int16_t>(row));
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
      if (o->m_gridPos.x >= left && o->m_gridPos.x <= right) return true;
  }
  return false;
}

// The span a coordinate is drawn over; not above 0 when the map is too small for the margins.
int32_t Span(int32_t size, int32_t margin) { return size - 2 * margin - 1; }

// The angle of the vector from the stone to its guard.
float GuardHeading(GridPos stone, GridPos guard) {
  const float dx = static_cast<float>(guard.x - stone.x), dy = static_cast<float>(guard.y - stone.y);
  // A guard straight above or below would divide by zero, so that case is answered first. The
  // arctangent covers just the right half plane, so half a turn is added on the left: an offset of
  // (-1, 1) gives -pi/4 + pi = 3pi/4.
  if (dx == 0.0f) return dy > 0.0f ? kPi / 2.0f : -kPi / 2.0f;
  float a = std::atan(dy / dx);
  if (dx < 0.0f) a += kPi;
  return a;
}

// Gives a stone that already stands a neutral army next to it. When there is no guard type, free
// cell or army, it returns quietly and the stone stays, with the higher charge it was given as a
// guarded one.
void PlaceGuard(cActiveObjectInstanceManager* table, cDemonStoneInstance* stone, int32_t kind) {
  const std::vector<int32_t>& guards = cActiveObjectManager::GetInstance()->GetDemonTypes(kind);
  // The draw below takes a remainder by the list's size, so an empty list has to leave first.
  if (guards.empty()) return;
  const int16_t guardType = static_cast<int16_t>(guards[static_cast<size_t>(crt::rand()) % guards.size()]);
  const cMapObject* type = cActiveObjectManager::GetInstance()->GetTypeById(guardType);
  const int16_t area = static_cast<int16_t>((type ? type->GetRadius() : 0) + 1);
  GridPos cell;
  cMapSystem::GetInstance()->GetFreeLocation(&cell, stone->m_gridPos, area, kGuardSearch);
  if (cell.IsNone()) return;
  cArmyInstance* guard = table->CreateArmyAt(guardType, cScenarioData::kNeutralSide, cell, 1);
  if (!guard) return;
  // Three times the life, held within 16 bits.
  const int32_t tripled = std::min<int32_t>(3 * static_cast<int32_t>(guard->m_stats.m_maxLife[0]), INT16_MAX);
  // A life of 12000 would triple to 36000, which a 16 bit field cannot hold, so it becomes 32767.
  // The maximum and the current life get the same value and the guard starts unhurt.
  guard->m_stats.m_maxLife[0] = static_cast<int16_t>(tripled);
  guard->m_stats.m_life = static_cast<float>(tripled);
  // One message is filled twice: kind 0 carries the maximum life and kind 1 the current life. Both
  // go out before the promotions below, so they tell the life as it was before Promote ran.
  cSetLifeMessage life;
  life.army = guard->m_id;
  life.kind = 0;
  life.value = static_cast<int16_t>(tripled);
  const cHostOutbox& outbox = cHostOutbox::Level();
  outbox.Tell(323, life);
  life.kind = 1;
  life.value = static_cast<int16_t>(guard->m_stats.m_life);
  outbox.Tell(323, life);
  const float heading = GuardHeading(stone->m_gridPos, guard->m_gridPos);
  guard->m_heading = heading;
  if (guard->m_actor) guard->m_actor->set_heading(heading);
  guard->m_guardedStoneId = stone->m_id;
  for (int i = 0; i < kGuardPromotions; ++i) guard->Promote(1);
}

}  // namespace

// Returns the number of steps that found a cell, which can be more than the stones standing: a
// step counts even if its stone could then not be created or placed.
int32_t cActiveObjectInstanceManager::ScatterDemonStones(int32_t count) {
  // Where stones fall is the host's draw; the others learn of each stone.
  if (!cHostOutbox::Level().Decides()) return 0;
  const cMapSystem* map = cMapSystem::GetInstance();
  cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  std::vector<GridPos> stones = StandingCells(2, true);
  int32_t steps = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t d = util.next15() % 100;
    // Draws of 0 to 97 choose evenly among kinds 0 to 6, and 98 or 99 give kind 7, which makes
    // that one the rare stone. The same kind later selects the guard's types.
    const int32_t kind = d < 98 ? util.next15() % 7 : 7;
    const cBuilding* type =
        kind < registry->m_demonstoneCount
            ? dynamic_cast<const cBuilding*>(registry->GetTypeAt(registry->m_demonstoneStart + kind))
            : nullptr;
    // Without the stone type the step has nothing to place.
    if (!type) continue;
    cBuildingDisplay* display = dynamic_cast<cBuildingDisplay*>(type->m_display);
    if (display) display->LoadModels();
    const int32_t w = display ? display->m_footprint.m_width : 0, h = display ? display->m_footprint.m_height : 0;
    int32_t half = std::max(w, h) / 2;
    if (half == 0) half = 8;
    const int32_t margin = half + 20;
    // With no footprint known, half is 8 and the margin 28. A map 256 cells wide then has a span
    // of 256 - 56 - 1 = 199, so x falls between 28 and 226.
    const int32_t spanX = Span(map->m_width, margin), spanY = Span(map->m_height, margin);
    // A map too small for the margins has no place to draw.
    if (spanX <= 0 || spanY <= 0) break;
    bool found = false;
    int32_t x = 0, y = 0;
    const int32_t tries = static_cast<int32_t>(map->m_width) * map->m_height * 2;
    for (int32_t t = 0; t < tries && !found; ++t) {
      x = util.next15() % spanX + margin;
      y = util.next15() % spanY + margin;
      found = !NearListed(stones, x, y) && !BuildingNearby(map, x, y) &&
              type->canPlaceBuilding(static_cast<int16_t>(x), static_cast<int16_t>(y), 1.0f, 0.0f, false);
    }
    // After twice as many draws as the map has cells, the map is taken to be full and the scatter
    // ends, rather than spending as long on each remaining stone.
    if (!found) break;
    ++steps;
    cDemonStoneInstance* stone = CreateDemonStone(type->m_id, cScenarioData::kNeutralSide, 1, kNoInstance);
    if (!stone) continue;
    stone->m_heading = 0.0f;
    if (stone->m_actor) stone->m_actor->set_heading(0.0f);
    // The stone has not been told to the others yet, so a failed placement can be undone here
    // alone by deleting it.
    if (!stone->PlaceAt(static_cast<int16_t>(x), static_cast<int16_t>(y))) {
      DeleteObject(stone->m_id);
      continue;
    }
    const bool guarded = (crt::rand() & 1) != 0;
    // A guarded stone holds 60 to 119, an unguarded one 20 to 39.
    stone->m_charge = static_cast<int16_t>(guarded ? 60 + crt::rand() % 60 : 20 + crt::rand() % 20);
    cCreateBuildingMessage created;
    created.kind = BK_DEMONSTONE;
    created.building = stone->m_id;
    created.type = type->m_id;
    created.side = cScenarioData::kNeutralSide;
    // The cell is read back from the stone because a building's PlaceAt may settle on a cell near
    // the one asked for. The spacing list below takes the same cell.
    created.cell.x = stone->m_gridPos.x;
    created.cell.y = stone->m_gridPos.y;
    created.value = stone->m_charge;
    created.time = cBuildingInstance::StartTime();
    cHostOutbox::Level().Tell(311, created);
    if (guarded) PlaceGuard(this, stone, kind);
    stones.push_back(stone->m_gridPos);
  }
  return steps;
}

int32_t cActiveObjectInstanceManager::ScatterChests(int32_t count) {
  if (!cHostOutbox::Level().Decides()) return 0;
  const cMapSystem* map = cMapSystem::GetInstance();
  cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  std::vector<GridPos> chests = StandingCells(4, false);
  int32_t steps = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t d = util.next15() % 100;
    // Draws of 0 to 69 give tier 0, 70 to 94 tier 1 and 95 to 99 tier 2. The chest type is the
    // same for the three; the tier travels as the contents.
    const uint8_t tier = d < 70 ? 0 : d > 94 ? 2 : 1;
    const cChest* type =
        registry->m_chestCount > 0 ? dynamic_cast<const cChest*>(registry->GetTypeAt(registry->m_chestStart)) : nullptr;
    if (!type) continue;
    int32_t radius = 0;
    if (type->m_display) {
      type->m_display->LoadModels();
      const float r = type->m_display->GetRadius();
      // The range is tested before the cast, since converting a float that does not fit the
      // integer is undefined. A radius that fails the test, or is below 1, ends as 1 and gives a
      // margin of 21.
      radius = r > 0.0f && r < 32768.0f ? static_cast<int32_t>(r) : 0;
    }
    if (radius <= 0) radius = 1;
    const int32_t margin = radius + 20;
    const int32_t spanX = Span(map->m_width, margin), spanY = Span(map->m_height, margin);
    if (spanX <= 0 || spanY <= 0) break;
    bool found = false;
    int32_t x = 0, y = 0;
    for (int32_t t = 0; t < kChestTries && !found; ++t) {
      x = util.next15() % spanX + margin;
      y = util.next15() % spanY + margin;
      if (NearListed(chests, x, y)) continue;
      const int32_t height = map->GetGridHeight(static_cast<int16_t>(x), static_cast<int16_t>(y));
      // Ground exactly 100 above or below the map's mean height still passes. Chests are kept off
      // peaks and pits this way, and unlike stones they are not held away from buildings.
      if (std::abs(height - map->m_meanHeight) > kChestHeightSpread) continue;
      found = type->CanPlace(static_cast<int16_t>(x), static_cast<int16_t>(y), -1, 0);
    }
    if (!found) break;
    ++steps;
    cChestInstance* chest = CreateChest(type->m_id, cScenarioData::kNeutralSide, tier, kNoInstance);
    if (!chest) continue;
    chest->m_heading = 0.0f;
    if (chest->m_actor) chest->m_actor->set_heading(0.0f);
    if (!chest->PlaceAt(static_cast<int16_t>(x), static_cast<int16_t>(y))) {
      DeleteObject(chest->m_id);
      continue;
    }
    cCreateChestMessage created;
    created.contents = tier;
    created.chest = chest->m_id;
    created.type = type->m_id;
    created.side = cScenarioData::kNeutralSide;
    created.cell.x = chest->m_gridPos.x;
    created.cell.y = chest->m_gridPos.y;
    cHostOutbox::Level().Tell(318, created);
    chests.push_back(chest->m_gridPos);
  }
  return steps;
}

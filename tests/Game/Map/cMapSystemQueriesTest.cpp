// The map's queries: heights and tilt at the map's edges, picking, free spots in ring order and
// objects within a range.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/ar3d/LineSegment.h"
#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "MapFixture.h"
#include "Game/MapDrawing/cMapSector.h"

namespace QM_FILE_LOCAL {

class cMapSystemQueriesTest : public MapFixture {
protected:
  // Heights 100 x + 10 y: the ground rises toward +x and, less, toward +y.
  cMapSystem* MakeSlope(int16_t width, int16_t height) {
    cMapSystem* map = MakeMap(width, height);
    for (int16_t x = 0; x < width; ++x)
      for (int16_t y = 0; y < height; ++y) map->GetGrid(x, y)->m_height = static_cast<int16_t>(100 * x + 10 * y);
    return map;
  }
  static void Block(cMapSystem* map, int x, int y) {
    map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y))->m_flags |= cMapGrid::FLAG_BLOCKED;
  }
  // Every cell within Chebyshev distance `ring` of (cx, cy) blocked.
  static void BlockSquare(cMapSystem* map, int cx, int cy, int ring) {
    for (int x = cx - ring; x <= cx + ring; ++x)
      for (int y = cy - ring; y <= cy + ring; ++y)
        if (map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y))) Block(map, x, y);
  }
  static void Unblock(cMapSystem* map, int x, int y) {
    map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y))->m_flags &=
        static_cast<uint8_t>(~cMapGrid::FLAG_BLOCKED);
  }
};

// A 3 x 4 map: the last column is x = 2 (height 200 + 10 y), the last row y = 3.
TEST_F(cMapSystemQueriesTest, GroundHeightHoldsAtEdgesAndCorners) {
  cMapSystem* map = MakeSlope(3, 4);
  const struct {
    float wx, wy, height;
  } cases[] = {
      {0, 0, 0},      {30, 0, 50},     {0, 30, 5},        {30, 30, 55},      {-500, 0, 0},      {-1, 60, 10},
      {0, -1, 0},     {-100, -100, 0},                                      // before the first row and column
      {120, 0, 200},  {121, 0, 200},   {5000, 60, 210},   {120, 180, 230},  // at and past the last column
      {60, 180, 130}, {60, 9000, 130}, {9000, 9000, 230}, {-9000, 9000, 30}, {1.0e30f, 0, 200}, {-1.0e30f, 30, 5},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(map->GetGroundHeight(c.wx, c.wy), c.height) << c.wx << "," << c.wy;
  EXPECT_FLOAT_EQ(map->GetGroundHeight(NAN, 0), 200.0f);

  // The movement's height counts cells off the map as 0: halfway past the last column is half
  // its height.
  EXPECT_FLOAT_EQ(map->GetInterpolatedHeight(150, 0), 100.0f);
  EXPECT_FLOAT_EQ(map->GetInterpolatedHeight(60, 210), 65.0f);
  EXPECT_FLOAT_EQ(map->GetInterpolatedHeight(30, 30), 55.0f);

  cMapSystem::DestroyInstance();
  EXPECT_FLOAT_EQ(cMapSystem::GetInstance()->GetGroundHeight(30, 30), 0.0f);
}

TEST_F(cMapSystemQueriesTest, TiltFollowsTheSlopeUnderTheHeading) {
  cMapSystem* map = MakeSlope(10, 10);
  float pitch = 1, roll = 1;
  // Rising toward +x: facing +x (heading 0) the ground behind is lower.
  map->GetGroundTilt(240, 240, 0.0f, &pitch, &roll);
  EXPECT_FLOAT_EQ(pitch, std::atan(-200.0f * 0.5f / 60.0f));
  EXPECT_FLOAT_EQ(roll, std::atan(20.0f * 0.5f / 60.0f));  // the left (+y) is higher
  // Facing -x the same slope pitches up.
  map->GetGroundTilt(240, 240, static_cast<float>(M_PI), &pitch, &roll);
  EXPECT_NEAR(pitch, std::atan(200.0f * 0.5f / 60.0f), 1e-5);
  for (int16_t x = 0; x < 10; ++x)
    for (int16_t y = 0; y < 10; ++y) map->GetGrid(x, y)->m_height = 77;
  map->GetGroundTilt(0, 0, 1.0f, &pitch, &roll);
  EXPECT_FLOAT_EQ(pitch, 0.0f);
  EXPECT_FLOAT_EQ(roll, 0.0f);
}

// No sector has a mesh yet, so every ray falls back to its start; the picked cell is the one
// nearest to that point.
TEST_F(cMapSystemQueriesTest, PickingFallsBackToTheSegmentStart) {
  cMapSystem* map = MakeMap(5, 5);
  const struct {
    float x, y;
    GridPos cell;  // (-1, -1): off the map
  } cases[] = {{0, 0, GridPos(0, 0)}, {29, 29, GridPos(0, 0)},   {30, 89, GridPos(1, 1)}, {-29, 0, GridPos(0, 0)},
               {-91, 0, GridPos()},   {269, 269, GridPos(4, 4)}, {270, 0, GridPos()},     {1.0e9f, 0, GridPos()}};
  for (const auto& c : cases) {
    const LineSegment ray = {{c.x, c.y, 900.0f}, {c.x + 100.0f, c.y, -900.0f}};
    D3DVECTOR hit;
    map->PickTerrain(&hit, ray);
    EXPECT_FLOAT_EQ(hit.x, c.x);
    EXPECT_FLOAT_EQ(hit.z, 900.0f);
    const cMapGrid* cell = map->PickCell(ray);
    EXPECT_EQ(cell ? cell->m_position : GridPos(), c.cell) << c.x << "," << c.y;
  }
}

TEST_F(cMapSystemQueriesTest, SquareAndCircleFreedom) {
  cMapSystem* map = MakeMap(12, 12);
  Block(map, 6, 6);
  EXPECT_FALSE(map->IsSquareFree(5, 5, 1));
  EXPECT_TRUE(map->IsSquareFree(4, 4, 1));
  EXPECT_FALSE(map->IsSquareFree(-1, 0, 0));  // off the map
  EXPECT_TRUE(map->IsSquareFree(0, 0, 3));    // clipped to the map
  EXPECT_TRUE(map->IsCircleFree(0, 0, 3, nullptr));
  EXPECT_FALSE(map->IsCircleFree(12, 0, 0, nullptr));
  // (5, 5) to (6, 6) is sqrt 2 away: in the square of radius 1, outside its circle.
  EXPECT_TRUE(map->IsCircleFree(5, 5, 1, nullptr));
  EXPECT_FALSE(map->IsCircleFree(5, 5, 2, nullptr));
  // Water counts as taken.
  map->GetGrid(2, 9)->m_height = 200;
  EXPECT_FALSE(map->IsSquareFree(2, 10, 1));

  // An army ignored by the test does not block its own cells; another still does.
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cArmyInstance* army = table->CreateBlankArmy(7);
  cArmyInstance* other = table->CreateBlankArmy(8);
  ASSERT_TRUE(army && other);
  map->GetGrid(9, 9)->m_army = army;
  EXPECT_FALSE(map->IsCircleFree(9, 9, 1, nullptr));
  EXPECT_TRUE(map->IsCircleFree(9, 9, 1, army));
  map->GetGrid(9, 10)->m_army = other;
  EXPECT_FALSE(map->IsCircleFree(9, 9, 1, army));
  map->GetGrid(9, 9)->m_army = nullptr;
  map->GetGrid(9, 10)->m_army = nullptr;
}

// Rings are walked top row, sides, bottom row, each row outward from the centre column; the
// first free cell wins, and at the map's edges and corners the cells outside simply fail.
TEST_F(cMapSystemQueriesTest, FreeSpotsSearchRingsInOrderUpToTheMapEdges) {
  cMapSystem* map = MakeMap(20, 20);
  const struct {
    GridPos centre;
    int blockedRings;  // every cell up to this Chebyshev ring is blocked (-1: none)
    GridPos found;
  } cases[] = {
      {GridPos(10, 10), -1, GridPos(10, 10)},  // the centre itself
      {GridPos(10, 10), 0, GridPos(10, 9)},    // top row, centre column first
      {GridPos(10, 10), 1, GridPos(10, 8)},
      {GridPos(0, 0), 0, GridPos(1, 0)},  // corner: the top row lies off the map
      {GridPos(0, 0), 2, GridPos(3, 0)},
      {GridPos(19, 19), 0, GridPos(19, 18)},  // far corner
      {GridPos(0, 10), 0, GridPos(0, 9)},     // left edge
      {GridPos(19, 0), 0, GridPos(18, 0)},    // top row and + side off the map
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << " ring " << c.blockedRings);
    if (c.blockedRings >= 0) BlockSquare(map, c.centre.x, c.centre.y, c.blockedRings);
    GridPos out;
    map->FindFreeGrid(&out, c.centre, 0, 5, nullptr, GridPos());
    EXPECT_EQ(out, c.found);
    map->GetFreeLocation(&out, c.centre, 0, 5);
    EXPECT_EQ(out, c.found);
    for (int16_t x = 0; x < 20; ++x)
      for (int16_t y = 0; y < 20; ++y) Unblock(map, x, y);
  }

  // Search radius 0 looks at the centre alone; nothing free within reach gives (-1, -1), also
  // for a search radius far beyond the map.
  Block(map, 5, 5);
  GridPos out;
  map->GetFreeLocation(&out, GridPos(5, 5), 0, 0);
  EXPECT_EQ(out, GridPos());
  map->GetFreeLocation(&out, GridPos(4, 4), 0, 0);
  EXPECT_EQ(out, GridPos(4, 4));
  BlockSquare(map, 10, 10, 30);
  map->FindFreeGrid(&out, GridPos(5, 5), 0, 2000000000, nullptr, GridPos());
  EXPECT_EQ(out, GridPos());
  map->FindFreeGrid(&out, GridPos(5, 5), 0, 2000000000, nullptr, GridPos(19, 5));
  EXPECT_EQ(out, GridPos());
  map->GetFreeLocation(&out, GridPos(5, 5), 1, 2000000000);
  EXPECT_EQ(out, GridPos());
}

// With a target the search weighs nearness to the centre eight times nearness to the target,
// and looks two rings past the first ring that has a free cell.
TEST_F(cMapSystemQueriesTest, FreeGridTowardATargetTakesTheCheapestCell) {
  cMapSystem* map = MakeMap(40, 40);
  // Only north and east of the blocked centre are free in ring 1: north comes first in ring
  // order, east is nearer a target to the east.
  BlockSquare(map, 10, 10, 1);
  Unblock(map, 10, 9);
  Unblock(map, 11, 10);
  GridPos out;
  map->FindFreeGrid(&out, GridPos(10, 10), 0, 5, nullptr, GridPos());
  EXPECT_EQ(out, GridPos(10, 9));
  map->FindFreeGrid(&out, GridPos(10, 10), 0, 5, nullptr, GridPos(10, 10));  // target on the centre
  EXPECT_EQ(out, GridPos(10, 9));
  map->FindFreeGrid(&out, GridPos(10, 10), 0, 5, nullptr, GridPos(30, 10));
  EXPECT_EQ(out, GridPos(11, 10));

  // Only a corner of ring 3 is free: an axis cell of ring 4, nearer in a straight line, wins.
  BlockSquare(map, 20, 20, 3);
  Unblock(map, 23, 17);
  map->FindFreeGrid(&out, GridPos(20, 20), 0, 10, nullptr, GridPos(39, 20));
  EXPECT_EQ(out, GridPos(24, 20));
  // The search stops at its radius: with only ring 3 in reach the corner is all there is.
  map->FindFreeGrid(&out, GridPos(20, 20), 0, 3, nullptr, GridPos(39, 20));
  EXPECT_EQ(out, GridPos(23, 17));
}

TEST_F(cMapSystemQueriesTest, ObjectsWithinRangeComeOnceFromTheSectorsAround) {
  cMapSystem* map = MakeMap(60, 60);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const auto place = [&](int32_t id, GridPos cell) {
    ASSERT_NE(table->CreateBlankChest(id), nullptr);
    table->GetObject(id)->m_gridPos = cell;
    cMapSector::At(map, map->GetSectorIndex(cell))->m_objects.push_back(id);
  };
  place(1, GridPos(20, 20));  // the centre
  place(2, GridPos(25, 20));  // exactly 5 away
  place(3, GridPos(26, 20));  // 6 away
  place(4, GridPos(17, 24));  // 5 away, in the sector column before
  place(5, GridPos(59, 59));  // far off
  // Ids whose objects are gone or that no object can have are passed over; an id listed twice
  // comes once.
  cMapSector::At(map, map->GetSectorIndex(GridPos(20, 20)))->m_objects.push_back(99);
  cMapSector::At(map, map->GetSectorIndex(GridPos(20, 20)))->m_objects.push_back(-3);
  cMapSector::At(map, map->GetSectorIndex(GridPos(20, 20)))->m_objects.push_back(100000);
  cMapSector::At(map, map->GetSectorIndex(GridPos(0, 0)))->m_objects.push_back(2);

  VectorDynArray<int32_t> found;
  found.push_back(4);  // already in the output: not appended again
  map->GetObjectsWithinRange(GridPos(20, 20), 5, found);
  std::vector<int32_t> ids;
  for (int i = 0; i < found.size(); ++i) ids.push_back(found[i]);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 4}));

  // At the map's corner the scan is clipped to the map.
  VectorDynArray<int32_t> corner;
  map->GetObjectsWithinRange(GridPos(59, 59), 0, corner);
  ASSERT_EQ(corner.size(), 1);
  EXPECT_EQ(corner[0], 5);
  VectorDynArray<int32_t> none;
  map->GetObjectsWithinRange(GridPos(-200, -200), 10, none);
  EXPECT_TRUE(none.empty());
}

TEST(GridDistanceTest, SquaredDistanceAndRange) {
  const GridPos a(0, 0), b(3, 4), far1(-32768, -32768), far2(32767, 32767);
  EXPECT_EQ(GetGridDistanceSquared(&a, &b), 25);
  EXPECT_TRUE(IsGridWithinRange(&a, &b, 5));
  EXPECT_FALSE(IsGridWithinRange(&a, &b, 4));
  EXPECT_EQ(GetGridDistanceSquared(&far1, &far2), INT32_MAX);  // saturates instead of wrapping
  EXPECT_FALSE(IsGridWithinRange(&far1, &far2, 46340));
}

}  // namespace QM_FILE_LOCAL

/*
 * Checks which cells a cGridIterator hands out for lines, rectangles and circles, and in which
 * order, then the cUtility geometry beside it. Walk drains an iterator into a list, which is
 * compared with the expected cells one by one, so a wrong order fails as well as a wrong set. The
 * fixture lays out a 20 x 20 map, whose cells 0 to 19 are the bounds that shapes are clipped to;
 * one test takes the map away again and expects no cells at all. The last tests cover distances,
 * directions, bounds and rotation, and projection without a view.
 */
#include "Game/Map/cGridIterator.h"

#include <vector>

#include "MapFixture.h"

namespace QM_FILE_LOCAL {

using Cells = std::vector<std::pair<int, int>>;

// Takes the iterator by value and runs it until Next returns null. The coordinates are copied at
// each step, so nothing depends on how long the returned pointer stays valid.
Cells Walk(cGridIterator it) {
  Cells out;
  while (const GridPos* p = it.Next()) out.emplace_back(p->x, p->y);
  return out;
}

class cGridIteratorTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    MakeMap(20, 20);
  }
};

TEST_F(cGridIteratorTest, LinesVisitBothEndsAlongTheBresenhamSteps) {
  // In the first line y follows 2x / 5 rounded to the nearest cell: 0, 0.4, 0.8, 1.2, 1.6, 2 give
  // 0, 0, 1, 1, 2, 2. Walked backwards it visits the same cells in reverse.
  const struct {
    GridPos from, to;
    Cells cells;
  } lines[] = {
      {{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {{5, 2}, {0, 0}, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {{0, 0}, {2, 5}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {{5, 5}, {5, 5}, {{5, 5}}},
      {{3, 4}, {3, 1}, {{3, 4}, {3, 3}, {3, 2}, {3, 1}}},
      // Ends off the map are clamped to it first.
      {{-3, 0}, {2, 0}, {{0, 0}, {1, 0}, {2, 0}}},
      {{17, 19}, {25, 19}, {{17, 19}, {18, 19}, {19, 19}}},
  };
  for (const auto& l : lines)
    EXPECT_EQ(Walk(cGridIterator(l.from, l.to, cGridIterator::kLine)), l.cells)
        << l.from.x << "," << l.from.y << " - " << l.to.x << "," << l.to.y;
}

TEST_F(cGridIteratorTest, RectanglesRunYOrXFirstInEitherDirectionClippedToTheMap) {
  const struct {
    GridPos from, to;
    // Without flags y runs inside x. kXFirst swaps the two loops, while kXDown and kYDown turn one
    // axis round without changing which runs inside. Both corners belong to the rectangle.
    uint16_t flags;
    Cells cells;
  } rects[] = {
      {{2, 3}, {3, 4}, 0, {{2, 3}, {2, 4}, {3, 3}, {3, 4}}},
      {{2, 3}, {3, 4}, cGridIterator::kXFirst, {{2, 3}, {3, 3}, {2, 4}, {3, 4}}},
      {{2, 3}, {3, 4}, cGridIterator::kXFirst | cGridIterator::kXDown, {{3, 3}, {2, 3}, {3, 4}, {2, 4}}},
      {{2, 3}, {3, 4}, cGridIterator::kYDown, {{2, 4}, {2, 3}, {3, 4}, {3, 3}}},
      {{-1, -1}, {0, 1}, 0, {{0, 0}, {0, 1}}},
      {{19, 18}, {30, 30}, 0, {{19, 18}, {19, 19}}},
      // Wholly off the map, or given backwards: nothing.
      {{25, 25}, {30, 30}, 0, {}},
      {{4, 4}, {3, 3}, 0, {}},
  };
  for (const auto& r : rects)
    EXPECT_EQ(Walk(cGridIterator(r.from, r.to, r.flags)), r.cells)
        << r.from.x << "," << r.from.y << " flags " << r.flags;
}

// A circle around (1, 1) on the map's corner: the cells within distance 3 of (1, 1) that lie
// in the map, measured from (1, 1) itself; the square without the circle flag holds them all.
TEST_F(cGridIteratorTest, CirclesKeepTheCellsWithinTheRadiusOfTheirCentre) {
  Cells expected;
  // The square reaches from 1 - 3 = -2 to 1 + 3 = 4 and is clipped to 0 to 4. The loops run y
  // inside x, as the iterator does without kXFirst, because the comparison includes the order.
  for (int x = 0; x <= 4; ++x)
    for (int y = 0; y <= 4; ++y)
      if (cUtility::GetInstance()->GetGridDistance(GridPos(1, 1),
                                                   GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y))) <= 3)
        expected.emplace_back(x, y);
  // Distances are cut to whole numbers: (4, 3) lies sqrt(13) = 3.6 away and counts as 3, (4, 4)
  // lies sqrt(18) = 4.2 away and counts as 4.
  const Cells circle = Walk(cGridIterator(1, 1, 3, cGridIterator::kCircle));
  EXPECT_EQ(circle, expected);
  EXPECT_EQ(std::count(circle.begin(), circle.end(), std::make_pair(4, 4)), 0);  // distance 4
  EXPECT_EQ(std::count(circle.begin(), circle.end(), std::make_pair(4, 3)), 1);  // distance 3
  EXPECT_EQ(Walk(cGridIterator(1, 1, 3, 0)).size(), 25u);
}

TEST_F(cGridIteratorTest, NothingIsVisitedOnAMapNotSetUp) {
  cMapSystem::GetInstance()->Uninitialize();
  EXPECT_TRUE(Walk(cGridIterator(GridPos(0, 0), GridPos(3, 3), 0)).empty());
  EXPECT_TRUE(Walk(cGridIterator(GridPos(0, 0), GridPos(3, 3), cGridIterator::kLine)).empty());
  EXPECT_TRUE(Walk(cGridIterator(2, 2, 1, cGridIterator::kCircle)).empty());
}

TEST_F(cGridIteratorTest, DistancesDirectionsAndAngles) {
  const cUtility* u = cUtility::GetInstance();
  const struct {
    GridPos a, b;
    // The root is cut, not rounded: (70, 70) gives 98.99 and so 98. A distance of 65535 does not
    // fit in 16 bits and is reported as -1.
    int16_t distance;
  } distances[] = {{{0, 0}, {3, 4}, 5},
                   {{0, 0}, {100, 0}, 100},  // beyond the table: computed
                   {{0, 0}, {99, 1}, 99},
                   {{0, 0}, {70, 70}, 98},
                   {{5, 5}, {5, 5}, 0},
                   {{-3, -4}, {0, 0}, 5},
                   {{-32768, 0}, {32767, 0}, -1},  // no 16-bit distance
                   {{0, 0}, {30000, 10000}, 31622}};
  for (const auto& d : distances) EXPECT_EQ(u->GetGridDistance(d.a, d.b), d.distance) << d.b.x << "," << d.b.y;
  // Samples the table in steps of 97; each entry must be the largest whole number whose square
  // does not exceed its index.
  for (int n = 0; n < cUtility::kRootTableSize; n += 97) {
    const int r = u->m_roots[n];
    EXPECT_TRUE(r * r <= n && (r + 1) * (r + 1) > n) << n;
  }

  const struct {
    int16_t x2, y2;
    // Degrees from (4, 4), with 0 along +x and 90 along +y. For the same cell the two functions
    // differ: the direction is 270, the angle 0.
    int16_t direction;
    float angle;
  } ways[] = {{5, 5, 45, 45.0f},   {5, 4, 0, 0.0f},   {5, 3, 315, 315.0f}, {3, 5, 135, 135.0f}, {3, 4, 180, 180.0f},
              {3, 3, 225, 225.0f}, {4, 5, 90, 90.0f}, {4, 3, 270, 270.0f}, {4, 4, 270, 0.0f}};
  for (const auto& w : ways) {
    EXPECT_EQ(cUtility::GetDirection(4, 4, w.x2, w.y2), w.direction) << w.x2 << "," << w.y2;
    EXPECT_NEAR(cUtility::GetAngle(4, 4, w.x2, w.y2), w.angle, 1e-3f) << w.x2 << "," << w.y2;
  }
  EXPECT_NEAR(cUtility::GetAngleF(0.0f, 0.0f, 1.0f, -1.0f), 315.0f, 1e-3f);

  GridPos low, high;
  // 2 - 5 = -3 is raised to 0 and 18 + 5 = 23 lowered to 19, the last cell; 18 - 5 = 13 and 2 + 5
  // = 7 stay.
  u->GetGridBounds(2, 18, 5, &low, &high);
  EXPECT_EQ(low, GridPos(0, 13));
  EXPECT_EQ(high, GridPos(7, 19));

  D3DVECTOR v = {1.0f, 0.0f, 7.0f};
  // The vector is source and target at once, so a turn that read x after overwriting it would give
  // y = 0 here. z is passed through.
  cUtility::RotateVector(&v, v, 1.5707963f);
  EXPECT_NEAR(v.x, 0.0f, 1e-6f);
  EXPECT_NEAR(v.y, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(v.z, 7.0f);
}

// Before the main view has a viewport there is nothing to project through: no point is in
// front of the camera and no ray comes back.
TEST_F(cGridIteratorTest, ProjectionsWithoutAViewReportFailure) {
  // -7 is a marker: a failed projection must leave the caller's x as it was.
  int x = -7, y = -7;
  EXPECT_FALSE(cUtility::WorldToScreen(0.0f, 0.0f, 0.0f, &x, &y));
  EXPECT_EQ(x, -7);
  float nearPoint[4] = {}, farPoint[4] = {};
  EXPECT_FALSE(cUtility::ScreenToWorld(10, 10, nearPoint, farPoint));
}

}  // namespace QM_FILE_LOCAL

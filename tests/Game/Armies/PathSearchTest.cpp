// The searches: the cell search's limits and the frame's shared budget, what counts as reaching
// the goal, footprints, the beacon search's one-way links, the two-level search walked to its
// end as a mover would, and the operations on finished paths (line of sight, smoothing,
// following at an offset).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

#include "Game/Objects/cBuildingInstance.h"
#include "Game/Displays/cFeatureDisplay.h"
#include "Game/Objects/cFeatureInstance.h"
#include "tests/Game/Armies/PathFixture.h"

namespace QM_FILE_LOCAL {

class PathSearchTest : public PathFixture {
protected:
  GridPath Grid(const PathRequest& r) {
    GridPath out;
    finder_->SearchGrid(r, out);
    return out;
  }
  // Every step of the path goes to a neighbouring open cell.
  void ExpectWalkable(const std::vector<GridPos>& cells, GridPos from) {
    for (GridPos c : cells) {
      EXPECT_LE(std::max(std::abs(c.x - from.x), std::abs(c.y - from.y)), 1) << from << "->" << c;
      EXPECT_FALSE(map_->GetGrid(c)->IsBlocked()) << c;
      from = c;
    }
  }
  void ExpectWalkable(const GridPath& path, GridPos from) { ExpectWalkable(PathCells(path), from); }
  void Block(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Mark(x, y, '#');
  }
};

TEST_F(PathSearchTest, AGameFramesCellSearchesShareOneBudget) {
  Land(60, 60);
  // The goal is walled in: every search runs to its own limit.
  for (int y = 45; y <= 55; ++y)
    for (int x = 45; x <= 55; ++x)
      if (x == 45 || x == 55 || y == 45 || y == 55) Mark(x, y, '#');
  Build();
  PathRequest r = Request(5, 5, 50, 50);
  r.maxIterations = 400;

  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "running game" : "editor");
    cGameMode::SetRunMode(running ? cGameMode::MODE_GAME : cGameMode::MODE_EDITOR);
    std::vector<uint32_t> made;
    std::vector<GridPath> paths;
    for (int i = 0; i < 10; ++i) {
      paths.push_back(Grid(r));
      made.push_back(paths.back().request.maxIterations);
    }
    const std::vector<uint32_t> expected = running
                                               ? std::vector<uint32_t>{400, 400, 400, 400, 400, 400, 400, 200, 30, 30}
                                               : std::vector<uint32_t>(10, 400);
    EXPECT_EQ(made, expected);
    EXPECT_EQ(finder_->m_searchesThisFrame, 10);
    // Within its budget a cut search asks again halfway; cut by the budget it heads for the goal
    // itself and asks again there.
    const GridPath& first = paths[0];
    ASSERT_TRUE(first.IsValid());
    EXPECT_NE(first.waypoints[0].cell, r.dst);
    EXPECT_EQ(first.At(first.GetCount() / 2).recalc, 1);
    if (running) {
      const GridPath& ninth = paths[8];
      ASSERT_GE(ninth.GetCount(), 3);
      EXPECT_EQ(ninth.waypoints[0].cell, r.dst);
      EXPECT_EQ(ninth.request.dst, r.dst);
      EXPECT_EQ(ninth.waypoints[0].recalc, 1);
      std::vector<GridPos> walked = PathCells(ninth);
      walked.pop_back();
      ExpectWalkable(walked, r.src);
    }
    // The next frame starts afresh.
    finder_->EndFrame();
    EXPECT_EQ(Grid(r).request.maxIterations, 400u);
    finder_->EndFrame();
  }
}

TEST_F(PathSearchTest, WhatCountsAsReachingTheGoal) {
  Land(40, 40);
  cBuildingInstance building;
  for (int x = 20; x <= 22; ++x)
    for (int y = 10; y <= 12; ++y)
      map_->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y))->m_building = &building;
  building.m_gridPos = GridPos(21, 11);
  Build();

  // The start is the goal: reached at once, no waypoint, so no path.
  GridPath same = Grid(Request(7, 7, 7, 7));
  EXPECT_EQ(same.GetCount(), 0);
  EXPECT_FALSE(same.IsValid());
  EXPECT_EQ(same.request.maxIterations, 0u);
  EXPECT_EQ(same.request.width, -1);
  GridPath found;
  found.Append(GridPos(1, 1), 0);
  finder_->FindPath(Request(7, 7, 7, 7), found);
  EXPECT_FALSE(found.IsValid());
  EXPECT_EQ(found.request.dst, GridPos(7, 7));
  EXPECT_EQ(found.request.width, 1) << "the caller's request";

  // Within the goal radius.
  PathRequest near = Request(2, 30, 12, 30);
  near.goalRadius = 2;
  GridPath close = Grid(near);
  ASSERT_TRUE(close.IsValid());
  EXPECT_EQ(close.request.dst, GridPos(10, 30));
  EXPECT_EQ(close.request.width, -1);
  finder_->FindPath(near, found);
  EXPECT_EQ(found.request.dst, near.dst) << "the caller's goal again";

  // Any cell of the goal's building.
  GridPath toBuilding = Grid(Request(5, 11, 21, 11));
  ASSERT_TRUE(toBuilding.IsValid());
  EXPECT_EQ(toBuilding.waypoints[0].cell, GridPos(20, 11));
  EXPECT_TRUE(toBuilding.EndsAtGoal());

  // A wide mover keeps its footprint off a building it is not going to; a narrow one may pass
  // beside it.
  for (const int width : {1, 3}) {
    SCOPED_TRACE(width);
    PathRequest past = Request(16, 9, 26, 13);
    past.width = width;
    GridPath way = Grid(past);
    ASSERT_TRUE(way.IsValid());
    ExpectWalkable(way, past.src);
    int nearest = 99;
    for (GridPos c : PathCells(way))
      nearest = std::min(nearest, std::max(std::max(20 - c.x, c.x - 22), std::max(10 - c.y, c.y - 12)));
    EXPECT_EQ(nearest, width == 1 ? 1 : 2);
  }

  // Off the map, as a message or a script might ask: no path.
  EXPECT_EQ(Grid(Request(-3, 2, 5, 5)).GetCount(), 0);
  finder_->FindPath(Request(5, 5, 400, 5), found);
  EXPECT_FALSE(found.IsValid());
}

TEST_F(PathSearchTest, CellsAtTheMapsEdgeHaveNoNeighboursAcrossIt) {
  // A wall from top to bottom: the only way from one side to the other would wrap around the
  // map's edge.
  Land(30, 30);
  Block(15, 0, 15, 29);
  Build();
  for (const PathRequest& r : {Request(29, 5, 0, 6), Request(0, 6, 29, 5), Request(29, 29, 0, 0)}) {
    GridPath way = Grid(r);
    EXPECT_FALSE(way.EndsAtGoal()) << r.src;
    ExpectWalkable(way, r.src);
  }
}

// A way longer than a path holds keeps its part nearest the start, and the last cell kept asks
// for the rest; a shorter one is kept whole, with none asking.
TEST_F(PathSearchTest, AWayLongerThanThePathHoldsKeepsItsPartNearestTheStart) {
  Land(640, 8);
  Build();
  for (const int goal : {400, 600}) {
    SCOPED_TRACE(goal);
    const GridPath way = Grid(Request(0, 4, goal, 4));
    const int32_t kept = std::min(goal, static_cast<int>(GridPath::kMaxWaypoints));
    ASSERT_EQ(way.GetCount(), kept);
    EXPECT_EQ(way.request.dst, GridPos(static_cast<int16_t>(goal), 4));
    for (int32_t i = 0; i < kept; ++i) {
      EXPECT_EQ(way.At(i).cell, GridPos(static_cast<int16_t>(i + 1), 4)) << i;
      EXPECT_EQ(way.At(i).recalc, i == kept - 1 && goal > kept ? 1 : 0) << i;
    }
  }
}

TEST_F(PathSearchTest, ABeaconSearchFindsASameAreaLinkOnlyFromTheLowerSlot) {
  Draw(std::vector<std::string>(25, std::string(12, '~') + std::string(13, '.')));
  Build();
  const Beacon* land = BeaconAt(24, 24);
  const Beacon* water = BeaconAt(0, 0);
  PathRequest r;
  r.cellPassable = &PathRules::CellPassableOverWater;
  r.src = land->cell;
  r.dst = water->cell;
  GridPath broad;
  finder_->SearchBeacons(r, broad);
  EXPECT_EQ(PathCells(broad), std::vector<GridPos>{water->cell});
  EXPECT_EQ(broad.request.width, -1);
  std::swap(r.src, r.dst);
  GridPath back;
  finder_->SearchBeacons(r, back);
  EXPECT_EQ(back.GetCount(), 0);
}

TEST_F(PathSearchTest, AMoverFollowingFindPathReachesAFarGoalThroughTheDoorways) {
  // Walls across the map with doorways off the straight line, so the broad search leads.
  Land(120, 120);
  Block(0, 40, 55, 42);
  Block(65, 40, 119, 42);
  Block(0, 80, 30, 82);
  Block(40, 80, 119, 82);
  Build();
  PathRequest r = Request(100, 10, 110, 110);
  GridPos at = r.src;
  int asks = 0;
  while (at != r.dst && asks < 40) {
    ++asks;
    PathRequest step = r;
    step.src = at;
    GridPath path;
    finder_->FindPath(step, path);
    ASSERT_TRUE(path.IsValid()) << "from " << at;
    EXPECT_EQ(path.request.dst, r.dst);
    // Walk until a waypoint asks for the rest; a search cut short ends at its goal itself, a
    // jump the mover does not take.
    while (path.GetCount() > 0) {
      const GridPos next = path.PeekNext();
      if (std::max(std::abs(next.x - at.x), std::abs(next.y - at.y)) > 1) break;
      EXPECT_FALSE(map_->GetGrid(next)->IsBlocked()) << next;
      at = next;
      path.PopNext();
      if (path.NeedsRecalc()) break;
    }
  }
  EXPECT_EQ(at, r.dst) << asks << " requests";
}

// The default rules, called through pointers of their own: the cell search then takes its
// general loop rather than its inline one.
bool ViaPointer(const PathFinder& f, const SearchNode& a, const SearchNode& b, const PathRequest& r) {
  return PathRules::CanStepFootprint(f, a, b, r);
}

TEST_F(PathSearchTest, TheInlineRulesFindWhatTheRulesThemselvesFind) {
  Draw({
      "........................................",
      "....####.......~~~~~....................",
      "....#..#.......~~~~~.........#####......",
      "....#..........~~~~~.............#......",
      "....####.......~~~~~.............#......",
      "..................................#.....",
      "........................................",
  });
  for (int i = 0; i < 10; ++i) Mark(3 * i + 1, 6 + (i % 3) - 2, '#');
  cBuildingInstance building, goalBuilding;
  map_->GetGrid(22, 3)->m_building = &building;
  map_->GetGrid(23, 3)->m_building = &building;
  map_->GetGrid(37, 1)->m_building = &goalBuilding;
  map_->GetGrid(26, 5)->m_blockerCount = 1;
  Build();
  for (const int width : {1, 3}) {
    for (const PathRequest& base : {Request(0, 0, 39, 6), Request(6, 3, 37, 1), Request(39, 0, 1, 6),
                                    Request(12, 6, 27, 1), Request(0, 6, 22, 2)}) {
      PathRequest r = base;
      r.width = width;
      GridPath inline_ = Grid(r);
      r.canStep = &ViaPointer;
      GridPath called = Grid(r);
      EXPECT_EQ(PathCells(inline_), PathCells(called)) << r.src << "->" << r.dst << " width " << width;
      EXPECT_EQ(inline_.request.maxIterations, called.request.maxIterations);
      EXPECT_EQ(inline_.request.dst, called.request.dst);
    }
  }
}

// A blocker that comes or goes while the level runs is seen by the very next search, by the
// inline rules as by the rules themselves: the finder hears of it from the map.
TEST_F(PathSearchTest, BlockingThatComesOrGoesIsSeenByTheNextSearch) {
  Draw({
      "....#.....",
      "....#.....",
      "....#.....",
      "..........",
      "....#.....",
      "....#.....",
      "....#.....",
  });
  Build();
  cFeatureDisplay rock(1, "rock", "", "", 0, "");
  rock.m_useBlocking = 1;
  rock.m_hasFixedRadius = 1;
  rock.m_fixedRadius = 1.0f;
  cMapBlocker& plus = rock.m_footprint;
  plus.m_width = plus.m_height = 3;
  plus.m_originX = plus.m_originY = 1;
  plus.m_mask = {0, 1, 0, 1, 1, 1, 0, 1, 0};
  cFeatureInstance feature;
  feature.m_display = &rock;

  const PathRequest across = Request(1, 3, 8, 3);
  PathRequest called = across;
  called.canStep = &ViaPointer;
  const auto throughGap = [](const GridPath& path) {
    const std::vector<GridPos> cells = PathCells(path);
    return path.EndsAtGoal() && std::find(cells.begin(), cells.end(), GridPos(4, 3)) != cells.end();
  };
  EXPECT_TRUE(throughGap(Grid(across)));

  const float at[3] = {240.0f, 180.0f, 1000.0f};
  ASSERT_TRUE(feature.PlaceAtPosition(4, 3, at));
  EXPECT_EQ(finder_->CellFlags(GridPos(4, 3)) & PathFinder::kCellFree, 0);
  EXPECT_EQ(finder_->CellSteps(GridPos(3, 3)) & (1u << 2), 0u) << "the step east into the gap";
  for (const PathRequest& r : {across, called}) {
    const GridPath blocked = Grid(r);
    EXPECT_FALSE(blocked.EndsAtGoal());
    EXPECT_FALSE(throughGap(blocked));
  }

  feature.RemoveFromMap();
  EXPECT_NE(finder_->CellSteps(GridPos(3, 3)) & (1u << 2), 0u);
  for (const PathRequest& r : {across, called}) EXPECT_TRUE(throughGap(Grid(r)));
  feature.m_display = nullptr;
}

// The cell search's open list against a plain ordered set: cells opened and made cheaper in a
// seeded order come out cheapest first, each once, with its last cost, over several searches.
TEST(CellSearchOpenList, HandsOutEachOpenCellOnceCheapestFirst) {
  CellSearch search;
  search.Setup(16, 16, 8 * PathFinder::kMaxIterations + 1);
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    search.Reset();
    std::map<int32_t, float> open;
    std::vector<float> popped;
    for (int step = 0; step < 300; ++step) {
      const int32_t index = static_cast<int32_t>(random() % 256);
      const GridPos cell(static_cast<int16_t>(index % 16), static_cast<int16_t>(index / 16));
      const auto found = open.find(index);
      const float f = static_cast<float>(random() % 1000) / 8.0f;
      if (found == open.end()) {
        search.Push(f, cell, index, false);
        open[index] = f;
      } else if (f < found->second) {
        search.Push(f, cell, index, true);
        found->second = f;
      }
      if (random() % 3 == 0 && !search.OpenEmpty()) {
        const CellSearch::Entry e = search.Pop();
        const int32_t at = search.Index(CellSearch::CellOf(e));
        ASSERT_EQ(open.count(at), 1u);
        float least = open.begin()->second;
        for (const auto& o : open) least = std::min(least, o.second);
        EXPECT_EQ(CellSearch::CostOf(e), open[at]);
        EXPECT_EQ(CellSearch::CostOf(e), least);
        open.erase(at);
      }
    }
    while (!search.OpenEmpty()) popped.push_back(CellSearch::CostOf(search.Pop()));
    EXPECT_EQ(popped.size(), open.size());
    EXPECT_TRUE(std::is_sorted(popped.begin(), popped.end()));
  }
}

std::vector<std::pair<GridPos, GridPos>> s_tested;
bool NoteStep(const PathFinder&, const SearchNode& a, const SearchNode& b, const PathRequest&) {
  s_tested.emplace_back(a.Cell(), b.Cell());
  return true;
}

TEST_F(PathSearchTest, LineOfSightTestsTheCellsOfTheGridLine) {
  Land(10, 10);
  Build();
  PathRequest r;
  r.canStep = &NoteStep;
  const struct {
    GridPos a, b;
    std::vector<std::pair<GridPos, GridPos>> tested;
  } cases[] = {
      {GridPos(0, 0),
       GridPos(2, 1),
       {{GridPos(0, 0), GridPos(1, 0)}, {GridPos(0, 0), GridPos(1, 1)}, {GridPos(1, 1), GridPos(2, 1)}}},
      {GridPos(3, 3), GridPos(4, 4), {{GridPos(3, 3), GridPos(4, 4)}}},
      {GridPos(5, 5),
       GridPos(5, 2),
       {{GridPos(5, 5), GridPos(5, 4)}, {GridPos(5, 4), GridPos(5, 3)}, {GridPos(5, 3), GridPos(5, 2)}}},
  };
  for (const auto& c : cases) {
    s_tested.clear();
    EXPECT_TRUE(finder_->LineOfSight(c.a, c.b, r));
    EXPECT_EQ(s_tested, c.tested) << c.a << "->" << c.b;
  }
  // With the map's own rule a blocked cell on the line hides the end.
  Mark(1, 1, '#');
  Build();
  EXPECT_FALSE(finder_->LineOfSight(GridPos(0, 0), GridPos(2, 1), PathRequest()));
  EXPECT_TRUE(finder_->LineOfSight(GridPos(0, 0), GridPos(3, 0), PathRequest()));
  EXPECT_FALSE(finder_->WorldLineOfSight(GridPos(0, 0), GridPos(3, 3), PathRequest()));
  EXPECT_TRUE(finder_->WorldLineOfSight(GridPos(0, 3), GridPos(5, 3), PathRequest()));
}

TEST_F(PathSearchTest, SmoothingKeepsOnlyTheWaypointsALineCannotReach) {
  Land(60, 60);
  Block(10, 0, 10, 20);
  Build();
  // Straight over open ground: only the last cell, with its flag.
  GridPath straight;
  straight.request = Request(10, 30, 50, 30);
  for (int x = 50; x >= 11; --x) straight.Append(GridPos(static_cast<int16_t>(x), 30), x == 50 ? 1 : 0);
  straight.Smooth(*finder_, PathRequest());
  ASSERT_EQ(straight.GetCount(), 1);
  EXPECT_EQ(straight.At(0).cell, GridPos(50, 30));
  EXPECT_EQ(straight.At(0).recalc, 1);

  // Around the end of a wall: down beside it, past its end, and up the other side.
  GridPath around = Grid(Request(8, 5, 12, 5));
  ASSERT_TRUE(around.EndsAtGoal());
  const int32_t before = around.GetCount();
  around.Smooth(*finder_, PathRequest());
  EXPECT_LT(around.GetCount(), before);
  EXPECT_GE(around.GetCount(), 2);
  EXPECT_EQ(around.waypoints[0].cell, GridPos(12, 5));
  GridPos from = around.request.src;
  for (GridPos c : PathCells(around)) {
    EXPECT_TRUE(finder_->LineOfSight(from, c, PathRequest())) << from << "->" << c;
    from = c;
  }
}

TEST_F(PathSearchTest, AFollowerWalksTheLeadersPathShiftedToItsOwnPlace) {
  // The leader's path ends short of its goal (20, 10) at (18, 10).
  GridPath leader;
  leader.request = Request(10, 10, 20, 10);
  for (int x = 18; x >= 11; --x) leader.Append(GridPos(static_cast<int16_t>(x), 10), x == 18 ? 1 : 0);
  GridPath follower;
  follower.request = Request(13, 10, 23, 10);
  follower.FollowOffset(leader, 60, 60);
  std::vector<GridPos> expected;
  for (int x = 14; x <= 20; ++x) expected.emplace_back(static_cast<int16_t>(x), 10);
  expected.emplace_back(22, 10);  // (21, 10) nudged toward the follower's goal
  EXPECT_EQ(PathCells(follower), expected);
  EXPECT_EQ(follower.waypoints[0].recalc, 1);

  // Near the edge every shifted cell stays on the map.
  GridPath edge;
  edge.request = Request(27, 0, 27, 8);
  for (int y = 8; y >= 1; --y) edge.Append(GridPos(27, static_cast<int16_t>(y)), 0);
  GridPath beside;
  beside.request = Request(29, 3, 29, 11);
  beside.FollowOffset(edge, 29, 10);
  ASSERT_GT(beside.GetCount(), 0);
  for (GridPos c : PathCells(beside)) {
    EXPECT_EQ(c.x, 28);
    EXPECT_LE(c.y, 9);
  }
  // An empty leader gives an empty follower.
  beside.FollowOffset(GridPath(), 30, 10);
  EXPECT_EQ(beside.GetCount(), 0);
}

// A finder whose map let its cells go (a level ending, the benchmarks' next map) must never read
// its old tables against the cells of whichever map is set up next, smaller or larger.
TEST_F(PathSearchTest, SearchesOfAFinderMadeForAnotherMapAreRefusedUntilItIsBuiltAgain) {
  for (const int16_t next : {int16_t{12}, int16_t{90}}) {
    SCOPED_TRACE(next);
    Land(40, 40);
    PathFinder& finder = Build();
    ASSERT_TRUE(finder.TablesFitMap());
    map_->Uninitialize();
    ASSERT_TRUE(map_->Initialize(next, next));
    map_->SetupMapSectors();
    EXPECT_FALSE(finder.TablesFitMap());
    GridPath out;
    for (const PathRequest& r : {Request(1, 1, 10, 10), Request(1, 1, 85, 85), Request(30, 30, 35, 35)}) {
      finder.SearchGrid(r, out);
      EXPECT_EQ(out.GetCount(), 0);
      finder.FindPath(r, out);
      EXPECT_FALSE(out.IsValid());
      EXPECT_FALSE(finder.LineOfSight(r.src, r.dst, r));
    }
    finder.InitPathfinder(*map_);
    EXPECT_TRUE(finder.TablesFitMap());
    for (int16_t x = 0; x < next; ++x)
      for (int16_t y = 0; y < next; ++y) map_->GetGrid(x, y)->m_height = kLand;
    finder.InitPathfinder(*map_);
    finder.FindPath(Request(1, 1, next - 2, next - 2), out);
    EXPECT_TRUE(out.IsValid());
  }
}

}  // namespace QM_FILE_LOCAL

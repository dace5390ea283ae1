// The path finder on two maps: Twin Fords as a game loads it (120 x 120, with its buildings,
// woods and rivers), and a 256 x 256 maze made here from a fixed seed (rooms of 19 x 19 cells
// behind walls, joined by doorways 4 cells wide along a random spanning tree, so that every
// passage is at least 3 cells wide and an area keeps few regions).
//
// The cell search runs between fixed pairs of land cells, and in the same run a plain textbook
// A* searches the same pairs over the same grid, neighbours, costs and passability (the
// request's own rules; a std::priority_queue holding duplicates; its node arrays cleared for
// every search): nodes expanded per second of both, their ratio, and the allocations each makes
// per search. FindPath, the whole two-level search, is measured as paths and nodes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "Game/Armies/PathFinder.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "AllocationCounter.h"
#include "TwinFordsBench.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

// The searches are timed by this thread's processor time: on a busy machine the wall clock would
// count the other programs' turns too.
struct Clock {
  using time_point = double;
  static double now() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
  }
};

// The textbook search: the same start, goal, limits, successors and rules as the cell search.
class TextbookAStar {
public:
  explicit TextbookAStar(const PathFinder& finder) : m_finder(finder) {
    const PathTables& t = finder.Tables();
    m_items.reserve(t.Nodes().size());
    for (const GridNode& n : t.Nodes()) m_items.push_back(&n);
  }

  // The nodes expanded.
  uint32_t Search(const PathRequest& r) {
    const PathTables& t = m_finder.Tables();
    const int32_t width = t.Width(), height = t.Height();
    std::vector<SearchNode> nodes(m_items.size());
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i].item = m_items[i];
    std::vector<uint8_t> closed(m_items.size(), 0);
    std::vector<float> best(m_items.size(), 3.0e38f);
    using Entry = std::pair<float, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const int32_t startIndex = r.src.y * width + r.src.x;
    SearchNode& goal = nodes[static_cast<size_t>(r.dst.y * width + r.dst.x)];
    SearchNode& start = nodes[static_cast<size_t>(startIndex)];
    start.h = r.heuristic(m_finder, start, goal, r) * 1.002f;
    best[static_cast<size_t>(startIndex)] = 0.0f;
    open.push({start.h, startIndex});
    const uint32_t limit = std::min<uint32_t>(r.maxIterations, PathFinder::kMaxIterations);
    uint32_t expanded = 0;
    static const int kX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int kY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    while (!open.empty() && expanded < limit) {
      const int32_t i = open.top().second;
      open.pop();
      if (closed[static_cast<size_t>(i)]) continue;
      closed[static_cast<size_t>(i)] = 1;
      ++expanded;
      SearchNode& cur = nodes[static_cast<size_t>(i)];
      const GridPos c = cur.Cell();
      if (c == r.dst) break;
      for (int k = 0; k < 8; ++k) {
        const int32_t x = c.x + kX[k], y = c.y + kY[k];
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const int32_t j = y * width + x;
        if (closed[static_cast<size_t>(j)]) continue;
        SearchNode& s = nodes[static_cast<size_t>(j)];
        if (!r.canStep(m_finder, cur, s, r)) continue;
        const float g = cur.g + r.stepCost(m_finder, cur, s, r);
        if (g >= best[static_cast<size_t>(j)]) continue;
        best[static_cast<size_t>(j)] = g;
        s.g = g;
        s.parent = &cur;
        s.h = r.heuristic(m_finder, s, goal, r) * 1.001f;
        open.push({s.g + s.h, j});
      }
    }
    return expanded;
  }

private:
  const PathFinder& m_finder;
  std::vector<const void*> m_items;
};

// Pairs of distinct land cells that have a beacon, from a fixed seed.
std::vector<PathRequest> Pairs(const PathFinder& finder, int count, int32_t maxDistance) {
  std::mt19937 random(20261214);
  const PathTables& t = finder.Tables();
  std::vector<GridPos> land;
  for (const GridNode& n : t.Nodes())
    if (n.beacon && !n.water) land.push_back(n.cell);
  std::vector<PathRequest> pairs;
  if (land.size() < 2) return pairs;
  while (static_cast<int>(pairs.size()) < count) {
    PathRequest r;
    r.src = land[random() % land.size()];
    r.dst = land[random() % land.size()];
    if (r.src == r.dst || std::max(std::abs(r.src.x - r.dst.x), std::abs(r.src.y - r.dst.y)) > maxDistance) continue;
    pairs.push_back(r);
  }
  return pairs;
}

double Seconds(Clock::time_point from) { return Clock::now() - from; }

// Both cell searches over the same pairs, in turns.
void CompareCellSearches(benchmark::State& state, PathFinder& finder, int32_t maxDistance) {
  const std::vector<PathRequest> pairs = Pairs(finder, 200, maxDistance);
  if (pairs.empty()) {
    state.SkipWithError("no land to search on");
    return;
  }
  TextbookAStar textbook(finder);
  GridPath out;
  // One pass first: the open list's storage grows to what these searches need, once.
  for (const PathRequest& r : pairs) finder.SearchGrid(r, out);
  double ours = 0, theirs = 0;
  uint64_t ourNodes = 0, theirNodes = 0, ourAllocations = 0, theirAllocations = 0, searches = 0, reached = 0;
  for (auto _ : state) {
    const uint64_t before = bench::Allocations();
    const Clock::time_point t0 = Clock::now();
    for (const PathRequest& r : pairs) {
      finder.SearchGrid(r, out);
      ourNodes += out.request.maxIterations;
      reached += out.request.width == -1 ? 1 : 0;
    }
    ours += Seconds(t0);
    const uint64_t middle = bench::Allocations();
    const Clock::time_point t1 = Clock::now();
    for (const PathRequest& r : pairs) theirNodes += textbook.Search(r);
    theirs += Seconds(t1);
    ourAllocations += middle - before;
    theirAllocations += bench::Allocations() - middle;
    searches += pairs.size();
    finder.EndFrame();
  }
  const double n = static_cast<double>(searches);
  state.counters["nodes_per_s"] = ourNodes / ours;
  state.counters["paths_per_s"] = n / ours;
  state.counters["allocs_per_search"] = ourAllocations / n;
  state.counters["ref_nodes_per_s"] = theirNodes / theirs;
  state.counters["ref_paths_per_s"] = n / theirs;
  state.counters["ref_allocs_per_search"] = theirAllocations / n;
  state.counters["ratio"] = (ourNodes / ours) / (theirNodes / theirs);
  state.counters["nodes_per_search"] = ourNodes / n;
  state.counters["ref_nodes_per_search"] = theirNodes / n;
  state.counters["reached"] = reached / n;
}

void MeasureFindPath(benchmark::State& state, PathFinder& finder) {
  const std::vector<PathRequest> pairs = Pairs(finder, 200, 1 << 16);
  if (pairs.empty()) {
    state.SkipWithError("no land to search on");
    return;
  }
  GridPath out;
  for (const PathRequest& r : pairs) finder.FindPath(r, out);
  finder.EndFrame();
  uint64_t nodes = 0, allocations = 0, searches = 0, valid = 0;
  for (auto _ : state) {
    const uint64_t before = bench::Allocations();
    for (const PathRequest& r : pairs) {
      finder.FindPath(r, out);
      valid += out.IsValid() ? 1 : 0;
    }
    allocations += bench::Allocations() - before;
    nodes += static_cast<uint64_t>(finder.m_iterationsThisFrame);
    searches += pairs.size();
    finder.EndFrame();
  }
  state.counters["paths_per_s"] = benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate);
  state.counters["nodes_per_s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
  state.counters["allocs_per_search"] = allocations / static_cast<double>(searches);
  state.counters["valid"] = valid / static_cast<double>(searches);
}

// The maze on a map of its own, with the path finder's tables built for it.
class MazeMap {
public:
  enum { kSize = 256, kRoom = 20, kDoor = 4 };
  MazeMap() {
    cMapSystem* map = bench::FreshMap(kSize, kSize);
    map->SetupMapSectors();
    std::mt19937 random(4711);
    for (int16_t x = 0; x < kSize; ++x)
      for (int16_t y = 0; y < kSize; ++y) {
        cMapGrid* cell = map->GetGrid(x, y);
        cell->m_height = 1000;  // above every sector's water
        if (x % kRoom == kRoom - 1 || y % kRoom == kRoom - 1) cell->m_flags |= cMapGrid::FLAG_BLOCKED;
      }
    // A spanning tree over the rooms by a random walk of the frontier; each of its edges a door.
    const int rooms = (kSize + kRoom - 1) / kRoom;
    std::vector<uint8_t> joined(static_cast<size_t>(rooms * rooms), 0);
    std::vector<std::pair<int, int>> frontier{{0, 0}};
    joined[0] = 1;
    while (!frontier.empty()) {
      const size_t pick = random() % frontier.size();
      const auto [rx, ry] = frontier[pick];
      static const int kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};
      int options[4], n = 0;
      for (int d = 0; d < 4; ++d) {
        const int nx = rx + kDx[d], ny = ry + kDy[d];
        if (nx >= 0 && ny >= 0 && nx < rooms && ny < rooms && !joined[static_cast<size_t>(ny * rooms + nx)])
          options[n++] = d;
      }
      if (n == 0) {
        frontier.erase(frontier.begin() + static_cast<long>(pick));
        continue;
      }
      const int d = options[random() % n];
      const int nx = rx + kDx[d], ny = ry + kDy[d];
      joined[static_cast<size_t>(ny * rooms + nx)] = 1;
      frontier.push_back({nx, ny});
      Door(map, rx, ry, nx, ny, static_cast<int>(random() % (kRoom - 1 - kDoor)));
    }
    // A few more doors, so that there is more than one way.
    for (int extra = 0; extra < rooms * 2; ++extra) {
      const int rx = static_cast<int>(random() % (rooms - 1)), ry = static_cast<int>(random() % rooms);
      Door(map, rx, ry, rx + 1, ry, static_cast<int>(random() % (kRoom - 1 - kDoor)));
    }
    m_finder.InitPathfinder(*map);
  }
  ~MazeMap() {
    cMapSystem::DestroyInstance();
    cTerrainSystem::DestroyInstance();
    cUtility::DestroyInstance();
  }
  PathFinder& finder() { return m_finder; }

private:
  static void Door(cMapSystem* map, int ax, int ay, int bx, int by, int offset) {
    for (int k = 0; k < kDoor; ++k) {
      const int x = ax != bx ? std::max(ax, bx) * kRoom - 1 : ax * kRoom + offset + k;
      const int y = ay != by ? std::max(ay, by) * kRoom - 1 : ay * kRoom + offset + k;
      if (cMapGrid* cell = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y)))
        cell->m_flags &= static_cast<uint8_t>(~cMapGrid::FLAG_BLOCKED);
    }
  }
  PathFinder m_finder;
};

// An open field small enough for every table to stay in the processor's caches: the searches'
// own cost, without the wait for memory of a large map.
class OpenField {
public:
  OpenField() {
    cMapSystem* map = bench::FreshMap(64, 64);
    map->SetupMapSectors();
    for (int16_t x = 0; x < 64; ++x)
      for (int16_t y = 0; y < 64; ++y) map->GetGrid(x, y)->m_height = 1000;
    m_finder.InitPathfinder(*map);
  }
  ~OpenField() { cMapSystem::DestroyInstance(); }
  PathFinder& finder() { return m_finder; }

private:
  PathFinder m_finder;
};

void BM_PathSearchGridMaze(benchmark::State& state) {
  MazeMap maze;
  CompareCellSearches(state, maze.finder(), 60);
}
BENCHMARK(BM_PathSearchGridMaze)->Unit(benchmark::kMillisecond);

void BM_PathSearchGridOpenField(benchmark::State& state) {
  OpenField field;
  CompareCellSearches(state, field.finder(), 60);
}
BENCHMARK(BM_PathSearchGridOpenField)->Unit(benchmark::kMillisecond);

void BM_PathFindPathMaze(benchmark::State& state) {
  MazeMap maze;
  MeasureFindPath(state, maze.finder());
}
BENCHMARK(BM_PathFindPathMaze)->Unit(benchmark::kMillisecond);

// On Twin Fords as a game loads it, or skipped when it does not load.
void OnTwinFords(benchmark::State& state, void (*measure)(benchmark::State&, PathFinder&)) {
  bench::TwinFordsGame game;
  if (!game.loaded()) {
    state.SkipWithError("Twin Fords did not load");
    return;
  }
  measure(state, *PathFinder::GetInstance());
}

void BM_PathSearchGridTwinFords(benchmark::State& state) {
  OnTwinFords(state, [](benchmark::State& s, PathFinder& finder) { CompareCellSearches(s, finder, 60); });
}
BENCHMARK(BM_PathSearchGridTwinFords)->Unit(benchmark::kMillisecond);

void BM_PathFindPathTwinFords(benchmark::State& state) { OnTwinFords(state, &MeasureFindPath); }
BENCHMARK(BM_PathFindPathTwinFords)->Unit(benchmark::kMillisecond);

// Building the tables of the maze, as a level load without a cache file does.
void BM_PathBuildTablesMaze(benchmark::State& state) {
  MazeMap maze;
  for (auto _ : state) maze.finder().InitPathfinder(*cMapSystem::GetInstance());
}
BENCHMARK(BM_PathBuildTablesMaze)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL

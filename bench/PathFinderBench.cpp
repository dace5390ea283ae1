// The path finder on two maps: Twin Fords as a game loads it (120 x 120, with its buildings,
// woods and rivers), and a 256 x 256 maze made here from a fixed seed (rooms of 19 x 19 cells
// behind walls, joined by doorways 4 cells wide along a random spanning tree, so that every
// passage is at least 3 cells wide and an area keeps few regions).
//
// The cell search runs between fixed pairs of land cells, and in the same run a textbook A* at
// its best searches the same pairs over the same grid, neighbours, costs, passability and
// estimate (the request's own rules, called directly): an indexed binary heap with decrease-key,
// node arrays made once and marked per search by a generation number, so that a search neither
// allocates nor clears. Both are timed by the wall clock: nodes expanded per second of both,
// their ratio, and the allocations each makes per search. FindPath, the whole two-level search,
// is measured as paths and nodes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

// What a user waits by. On a busy machine both sides, measured in turns, are stretched alike.
struct Clock {
  using time_point = std::chrono::steady_clock::time_point;
  static time_point now() { return std::chrono::steady_clock::now(); }
};

// The textbook search: the same start, goal, limits, successors and rules as the cell search
// with a request's default rules.
class TextbookAStar {
public:
  explicit TextbookAStar(const PathFinder& finder) : m_finder(finder) {
    const PathTables& t = finder.Tables();
    const size_t count = t.Nodes().size();
    m_nodes.resize(count);
    for (size_t i = 0; i < count; ++i) m_nodes[i].item = &t.Nodes()[i];
    m_seen.assign(count, 0);
    m_closed.assign(count, 0);
    m_heap.assign(count, 0);
    m_place.assign(count, 0);
    m_f.assign(count, 0.0f);
  }

  // The nodes expanded.
  uint32_t Search(const PathRequest& r) {
    const PathTables& t = m_finder.Tables();
    const int32_t width = t.Width(), height = t.Height();
    ++m_generation;
    m_size = 0;
    const int32_t startIndex = r.src.y * width + r.src.x;
    const SearchNode& goal = m_nodes[static_cast<size_t>(r.dst.y * width + r.dst.x)];
    SearchNode& start = m_nodes[static_cast<size_t>(startIndex)];
    start.g = 0.0f;
    start.parent = nullptr;
    start.h = Estimate(start, goal) * 1.002f;
    m_seen[static_cast<size_t>(startIndex)] = m_generation;
    Push(startIndex, start.h);
    const uint32_t limit = std::min<uint32_t>(r.maxIterations, PathFinder::kMaxIterations);
    uint32_t expanded = 0;
    static const int kX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int kY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    while (m_size > 0 && expanded < limit) {
      const int32_t i = Pop();
      m_closed[static_cast<size_t>(i)] = m_generation;
      ++expanded;
      SearchNode& cur = m_nodes[static_cast<size_t>(i)];
      const GridPos c = cur.Cell();
      if (c == r.dst) break;
      for (int k = 0; k < 8; ++k) {
        const int32_t x = c.x + kX[k], y = c.y + kY[k];
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const size_t j = static_cast<size_t>(y * width + x);
        if (m_closed[j] == m_generation) continue;
        SearchNode& s = m_nodes[j];
        if (!PathRules::CanStepFootprint(m_finder, cur, s, r)) continue;
        const float g = cur.g + PathRules::StepCostTurning(m_finder, cur, s, r);
        const bool open = m_seen[j] == m_generation;
        if (open && g >= s.g) continue;
        s.g = g;
        s.parent = &cur;
        if (open) {
          Lower(static_cast<int32_t>(j), g + s.h);
        } else {
          m_seen[j] = m_generation;
          s.h = Estimate(s, goal) * 1.001f;
          Push(static_cast<int32_t>(j), g + s.h);
        }
      }
    }
    return expanded;
  }

private:
  static float Estimate(const SearchNode& a, const SearchNode& goal) {
    const GridPos p = a.Cell(), q = goal.Cell();
    const int32_t dx = p.x - q.x, dy = p.y - q.y;
    return static_cast<float>(dx * dx + dy * dy);
  }
  void Place(int32_t slot, int32_t node) {
    m_heap[static_cast<size_t>(slot)] = node;
    m_place[static_cast<size_t>(node)] = slot;
  }
  void Up(int32_t slot) {
    const int32_t node = m_heap[static_cast<size_t>(slot)];
    const float f = m_f[static_cast<size_t>(node)];
    while (slot > 0) {
      const int32_t parent = (slot - 1) / 2;
      const int32_t above = m_heap[static_cast<size_t>(parent)];
      if (m_f[static_cast<size_t>(above)] <= f) break;
      Place(slot, above);
      slot = parent;
    }
    Place(slot, node);
  }
  void Push(int32_t node, float f) {
    m_f[static_cast<size_t>(node)] = f;
    Place(m_size, node);
    Up(m_size++);
  }
  void Lower(int32_t node, float f) {
    m_f[static_cast<size_t>(node)] = f;
    Up(m_place[static_cast<size_t>(node)]);
  }
  int32_t Pop() {
    const int32_t top = m_heap[0];
    const int32_t last = m_heap[static_cast<size_t>(--m_size)];
    const float f = m_f[static_cast<size_t>(last)];
    int32_t slot = 0;
    for (;;) {
      int32_t child = slot * 2 + 1;
      if (child >= m_size) break;
      if (child + 1 < m_size && m_f[static_cast<size_t>(m_heap[static_cast<size_t>(child + 1)])] <
                                    m_f[static_cast<size_t>(m_heap[static_cast<size_t>(child)])])
        ++child;
      if (m_f[static_cast<size_t>(m_heap[static_cast<size_t>(child)])] >= f) break;
      Place(slot, m_heap[static_cast<size_t>(child)]);
      slot = child;
    }
    if (m_size > 0) Place(slot, last);
    return top;
  }

  const PathFinder& m_finder;
  std::vector<SearchNode> m_nodes;
  // The generation that reached (m_seen) or closed (m_closed) a node: older marks are unset.
  std::vector<uint32_t> m_seen, m_closed;
  // The open nodes by f, each node's slot in it, and each node's f.
  std::vector<int32_t> m_heap, m_place;
  std::vector<float> m_f;
  int32_t m_size = 0;
  uint32_t m_generation = 0;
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

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Both cell searches over the same pairs, in turns.
void CompareCellSearches(benchmark::State& state, PathFinder& finder, int32_t maxDistance) {
  const std::vector<PathRequest> pairs = Pairs(finder, 200, maxDistance);
  if (pairs.empty()) {
    state.SkipWithError("no land to search on");
    return;
  }
  TextbookAStar textbook(finder);
  GridPath out;
  // One pass of each first: the open list's storage grows to what these searches need, once,
  // and both sides start from warm caches.
  for (const PathRequest& r : pairs) finder.SearchGrid(r, out);
  for (const PathRequest& r : pairs) textbook.Search(r);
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

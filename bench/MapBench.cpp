// The map's hot paths: walking cells with the grid iterator (brushes, footprints, vision,
// line tests), recomputing cell blends (terrain painting and import) and the map's per-frame
// step. None of them may allocate once the map stands.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "Game/Map/cGridIterator.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "FreshMapBench.h"
#include "ScratchFolderBench.h"

namespace QM_FILE_LOCAL {

// A 500 x 500 map, the largest square one, with four terrains in bands so that blends mix.
// Settings and game data are looked for in a scratch folder, which holds none.
class MapScope {
public:
  MapScope() {
    char pattern[] = "/tmp/quelmarch-mapbench-XXXXXX";
    if (mkdtemp(pattern)) {
      home_ = pattern;
      homeVariable_.Point(home_);
    }
    map_ = bench::FreshMap(500, 500);
    map_->SetupMapSectors();
    for (int16_t x = 0; x < 500; ++x)
      for (int16_t y = 0; y < 500; ++y)
        map_->GetGrid(x, y)->m_terrain.m_baseTerrain = static_cast<int16_t>((x / 7 + y / 5) % 4);
  }
  ~MapScope() {
    cMapSystem::DestroyInstance();
    cTerrainSystem::DestroyInstance();
    cUtility::DestroyInstance();
    if (!home_.empty()) std::system(("rm -rf '" + home_ + "'").c_str());
  }
  cMapSystem* map() const { return map_; }

private:
  cMapSystem* map_ = nullptr;
  std::string home_;
  bench::HomeVariable homeVariable_;
};

void BM_GridIteratorRectangle(benchmark::State& state) {
  MapScope scope;
  const int16_t half = static_cast<int16_t>(state.range(0));
  int64_t cells = 0;
  for (auto _ : state) {
    cGridIterator it(250, 250, half, 0);
    while (const GridPos* p = it.Next()) {
      benchmark::DoNotOptimize(p->x);
      ++cells;
    }
  }
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridIteratorRectangle)->Arg(3)->Arg(20);

void BM_GridIteratorCircle(benchmark::State& state) {
  MapScope scope;
  const int16_t radius = static_cast<int16_t>(state.range(0));
  int64_t cells = 0;
  for (auto _ : state) {
    cGridIterator it(250, 250, radius, cGridIterator::kCircle);
    while (const GridPos* p = it.Next()) {
      benchmark::DoNotOptimize(p->y);
      ++cells;
    }
  }
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridIteratorCircle)->Arg(10)->Arg(40);

void BM_GridIteratorLine(benchmark::State& state) {
  MapScope scope;
  int64_t cells = 0;
  for (auto _ : state) {
    cGridIterator it(GridPos(10, 30), GridPos(480, 200), cGridIterator::kLine);
    while (const GridPos* p = it.Next()) {
      benchmark::DoNotOptimize(p->x);
      ++cells;
    }
  }
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridIteratorLine);

// Blends of a 100 x 100 patch, as after a large brush stroke, at the default reach (3) and
// the widest the map import uses (15).
void BM_ComputeBlend(benchmark::State& state) {
  MapScope scope;
  const uint8_t blendClass = static_cast<uint8_t>(state.range(0));
  for (int16_t x = 200; x < 300; ++x)
    for (int16_t y = 200; y < 300; ++y) scope.map()->GetGrid(x, y)->m_terrain.m_blendClass = blendClass;
  int64_t blends = 0;
  for (auto _ : state) {
    for (int16_t x = 200; x < 300; ++x)
      for (int16_t y = 200; y < 300; ++y) {
        scope.map()->GetGrid(x, y)->ResetTerrainBlend();
        ++blends;
      }
  }
  state.counters["blends/s"] = benchmark::Counter(static_cast<double>(blends), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComputeBlend)->Arg(255)->Arg(15);

// The per-frame step with every neighbour it calls still a stand-in: the map's own share.
void BM_MapUpdate(benchmark::State& state) {
  MapScope scope;
  for (auto _ : state) scope.map()->Update();
}
BENCHMARK(BM_MapUpdate);

// Ground heights under moving objects, on a 200 x 200 map of rolling ground: a sweep of points
// over the whole map and a little past its edges.
void BM_GroundHeight(benchmark::State& state) {
  MapScope scope;
  cMapSystem::DestroyInstance();
  cMapSystem* map = bench::FreshMap(200, 200);
  for (int16_t x = 0; x < 200; ++x)
    for (int16_t y = 0; y < 200; ++y) map->GetGrid(x, y)->m_height = static_cast<int16_t>((x * 37 + y * 91) % 400);
  int64_t queries = 0;
  float sum = 0.0f;
  for (auto _ : state) {
    for (float wx = -100.0f; wx < 12100.0f; wx += 97.0f)
      for (float wy = -100.0f; wy < 12100.0f; wy += 1013.0f) {
        sum += map->GetGroundHeight(wx, wy);
        ++queries;
      }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GroundHeight);

}  // namespace QM_FILE_LOCAL

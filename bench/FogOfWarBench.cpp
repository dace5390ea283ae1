// The fog of war under a running game: 1,000 viewers of eight sides walk a 200 x 200 map, each
// step revealing the column of cells its sight enters and fogging the one it leaves, and every
// cell that changes is read back for the local side's allies, as the terrain's refresh does.
// Then the refresh itself: sectors of a 200 x 200 map re-shaded from the grid, a frame's worth
// at a time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/FoggedMapBench.h"
#include "bench/ScratchFolderBench.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"

namespace QM_FILE_LOCAL {

constexpr int kMap = 200;
constexpr int kViewers = 1000;
constexpr int kReach = 4;  // sight of 9 x 9 cells

struct Viewer {
  int16_t x, y;
  int16_t dx;
  uint32_t pair;
};

void BM_VisibilityUpdates(benchmark::State& state) {
  cGameScenarioData* options = cGameScenarioData::GetInstance();
  options->m_hiddenMap = 1;
  options->m_fogOfWar = 1;
  GlobalVisibilityMap::Reset(kMap, kMap);
  const uint32_t allies = GlobalVisibilityMap::GetAlliedMask(0);

  std::vector<Viewer> viewers(kViewers);
  uint32_t seed = 12345;
  for (Viewer& v : viewers) {
    seed = seed * 1103515245u + 12345u;
    v.x = static_cast<int16_t>(kReach + (seed >> 8) % (kMap - 2 * kReach));
    seed = seed * 1103515245u + 12345u;
    v.y = static_cast<int16_t>(kReach + (seed >> 8) % (kMap - 2 * kReach));
    v.dx = (seed & 1) ? 1 : -1;
    v.pair = 3u << (2 * ((seed >> 4) % 8));
  }

  int64_t updates = 0;
  int64_t seen = 0;
  for (auto _ : state) {
    for (Viewer& v : viewers) {
      if (v.x + v.dx < kReach || v.x + v.dx >= kMap - kReach) v.dx = static_cast<int16_t>(-v.dx);
      const int16_t leave = static_cast<int16_t>(v.x - kReach * v.dx);
      v.x = static_cast<int16_t>(v.x + v.dx);
      const int16_t enter = static_cast<int16_t>(v.x + kReach * v.dx);
      for (int16_t y = static_cast<int16_t>(v.y - kReach); y <= v.y + kReach; ++y) {
        if (GlobalVisibilityMap::SetVisibility(GridPos(leave, y), v.pair, GlobalVisibilityMap::MODE_FOG))
          seen += GlobalVisibilityMap::GetVisibility(GridPos(leave, y), allies);
        if (GlobalVisibilityMap::SetVisibility(GridPos(enter, y), v.pair, GlobalVisibilityMap::MODE_REVEAL))
          seen += GlobalVisibilityMap::GetVisibility(GridPos(enter, y), allies);
        updates += 2;
      }
    }
  }
  benchmark::DoNotOptimize(seen);
  state.counters["updates/s"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
  GlobalVisibilityMap::DestroyInstance();
  cGameScenarioData::DestroyInstance();
}
BENCHMARK(BM_VisibilityUpdates);

void BM_FogRefresh(benchmark::State& state) {
  bench::ScratchHome home;
  bench::FoggedMap fogged(kMap);
  cMapSystem* map = fogged.map();
  for (int16_t x = 0; x < kMap; ++x)
    for (int16_t y = 0; y < kMap; ++y) {
      map->GetGrid(x, y)->m_terrain.m_baseTerrain = static_cast<int16_t>((x / 7 + y / 5) % 4);
      map->GetGrid(x, y)->ResetTerrainBlend();
    }
  fogged.Finish();
  // Half the map seen, a quarter fogged.
  for (int16_t x = 0; x < kMap / 2; ++x)
    for (int16_t y = 0; y < kMap; ++y)
      GlobalVisibilityMap::SetVisibility(GridPos(x, y), 3,
                                         y % 2 ? GlobalVisibilityMap::MODE_REVEAL : GlobalVisibilityMap::MODE_FOG);

  int64_t refreshed = 0;
  int next = 0;
  for (auto _ : state) {
    for (int i = 0; i < 11; ++i) {
      GlobalVisibilityMap::QueueSector(cMapSector::At(map, static_cast<int16_t>(next)));
      next = (next + 1) % map->m_sectorCount;
    }
    GlobalVisibilityMap::UpdateFog(10);
    refreshed += 11;
  }
  state.counters["sectors/s"] = benchmark::Counter(static_cast<double>(refreshed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FogRefresh);

}  // namespace QM_FILE_LOCAL

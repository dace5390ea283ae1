// Terrain meshes of map sectors: how many sectors are built per second on a 200 x 200 map of
// four terrains in bands whose blends mix, so that most sectors draw two or three passes and
// every edge sector its apron. Loads, brushes and imports rebuild sectors in bulk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "bench/ScratchFolderBench.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

void BM_SectorBuild(benchmark::State& state) {
  bench::ScratchHome home;
  cMapSystem* map = bench::FreshMap(200, 200);
  for (int16_t x = 0; x < 200; ++x)
    for (int16_t y = 0; y < 200; ++y) {
      cMapGrid* cell = map->GetGrid(x, y);
      cell->m_height = static_cast<int16_t>((x * 37 + y * 91) % 400);
      cell->m_terrain.m_baseTerrain = static_cast<int16_t>((x / 7 + y / 5) % 4);
    }
  for (int16_t x = 0; x < 200; ++x)
    for (int16_t y = 0; y < 200; ++y) map->GetGrid(x, y)->ResetTerrainBlend();
  map->SetupMapSectors();

  int64_t built = 0;
  int next = 0;
  for (auto _ : state) {
    cMapSector::At(map, static_cast<int16_t>(next))->Reinitialize();
    next = (next + 1) % map->m_sectorCount;
    ++built;
  }
  state.counters["sectors/s"] = benchmark::Counter(static_cast<double>(built), benchmark::Counter::kIsRate);
  cMapSystem::DestroyInstance();
  cTerrainSystem::DestroyInstance();
  cUtility::DestroyInstance();
}
BENCHMARK(BM_SectorBuild);

}  // namespace QM_FILE_LOCAL

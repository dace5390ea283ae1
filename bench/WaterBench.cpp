// The water's per-frame work: the wave field's advance (two 32 x 32 inverse transforms) and
// the refill of a sector's water surface from the wave heights, which every wet sector does at
// each water step with Bump 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "bench/ScratchFolderBench.h"
#include "Game/MapDrawing/WaveField.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/MapDrawing/cWaterSurface.h"
#include "Game/Settings/cVideoSettings.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

void BM_WaveFieldAdvance(benchmark::State& state) {
  WaveField field;
  field.Seed(7, 135.0f, 4.0f, 0.005f);
  double t = 0.0;
  for (auto _ : state) {
    field.Advance(t);
    t += 0.025 * 0.25;
    benchmark::DoNotOptimize(field.GetHeights());
  }
  state.counters["advances/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WaveFieldAdvance);

void BM_WaveFieldFFT(benchmark::State& state) {
  float re[32], im[32];
  for (int i = 0; i < 32; ++i) re[i] = static_cast<float>(i % 7), im[i] = static_cast<float>(i % 3);
  for (auto _ : state) {
    WaveField::FFT(-1, re, im);
    WaveField::FFT(1, re, im);
    benchmark::DoNotOptimize(re);
  }
}
BENCHMARK(BM_WaveFieldFFT);

// A whole sector under water: 11 x 11 vertices lifted by the waves.
void BM_WaterSurfaceWaves(benchmark::State& state) {
  bench::ScratchHome home;
  cVideoSettings::GetInstance()->SetBump(1);
  cMapSystem* map = bench::FreshMap(21, 21);
  for (int16_t x = 0; x < 21; ++x)
    for (int16_t y = 0; y < 21; ++y) map->GetGrid(x, y)->m_height = 100;
  map->SetupMapSectors();
  cWaterSurface* water = cMapSector::At(map, 0)->m_waterSurface;
  for (auto _ : state) {
    if (water) water->UpdateWaves();
  }
  state.counters["surfaces/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  cMapSystem::DestroyInstance();
  cVideoSettings::DestroyInstance();
}
BENCHMARK(BM_WaterSurfaceWaves);

}  // namespace QM_FILE_LOCAL

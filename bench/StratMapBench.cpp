// The mini-map's per-frame pixel work on a 150 x 150 layer: an object job (clear, then 500
// army markers), the camera frame's four clipped lines, and the fog cells a sector refresh
// repaints (an 11 x 11 sector of a 200 x 200 map). None of it may allocate.
#include <benchmark/benchmark.h>

#include <vector>

#include "Game/MapDrawing/StratMap.h"

namespace QM_FILE_LOCAL {

constexpr uint32_t kSide = 150;

StratMapLayer& Layer() {
  static StratMapLayer layer;
  layer.m_width = layer.m_height = kSide;
  return layer;
}

void BM_StratMapArmyJob(benchmark::State& state) {
  StratMapLayer& layer = Layer();
  std::vector<uint32_t> pixels(kSide * kSide);
  uint32_t seed = 1;
  std::vector<float> at(1000);
  for (float& f : at) {
    seed = seed * 1103515245u + 12345u;
    f = static_cast<float>((seed >> 8) % 1000) / 1000.0f;
  }
  for (auto _ : state) {
    layer.FillRect(0, 0, 1, 1, 0, pixels.data(), kSide);
    for (size_t i = 0; i < at.size(); i += 2) layer.DrawMarker(at[i], at[i + 1], 6, 0xFF0000FFu, pixels.data(), kSide);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["markers/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 500, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StratMapArmyJob);

void BM_StratMapCameraFrame(benchmark::State& state) {
  StratMapLayer& layer = Layer();
  std::vector<uint32_t> pixels(kSide * kSide);
  for (auto _ : state) {
    layer.FillRect(0, 0, 1, 1, 0, pixels.data(), kSide);
    // A frame looking toward the horizon: its far edge lies beyond the picture.
    layer.DrawLine(0.3f, -0.8f, 0.9f, -0.8f, StratMap::kRed, pixels.data(), kSide);
    layer.DrawLine(0.45f, 0.6f, 0.55f, 0.6f, StratMap::kRed, pixels.data(), kSide);
    layer.DrawLine(0.3f, -0.8f, 0.45f, 0.6f, StratMap::kRed, pixels.data(), kSide);
    layer.DrawLine(0.9f, -0.8f, 0.55f, 0.6f, StratMap::kRed, pixels.data(), kSide);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_StratMapCameraFrame);

void BM_StratMapFogSector(benchmark::State& state) {
  StratMapLayer& layer = Layer();
  std::vector<uint32_t> pixels(kSide * kSide);
  const float m = 200.0f;
  int sector = 0;
  for (auto _ : state) {
    const int x0 = (sector % 20) * 10, y0 = (sector / 20 % 20) * 10;
    ++sector;
    for (int y = y0; y < y0 + 11; ++y)
      for (int x = x0; x < x0 + 11; ++x)
        layer.FillRect(x / m, 1 - y / m, (x + 1) / m, 1 - (y + 1) / m, ((x + y) & 1) ? StratMap::kFogged : 0,
                       pixels.data(), kSide);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_StratMapFogSector);

}  // namespace QM_FILE_LOCAL

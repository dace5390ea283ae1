// Footprint masks: the cell test that placement checks and map stamping run for every cell
// around a building (allocation-free), the turned copy an instance makes when it stands, and
// the pass that lays a model's points over the cell grid.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Game/Map/cMapBlocker.h"

namespace QM_FILE_LOCAL {

cMapBlocker ModelMask(int points) {
  cMapBlocker m;
  m.BeginModel(600.0f);
  for (int i = 0; i < points; ++i) {
    const float a = static_cast<float>(i) * 0.37f;
    m.AddModelPoint(500.0f * std::cos(a) * (i % 7) / 7.0f, 500.0f * std::sin(a) * (i % 5) / 5.0f,
                    static_cast<float>(i % 900));
  }
  m.FillGaps();
  return m;
}

void BM_FootprintCellTests(benchmark::State& state) {
  const cMapBlocker mask = ModelMask(2000);
  for (auto _ : state) {
    int blocked = 0;
    for (int16_t dy = -15; dy <= 15; ++dy)
      for (int16_t dx = -15; dx <= 15; ++dx) blocked += mask.IsBlocked(GridPos(dx, dy));
    benchmark::DoNotOptimize(blocked);
  }
  state.SetItemsProcessed(state.iterations() * 31 * 31);
}
BENCHMARK(BM_FootprintCellTests);

void BM_FootprintTurnedCopy(benchmark::State& state) {
  const cMapBlocker mask = ModelMask(2000);
  const float scale = static_cast<float>(state.range(0)) / 4.0f;
  for (auto _ : state) {
    cMapBlocker copy(mask, 0.7f, scale);
    benchmark::DoNotOptimize(copy.m_mask.data());
  }
}
BENCHMARK(BM_FootprintTurnedCopy)->Arg(4)->Arg(8);

void BM_FootprintFromPoints(benchmark::State& state) {
  for (auto _ : state) {
    cMapBlocker m = ModelMask(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(m.m_mask.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FootprintFromPoints)->Arg(5000);

}  // namespace QM_FILE_LOCAL

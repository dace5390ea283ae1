// Fifty dotted lines whose projected ends move every frame, as while the camera pans over a
// building's rally lines: each line's dots are worked out again and the line drawn. It allocates
// nothing once the lines' dot lists have grown.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "Game/Objects/cAnimatedLine.h"

namespace QM_FILE_LOCAL {

constexpr int kLines = 50;

void BM_DottedLines50(benchmark::State& state) {
  std::vector<cAnimatedLine> lines(kLines);
  for (cAnimatedLine& line : lines) line.m_visible = 1;
  int32_t shift = 0;
  auto frame = [&] {
    shift = (shift + 3) % 200;
    for (int i = 0; i < kLines; ++i) {
      lines[i].ComputeDots(-100 + shift + i * 7, 50 + i * 12, 900 - shift, 700 - i * 9);
      lines[i].Draw();
    }
  };
  for (int i = 0; i < 100; ++i) frame();
  const uint64_t before = bench::Allocations();
  for (auto _ : state) frame();
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DottedLines50);

}  // namespace QM_FILE_LOCAL

// The result table of a ranked network game is laid out anew each frame it is shown: eight
// columns of every counter, beside one column as the reference. Neither may allocate once warm.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Game/InGame/cVictoryDefeatMPMenu.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Rules/cStatisticsManager.h"
#include "bench/AllocationCounter.h"

namespace {

void BM_ResultTableLayout(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  cVictoryDefeatMPMenu* table = cVictoryDefeatMPMenu::GetInstance();
  table->m_built = true;
  table->m_victoryType = 1;
  table->m_entries.resize(static_cast<size_t>(columns));
  for (int i = 0; i < columns; ++i) {
    cVictoryDefeatMPMenu::Entry& entry = table->m_entries[static_cast<size_t>(i)];
    entry.side = static_cast<int16_t>(i);
    std::snprintf(entry.name, sizeof(entry.name), "Side %d", i + 1);
    entry.points = 100 - i;
    for (int c = 0; c < cVictoryDefeatMPMenu::kCounters; ++c) entry.counters[c] = 1000 * i + c;
    entry.received = true;
  }
  std::vector<cVictoryDefeatMPMenu::Cell> cells;
  table->Layout(cells);
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    const uint64_t before = bench::Allocations();
    table->Layout(cells);
    allocations += bench::Allocations() - before;
    ++frames;
    benchmark::DoNotOptimize(cells.data());
  }
  state.counters["cells"] = static_cast<double>(cells.size());
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
  cVictoryDefeatMPMenu::DestroyInstance();
  cStatisticsManager::DestroyInstance();
}
BENCHMARK(BM_ResultTableLayout)->Arg(1)->Arg(8);

}  // namespace

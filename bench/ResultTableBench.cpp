// The result table of a ranked network game is laid out anew each frame it is shown: eight
// columns of every counter, beside one column as the reference. Neither may allocate once warm.
// The chat overlay ages its lines in every frame of a network game: nine lines that keep
// dropping out and coming in, beside an empty overlay as the reference.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Framework/Core/RootWindow.h"
#include "Game/InGame/cMultiplayerChat.h"
#include "Game/InGame/cVictoryDefeatMPMenu.h"
#include "bench/GameFolderBench.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Rules/cStatisticsManager.h"
#include "bench/AllocationCounter.h"

namespace QM_FILE_LOCAL {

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
  const double allocations = bench::AllocationsPerStep(state, [&] {
    table->Layout(cells);
    benchmark::DoNotOptimize(cells.data());
  });
  state.counters["cells"] = static_cast<double>(cells.size());
  state.counters["allocs_per_frame"] = allocations;
  cVictoryDefeatMPMenu::DestroyInstance();
  cStatisticsManager::DestroyInstance();
}
BENCHMARK(BM_ResultTableLayout)->Arg(1)->Arg(8);

void BM_ChatOverlayFrame(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  bench::GameFolderView folder;
  if (!folder.ok() || RootWindow::Create() != 0) {
    state.SkipWithError("no game folder");
    return;
  }
  cMultiplayerChat::OpenOverlay();
  cMultiplayerChat* chat = cMultiplayerChat::GetInstance();
  const char* kLine = "[Bren]   the ford is ours";
  for (int i = 0; i < lines; ++i) chat->AddLine(kLine, i % 8);
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    const uint64_t before = bench::Allocations();
    chat->Age();
    // A line comes in for each that ages out, so the overlay stays as full as it started.
    if (chat->m_LineCount < lines) chat->AddLine(kLine, 2);
    allocations += bench::Allocations() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
  cMultiplayerChat::CloseOverlay();
  cMultiplayerChat::DestroyInstance();
  RootWindow::Destroy();
}
BENCHMARK(BM_ChatOverlayFrame)->Arg(0)->Arg(9);

}  // namespace QM_FILE_LOCAL

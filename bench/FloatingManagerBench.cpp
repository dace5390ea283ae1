// The HUD manager's three passes over 300 registered panels (a mouse pass, an update pass and a
// draw pass, as one frame has them), against as many plain virtual calls: the cost the passes
// add over calling each panel. Neither allocates.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingPanel.h"

namespace QM_FILE_LOCAL {

constexpr int kPanels = 300;

class BenchPanel : public cFloatingPanel {
public:
  BenchPanel(int16_t x, int16_t y) : cFloatingPanel(PackPosition(x, y), 40, 30, 0) { Show(); }
  // The panel frees itself here, so it has to come from new and must not be touched after this
  // call.
  void OnClose() override { delete this; }
};

void BM_FloatingManagerPasses(benchmark::State& state) {
  cFloatingManager* hud = cFloatingManager::GetInstance();
  for (int i = 0; i < kPanels; ++i) {
    // The two strides scatter the panels: number 30 lands at x = 1110 % 1000 = 110 and y = 1590 %
    // 740 = 110.
    BenchPanel* panel = new BenchPanel(static_cast<int16_t>((i * 37) % 1000), static_cast<int16_t>((i * 53) % 740));
    // Groups as (i % 7) * 100, so priorities run from 0 to 600 and panels made in succession
    // differ; panel 9 gets 200.
    panel->SetPriority(static_cast<int16_t>(i % 7 * 100));
  }
  uint32_t now = 1000;
  // Read after the panels are built, so their own allocations stay out of the count.
  const uint64_t before = bench::Allocations();
  for (auto _ : state) {
    now += 16;
    // The pointer moves 16 to the right each frame along y = 384 and wraps after 64 frames.
    benchmark::DoNotOptimize(hud->OnMouse(static_cast<int16_t>(now % 1024), 384, 0));
    hud->Update(now);
    hud->Draw();
  }
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
  state.SetItemsProcessed(state.iterations() * kPanels);
  cFloatingManager::DestroyInstance();
}
BENCHMARK(BM_FloatingManagerPasses);

struct PlainItem {
  virtual ~PlainItem() = default;
  virtual bool Mouse(int32_t position) { return position == m_position; }
  virtual void Step(uint32_t now) { m_position = static_cast<int32_t>(now); }
  virtual void Paint() { benchmark::DoNotOptimize(m_position); }
  int32_t m_position = 0;
};

void BM_PlainVirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainItem>> items;
  for (int i = 0; i < kPanels; ++i) items.emplace_back(new PlainItem());
  uint32_t now = 1000;
  for (auto _ : state) {
    now += 16;
    bool taken = false;
    // The |= does not short-circuit, so every item's Mouse runs. None matches: m_position holds 0
    // or the previous frame's time, never the current one.
    for (int i = kPanels - 1; i >= 0; --i) taken |= items[i]->Mouse(static_cast<int32_t>(now));
    benchmark::DoNotOptimize(taken);
    for (int i = kPanels - 1; i >= 0; --i) items[i]->Step(now);
    for (int i = 0; i < kPanels; ++i) items[i]->Paint();
  }
  // One item is one panel through all three passes, as in the manager's benchmark, so the two
  // rates compare directly.
  state.SetItemsProcessed(state.iterations() * kPanels);
}
BENCHMARK(BM_PlainVirtualCalls);

}  // namespace QM_FILE_LOCAL

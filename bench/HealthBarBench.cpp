// The HUD's update with 200 health bars over selected armies in view, their life changing every
// frame so that every bar rebuilds its strips: the manager's pass (visibility and projection)
// and each bar's redraw, which a view without a render target never reaches by projection. No
// allocation once the bars stand.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ArmyTableScope.h"
#include "BenchView.h"
#include "BoxActors.h"
#include "Engine/ar3d/View.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cHealthBar.h"

namespace QM_FILE_LOCAL {

constexpr int kBars = 200;

void BM_HudUpdate200HealthBars(benchmark::State& state) {
  ArmyTableScope scope;
  bench::aim_view(main_view, [](CameraParams&) {});
  cGameTimer::GetInstance()->m_total = 1000;
  BoxActors box;
  if (!box.Make(kBars)) {
    state.SkipWithError("the box mesh could not be set up");
    return;
  }
  std::vector<cArmyInstance*> armies;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int i = 0; i < kBars; ++i) {
    Actor& actor = *box.actors[static_cast<size_t>(i)];
    actor.shown = 1;
    // A fan in front of the default camera, which looks along +x from (-100, 0, 0).
    actor.set_position(400.0f + 10.0f * (i % 20), -150.0f + 15.0f * (i % 20), -100.0f + 10.0f * (i / 20));
    cArmyInstance* army = table->CreateBlankArmy(i);
    army->m_actor = &actor;
    army->m_gridPos = GridPos(static_cast<int16_t>(i % 20), static_cast<int16_t>(i / 20));
    army->m_selected = 1;
    army->m_stats.m_maxLife[cObjectStats::FINAL] = 1000;
    army->m_stats.m_life = 1000.0f;
    cHealthBar::EnsureFor(army);
    armies.push_back(army);
  }
  cFloatingManager* hud = cFloatingManager::GetInstance();
  int onScreen = 0;
  for (cArmyInstance* army : armies) onScreen += army->IsOnScreen();
  state.counters["in_view"] = onScreen;
  std::vector<cHealthBar*> bars;
  for (cArmyInstance* army : armies) bars.push_back(cHealthBar::Find(army->m_id));
  uint32_t now = 1000;
  bool low = false;
  const uint64_t before = bench::Allocations();
  for (auto _ : state) {
    now += 16;
    low = !low;
    for (cArmyInstance* army : armies) army->m_stats.m_life = low ? 420.0f : 650.0f;
    hud->Update(now);
    for (int i = 0; i < kBars; ++i) bars[static_cast<size_t>(i)]->Refresh(armies[static_cast<size_t>(i)]);
  }
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
  state.SetItemsProcessed(state.iterations() * kBars);
  cFloatingManager::DestroyInstance();
  for (cArmyInstance* army : armies) army->m_actor = nullptr;
}
BENCHMARK(BM_HudUpdate200HealthBars);

}  // namespace QM_FILE_LOCAL

// The selections panel with 128 armies of the local side selected: a rebuild of the own
// selection's grid (the two block rows it shows, the power bars and the best leader's buttons),
// the bar refresh that follows every change of life or power, and the frame's update while
// nothing changed. The bar refresh and the idle update allocate nothing.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "ArmyTableScope.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cArmy.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/HudCommand/cSelectionsPanel.h"
#include "Game/Scenario/GameMode.h"

namespace QM_FILE_LOCAL {

constexpr int kArmies = 128;

struct SelectedArmies {
  SelectedArmies()
      : type(1, cObjectTypeStats(), Base(), cPortraitRecord(), 0, cTypeRequirements(), cAttackSet(),
             cLevelDisplayRecord(), 0) {
    cGameMode::SetLocalSide(0);
    for (int i = 0; i < kArmies; ++i) {
      cArmyInstance* army = ArmyTableScope::SelectedArmy(i, &type);
      army->m_stats.m_maxLife[cObjectStats::FINAL] = 100;
      army->m_stats.m_life = static_cast<float>(i % 100);
      army->m_stats.m_maxPower[cObjectStats::FINAL] = static_cast<int16_t>(i % 2 ? 50 : 0);
      army->m_stats.m_power = 20;
    }
  }
  ~SelectedArmies() {
    cFloatingManager::DestroyInstance();
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (int i = 0; i < kArmies; ++i) table->GetObject(i)->m_type = nullptr;
  }
  static cMapObjectBase Base() {
    cMapObjectBase base;
    base.name = "bench_walker";
    return base;
  }
  ArmyTableScope scope;
  cArmy type;
};

void BM_SelectionsPanelRebuild128(benchmark::State& state) {
  SelectedArmies armies;
  cSelectionsPanel* panel = cSelectionsPanel::GetInstance();
  for (auto _ : state) panel->Rebuild();
  state.SetItemsProcessed(state.iterations() * kArmies);
}
BENCHMARK(BM_SelectionsPanelRebuild128);

void BM_SelectionsPanelBars(benchmark::State& state) {
  SelectedArmies armies;
  cSelectionsPanel* panel = cSelectionsPanel::GetInstance();
  panel->Rebuild();
  panel->RefreshBars();
  const uint64_t before = bench::Allocations();
  for (auto _ : state) panel->RefreshBars();
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
}
BENCHMARK(BM_SelectionsPanelBars);

void BM_SelectionsPanelIdleUpdate(benchmark::State& state) {
  SelectedArmies armies;
  cSelectionsPanel* panel = cSelectionsPanel::GetInstance();
  panel->Update(1);
  uint32_t now = 2;
  const uint64_t before = bench::Allocations();
  for (auto _ : state) panel->Update(now++ % 500 + 2);
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
}
BENCHMARK(BM_SelectionsPanelIdleUpdate);

}  // namespace QM_FILE_LOCAL

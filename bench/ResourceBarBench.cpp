// The resource bar's and the info panel's frames with a full selection: 128 armies of the local
// side whose type offers the five quick spells (sourced, cooling down, and cast at the screen's
// centre), both timers running, and values that change every frame. The bar's frame, with its quick-spell slots, is
// run every frame of a game, and so is the info panel's choice among the selection's armies and
// its upper part and the shown army's page; in steady state neither allocates.
#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "ArmyTableScope.h"
#include "SelectedArmies.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cInfoPanel.h"
#include "Game/Hud/cResourcesPanel.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameSide.h"

namespace QM_FILE_LOCAL {

constexpr int kArmies = 128;

void BM_ResourceBarFrame128(benchmark::State& state) {
  ArmyTableScope scope;
  cGameMode::SetLocalSide(0);
  cGameScenarioData::GetInstance()->CreateSide(0);
  cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(0);
  side->m_foodIncome.current = -2.0f;
  SpellManager* spells = SpellManager::GetInstance();
  SelectedArmies armies;
  const int32_t flags[cResourcesPanel::kQuickSpellSlots] = {SpellFlag_Sourced, SpellFlag_Sourced | SpellFlag_Area, 0,
                                                            SpellFlag_Area, SpellFlag_Sourced};
  int32_t ids[cResourcesPanel::kQuickSpellSlots];
  for (int s = 0; s < cResourcesPanel::kQuickSpellSlots; ++s) {
    cSpellDefinition spell;
    spell.SetName(("Spell" + std::to_string(s)).c_str());
    spell.CoolDown = 10000;
    spell.SpellFlags = flags[s];
    // More power than the armies hold: every army is asked.
    spell.PowerCost = 1000;
    ids[s] = spells->AddSpell(spell);
    armies.Type().m_spells.push_back(cTypeSpell{-1, ids[s], 0});
  }
  armies.Select(kArmies, [](int, cArmyInstance*) {});
  cResourcesPanel* bar = cResourcesPanel::GetInstance();
  for (int s = 0; s < cResourcesPanel::kQuickSpellSlots; ++s) bar->PlaceQuickSpell(s, ids[s]);
  bar->StartTimer(0, 600000);
  bar->SetTimerVisible(0, true);
  bar->StartTimer(1, 90000);
  bar->SetTimerVisible(1, true);
  uint32_t now = 1000;
  bar->Update(now);
  const uint64_t before = bench::Allocations();
  for (auto _ : state) {
    now += 20;
    side->m_resources.m_amount[cResourceAmounts::GOLD] = static_cast<float>(now % 5000);
    bar->Update(now);
  }
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
  state.SetItemsProcessed(state.iterations() * kArmies);

  cFloatingManager::DestroyInstance();
  SpellManager::DestroyInstance();
}
BENCHMARK(BM_ResourceBarFrame128);

void BM_InfoPanelFrame128(benchmark::State& state) {
  ArmyTableScope scope;
  cGameMode::SetLocalSide(0);
  cGameScenarioData::GetInstance()->CreateSide(0);
  SelectedArmies armies;
  armies.Select(kArmies, [](int i, cArmyInstance* army) {
    army->m_stats.m_leadership[2] = static_cast<int16_t>(i % 7);
    army->m_stats.m_maxLife[2] = 100;
    army->m_stats.m_life = static_cast<float>(i);
  });
  cInfoPanel* panel = cInfoPanel::GetInstance();
  panel->Show();
  uint32_t now = 1000;
  panel->Update(now);
  const uint64_t before = bench::Allocations();
  for (auto _ : state) {
    now += 20;
    panel->Update(now);
  }
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
  state.SetItemsProcessed(state.iterations() * kArmies);

  cFloatingManager::DestroyInstance();
}
BENCHMARK(BM_InfoPanelFrame128);

}  // namespace QM_FILE_LOCAL

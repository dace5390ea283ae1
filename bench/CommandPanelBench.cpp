// The command panel's rebuild for a full selection: 128 armies of the local side whose type
// offers four spells, "Conceal" among them, so every rebuild reads each army's attitude, combat
// mode, promotion and spell list, and slot 6 offers the spell. The panel rebuilds once a second
// and at every selection change; a rebuild allocates nothing.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "ArmyTableScope.h"
#include "SelectedArmies.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/GameMode.h"

namespace QM_FILE_LOCAL {

constexpr int kArmies = 128;
constexpr int kSpells = 4;

void BM_CommandPanelRefresh128(benchmark::State& state) {
  ArmyTableScope scope;
  cGameMode::SetLocalSide(0);
  SpellManager* spells = SpellManager::GetInstance();
  const char* const names[kSpells] = {"Bolt", "Ward", "Conceal", "Haste"};
  SelectedArmies armies;
  for (const char* name : names) {
    cSpellDefinition spell;
    spell.SetName(name);
    // More power than the armies hold: castable later, so every army is asked (and no script is).
    spell.PowerCost = 1000;
    armies.Type().m_spells.push_back(cTypeSpell{-1, spells->AddSpell(spell), 0});
  }
  armies.Select(kArmies, [](int i, cArmyInstance* army) { army->m_unitAI.m_attitude = i % 2; });
  cCommandPanel* panel = cCommandPanel::GetInstance();
  panel->Refresh();
  const uint64_t before = bench::Allocations();
  for (auto _ : state) panel->Refresh();
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
  state.SetItemsProcessed(state.iterations() * kArmies);

  cFloatingManager::DestroyInstance();
  SpellManager::DestroyInstance();
}
BENCHMARK(BM_CommandPanelRefresh128);

}  // namespace QM_FILE_LOCAL

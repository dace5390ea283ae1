// The command panel's rebuild for a full selection: 128 armies of the local side whose type
// offers four spells, "Conceal" among them, so every rebuild reads each army's attitude, combat
// mode, promotion and spell list, and slot 6 offers the spell. The panel rebuilds once a second
// and at every selection change; a rebuild allocates nothing.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "ArmyTableScope.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cArmy.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/Rules/SpellManager.h"
#include "Game/Scenario/GameMode.h"

namespace {

constexpr int kArmies = 128;
constexpr int kSpells = 4;

void BM_CommandPanelRefresh128(benchmark::State& state) {
  ArmyTableScope scope;
  cGameMode::SetLocalSide(0);
  SpellManager* spells = SpellManager::GetInstance();
  const char* const names[kSpells] = {"Bolt", "Ward", "Conceal", "Haste"};
  cMapObjectBase base;
  base.name = "bench_walker";
  cArmy type(1, cObjectTypeStats(), base, cPortraitRecord(), 0, cTypeRequirements(), cAttackSet(),
             cLevelDisplayRecord(), 0);
  for (const char* name : names) {
    cSpellDefinition spell;
    spell.SetName(name);
    // More power than the armies hold: castable later, so every army is asked (and no script is).
    spell.PowerCost = 1000;
    type.m_spells.push_back(cTypeSpell{-1, spells->AddSpell(spell), 0});
  }
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int i = 0; i < kArmies; ++i) ArmyTableScope::SelectedArmy(i, &type)->m_unitAI.m_attitude = i % 2;
  cCommandPanel* panel = cCommandPanel::GetInstance();
  panel->Refresh();
  const uint64_t before = bench::Allocations();
  for (auto _ : state) panel->Refresh();
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
  state.SetItemsProcessed(state.iterations() * kArmies);

  cFloatingManager::DestroyInstance();
  for (int i = 0; i < kArmies; ++i) table->GetObject(i)->m_type = nullptr;
  SpellManager::DestroyInstance();
}
BENCHMARK(BM_CommandPanelRefresh128);

}  // namespace

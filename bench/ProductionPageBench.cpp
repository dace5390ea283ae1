// The production page's rebuild and the info box's fill in a running skirmish on Twin Fords: the
// own town offers sixteen armies, its armies page is open, and each iteration rebuilds all
// sixteen buttons (as every command panel refresh does) or fills and lays out the box for one
// of them (as every hover and the box's refill each second do). Neither allocates once the
// buttons and texts exist.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "AllocationCounter.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/HudCommand/cProductionInfoPanel.h"
#include "Game/HudCommand/cProductionSubPanel.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"

namespace QM_FILE_LOCAL {

constexpr int kOptions = 16;

// The town with sixteen army options, its armies page open; null (with the error set) when the
// game could not start.
cProductionSubPanel* OpenPage(benchmark::State& state, GameDriver& game) {
  if (!game.Start() || !game.StartSkirmish(GameDriver::Skirmish{})) {
    state.SkipWithError(game.Error().c_str());
    return nullptr;
  }
  game.HoldAllArmies();
  cBuildingInstance* town = game.StartBuilding();
  if (!town || town->m_productionOptions[town->GetRace() == 0 ? 0 : 1][0].empty()) {
    state.SkipWithError("the start town offers no armies");
    return nullptr;
  }
  const int race = town->GetRace() == 0 ? 0 : 1;
  ProductionOptionList& armies = town->m_productionOptions[race][0];
  armies.resize(kOptions, armies.front());
  town->m_productionOptionCount[race][0] = kOptions;
  for (float& amount : game.LocalSide()->m_resources.m_amount) amount = 5000.0f;
  cSelectionManager::ClearSelection();
  town->Select();
  game.RunFrames(2);
  cFunctionPanel::SelectFunction(0, false);
  game.RunFrames(2);
  cProductionSubPanel* page = cFunctionPanel::GetActivePage();
  if (!page || page->m_itemCount != kOptions) {
    state.SkipWithError("the armies page did not open with sixteen buttons");
    return nullptr;
  }
  return page;
}

void BM_ProductionPageRebuild16(benchmark::State& state) {
  GameDriver game;
  cProductionSubPanel* page = OpenPage(state, game);
  if (!page) return;
  page->Refresh();
  const uint64_t before = bench::Allocations();
  for (auto _ : state) page->Refresh();
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
  state.SetItemsProcessed(state.iterations() * kOptions);
}
BENCHMARK(BM_ProductionPageRebuild16);

void BM_ProductionInfoFillAndLayOut(benchmark::State& state) {
  GameDriver game;
  cProductionSubPanel* page = OpenPage(state, game);
  if (!page) return;
  cProductionSubPanel::OnItemHover(0, 1);
  cProductionInfoPanel* box = cProductionInfoPanel::GetInstance();
  box->FillContent();
  box->LayOut();
  const uint64_t before = bench::Allocations();
  for (auto _ : state) {
    box->FillContent();
    box->LayOut();
  }
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
}
BENCHMARK(BM_ProductionInfoFillAndLayOut);

}  // namespace QM_FILE_LOCAL

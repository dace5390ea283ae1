// One pass of the objectives' check over 8 sides of 500 armies each, none of which counts (so
// every list is walked to its end), and one formation of 128 armies of two types. Neither may
// allocate.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "ArmyTableScope.h"
#include "Game/Armies/UnitMovementUtils.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"

namespace QM_FILE_LOCAL {

constexpr int kSides = 8, kPerSide = 500;

void BM_ObjectiveCheck8Sides(benchmark::State& state) {
  const ArmyTableScope tables;
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (int16_t s = 0; s < kSides; ++s) scenario->CreateSide(s);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // Owners go round robin: army 0 belongs to side 0, army 9 to side 1, and so on. Since 4,000 is a
  // multiple of 8, each side ends up with exactly 500.
  for (int i = 0; i < kSides * kPerSide; ++i) {
    cArmyInstance* army = table->CreateBlankArmy(i);
    army->m_side = static_cast<int16_t>(i % kSides);
    army->AttachActors();
  }
  cVictoryConditions::SetVictoryType(VICTORY_ANNIHILATION);
  // A client's pass: everything is tested and marked, nothing ends the game.
  ObjectiveCheckContext at;
  at.scenario = scenario;
  at.localSide = 0;
  at.host = false;
  cObjectivesManager* objectives = cObjectivesManager::GetInstance();
  // One pass runs before the allocation count is read, so whatever the first check sets up stays
  // out of the reported figure.
  objectives->CheckObjectives(at);
  const uint64_t before = bench::Allocations();
  for (auto _ : state) objectives->CheckObjectives(at);
  // This is the total over the whole loop, not a figure per pass, so even a single allocating pass
  // shows up.
  state.counters["allocations"] = static_cast<double>(bench::Allocations() - before);
  state.SetItemsProcessed(state.iterations() * kSides * kPerSide);
  // Both singletons live as long as the process, so they are dropped here to keep the victory type
  // and objective state from reaching a later benchmark.
  cObjectivesManager::DestroyInstance();
  cVictoryConditions::DestroyInstance();
}
BENCHMARK(BM_ObjectiveCheck8Sides);

void BM_ComputeFormation128(benchmark::State& state) {
  UnitMovementUtils::Member start[UnitMovementUtils::kMaxArmies];
  for (int i = 0; i < UnitMovementUtils::kMaxArmies; ++i) {
    // The start block is 16 armies wide with a gap of one cell between neighbours. Army 17 is in
    // column 1 of row 1 and stands at cell (102, 102).
    start[i].cellX = static_cast<int16_t>(100 + i % 16 * 2);
    start[i].cellY = static_cast<int16_t>(100 + i / 16 * 2);
    start[i].type = i % 2;
    start[i].key = i % 2;
    // Sizes cycle through 40, 60, 80, 100 and 120. A cycle of five against the two alternating
    // types gives both types every size.
    start[i].size = 40.0f + static_cast<float>(i % 5) * 20.0f;
    start[i].index = i;
  }
  UnitMovementUtils::Member members[UnitMovementUtils::kMaxArmies];
  UnitMovementUtils::Cell out[UnitMovementUtils::kMaxArmies];
  const uint64_t before = bench::Allocations();
  for (auto _ : state) {
    // Each round starts from the same input, whatever the previous call did to the members. The
    // copy is part of the measured time.
    std::copy(start, start + UnitMovementUtils::kMaxArmies, members);
    UnitMovementUtils::ComputeFormation(180, 60, UnitMovementUtils::kMaxArmies, members, out, state.range(0) != 0);
    benchmark::DoNotOptimize(out);
  }
  state.counters["allocations"] = static_cast<double>(bench::Allocations() - before);
  state.SetItemsProcessed(state.iterations() * UnitMovementUtils::kMaxArmies);
}
BENCHMARK(BM_ComputeFormation128)->Arg(0)->Arg(1);

}  // namespace QM_FILE_LOCAL

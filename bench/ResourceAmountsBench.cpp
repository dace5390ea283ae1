// The economy's per-tick arithmetic: an owned stock taking an income (each change booked to the
// side's statistics) and the affordability test that the production buttons ask every frame.
#include <benchmark/benchmark.h>

#include "Game/GameData/cResourceAmounts.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace QM_FILE_LOCAL {

void BM_OwnedStockTakesIncome(benchmark::State& state) {
  cResourceAmounts stock(400, 600, 100, 0, 0, 0);
  stock.m_owner = 0;
  const cResourceAmounts income(0.25f, 1.5f, 0.125f, 0, 0, 0);
  for (auto _ : state) {
    stock += income;
    benchmark::DoNotOptimize(stock.m_amount[cResourceAmounts::GOLD]);
  }
}
BENCHMARK(BM_OwnedStockTakesIncome);

// Side 1 plays the demon race.
void BM_DemonCanAfford(benchmark::State& state) {
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  scenario->SetDefaults();
  scenario->GetGameSide(1)->m_race = cSide::kDemon;
  cStatisticsManager::Reset();
  cStatisticsManager::RefreshRaceFlags();
  cActiveObjectInstanceManager::GetInstance()->m_populationCount[1] = 3;
  cResourceAmounts stock(0, 0, 100, 600, 0, 400);
  stock.m_owner = 1;
  const cResourceAmounts cost(0, 0, 10, 50, 1, 20);
  for (auto _ : state) benchmark::DoNotOptimize(stock.CanAfford(cost));
  cActiveObjectInstanceManager::DestroyInstance();
  cStatisticsManager::DestroyInstance();
  cGameScenarioData::DestroyInstance();
}
BENCHMARK(BM_DemonCanAfford);

}  // namespace QM_FILE_LOCAL

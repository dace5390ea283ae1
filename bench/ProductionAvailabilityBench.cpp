// The availability queries that the production panel asks for every button of every frame: the
// switches a scenario script set, walked from first to last.
#include <benchmark/benchmark.h>

#include <string>

#include "Game/GameData/cActiveObjectManager.h"

namespace QM_FILE_LOCAL {

void Fill(cActiveObjectManager& registry) {
  for (int16_t side = 0; side < 8; ++side) {
    registry.SetKindProductionAvailability(side, PRODUCTION_KIND_ARMY, 0);
    for (int i = 0; i < 6; ++i)
      registry.SetTypeProductionAvailability(side, PRODUCTION_KIND_ARMY, ("army_type_" + std::to_string(i)).c_str(), 1);
    registry.SetTypeProductionAvailability(side, PRODUCTION_KIND_BUILDING, "site_tower", 0);
  }
}

void BM_ProductionPanelQueries(benchmark::State& state) {
  cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  Fill(*registry);
  for (auto _ : state) {
    benchmark::DoNotOptimize(registry->IsProductionKindAvailable(3, PRODUCTION_KIND_ARMY));
    benchmark::DoNotOptimize(registry->IsProductionAvailable(3, PRODUCTION_KIND_ARMY, "army_type_5"));
    benchmark::DoNotOptimize(registry->IsProductionAvailable(3, PRODUCTION_KIND_BUILDING, "site_farm"));
  }
  cActiveObjectManager::DestroyInstance();
}
BENCHMARK(BM_ProductionPanelQueries);

}  // namespace QM_FILE_LOCAL

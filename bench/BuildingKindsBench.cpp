// The per-tick step of villages, portals, sites and strategic points (value refresh, population
// tick, economy figures, holding periods) over 2,000 of them; none may allocate once they stand.
#include <benchmark/benchmark.h>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "TableUpdateBench.h"

namespace QM_FILE_LOCAL {

void BM_BuildingKindsUpdatePass2000(benchmark::State& state) {
  cActiveObjectInstanceManager* table = bench::GameTable();
  const int32_t kinds[4] = {BK_VILLAGE, BK_PORTAL, BK_SITE, BK_STRATEGIC_POINT};
  for (int i = 0; i < 2000; ++i) {
    cBuildingInstance* b = table->CreateBlankBuilding(kinds[i % 4], i * 3);
    b->m_side = static_cast<int16_t>(i % 9);
    b->m_complete = 1;
    b->m_stats.m_maxLife[2] = 1000;
    b->AttachActors();
    if (auto* village = dynamic_cast<cVillageInstance*>(b)) {
      village->m_village.maxPopulation[2] = 20;
      village->m_village.population = static_cast<float>(i % 30);
      village->m_rebuildVillageValues = 1;
    }
  }
  table->m_highestId = 1999 * 3;
  bench::RunTableUpdates(state, table, 2000);
}
BENCHMARK(BM_BuildingKindsUpdatePass2000);

}  // namespace QM_FILE_LOCAL

// The per-tick step of standing cities (their values, population and upkeep) and of idle
// treasure chests, 1,000 of each; none may allocate once they stand.
#include <benchmark/benchmark.h>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cChestInstance.h"
#include "TableUpdateBench.h"

namespace QM_FILE_LOCAL {

void BM_CityAndChestUpdatePass(benchmark::State& state) {
  cActiveObjectInstanceManager* table = bench::GameTable();
  for (int i = 0; i < 1000; ++i) {
    cBuildingInstance* city = table->CreateBlankBuilding(BK_CITY, i * 2);
    city->m_side = static_cast<int16_t>(i % 2 ? 8 : i % 8);
    city->m_complete = 1;
    city->AttachActors();
    cChestInstance* chest = table->CreateBlankChest(i * 2 + 1);
    chest->m_side = 8;
    chest->AttachActors();
  }
  table->m_highestId = 1999;
  bench::RunTableUpdates(state, table, 2000);
}
BENCHMARK(BM_CityAndChestUpdatePass);

}  // namespace QM_FILE_LOCAL

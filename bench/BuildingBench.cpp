// The per-tick step of standing buildings (regeneration, the damage loop's fog test, the rally
// lines) over 2,000 lairs with rally points; none may allocate once the buildings stand.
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

void BM_BuildingUpdatePass2000(benchmark::State& state) {
  cActiveObjectInstanceManager* table = bench::GameTable();
  for (int i = 0; i < 2000; ++i) {
    cBuildingInstance* lair = table->CreateBlankBuilding(BK_LAIR, i * 3);
    lair->m_side = static_cast<int16_t>(i % 8);
    lair->m_complete = 1;
    lair->m_lightDamageShown = static_cast<uint8_t>(i & 1);
    lair->m_stats.m_healthRegen[2] = 0.5f;
    lair->m_stats.m_maxLife[2] = 1000;
    lair->AttachActors();
    lair->AddRallyPoint(GridPos(static_cast<int16_t>(i % 50), 3));
    lair->AddRallyPoint(GridPos(4, static_cast<int16_t>(i % 40)));
    lair->m_selected = static_cast<uint8_t>(i % 3 == 0);
  }
  table->m_highestId = 1999 * 3;
  bench::RunTableUpdates(state, table, 2000);
}
BENCHMARK(BM_BuildingUpdatePass2000);

}  // namespace QM_FILE_LOCAL

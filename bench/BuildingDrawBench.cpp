// A building's per-frame draw step (its rally lines and, after the first ten, the cooldown
// steps) and its per-tick refresh of values recomputed from held modifications, over 2,000
// buildings; neither may allocate once the buildings stand.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/Game/TestLevel.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"

namespace QM_FILE_LOCAL {

// Two benchmarks share one setup and one teardown around their timed loops. Each takes the held
// level first, then stands 2,000 lairs in the instance table, and only after that starts timing.
// One loop draws the whole table at once; the other walks the ids and recomputes each building's
// values, option costs and option limits. The teardown destroys the singletons they used and
// renews the held level, so the next benchmark can stand its own lairs under the same ids.
cActiveObjectInstanceManager* Stand2000() {
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int i = 0; i < 2000; ++i) {
    cBuildingInstance* lair = table->CreateBlankBuilding(BK_LAIR, i);
    lair->m_side = static_cast<int16_t>(i % 8);
    lair->m_complete = 1;
    lair->AttachActors();
    lair->AddRallyPoint(GridPos(static_cast<int16_t>(i % 50), 3));
  }
  // The last id used above, 1999, not the count of 2,000.
  table->m_highestId = 1999;
  return table;
}

void TearDown() {
  cActiveObjectInstanceManager::DestroyInstance();
  RenewHeldLevel();
  cGameScenarioData::DestroyInstance();
  ORVMain::DestroyInstance();
}

void BM_BuildingDrawPass2000(benchmark::State& state) {
  HeldLevel();
  cActiveObjectInstanceManager* table = Stand2000();
  for (auto _ : state) table->Draw();
  state.SetItemsProcessed(state.iterations() * 2000);
  TearDown();
}
BENCHMARK(BM_BuildingDrawPass2000);

void BM_BuildingValueRefresh2000(benchmark::State& state) {
  HeldLevel();
  cActiveObjectInstanceManager* table = Stand2000();
  cModificationManager* mods = cModificationManager::GetInstance();
  std::unique_ptr<cBuildingModification> def(new cBuildingModification);
  def->maxBuildings.add = 1.0f;
  def->prodFactor.multiply = 1.5f;
  mods->AddDefinition(std::move(def));
  // Sides 0 to 7 are the ones the lairs were dealt to by i % 8, so each lair's side gets three
  // live modifications, 24 in all.
  for (int16_t side = 0; side < 8; ++side)
    for (int k = 0; k < 3; ++k) mods->AddLiveModification(0, MOD_BUILDING, -1, MOD_TARGET_OBJECT, side);
  for (auto _ : state)
    for (int32_t id = 0; id < 2000; ++id) {
      // The unchecked cast holds because Stand2000 put a building at each id from 0 to 1999.
      cBuildingInstance* b = static_cast<cBuildingInstance*>(table->GetObject(id));
      b->OnAttached();
      b->RefreshValues();
      b->RefreshOptionCosts();
      b->RefreshOptionLimits();
    }
  // An item is one building with all four calls, so ten iterations count as 20,000 items.
  state.SetItemsProcessed(state.iterations() * 2000);
  TearDown();
}
BENCHMARK(BM_BuildingValueRefresh2000);

}  // namespace QM_FILE_LOCAL

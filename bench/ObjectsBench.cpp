// The instance table's per-frame pass over every object and the list walks that the game's
// rules run many times per frame (a side's armies, everything, one map row), and the fog refresh
// of every object. None may allocate once the objects stand. Also the saved game's instance
// table section: the buildings and chests of a large game, written to memory.
#include <benchmark/benchmark.h>

#include "tests/Game/TestLevel.h"
#include "Framework/Base/cMemoryFile.h"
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

// 5,000 armies over eight sides, one in every twentieth slot so that the pass also steps over
// empty slots, as a played game leaves them.
class ObjectsScope {
public:
  ObjectsScope() {
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (int i = 0; i < 5000; ++i) {
      cArmyInstance* army = table->CreateBlankArmy(i * 20);
      army->m_side = static_cast<int16_t>(i % 8);
      army->AttachActors();
    }
  }
  ~ObjectsScope() {
    cActiveObjectInstanceManager::DestroyInstance();
    RenewHeldLevel();
    ORVMain::DestroyInstance();
  }
};

void BM_UpdatePass5000(benchmark::State& state) {
  HeldLevel();
  ObjectsScope scope;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  int32_t now = 0;
  for (auto _ : state) {
    now += 16;
    table->Update(now, now);
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_UpdatePass5000);

// The fog refresh over every object of the other sides, with both fog options on.
void BM_VisibilityPass5000(benchmark::State& state) {
  HeldLevel();
  ObjectsScope scope;
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  scenario->m_hiddenMap = scenario->m_fogOfWar = 1;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id)
    if (cMapObjectActiveInstance* object = table->GetObject(id)) object->m_gridPos = GridPos(3, 4);
  for (auto _ : state) table->UpdateVisibilityAll();
  cGameScenarioData::DestroyInstance();
}
BENCHMARK(BM_VisibilityPass5000);

void BM_ListWalk(benchmark::State& state) {
  HeldLevel();
  ObjectsScope scope;
  const int16_t kind = static_cast<int16_t>(state.range(0));
  int64_t visited = 0;
  for (auto _ : state) {
    cListIterator it;
    it.Init(kind, 1, kind == cListManager::LIST_SIDE ? 3 : -1);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) benchmark::DoNotOptimize(o), ++visited;
  }
  state.SetItemsProcessed(visited);
}
BENCHMARK(BM_ListWalk)->Arg(cListManager::LIST_ALL)->Arg(cListManager::LIST_SIDE);

// 700 buildings of every saved kind and 100 chests spread over the table's slots.
void BM_SaveInstanceTable(benchmark::State& state) {
  HeldLevel();
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const int32_t kinds[] = {BK_LAIR, BK_CITY, BK_VILLAGE, BK_PORTAL, BK_SITE, BK_DEMONSTONE, BK_STRATEGIC_POINT};
  for (int i = 0; i < 700; ++i) table->CreateBlankBuilding(kinds[i % 7], i * 131);
  for (int i = 0; i < 100; ++i) table->CreateBlankChest(i * 131 + 65);
  cMemoryFile out;
  for (auto _ : state) {
    out.Close();
    out.Open("InstanceTable", kFileWrite);
    if (table->Save(out, SavedGameAt(cActiveObjectInstanceManager::kSectionVersion)) != kStoredOk) {
      state.SkipWithError("the section was not written");
      break;
    }
  }
  cActiveObjectInstanceManager::DestroyInstance();
  RenewHeldLevel();
  ORVMain::DestroyInstance();
}
BENCHMARK(BM_SaveInstanceTable)->Unit(benchmark::kMicrosecond);

}  // namespace QM_FILE_LOCAL

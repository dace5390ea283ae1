// The per-tick step of standing cities (their values, population and upkeep) and of idle
// treasure chests, 1,000 of each; none may allocate once they stand.
#include <benchmark/benchmark.h>

#include "Game/Objects/ObjectsNeeds.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Session/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

void BM_CityAndChestUpdatePass(benchmark::State& state) {
  ORVMain::GetInstance()->m_runMode = ORVMain::MODE_GAME;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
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
  int32_t now = 0;
  for (auto _ : state) {
    now += 16;
    table->Update(now, now);
  }
  state.SetItemsProcessed(state.iterations() * 2000);
  cActiveObjectInstanceManager::DestroyInstance();
  cListManager::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  ORVMain::DestroyInstance();
}
BENCHMARK(BM_CityAndChestUpdatePass);

}  // namespace

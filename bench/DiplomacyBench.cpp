// The actions offered at a site, as the diplomacy screen and every computer player ask for them:
// GetLegalActions over a registry of 100 actions beside an empty registry, at a city owned by a
// human side. The caller's list keeps its room between calls, so the steady state allocates
// nothing (the allocations counter per call stays 0).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/Game/TestLevel.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/VQRMain/ORVMain.h"
#include "bench/AllocationCounter.h"

namespace QM_FILE_LOCAL {

class DiplomacyWorld {
public:
  explicit DiplomacyWorld(int actions) {
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    for (int16_t side = 0; side < 2; ++side) {
      if (!scenario->GetGameSide(side)) scenario->CreateSide(side);
      scenario->GetGameSide(side)->m_controller = cSide::kHuman;
    }
    m_site = cActiveObjectInstanceManager::GetInstance()->CreateBlankBuilding(BK_CITY, 1);
    m_site->m_side = 1;
    // A spread of classes, owners and places, as a level's scripts register them.
    const uint32_t kinds[] = {Flag_Diplomacy | Flag_City | Flag_TargetMortal,
                              Flag_Espionage | Flag_City | Flag_Village | Flag_TargetMortal | Flag_TargetDemon,
                              Flag_Diplomacy | Flag_NeutralOnly | Flag_HumanDecision | Flag_City,
                              Flag_Diplomacy | Flag_Camp | Flag_Village, Flag_Diplomacy | Flag_HasAttachedSite};
    for (int i = 0; i < actions; ++i) {
      cDiplomaticAction action;
      action.Id.Assign(("Action" + std::to_string(i)).c_str());
      action.m_flags = kinds[i % 5];
      cDiplomaticActionManager::GetInstance()->AddAction(action);
    }
  }
  ~DiplomacyWorld() {
    cActiveObjectInstanceManager::DestroyInstance();
    RenewHeldLevel();
    cGameScenarioData::DestroyInstance();
  }
  const cBuildingInstance* Site() const { return m_site; }

private:
  cBuildingInstance* m_site;
};

void BM_GetLegalActions(benchmark::State& state) {
  HeldLevel();
  DiplomacyWorld world(static_cast<int>(state.range(0)));
  std::vector<cLegalActionEntry> list;
  cDiplomaticActionManager* registry = cDiplomaticActionManager::GetInstance();
  registry->GetLegalActions(0, 0, world.Site(), &list);
  const uint64_t before = bench::Allocations();
  int64_t offered = 0;
  for (auto _ : state) {
    offered += registry->GetLegalActions(0, 0, world.Site(), &list);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["offered/call"] = static_cast<double>(offered) / static_cast<double>(state.iterations());
  state.counters["allocations/call"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GetLegalActions)->Arg(0)->Arg(100);

}  // namespace QM_FILE_LOCAL

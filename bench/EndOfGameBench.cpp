// The end of a game's per-frame work: one step of the end-of-game scene's camera drift, and a
// refresh of the objectives screen with twenty objectives in each of its three lists. Neither
// allocates once warm.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/Game/TestLevel.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/InGame/InGameScreens.h"
#include "Game/InGame/cObjectivesMenu.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"
#include "bench/AllocationCounter.h"
#include "bench/GameFolderBench.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

DWORD g_Now = 1000;
DWORD Clock() { return g_Now; }

void BM_VictorySceneStep(benchmark::State& state) {
  HeldLevel();
  cInputHandler::SetClockForTesting(&Clock);
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  // The level's owners as the loader makes them: the scene lifts the fog off its objects.
  HeldLevel().reset();
  HeldLevel() = cScenarioLoader::MakeLevel();
  cFeatureInstanceManager::GetInstance();
  bench::FreshMap(64, 64);
  cInputHandler* handler = cInputHandler::GetCurrent();
  handler->ResetCamera();
  cVictorySceneManager* scene = cVictorySceneManager::GetInstance();
  scene->BeginVictory("");
  uint32_t now = 1000;
  scene->Update(now);
  uint64_t allocations = 0, steps = 0;
  for (auto _ : state) {
    now += 16;
    // The camera stays within the scene's reach: each pass starts from the same place.
    handler->ResetCamera();
    const uint64_t before = bench::Allocations();
    scene->Update(now);
    allocations += bench::Allocations() - before;
    ++steps;
  }
  state.counters["allocs_per_step"] = steps ? static_cast<double>(allocations) / steps : 0.0;
  scene->Reset();
  cVictorySceneManager::DestroyInstance();
  cGameTimer::DestroyInstance();
  cInputHandler::DestroyHandlers();
  ORVMain::DestroyInstance();
  cInputHandler::SetClockForTesting(nullptr);
  cScenarioLoader::GetInstance()->UnloadAll();
  cScenarioLoader::DestroyInstance();
  cTerrainSystem::DestroyInstance();
  cFloatingManager::GetInstance()->m_hidden = false;
  GlobalVisibilityMap::SetDisabled(0);
  cGameMode::Reset();
}
BENCHMARK(BM_VictorySceneStep);

void BM_ObjectivesRefreshTwentyPerList(benchmark::State& state) {
  HeldLevel();
  bench::GameFolderView folder;
  if (!folder.ok() || RootWindow::Create() != 0) {
    state.SkipWithError("no game folder");
    return;
  }
  cObjectivesMenu::EntryList lists[cObjectivesMenu::kLists];
  for (int l = 0; l < cObjectivesMenu::kLists; ++l)
    for (int i = 0; i < cObjectivesMenu::kMaxRows; ++i) {
      const std::string tag = "[OBJECTIVE_" + std::to_string(l) + "_" + std::to_string(i) + "]";
      cTextLibrary::GetInstance()->SetText(tag.c_str(), "Hold the ford until the third night");
      cObjectivesMenu::Entry e;
      e.state = i % 2;
      e.text = tag.c_str();
      lists[l].push_back(e);
    }
  cObjectivesMenu* screen = cObjectivesMenu::GetInstance();
  screen->Refresh(lists);
  state.counters["allocs_per_refresh"] = bench::AllocationsPerStep(state, [&] { screen->Refresh(lists); });
  DestroyInGameScreens();
  cTextLibrary::DestroyInstance();
  RootWindow::Destroy();
}
BENCHMARK(BM_ObjectivesRefreshTwentyPerList);

}  // namespace QM_FILE_LOCAL

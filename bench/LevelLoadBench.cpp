// Loading a scenario into a game on the null backend, as a skirmish start does after the
// transfer: the whole load, with the time of each part (game data and managers, the map and its
// sections, the buildings and map objects, the scene with its textures, the scenario scripts)
// and the number of times the game data file is parsed, reported per load. The demo scenario
// is small and bare; Twin Fords is the game folder's 120 x 120 map with its woods, rivers and
// models. Saving the game loaded from Twin Fords is measured too: every block of the saved
// game, written to a file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Game/GameData/cGameDataDocument.h"
#include "Game/Session/cEditorScenarioData.h"
#include "Game/Session/cGameScenarioData.h"
#include "Game/Session/SavedGameFile.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"
#include "NullDeviceBench.h"
#include "Platform/win32/Win32Path.h"
#include "ScratchFolderBench.h"
#include "tools/scenariomaker/ScenarioMaker.h"

namespace {

// A scratch working folder with the demo game data and the demo scenario made from it.
class ScenarioFolder : public bench::ScratchFolder {
public:
  ScenarioFolder() {
    // The loader's diagnostics go to the scratch folder, not the user's.
    if (ok()) setenv("QUELMARCH_HOME", root().c_str(), 1);
    Copy(QM_DEMO_GAME_DATA, "Assets/GameData.xml");
    if (ok() && !MakeDemoScenario("Demo.qsc")) Fail();
    win32::ClearPathCache();
  }
  ~ScenarioFolder() { unsetenv("QUELMARCH_HOME"); }
};

// Twin Fords as the build wrote it, in the game folder seen through links from a scratch folder,
// so that the loader's diagnostic files stay out of the build.
class GameFolderView : public bench::ScratchFolder {
public:
  GameFolderView() {
    if (ok()) setenv("QUELMARCH_HOME", root().c_str(), 1);
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(QM_GAME_DIR, error)) {
      if (!ok()) break;
      const std::filesystem::path name = entry.path().filename();
      if (entry.is_directory() || name.extension() != ".txt") std::filesystem::create_symlink(entry.path(), name, error);
      if (error) Fail();
    }
    if (error) Fail();
    win32::ClearPathCache();
  }
  ~GameFolderView() { unsetenv("QUELMARCH_HOME"); }
};

void LoadRepeatedly(benchmark::State& state, const char* path) {
  ORVMain* orv = ORVMain::GetInstance();
  cScenarioLoader* loader = cScenarioLoader::GetInstance();
  double seconds[cScenarioLoader::STEP_COUNT] = {};
  const int32_t parses = cGameDataDocument::GetParseCount();
  for (auto _ : state) {
    orv->m_runMode = ORVMain::MODE_LOADING_GAME;
    if (loader->LoadScenario(path) != 0) {
      state.SkipWithError("the scenario did not load");
      break;
    }
    for (int i = 0; i < cScenarioLoader::STEP_COUNT; ++i) seconds[i] += loader->m_stepSeconds[i];
  }
  const double loads = static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
  state.counters["setup_ms"] = seconds[cScenarioLoader::STEP_PRELOAD] * 1000.0 / loads;
  state.counters["map_ms"] = seconds[cScenarioLoader::STEP_MAP] * 1000.0 / loads;
  state.counters["instances_ms"] = seconds[cScenarioLoader::STEP_INSTANCES] * 1000.0 / loads;
  state.counters["textures_ms"] = seconds[cScenarioLoader::STEP_SCENE] * 1000.0 / loads;
  state.counters["scripts_ms"] = seconds[cScenarioLoader::STEP_SCRIPTS] * 1000.0 / loads;
  // How often a load reads and parses the game data file.
  state.counters["gamedata_parses"] = (cGameDataDocument::GetParseCount() - parses) / loads;
  orv->m_runMode = ORVMain::MODE_FRONT_END;
  loader->UnloadAll();
  cEditorScenarioData::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  cScenarioLoader::DestroyInstance();
  ORVMain::DestroyInstance();
}

void BM_LoadDemoScenario(benchmark::State& state) {
  bench::NullDeviceScope device;
  ScenarioFolder folder;
  if (!folder.ok()) {
    state.SkipWithError("the demo scenario could not be made");
    return;
  }
  LoadRepeatedly(state, "Demo.qsc");
}
BENCHMARK(BM_LoadDemoScenario)->Unit(benchmark::kMillisecond);

void BM_LoadTwinFords(benchmark::State& state) {
  bench::NullDeviceScope device;
  GameFolderView folder;
  if (!folder.ok() || !win32::PathExists("Scenario\\TwinFords\\TwinFords.qsc")) {
    state.SkipWithError("the game folder holds no Twin Fords");
    return;
  }
  LoadRepeatedly(state, "Scenario\\TwinFords\\TwinFords.qsc");
}
BENCHMARK(BM_LoadTwinFords)->Unit(benchmark::kMillisecond);

void BM_SaveTwinFords(benchmark::State& state) {
  bench::NullDeviceScope device;
  GameFolderView folder;
  if (!folder.ok() || !win32::PathExists("Scenario\\TwinFords\\TwinFords.qsc")) {
    state.SkipWithError("the game folder holds no Twin Fords");
    return;
  }
  ORVMain* orv = ORVMain::GetInstance();
  cScenarioLoader* loader = cScenarioLoader::GetInstance();
  orv->m_runMode = ORVMain::MODE_LOADING_GAME;
  if (loader->LoadScenario("Scenario\\TwinFords\\TwinFords.qsc") != 0) {
    state.SkipWithError("the scenario did not load");
  } else {
    orv->m_runMode = ORVMain::MODE_GAME;
    for (auto _ : state) {
      if (savedgame::WriteFile("Bench.sav", false) != 0) {
        state.SkipWithError("the game was not saved");
        break;
      }
    }
  }
  orv->m_runMode = ORVMain::MODE_FRONT_END;
  loader->UnloadAll();
  cEditorScenarioData::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  cScenarioLoader::DestroyInstance();
  ORVMain::DestroyInstance();
}
BENCHMARK(BM_SaveTwinFords)->Unit(benchmark::kMillisecond);

}  // namespace

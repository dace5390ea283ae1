// Loading the demo scenario into a game on the null backend, as a skirmish start does after
// the transfer: the whole load, with the time of each part (game data and managers, the map
// and its sections, the buildings and map objects, the scene with its textures, the scenario
// scripts) reported per load.
#include <benchmark/benchmark.h>

#include "Game/Session/cEditorScenarioData.h"
#include "Game/Session/cGameScenarioData.h"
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

void BM_LoadDemoScenario(benchmark::State& state) {
  bench::NullDeviceScope device;
  ScenarioFolder folder;
  if (!folder.ok()) {
    state.SkipWithError("the demo scenario could not be made");
    return;
  }
  ORVMain* orv = ORVMain::GetInstance();
  cScenarioLoader* loader = cScenarioLoader::GetInstance();
  double seconds[cScenarioLoader::STEP_COUNT] = {};
  for (auto _ : state) {
    orv->m_runMode = ORVMain::MODE_LOADING_GAME;
    if (loader->LoadScenario("Demo.qsc") != 0) {
      state.SkipWithError("the demo scenario did not load");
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
  orv->m_runMode = ORVMain::MODE_FRONT_END;
  loader->UnloadAll();
  cEditorScenarioData::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  cScenarioLoader::DestroyInstance();
  ORVMain::DestroyInstance();
}
BENCHMARK(BM_LoadDemoScenario)->Unit(benchmark::kMillisecond);

}  // namespace

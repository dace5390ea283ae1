// Loading a scenario into a game on the null backend, as a skirmish start does after the
// transfer: the whole load, with the time of each part (game data and managers, the map and its
// sections, the buildings and map objects, the scene with its textures, the scenario scripts)
// and the number of times the game data file is parsed, reported per load. The demo scenario
// is small and bare; Twin Fords is the game folder's 120 x 120 map with its woods, rivers and
// models. Saving the game loaded from Twin Fords is measured too: every block of the saved
// game, written to a file.
//
// Twin Fords is loaded two ways: a first load, as a new player's first start makes it (fresh user
// folders, so the blocking files of the map's features are built and written, and the game's
// objects made anew), and later loads into the same user folders, which read those files. The
// null backend compiles no shaders: the wait a first start has for the GL driver's shader cache
// (see the README) is not in these figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Core/cWindow.h"
#include "Game/Editor/cBuildingPane.h"
#include "Game/Editor/cNewMapMenu.h"
#include "Game/Editor/cSaveMapMenu.h"
#include "Game/FrontEnd/cProgressScreen.h"
#include "Game/VQRMain/ScreenList.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"
#include "LevelBench.h"
#include "NullDeviceBench.h"
#include "Platform/win32/Win32Path.h"
#include "GameFolderBench.h"
#include "ScratchFolderBench.h"
#include "tools/scenariomaker/ScenarioMaker.h"

namespace QM_FILE_LOCAL {

// A scratch working folder with the demo game data and the demo scenario made from it.
using bench::EndTheGame;
using bench::GameFolderView;

class ScenarioFolder : public bench::ScratchFolder {
public:
  ScenarioFolder() {
    // The loader's diagnostics go to the scratch folder, not the user's.
    if (ok()) home_.Point(root());
    Copy(QM_DEMO_GAME_DATA, "Assets/GameData.xml");
    if (ok() && !MakeDemoScenario("Demo.qsc")) Fail();
    win32::ClearPathCache();
  }

private:
  bench::HomeVariable home_;
};

// One load; adds the time of each part to `seconds`. False when the scenario did not load.
bool LoadOnce(const char* path, double seconds[cScenarioLoader::STEP_COUNT]) {
  cScenarioLoader* loader = cScenarioLoader::GetInstance();
  cGameMode::SetRunMode(ORVMain::MODE_LOADING_GAME);
  if (loader->LoadScenario(path) != 0) return false;
  for (int i = 0; i < cScenarioLoader::STEP_COUNT; ++i) seconds[i] += loader->m_stepSeconds[i];
  return true;
}

void ReportSteps(benchmark::State& state, const double seconds[cScenarioLoader::STEP_COUNT], int32_t parses) {
  const double loads = static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
  state.counters["setup_ms"] = seconds[cScenarioLoader::STEP_PRELOAD] * 1000.0 / loads;
  state.counters["map_ms"] = seconds[cScenarioLoader::STEP_MAP] * 1000.0 / loads;
  state.counters["instances_ms"] = seconds[cScenarioLoader::STEP_INSTANCES] * 1000.0 / loads;
  state.counters["textures_ms"] = seconds[cScenarioLoader::STEP_SCENE] * 1000.0 / loads;
  state.counters["scripts_ms"] = seconds[cScenarioLoader::STEP_SCRIPTS] * 1000.0 / loads;
  // How often a load reads and parses the game data file.
  state.counters["gamedata_parses"] = (cGameDataDocument::GetParseCount() - parses) / loads;
}

void LoadRepeatedly(benchmark::State& state, const char* path) {
  double seconds[cScenarioLoader::STEP_COUNT] = {};
  const int32_t parses = cGameDataDocument::GetParseCount();
  for (auto _ : state) {
    if (!LoadOnce(path, seconds)) {
      state.SkipWithError("the scenario did not load");
      break;
    }
  }
  ReportSteps(state, seconds, parses);
  bench::EndTheGame();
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

const char kTwinFords[] = "Scenario\\TwinFords\\TwinFords.qsc";

// Later loads: the user folders already hold what the first load built.
void BM_LoadTwinFords(benchmark::State& state) {
  bench::NullDeviceScope device;
  GameFolderView folder;
  if (!folder.ok() || !win32::PathExists(kTwinFords)) {
    state.SkipWithError("the game folder holds no Twin Fords");
    return;
  }
  double seconds[cScenarioLoader::STEP_COUNT] = {};
  const bool warmed = LoadOnce(kTwinFords, seconds);
  if (!warmed) state.SkipWithError("the scenario did not load");
  if (warmed) LoadRepeatedly(state, kTwinFords);
  if (!warmed) bench::EndTheGame();
}
BENCHMARK(BM_LoadTwinFords)->Unit(benchmark::kMillisecond);

// The same later loads with the loading screen open over them, as the game loads: the screen
// picks its picture and tip, and each progress report of the loader moves its bar and step text
// through the application. Beside BM_LoadTwinFords, the difference is the screen's cost.
void BM_LoadTwinFordsWithLoadingScreen(benchmark::State& state) {
  bench::NullDeviceScope device;
  GameFolderView folder;
  if (!folder.ok() || !win32::PathExists(kTwinFords) || RootWindow::Create() != 0) {
    state.SkipWithError("the game folder holds no Twin Fords");
    return;
  }
  ORVMain::GetInstance();
  double seconds[cScenarioLoader::STEP_COUNT] = {};
  bool loaded = LoadOnce(kTwinFords, seconds);
  const int32_t parses = cGameDataDocument::GetParseCount();
  std::fill(seconds, seconds + cScenarioLoader::STEP_COUNT, 0.0);
  cProgressScreen* screen = cProgressScreen::GetInstance();
  for (auto _ : state) {
    if (!loaded || !screen) break;
    screen->Open(100);
    loaded = LoadOnce(kTwinFords, seconds);
    screen->Close();
  }
  if (!loaded || !screen) state.SkipWithError("the scenario did not load");
  ReportSteps(state, seconds, parses);
  DestroyAllScreens();
  RootWindow::Destroy();
  bench::EndTheGame();
}
BENCHMARK(BM_LoadTwinFordsWithLoadingScreen)->Unit(benchmark::kMillisecond);

// A first load: each one into fresh user folders and new game objects, as after a new install.
void BM_LoadTwinFordsFirst(benchmark::State& state) {
  bench::NullDeviceScope device;
  double seconds[cScenarioLoader::STEP_COUNT] = {};
  const int32_t parses = cGameDataDocument::GetParseCount();
  int built = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<GameFolderView> folder(new GameFolderView);
    const bool ready = folder->ok() && win32::PathExists(kTwinFords);
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("the game folder holds no Twin Fords");
      break;
    }
    const bool loaded = LoadOnce(kTwinFords, seconds);
    state.PauseTiming();
    built += folder->BlockingFiles();
    bench::EndTheGame();
    folder.reset();
    state.ResumeTiming();
    if (!loaded) {
      state.SkipWithError("the scenario did not load");
      break;
    }
  }
  ReportSteps(state, seconds, parses);
  state.counters["blocking_files_built"] = built / static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}
BENCHMARK(BM_LoadTwinFordsFirst)->Unit(benchmark::kMillisecond);

void BM_SaveTwinFords(benchmark::State& state) {
  bench::NullDeviceScope device;
  GameFolderView folder;
  if (!folder.ok() || !win32::PathExists(kTwinFords)) {
    state.SkipWithError("the game folder holds no Twin Fords");
    return;
  }
  ORVMain::GetInstance();  // the loader shows its progress through the application
  cScenarioLoader* loader = cScenarioLoader::GetInstance();
  cGameMode::SetRunMode(ORVMain::MODE_LOADING_GAME);
  if (loader->LoadScenario(kTwinFords) != 0) {
    state.SkipWithError("the scenario did not load");
  } else {
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    for (auto _ : state) {
      if (savedgame::WriteFile("Bench.sav", false) != 0) {
        state.SkipWithError("the game was not saved");
        break;
      }
    }
  }
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
  loader->UnloadAll();
  cEditorScenarioData::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  cScenarioLoader::DestroyInstance();
  ORVMain::DestroyInstance();
}
BENCHMARK(BM_SaveTwinFords)->Unit(benchmark::kMillisecond);

// Twin Fords loaded into the editor over the game folder, with a root window for the editor's
// screens; the game ended and the screens gone at the end.
class EditorOnTwinFords {
public:
  explicit EditorOnTwinFords(benchmark::State& state) {
    if (!folder_.ok() || !win32::PathExists(kTwinFords) || RootWindow::Create() != 0) {
      state.SkipWithError("the game folder holds no Twin Fords");
      return;
    }
    ORVMain::GetInstance();
    cGameMode::SetRunMode(ORVMain::MODE_LOADING_EDITOR);
    if (cScenarioLoader::GetInstance()->LoadScenario("TwinFords") != 0) {
      state.SkipWithError("the scenario did not load");
      return;
    }
    cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
    ok_ = true;
  }
  ~EditorOnTwinFords() {
    DestroyAllScreens();
    RootWindow::Destroy();
    EndTheGame();
  }
  bool ok() const { return ok_; }

private:
  bench::NullDeviceScope device_;
  GameFolderView folder_;
  bool ok_ = false;
};

// The editor's save of Twin Fords under a name of the user's: the scenario written whole to a
// scratch file, the game folder's files copied into the new folder, the old scenario file and
// texts removed from it, and the new file put in place.
void BM_EditorSaveMapTwinFords(benchmark::State& state) {
  EditorOnTwinFords editor(state);
  if (!editor.ok()) return;
  for (auto _ : state) {
    cSaveMapMenu::SetEditedName("TwinFords");
    cSaveMapMenu::GetInstance()->FindWidget("filename_box")->SetText("Bench");
    if (!cSaveMapMenu::SaveMap()) {
      state.SkipWithError("the map was not saved");
      break;
    }
    cVorlMenu::CloseAll();
  }
}
BENCHMARK(BM_EditorSaveMapTwinFords)->Unit(benchmark::kMillisecond);

// The building pane's refresh, as each kind radio and each shortcut makes it: the kind's types
// of the registry listed with their shortcut marks. Range 0 lists the cities, 1 the villages
// (each type's camp flag read), 2 the demonstones.
void BM_EditorBuildingPaneRefresh(benchmark::State& state) {
  EditorOnTwinFords editor(state);
  if (!editor.ok()) return;
  static const char* const kRadios[] = {"radio_city", "radio_village", "radio_demonstone"};
  cBuildingPane* pane = cBuildingPane::GetInstance();
  pane->FindWidget(kRadios[state.range(0)])->SetValue(1);
  for (auto _ : state) {
    pane->Refresh();
    benchmark::DoNotOptimize(pane->m_lineTypes.data());
  }
  if (pane->m_lineTypes.empty()) state.SkipWithError("nothing listed");
  state.SetLabel(kRadios[state.range(0)]);
}
BENCHMARK(BM_EditorBuildingPaneRefresh)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace QM_FILE_LOCAL

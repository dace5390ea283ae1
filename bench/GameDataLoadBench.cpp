// Loading the demo game data as a level does: the display definitions, the ages, civilisations
// and realms, and the type registry's two passes, with the techs the buildings' research lists
// name (a tech list an earlier benchmark read elsewhere is dropped first). Scenario loading
// starts from this figure.
#include <benchmark/benchmark.h>

#include <string>

#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/GameData/cTechManager.h"
#include "Platform/win32/Win32Path.h"
#include "ScratchFolderBench.h"

namespace QM_FILE_LOCAL {

void DestroyAll() {
  cActiveObjectManager::DestroyInstance();
  cMapObjectDisplayManager::DestroyInstance();
  cCivManager::DestroyInstance();
  cRealmManager::DestroyInstance();
  cAgeManager::DestroyInstance();
  cTechManager::DestroyInstance();
}

// A fresh working folder holding a copy of the demo's "Assets/GameData.xml"; the managers
// the load made go before the folder does.
class DemoFolder : public bench::ScratchFolder {
public:
  DemoFolder() { Copy(QM_DEMO_GAME_DATA, "Assets/GameData.xml"); }
  ~DemoFolder() { DestroyAll(); }
};

void BM_LoadDemoGameData(benchmark::State& state) {
  DemoFolder folder;
  if (!folder.ok()) {
    state.SkipWithError("the demo game data could not be copied");
    return;
  }
  int types = 0;
  // The count is the process's: only the errors of these loads are this benchmark's.
  gamedata::ResetErrors();
  for (auto _ : state) {
    DestroyAll();
    cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
    registry->LoadData();
    types = registry->GetTypeCount();
    benchmark::DoNotOptimize(types);
  }
  if (types == 0 || gamedata::ErrorCount() != 0)
    state.SkipWithError((std::string("the demo game data did not load cleanly: ") + gamedata::LastError()).c_str());
  state.counters["types"] = types;
}
BENCHMARK(BM_LoadDemoGameData)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL

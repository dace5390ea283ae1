// Loading the demo game data as a level does: the display definitions, the ages, civilisations
// and realms, and the type registry's two passes. Scenario loading starts from this figure.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Platform/win32/Win32Path.h"

namespace {

void DestroyAll() {
  cActiveObjectManager::DestroyInstance();
  cMapObjectDisplayManager::DestroyInstance();
  cCivManager::DestroyInstance();
  cRealmManager::DestroyInstance();
  cAgeManager::DestroyInstance();
}

// A fresh working folder holding a copy of the demo's "Assets/GameData.xml".
class DemoFolder {
public:
  DemoFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qm-bench-XXXXXX";
    root_ = mkdtemp(&pattern[0]) ? pattern : "";
    char cwd[PATH_MAX];
    old_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    ok_ = !root_.empty() && chdir(root_.c_str()) == 0 && mkdir("Assets", 0755) == 0;
    std::ifstream in(QM_DEMO_GAME_DATA, std::ios::binary);
    std::ofstream out("Assets/GameData.xml", std::ios::binary);
    out << in.rdbuf();
    ok_ = ok_ && in.good() && out.good();
    win32::ClearPathCache();
  }
  ~DemoFolder() {
    DestroyAll();
    if (chdir(old_.c_str()) != 0) std::perror("chdir");
    if (!root_.empty())
      nftw(
          root_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
          FTW_DEPTH | FTW_PHYS);
    win32::ClearPathCache();
  }
  bool ok() const { return ok_; }

private:
  std::string root_, old_;
  bool ok_ = false;
};

void BM_LoadDemoGameData(benchmark::State& state) {
  DemoFolder folder;
  if (!folder.ok()) {
    state.SkipWithError("the demo game data could not be copied");
    return;
  }
  int types = 0;
  for (auto _ : state) {
    DestroyAll();
    cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
    registry->LoadData();
    types = registry->GetTypeCount();
    benchmark::DoNotOptimize(types);
  }
  if (types == 0 || gamedata::ErrorCount() != 0) state.SkipWithError("the demo game data did not load cleanly");
  state.counters["types"] = types;
}
BENCHMARK(BM_LoadDemoGameData)->Unit(benchmark::kMillisecond);

}  // namespace

// The editor's and the scripts' area search over the terrain's emitters: two thousand running
// effects along the map, of which a search of 300 world units looks at the few within reach of
// the centre's x.
#include "Engine/ParticleEffect.h"
#include "Game/Objects/cTerrainParticleInstanceManager.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Platform/win32/Win32Path.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// A scratch working folder with one endless script, and the manager made over it.
struct EmitterFolder {
  std::string old;
  std::string path;

  EmitterFolder() {
    ParticleEffectList::clear();
    ParticleEffectList::reset();
    char cwd[PATH_MAX];
    old = getcwd(cwd, sizeof cwd) ? cwd : ".";
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-bench-XXXXXX").string();
    if (mkdtemp(&pattern[0])) path = pattern;
    if (path.empty() || chdir(path.c_str()) != 0) return;
    std::filesystem::create_directories("Assets/Particle");
    std::ofstream("Assets/Particle/smoke.psys")
        << "ParticleSystem \"Smoke\" 1.00\n{\n  EventSequence \" s \"\n  {\n    Lifetime = 1\n"
           "    EmitRate = 10\n    NumParticles = 5\n    Loop = 1\n  }\n}\n";
    win32::ClearPathCache();
    ParticleSystemManager::GetInstance();
  }
  ~EmitterFolder() {
    cTerrainParticleInstanceManager::DestroyInstance();
    ParticleSystemManager::DestroyInstance();
    ParticleEffectList::reset();
    if (chdir(old.c_str()) != 0) return;
    win32::ClearPathCache();
    if (!path.empty()) std::filesystem::remove_all(path);
  }
};

void BM_TerrainParticleFindInSphere(benchmark::State& state) {
  EmitterFolder folder;
  cTerrainParticleInstanceManager* manager = cTerrainParticleInstanceManager::GetInstance();
  for (int i = 0; i < 2000; ++i) {
    const float at[3] = {static_cast<float>(i * 37 % 12000), static_cast<float>(i * 53 % 12000), 0.0f};
    manager->Spawn(0, at, 0.0f);
  }
  if (manager->GetCount() != 2000) state.SkipWithError("emitters not started");
  std::vector<int32_t> found;
  found.reserve(2000);
  const float centre[3] = {6000.0f, 6000.0f, 0.0f};
  for (auto _ : state) {
    found.clear();
    manager->FindInSphere(centre, 300.0f, found);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_TerrainParticleFindInSphere);

}  // namespace QM_FILE_LOCAL

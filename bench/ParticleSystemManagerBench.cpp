// What the game pays per effect it starts (footsteps, blood, rewards, missiles): a start through
// the particle system manager once the script's length is known and a finished effect of it is
// waiting to be reused; and the walk of the effect list that taking an actor down costs, over a
// thousand running effects.
#include "Engine/ParticleEffect.h"
#include "Engine/ar3d/Actor.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Platform/win32/Win32Path.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "ScratchFolderBench.h"

namespace QM_FILE_LOCAL {

// A scratch working folder holding "Assets/Particle/spark.psys", and the manager made over it.
struct ScriptFolder : bench::ScratchFolder {
  ScriptFolder() {
    // A manager an earlier benchmark left holds that benchmark's scripts, not this folder's.
    ParticleSystemManager::DestroyInstance();
    ParticleEffectList::clear();
    ParticleEffectList::reset();
    if (!ok()) return;
    std::filesystem::create_directories("Assets/Particle");
    std::ofstream("Assets/Particle/spark.psys")
        << "ParticleSystem \"Spark\" 1.00\n{\n  EventSequence \" s \"\n  {\n    Lifetime = 1\n"
           "    EmitRate = 10\n    NumParticles = 5\n    Loop = 1\n  }\n}\n";
    win32::ClearPathCache();
    ParticleSystemManager::GetInstance();
  }
  ~ScriptFolder() {
    ParticleSystemManager::DestroyInstance();
    ParticleEffectList::reset();
  }
};

cParticleSpawnInfo Spark(float x) {
  cParticleSpawnInfo info;
  info.m_scriptId = 0;
  info.m_position = {x, 120.0f, 0.0f};
  return info;
}

void BM_ParticleSystemStartReusingAFinishedEffect(benchmark::State& state) {
  ScriptFolder folder;
  if (ParticleSystemManager::LookupParticleSystemId("Spark") != 0) state.SkipWithError("no script");
  float x = 0.0f;
  for (auto _ : state) {
    const int32_t id = ParticleSystemManager::CreateParticleSystem(Spark(x));
    benchmark::DoNotOptimize(id);
    // The engine's frame step finishes it and offers it to the next start.
    ParticleEffectList::pool_push(id);
    ParticleEffectList::stop(id);
    x += 1.0f;
  }
  if (ParticleEffectList::count() != 1) state.SkipWithError("a start made a new effect");
}
BENCHMARK(BM_ParticleSystemStartReusingAFinishedEffect);

void BM_ParticleSystemRemoveActorEffects(benchmark::State& state) {
  ScriptFolder folder;
  Actor knight, bystander;
  for (int i = 0; i < 1000; ++i) {
    cParticleSpawnInfo info = Spark(static_cast<float>(i));
    info.m_actor = &bystander;
    ParticleSystemManager::CreateParticleSystemOnActor(info);
  }
  for (auto _ : state) {
    // The knight has none: the walk is what every actor taken down costs.
    ParticleSystemManager::RemoveActorParticleSystems(&knight);
  }
  state.SetItemsProcessed(state.iterations() * ParticleSystemManager::GetParticleEffectCount());
  ParticleEffectList::clear();
}
BENCHMARK(BM_ParticleSystemRemoveActorEffects);

}  // namespace QM_FILE_LOCAL

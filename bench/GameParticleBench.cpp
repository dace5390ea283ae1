// The game's own particle systems at their busiest: 30 systems of 2,000 particles each before the
// camera, stepped and written into the shared buffers frame after frame. Neither step allocates
// once the systems are full: dead particles go back to each system's pool.
#include <benchmark/benchmark.h>

#include <fstream>

#include "Engine/ar3d/View.h"
#include "Game/Rules/ParticleRandom.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Rules/cParticleSystem.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/win32/Win32Path.h"
#include "bench/AllocationCounter.h"
#include "bench/BenchView.h"
#include "bench/NullDeviceBench.h"

namespace QM_FILE_LOCAL {

constexpr int kSystems = 30;
constexpr int kParticles = 2000;
constexpr int32_t kFrame = 20;  // ms
constexpr int kFrames = 200;

// The members are built before the constructor body runs and destroyed after the destructor body,
// so the device and the folder are there for all the renderer's work, its teardown included.
struct Sky {
  bench::NullDeviceScope device;
  bench::GameFolderScope folder;
  int32_t now = 1000;
  // Stays false when the constructor returns early, so a benchmark must test it before it steps or
  // renders.
  bool ok = false;

  Sky() {
    win32::ClearPathCache();
    bench::aim_view(main_view, [](CameraParams&) {});
    main_view.update_matrices();
    // A fixed seed gives both benchmarks the same random sequence.
    particle_random::Seed(3);
    cGameTimer::GetInstance()->m_total = now;
    cParticleRenderer* renderer = cParticleRenderer::GetInstance();
    renderer->Activate();
    if (!renderer->LoadDefinition("SwirlingSparkle.xml")) return;
    for (int i = 0; i < kSystems; ++i) {
      // Six columns and five rows, 40 apart: system 29 has column 5 and row 4, so it stands at
      // (400, 60, 0).
      const float at[3] = {200.0f + static_cast<float>(i % 6) * 40.0f, -100.0f + static_cast<float>(i / 6) * 40.0f, 0};
      cParticleSystem* s = renderer->CreateSystemByName("SwirlingSparkle", at, 0, 0);
      if (!s) return;
      // Long lives and fast releases fill every system to its count and keep it there.
      s->SetMaxParticles(kParticles);
      s->m_releaseCount = kParticles / 10;
      s->m_releaseInterval = 0.0f;
      s->m_life = 1000.0f;
    }
    renderer->Render();
    // Twenty steps of 20 ms take the clock from 1000 to 1400 before anything is timed.
    for (int i = 0; i < 20; ++i) Step();
    ok = true;
    renderer->SetAllVisible(true);
  }
  ~Sky() {
    // Both singletons outlive this object unless destroyed here, and the next benchmark would
    // inherit their systems and clock.
    cParticleRenderer::DestroyInstance();
    cGameTimer::DestroyInstance();
  }
  void Step() {
    now += kFrame;
    // The shared clock moves first, so code that reads it during the update sees the same time as
    // the argument.
    cGameTimer::GetInstance()->m_total = now;
    cParticleRenderer::GetInstance()->Update(now);
  }
};

void BM_GameParticleUpdate(benchmark::State& state) {
  Sky sky;
  if (!sky.ok) return state.SkipWithError("the systems were not made");
  // Read after the setup, so what building and filling the systems allocated is not counted.
  const uint64_t before = bench::Allocations();
  for (auto _ : state) sky.Step();
  state.counters["allocations_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
  // Counts capacity, not live particles: 200 frames x 30 x 2,000 = 12,000,000.
  state.SetItemsProcessed(state.iterations() * kSystems * kParticles);
}
// The fixed count ties the run to 200 x 20 = 4,000 ms of game time, whatever the machine's speed.
BENCHMARK(BM_GameParticleUpdate)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void BM_GameParticleFill(benchmark::State& state) {
  Sky sky;
  if (!sky.ok) return state.SkipWithError("the systems were not made");
  cParticleRenderer::GetInstance()->Render();
  // Clears the draws of the untimed render above, so the total divides evenly over the timed
  // frames.
  sky.device.null()->reset_counters();
  const uint64_t before = bench::Allocations();
  // Nothing steps here, so the clock stands still between renders.
  for (auto _ : state) cParticleRenderer::GetInstance()->Render();
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocations_per_frame"] = static_cast<double>(bench::Allocations() - before) / frames;
  state.counters["draws_per_frame"] = static_cast<double>(sky.device.null()->counters().draw_calls) / frames;
  state.SetItemsProcessed(state.iterations() * kSystems * kParticles);
}
BENCHMARK(BM_GameParticleFill)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL

// The missiles of a great battle: 2,000 arrows of the demo game folder in flight before the
// camera, stepped along their paths (with their trails) and drawn as quads in blocks of their
// ring, frame after frame. Neither step allocates once the flight has begun.
#include <benchmark/benchmark.h>

#include "Engine/ar3d/View.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/win32/Win32Path.h"
#include "bench/AllocationCounter.h"
#include "bench/BenchView.h"
#include "bench/NullDeviceBench.h"

namespace QM_FILE_LOCAL {

constexpr int kMissiles = 2000;
constexpr int32_t kFrame = 20;  // ms
// Frames each benchmark runs: the arrows fly slowly enough that none ends within them.
constexpr int kFrames = 400;

struct Battle {
  bench::NullDeviceScope device;
  bench::GameFolderScope folder;
  int32_t now = 1000;
  bool ok = false;

  Battle() {
    win32::ClearPathCache();
    bench::aim_view(main_view, [](CameraParams&) {});
    main_view.update_matrices();
    cGameTimer::GetInstance()->m_total = now;
    cMissileManager* types = cMissileManager::GetInstance();
    types->LoadAll();
    const int16_t arrow = types->LookupMissileId("arrow");
    if (arrow < 0) return;
    // Slow arrows: 20 units a second, so that each flight lasts 18 s.
    types->GetMissile(arrow)->m_speed = 20.0f;
    types->GetMissile(arrow)->m_gravity = 0;
    cMissileInstanceManager* missiles = cMissileInstanceManager::GetInstance();
    for (int i = 0; i < kMissiles; ++i) {
      const float x = 200.0f + static_cast<float>(i % 40) * 10.0f, y = -100.0f + static_cast<float>(i / 40) * 4.0f;
      if (!missiles->ShootTowardsLocation(arrow, {x, y, 0.0f}, {x, y + 360.0f, 0.0f}, -1, 0, 0.0f)) return;
    }
    // The first frames give the trails their first segments.
    for (int i = 0; i < 5; ++i) Step();
    ok = missiles->GetCount() == kMissiles;
  }
  ~Battle() {
    cMissileInstanceManager::DestroyInstance();
    cMissileManager::DestroyInstance();
    ParticleSystemManager::DestroyInstance();
    cGameTimer::DestroyInstance();
  }
  void Step() {
    now += kFrame;
    cGameTimer::GetInstance()->m_total = now;
    cMissileInstanceManager::GetInstance()->Update(now);
  }
};

void BM_MissileUpdate(benchmark::State& state) {
  Battle battle;
  if (!battle.ok) return state.SkipWithError("the arrows did not all take off");
  const uint64_t before = bench::Allocations();
  for (auto _ : state) battle.Step();
  state.counters["allocations_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kMissiles);
  if (cMissileInstanceManager::GetInstance()->GetCount() != kMissiles) state.SkipWithError("arrows ended early");
}
BENCHMARK(BM_MissileUpdate)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void BM_MissileDraw(benchmark::State& state) {
  Battle battle;
  if (!battle.ok) return state.SkipWithError("the arrows did not all take off");
  cMissileManager::Render();
  battle.device.null()->reset_counters();
  const uint64_t before = bench::Allocations();
  for (auto _ : state) cMissileManager::Render();
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocations_per_frame"] = static_cast<double>(bench::Allocations() - before) / frames;
  // The quads' batches and the trails' draws.
  state.counters["draws_per_frame"] = static_cast<double>(battle.device.null()->counters().draw_calls) / frames;
  state.SetItemsProcessed(state.iterations() * kMissiles);
}
BENCHMARK(BM_MissileDraw)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL

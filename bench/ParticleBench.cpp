// The part of the frame that grows with the battle: 20,000 live particles stepped through their
// events and gravity, and the same particles written as camera-facing quads. Neither allocates
// once the pools are full.
#include "Engine/ParticleEffect.h"
#include "Engine/ParticleEmitter.h"
#include "Engine/ParticleScript.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/View.h"
#include "bench/BenchView.h"

#include <benchmark/benchmark.h>

#include <string>

namespace QM_FILE_LOCAL {

constexpr int kLive = 20000;

// Four sequences of 5,000 long-lived particles with timed events, fades and gravity.
std::string crowd_script() {
  std::string seq =
      "EventSequence \"s\" {\n Lifetime = 1000\n EmitRate = 1000000\n NumParticles = 5000\n"
      " EmitRadius = XYZ(RANDOM(-50, 50), RANDOM(-50, 50), 0)\n SpawnDir = XYZ(RANDOM(-5, 5), RANDOM(-5, 5), 20)\n"
      " Gravity = XYZ(0, 0, -1)\n SourceBlending = 5\n DestBlending = 2\n"
      " Initial Size = RANDOM(4, 8)\n Initial Color = RGBA(255, RANDOM(120, 220), 60, 255)\n"
      " At 500 VelocityZ = 3\n Fade So At 900 Color = RGBA(200, 80, 20, 180)\n Fade So Final Size = 20\n}\n";
  return "ParticleSystem \"crowd\" 1.00 {\n" + seq + seq + seq + seq + "}";
}

struct Crowd {
  ParticleEmitter source;
  ParticleEffect* effect = nullptr;
  View view;

  Crowd() {
    sys.game_time = 1000;
    sys.game_frame_time = 20;
    source.init();
    source.compile(crowd_script().c_str());
    const D3DVECTOR zero{0, 0, 0};
    effect = ParticleEffectList::get(ParticleEffectList::add(nullptr, &source, zero, zero, 1, 0.0f, 0, 0));
    bench::aim_view(view, [](CameraParams& cam) {
      cam.heading = 0.7f;
      cam.pitch = 0.6f;
    });
    view.update_matrices();
    // Fill the pools, then stop emitting: the particles live on and are only stepped.
    ParticleEffectList::update(nullptr);
    effect->emitter.stop_emission();
  }
  ~Crowd() {
    ParticleEffectList::clear();
    ParticleEffectList::reset();
  }
};

void BM_ParticleSimulate(benchmark::State& state) {
  Crowd c;
  ParticleEmitter& e = c.effect->emitter;
  if (e.live_particle_count() != kLive) state.SkipWithError("the crowd is not complete");
  for (auto _ : state) {
    e.update(1.0f, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLive);
}
BENCHMARK(BM_ParticleSimulate)->Unit(benchmark::kMillisecond);

void BM_ParticleQuadFill(benchmark::State& state) {
  Crowd c;
  ParticleEmitter& e = c.effect->emitter;
  ParticleSequence& s = *e.sequence(1);
  ParticleList& list = e.particle_lists[0];
  const D3DMATRIX& m = *e.proxy->frame->get_world_matrix();
  for (auto _ : state) {
    e.plane->clear();
    benchmark::DoNotOptimize(particle_draw_quads(s, e.plane, &c.view, m, 5, 2, 0.02f, list));
  }
  state.SetItemsProcessed(state.iterations() * list.occupied_count());
}
BENCHMARK(BM_ParticleQuadFill)->Unit(benchmark::kMicrosecond);

// The whole per-frame update with drawing, as the engine tick runs it.
void BM_ParticleFrame(benchmark::State& state) {
  Crowd c;
  ParticleEmitter& e = c.effect->emitter;
  for (auto _ : state) {
    e.update(1.0f, &c.view);
    benchmark::DoNotOptimize(e.plane->vertex_count);
  }
  state.SetItemsProcessed(state.iterations() * kLive);
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL

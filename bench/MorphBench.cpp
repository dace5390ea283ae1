// Morphs run per frame on every morphed vertex: a running transition and an animated weighted
// shape, each written into its plane.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/ar3d/Morph.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/FileMem.h"
#include "tests/Engine/ar3d/AnimFileWriter.h"

namespace QM_FILE_LOCAL {

// One group of `vertices` plane vertices, all morphed, with `targets` targets.
bool MakeMorph(MorphData* m, int vertices, int targets) {
  // The fields go out in the order the reader takes them: group count, plane vertices, morphed
  // vertices, the base shape, then the targets.
  anim_writer::Out w;
  w.u32(1);
  w.u32(static_cast<uint32_t>(vertices));
  w.u32(static_cast<uint32_t>(vertices));
  for (int i = 0; i < vertices; ++i) {
    w.u32(static_cast<uint32_t>(i));
    for (float v : {float(i), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) w.f32(v);
  }
  w.u32(static_cast<uint32_t>(targets));
  for (int t = 0; t < targets; ++t) {
    w.text("t" + std::to_string(t), 50);
    w.u32(static_cast<uint32_t>(vertices));
    for (int i = 0; i < vertices; ++i) {
      w.u32(static_cast<uint32_t>(i));
      // The second value is the target's number, so t0 coincides with the base shape and t1
      // differs from it by 1: vertex 5 goes from (5, 0, 0) to (5, 1, 0).
      for (float v : {float(i), float(t), 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, float(t), 0.0f, 0.0f, 0.0f, 0.0f}) w.f32(v);
    }
  }
  FileMem f;
  // The file is opened over the writer's own buffer, so w has to outlive the read.
  f.open_memory(w.b.data(), static_cast<int>(w.b.size()));
  return m->read(&f, "bench", nullptr, false) != 0;
}

void BM_MorphTransition(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  MorphData morph;
  if (!MakeMorph(&morph, n, 2)) return state.SkipWithError("no morph");
  Plane plane;
  plane.init(1, 0);
  // The plane needs n vertices, because the morph's indices run from 0 to n - 1.
  plane.setup(n, 0, 0, 1);
  sys.game_time = 1;
  int target = 0;
  for (auto _ : state) {
    // A new transition starts only when current_target is nonzero, and the flip makes t1 the first
    // target, then t0. At 16 per frame, a length of 1000 spans about 63 frames.
    if (morph.current_target != 0) {
      target ^= 1;
      morph.set_target_timed(target ? "t1" : "t0", 1000);
    }
    sys.game_time += 16;
    morph.apply(&plane, nullptr);
    benchmark::DoNotOptimize(plane.vertices);
  }
  plane.destroy();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MorphTransition)->Arg(500)->Arg(4000);

void BM_MorphAnimation(benchmark::State& state) {
  const int targets = static_cast<int>(state.range(0));
  MorphData morph;
  if (!MakeMorph(&morph, 200, targets)) return state.SkipWithError("no morph");
  MorphAnim anim;
  // Each target gets its own track, rising from 0 to 1 at 500 and back to 0 at 1000. The duration
  // set below matches the last key.
  anim.tracks.assign(static_cast<size_t>(targets), {{0.0f, 0.0f}, {500.0f, 1.0f}, {1000.0f, 0.0f}});
  anim.duration = 1000.0f;
  anim.loaded = 1;
  sys.game_time = 1;
  for (auto _ : state) {
    // The clock is never wrapped here: it passes the duration on the 63rd iteration, at 1 + 63 *
    // 16 = 1009.
    sys.game_time += 16;
    anim.apply(&morph, static_cast<float>(sys.game_time), true);
    benchmark::DoNotOptimize(morph.current_positions.data());
  }
  // Items are targets, not vertices, since the vertex count stays at 200 while the argument varies
  // the targets.
  state.SetItemsProcessed(state.iterations() * targets);
}
BENCHMARK(BM_MorphAnimation)->Arg(8)->Arg(300);

}  // namespace QM_FILE_LOCAL

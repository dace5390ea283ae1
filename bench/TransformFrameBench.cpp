#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/TransformFrame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace QM_FILE_LOCAL {

// A scene's worth of animated actors: 500 actors of 30 bones under one root, every bone
// changed every frame, then the whole tree brought up to date.
void BM_FrameTreeUpdate(benchmark::State& state) {
  const int actor_count = 500, bone_count = 30;
  TransformFrame root;
  std::vector<std::unique_ptr<TransformFrame[]>> actors;
  for (int a = 0; a < actor_count; ++a) {
    actors.emplace_back(new TransformFrame[bone_count]);
    TransformFrame* bones = actors.back().get();
    bones[0].set_parent(&root);
    matrix_translation(bones[0].local, D3DVECTOR{1.0f * a, 2.0f * a, 0});
    // A skeleton's shape: a spine with limbs branching off it, five to six deep.
    for (int b = 1; b < bone_count; ++b) {
      bones[b].set_parent(&bones[(b - 1) / 2]);
      matrix_from_euler(bones[b].local, 0.01f * b, 0.02f * b, 0.03f * b);
      matrix_set_translation(bones[b].local, D3DVECTOR{0, 0, 0.5f});
    }
  }
  for (auto _ : state) {
    for (auto& bones : actors) {
      for (int b = 0; b < bone_count; ++b) {
        bones[b].local._41 += 1e-6f;
        bones[b].invalidate();
      }
    }
    benchmark::DoNotOptimize(root.update_tree());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * actor_count * bone_count);
  // Frames unlink from their parents as they go; the root outlives the actors.
  actors.clear();
}
BENCHMARK(BM_FrameTreeUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace QM_FILE_LOCAL

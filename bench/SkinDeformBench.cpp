#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/SkinVertex.h"
#include "Engine/ar3d/TransformFrame.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace QM_FILE_LOCAL {

// A skinned mesh as the engine poses it each frame: 100,000 vertices of two influences each
// over 40 bones, the bone matrices read from an array of frames, positions and normals written
// into interleaved vertices.
void BM_SkinDeform(benchmark::State& state) {
  const int vertex_count = 100000, bone_count = 40;
  std::vector<TransformFrame> bones(bone_count);
  for (int b = 0; b < bone_count; ++b) {
    matrix_from_euler(bones[b].local, 0.1f * b, 0.05f * b, -0.02f * b);
    matrix_set_translation(bones[b].local, D3DVECTOR{1.0f * b, 0.5f * b, 2.0f});
    bones[b].invalidate();
    bones[b].update();
  }
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> bone(0, bone_count - 1);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), weight(0.1f, 1.0f);
  std::vector<SkinVertex> skin(vertex_count);
  for (SkinVertex& v : skin) {
    v.init();
    for (int k = 0; k < 2; ++k) {
      v.add_bone(bone(rng), D3DVECTOR{unit(rng), unit(rng), unit(rng)}, D3DVECTOR{unit(rng), unit(rng), unit(rng)},
                 weight(rng));
    }
    v.normalize();
  }
  struct Vertex {
    D3DVECTOR position, normal;
    float u, v;
  };
  std::vector<Vertex> out(vertex_count);
  for (auto _ : state) {
    skin_deform(vertex_count, &out[0].position, sizeof(Vertex), &out[0].normal, sizeof(Vertex), skin.data(),
                sizeof(SkinVertex), &bones[0].world, sizeof(TransformFrame));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * vertex_count);
}
BENCHMARK(BM_SkinDeform)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL

// Posing a skinned plane as the actors do every frame: SkinMesh::deform over 10,000 layout-1
// vertices and 40 bone frames, with one and with four influences per vertex.
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/TransformFrame.h"

#include <benchmark/benchmark.h>

namespace QM_FILE_LOCAL {

void BM_SkinMeshDeform(benchmark::State& state) {
  const int influences = static_cast<int>(state.range(0));
  constexpr int VERTICES = 10000, BONES = 40;
  Plane p;
  p.init(1, 0);
  p.setup(VERTICES, 0, 0, BONES);
  for (int b = 0; b < BONES; ++b) {
    matrix_from_euler(p.frames[b].local, 0.1f * b, 0.05f * b, -0.02f * b);
    matrix_set_translation(p.frames[b].local, D3DVECTOR{1.0f * b, 0.5f * b, 2.0f});
    p.frames[b].invalidate();
  }
  SkinMesh skin;
  skin.add_vertices(VERTICES);
  for (int i = 0; i < VERTICES; ++i) {
    for (int k = 0; k < influences; ++k)
      skin.add_influence(i, (i + 11 * k) % BONES, D3DVECTOR{0.01f * (i % 100), 0.02f * k, 1.0f},
                         D3DVECTOR{0.0f, 0.0f, 1.0f}, 1.0f + k);
    skin.normalize_vertex(i);
  }
  for (auto _ : state) {
    skin.deform(&p);
    benchmark::DoNotOptimize(p.vertices);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * VERTICES);
  p.destroy();
}
BENCHMARK(BM_SkinMeshDeform)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace QM_FILE_LOCAL

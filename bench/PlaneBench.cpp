#include "Engine/ar3d/Plane.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace QM_FILE_LOCAL {

// A layout-5 plane of n vertices on a bumpy grid with n triangles over them, one frame.
Plane* grid_plane(int32_t n, int materials) {
  Plane* p = new Plane();
  p->init(5, 0);
  p->setup(n, n - 2, materials, 1);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
  float* v = static_cast<float*>(p->get_vertices(nullptr));
  for (int32_t i = 0; i < n; ++i) {
    float* f = v + 18 * i;
    std::memset(f, 0, 72);
    f[0] = static_cast<float>(i % 256);
    f[1] = static_cast<float>(i / 256);
    f[2] = jitter(rng);
    f[5] = 1.0f;
    f[7] = f[0] / 256.0f;
    f[8] = f[1] / 256.0f;
  }
  for (int32_t k = 0; k < n - 2; ++k)
    p->set_triangle(k, static_cast<uint16_t>(k % materials), static_cast<uint16_t>(k), static_cast<uint16_t>(k + 1),
                    static_cast<uint16_t>(k + 2));
  return p;
}

// A model part as actors share it: a main mesh, four levels of detail and a shadow mesh, with
// 20 bones; each actor made on it takes a shallow clone and drops it again.
void BM_PlaneShallowCloneAndDestroy(benchmark::State& state) {
  Plane* model = grid_plane(4000, 4);
  model->set_frame_count(20);
  for (int level = 1; level <= 4; ++level) {
    Plane* lod = grid_plane(4000 >> level, 2);
    lod->share_frames(model);
    model->set_lod(level, lod);
  }
  model->lod_count = 4;
  model->set_shadow_plane(grid_plane(1000, 1));
  for (auto _ : state) {
    Plane* clone = new Plane();
    clone->clone(model, true);
    benchmark::DoNotOptimize(clone->lods[3]);
    plane_delete(clone);
  }
  plane_delete(model);
}
BENCHMARK(BM_PlaneShallowCloneAndDestroy);

// Tangent frames of a 50,000-vertex mesh, built once at load time.
void BM_PlaneTangentFrames(benchmark::State& state) {
  Plane* p = grid_plane(50000, 1);
  for (auto _ : state) {
    p->tangents_built = 0;
    p->build_tangent_frames();
    benchmark::DoNotOptimize(p->vertices);
  }
  plane_delete(p);
}
BENCHMARK(BM_PlaneTangentFrames);

}  // namespace QM_FILE_LOCAL

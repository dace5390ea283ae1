// The per-frame work of billboards and projectors: a scene's billboards oriented for the view in
// each of the four modes, and a projector's texture matrix as every draw of its owner asks for
// it. Neither allocates.
#include "Engine/ar3d/Billboard.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/TextureProjector.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/View.h"
#include "bench/BenchView.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace QM_FILE_LOCAL {

void BM_BillboardOrient(benchmark::State& state) {
  View view;
  bench::aim_view(view, [](CameraParams& cam) {
    cam.heading = 0.7f;
    cam.pitch = 0.6f;
  });
  std::vector<std::unique_ptr<Billboard>> boards;
  for (int i = 0; i < 200; ++i) {
    std::unique_ptr<Billboard> b(new Billboard);
    b->build(D3DVECTOR{static_cast<float>(i % 20) * 10.0f, static_cast<float>(i / 20) * 10.0f, 5.0f}, 4, 2, nullptr,
             static_cast<int16_t>(state.range(0)), ColorRGBA(255, 255, 255, 255), i % 2 ? 3.0f : 0.0f, 0, 0, 0, 8, 1,
             2);
    boards.push_back(std::move(b));
  }
  for (auto _ : state) {
    for (auto& b : boards) b->orient(&view);
    benchmark::DoNotOptimize(boards[0]->get_plane()->frames[0].local);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_BillboardOrient)->DenseRange(0, 3);

void BM_TextureProjectorMatrix(benchmark::State& state) {
  TextureProjector pr;
  pr.position = D3DVECTOR{40, -10, 2};
  pr.pitch = 1.2f;
  pr.width = 64;
  pr.height = 64;
  pr.spin = 0.001f;
  D3DMATRIX inverse_view = identity_matrix;
  inverse_view._41 = 10;
  D3DMATRIX m;
  uint32_t time = 0;
  for (auto _ : state) {
    pr.compute_matrix_at(inverse_view, time += 16, &m);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_TextureProjectorMatrix);

}  // namespace QM_FILE_LOCAL

/*
 * Times point_transform over 1,024 and 100,000 points, all sent through one matrix that is built
 * before the timed loop.
 */
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/VectorLib.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace QM_FILE_LOCAL {

// Points through an affine matrix, as morphs, grass patches and picking move them.
void BM_PointTransform(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  D3DMATRIX m;
  matrix_from_euler(m, 0.3f, 0.2f, 0.1f);
  matrix_set_translation(m, D3DVECTOR{10, 20, 30});
  std::vector<D3DVECTOR> in(count), out(count);
  for (int i = 0; i < count; ++i) in[i] = D3DVECTOR{0.5f * i, -0.25f * i, 1.0f};
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) point_transform(out[i], in[i], m);
    // Nothing reads the results afterwards, so without these two calls the compiler could drop the
    // inner loop as dead work.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_PointTransform)->Arg(1024)->Arg(100000);

}  // namespace QM_FILE_LOCAL

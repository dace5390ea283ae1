#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/StaticBatcher.h"
#include "Engine/ar3d/TextureBase.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/BenchPlanes.h"
#include "bench/NullDeviceBench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace QM_FILE_LOCAL {

constexpr int kPlanes = 5000;
constexpr int kMaterials = bench::kPropMaterials;  // per plane
constexpr int kPasses = 2;                         // draws of the whole batcher per frame
constexpr int kPalette = 8;                        // distinct materials shared by all planes
constexpr int kTextures = 4;

// Scenery: kPlanes planes of 24 layout-1 vertices and 12 triangles, grouped into kMaterials
// runs whose materials come from a shared palette (render modes 0, 1, 34 and 35, four
// textures), as a map's props would.
class Scenery {
public:
  explicit Scenery(IDirect3DDevice9* device) {
    bench::make_textures(device, textures_, kTextures);
    static const int32_t kModes[] = {0, 1, 34, 35};
    planes_.reserve(kPlanes);
    for (int i = 0; i < kPlanes; ++i) {
      Plane* p = bench::prop_plane(i, 0);
      for (int m = 0; m < kMaterials; ++m) {
        const int look = (i + 3 * m) % kPalette;
        PlaneMaterial& mat = p->materials[m];
        mat.diffuse = 0xFF000000u + static_cast<uint32_t>(look);
        mat.render_mode = kModes[look % 4];
        mat.textures[0] = &textures_[look % kTextures];
      }
      p->group_by_material(false);
      planes_.push_back(p);
    }
  }
  ~Scenery() { bench::delete_props(planes_); }
  void fill(StaticBatcher& batcher) {
    for (Plane* p : planes_) {
      batcher.add_plane(p);
      batcher.queue_plane(p);
    }
    batcher.build_buffers();
    batcher.make_batches();
  }

private:
  std::vector<Plane*> planes_;
  TextureBase textures_[kTextures];
};

// Load time: accounting, filling the shared buffers and cutting and sorting the batches.
void BM_StaticBatcherBuild(benchmark::State& state) {
  bench::NullDeviceScope scope(
      bench::NullDeviceOptions().dynamic_usage(bench::kDynamicUsage).render_requests().begin_scene());
  Scenery scenery(scope.device());
  for (auto _ : state) {
    StaticBatcher batcher;
    scenery.fill(batcher);
    benchmark::DoNotOptimize(batcher.batches().data());
  }
  state.counters["planes/s"] =
      benchmark::Counter(static_cast<double>(kPlanes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StaticBatcherBuild)->Unit(benchmark::kMillisecond);

// A frame: the whole batcher drawn in each pass.
void BM_StaticBatcherDraw(benchmark::State& state) {
  bench::NullDeviceScope scope(
      bench::NullDeviceOptions().dynamic_usage(bench::kDynamicUsage).render_requests().begin_scene());
  Scenery scenery(scope.device());
  StaticBatcher batcher;
  scenery.fill(batcher);
  const double draws = static_cast<double>(batcher.batches().size()) * kPasses;

  // Device calls per draw, counted over one frame with the call log on.
  scope.null()->set_log_limit(1u << 22);
  scope.null()->clear_log();
  for (int pass = 0; pass < kPasses; ++pass) batcher.draw();
  const double calls = static_cast<double>(scope.null()->log().size());
  if (scope.null()->counters().draw_calls != static_cast<uint64_t>(draws)) {
    state.SkipWithError("the device refused draws");
    return;
  }
  scope.null()->set_log_limit(0);
  scope.null()->clear_log();

  for (auto _ : state) {
    for (int pass = 0; pass < kPasses; ++pass) batcher.draw();
  }
  state.counters["draws/s"] = benchmark::Counter(draws, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["calls/draw"] = calls / draws;
}
BENCHMARK(BM_StaticBatcherDraw)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL

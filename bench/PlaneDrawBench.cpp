#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/BenchPlanes.h"
#include "bench/NullDeviceBench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace QM_FILE_LOCAL {

constexpr int kPlanes = 5000;
constexpr int kMaterials = bench::kPropMaterials;  // per plane; the last one blended
constexpr int kPasses = 2;                         // opaque, then blended
constexpr int kPalette = 8;
constexpr int kTextures = 4;

// kPlanes planes of 24 vertices and 12 triangles in kMaterials groups, their materials from a
// shared palette, as a map's props would be.
class Props {
public:
  Props(IDirect3DDevice9* device, uint8_t buffer_mode) {
    bench::make_textures(device, textures_, kTextures);
    planes_.reserve(kPlanes);
    for (int i = 0; i < kPlanes; ++i) {
      Plane* p = bench::prop_plane(i, buffer_mode);
      for (int m = 0; m < kMaterials; ++m) {
        const int look = (i + 3 * m) % kPalette;
        PlaneMaterial& mat = p->materials[m];
        mat.diffuse = 0xFF000000u + static_cast<uint32_t>(look);
        mat.render_mode = m == kMaterials - 1 ? 1 : 0;
        mat.render_layer = m == kMaterials - 1 ? 2 : 1;
        mat.textures[0] = &textures_[look % kTextures];
      }
      p->group_by_material(false);
      planes_.push_back(p);
    }
  }
  ~Props() { bench::delete_props(planes_); }
  void draw(View* view) {
    for (int pass = 1; pass <= kPasses; ++pass)
      for (Plane* p : planes_) p->draw(view, pass);
  }

private:
  std::vector<Plane*> planes_;
  TextureBase textures_[kTextures];
};

// A frame: every plane drawn in the opaque and the blended pass, from its own buffers (0) or
// through the shared dynamic buffers (1).
void BM_PlaneDraw(benchmark::State& state) {
  bench::NullDeviceScope scope(bench::NullDeviceOptions().dynamic_buffers().render_requests().begin_scene());
  Props props(scope.device(), static_cast<uint8_t>(state.range(0)));
  View view;
  props.draw(&view);  // the first draw makes the buffers

  scope.null()->set_log_limit(1u << 22);
  scope.null()->clear_log();
  scope.null()->reset_counters();
  props.draw(&view);
  const double draws = static_cast<double>(scope.null()->counters().draw_calls);
  const double calls = static_cast<double>(scope.null()->log().size());
  if (draws != static_cast<double>(kPlanes * kMaterials)) {
    state.SkipWithError("the device refused draws");
    return;
  }
  scope.null()->set_log_limit(0);
  scope.null()->clear_log();

  for (auto _ : state) props.draw(&view);
  state.counters["draws/s"] = benchmark::Counter(draws, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["calls/draw"] = calls / draws;
}
BENCHMARK(BM_PlaneDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL

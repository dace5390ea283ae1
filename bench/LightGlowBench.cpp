// The light glows' frame on the null device: 200 glows among 300 scene objects, each frame
// fading every glow, testing one glow's sight line through the scene and drawing the lit ones.
#include "Engine/ar3d/LightGlow.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/BenchPlanes.h"
#include "bench/NullDeviceBench.h"
#include "bench/BenchView.h"

#include <benchmark/benchmark.h>

namespace QM_FILE_LOCAL {

void BM_LightGlowFrame(benchmark::State& state) {
  bench::NullDeviceScope device(bench::NullDeviceOptions().dynamic_buffers().render_requests());
  Scene scene;
  scene.init();
  bench::add_quad_field(scene, 300, 20, 100.0f, 60.0f, 80.0f, 0);
  View view;
  bench::aim_view(view, [](CameraParams& cam) {
    cam.target = {1000, 750, 0};
    cam.distance = 1200;
    cam.pitch = 0.8f;
  });
  view.set_scene(&scene);
  LightGlowList glows;
  for (int i = 0; i < 200; ++i)
    glows.add(0, 1, static_cast<float>(i % 20) * 100.0f + 80.0f, static_cast<float>(i / 20) * 150.0f, 120.0f, 0, 0, 0,
              40.0f, nullptr);
  const uint32_t saved = sys.game_time;
  for (auto _ : state) {
    sys.game_time += 16;
    glows.update(&view);
    glows.draw(&view);
  }
  sys.game_time = saved;
  glows.clear();
  view.set_scene(nullptr);
  scene.release();
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_LightGlowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace QM_FILE_LOCAL

#include "Engine/ar3d/Fog.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/NullDeviceBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace QM_FILE_LOCAL {

// A frame of a level: the scene's ambient and sun around everything, then 60 lit objects
// (torches, fires) each switching its two point lights on around its own drawing. A quarter of
// the objects move every frame, so their lights are placed again.
void BM_LightsPerFrame(benchmark::State& state) {
  bench::NullDeviceScope scope(bench::NullDeviceOptions().no_light_slots());
  constexpr int kObjects = 60;
  Light ambient, sun;
  ambient.init(LIGHT_AMBIENT);
  sun.init(LIGHT_DIRECTIONAL);
  std::vector<std::unique_ptr<TransformFrame>> objects;
  std::vector<std::unique_ptr<Light>> lights;
  for (int i = 0; i < kObjects; ++i) {
    objects.emplace_back(new TransformFrame());
    for (int j = 0; j < 2; ++j) {
      lights.emplace_back(new Light());
      Light& l = *lights.back();
      l.init(LIGHT_POINT);
      l.position = D3DVECTOR{static_cast<float>(j * 10), 0, 30};
      l.range = 200.0f;
      l.get_frame()->set_parent(objects.back().get());
    }
  }
  int frame = 0;
  for (auto _ : state) {
    for (int i = frame % 4; i < kObjects; i += 4) {
      objects[i]->local._41 = static_cast<float>(frame & 1023);
      objects[i]->invalidate();
    }
    ambient.enable();
    sun.enable();
    for (int i = 0; i < kObjects; ++i) {
      Light& a = *lights[2 * i];
      Light& b = *lights[2 * i + 1];
      a.enable();
      b.enable();
      benchmark::DoNotOptimize(a.get_slot());
      b.disable();
      a.disable();
    }
    sun.disable();
    ambient.disable();
    ++frame;
  }
  state.SetItemsProcessed(state.iterations() * (2 + 2 * kObjects));
  state.SetLabel("light enables");
}
BENCHMARK(BM_LightsPerFrame);

// The fog asked for by every draw of a frame in device-fog mode.
void BM_DeviceFogPerDraw(benchmark::State& state) {
  bench::NullDeviceScope scope(bench::NullDeviceOptions().no_light_slots());
  Fog fog;
  fog.init();
  fog.set_params(0xFF808080u, 100.0f, 3000.0f);
  RenderDevice::applied_states.flags = 2;
  RenderDevice::applied_states.render_mode = 1;
  for (auto _ : state) {
    fog.apply(FOG_DEVICE, 1, 0.0f, 0.0f, 400.0f);
    benchmark::DoNotOptimize(fog.device_fog_on);
  }
  RenderDevice::applied_states.flags = 0;
  RenderDevice::applied_states.render_mode = 0;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeviceFogPerDraw);

}  // namespace QM_FILE_LOCAL

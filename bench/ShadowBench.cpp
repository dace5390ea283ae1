// Shadows on the null device: the stencil extrusion of a closed 10,000-triangle mesh (a torus
// of 50 x 50 quads), and one light's shadow-map pass over a scene of 3,000 objects (the device
// leaving the map's pixels alone, so the pass is timed and not the clear of its memory).
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ar3d/ShadowVolume.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/AllocationCounter.h"
#include "bench/BenchPlanes.h"
#include "bench/NullDeviceBench.h"
#include "bench/BenchView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace QM_FILE_LOCAL {

// Builds a torus around the z axis, 100 to the tube's centre and 30 in tube radius, lifted by 50
// so that z runs from 20 to 80. Neighbouring quads share their vertices, so rings * sides vertices
// carry twice as many triangles. The indices are 16 bits wide, which limits rings * sides to
// 65536. The caller owns the plane and lets it go with plane_delete.
Plane* torus(int rings, int sides) {
  Plane* p = new Plane();
  p->init(1, 0);
  p->setup(rings * sides, rings * sides * 2, 1, 1);
  int stride = 0;
  auto* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      const float a = 6.2831853f * static_cast<float>(r) / static_cast<float>(rings);
      const float b = 6.2831853f * static_cast<float>(s) / static_cast<float>(sides);
      const D3DVECTOR pos{(100.0f + 30.0f * std::cos(b)) * std::cos(a), (100.0f + 30.0f * std::cos(b)) * std::sin(a),
                          30.0f * std::sin(b) + 50.0f};
      // The vertex size comes from the plane, so vertices are addressed in bytes. The position
      // fills the first 12 bytes, and the rest of the vertex stays zero.
      uint8_t* out = v + static_cast<size_t>(r * sides + s) * stride;
      std::memset(out, 0, stride);
      std::memcpy(out, &pos, 12);
    }
  int t = 0;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      // Wrapping both indices joins the last ring and side to the first: with 50 rings and 100
      // sides, at(50, 100) is vertex 0. Without it the mesh would have open borders.
      const auto at = [&](int rr, int ss) { return static_cast<uint16_t>((rr % rings) * sides + (ss % sides)); };
      // Both triangles run the same way round, so every edge is shared by two triangles that cross
      // it in opposite directions, as a closed surface needs.
      p->set_triangle(t++, 0, at(r, s), at(r + 1, s), at(r + 1, s + 1));
      p->set_triangle(t++, 0, at(r, s), at(r + 1, s + 1), at(r, s + 1));
    }
  return p;
}

void BM_ShadowVolumeExtrusion(benchmark::State& state) {
  // 50 * 100 = 5,000 quads, hence 5,000 vertices and 10,000 triangles.
  Plane* p = torus(50, 100);
  View view;
  view.init();
  CameraParams cam;
  cam.init();
  view.set_camera(&cam);
  view.update_matrices();
  Light light;
  light.init(LIGHT_DIRECTIONAL);
  light.pitch = 0.8f;
  void* vertices = nullptr;
  uint16_t* indices = nullptr;
  int32_t vertex_count = 0, triangle_count = 0, flag = 0;
  D3DMATRIX world;
  for (auto _ : state) {
    p->build_shadow_volume(&view, &light, &vertices, &vertex_count, &indices, &triangle_count, &flag, &world, 0.0f);
    benchmark::DoNotOptimize(indices);
  }
  state.counters["plane triangles"] = p->triangle_count;
  // The count left by the last extrusion; light and view stay the same through the loop.
  state.counters["volume triangles"] = triangle_count;
  plane_delete(p);
}
BENCHMARK(BM_ShadowVolumeExtrusion)->Unit(benchmark::kMicrosecond);

// The base class sets up the null device before this constructor's body runs and takes it down
// after the destructor's body, so the texture manager and the shadow map are made and released
// while the device stands.
class ShadowDevice : public bench::NullDeviceScope {
public:
  ShadowDevice()
      : NullDeviceScope(bench::NullDeviceOptions()
                            .back_buffer(0, 0, D3DFMT_X8R8G8B8)
                            .publish_d3d()
                            .dynamic_buffers()
                            .render_requests()
                            .no_pixel_work()) {
    RenderDevice::present = presentation();
    RenderDevice::depth_format = D3DFMT_D24S8;
    TextureManager::init();
    // The shadow setting is global. It is in place before ShadowMap::init() and goes back to 0 in
    // the destructor, so later benchmarks don't inherit it.
    game_values.shadows = 3;
    ShadowMap::init();
  }
  ~ShadowDevice() {
    ShadowMap::release();
    TextureManager::free();
    RenderDevice::release_extra_render_texture();
    game_values.shadows = 0;
  }
};

void BM_ShadowMapPass(benchmark::State& state) {
  ShadowDevice device;
  Scene scene;
  scene.init();
  bench::add_quad_field(scene, 3000, 60, 80.0f, 40.0f, 40.0f, 1);  // only casters are drawn into the map
  Light* sun = scene.add_light();
  sun->init(LIGHT_DIRECTIONAL);
  sun->pitch = 0.9f;
  sun->heading = 0.4f;
  sun->shadow_level = 1;
  // The map is drawn for the game's main view: what it casts is culled against that view too.
  bench::aim_view(main_view, [](CameraParams& cam) {
    cam.target = {2400, 2000, 0};
    cam.distance = 1500;
  });
  main_view.update_matrices();
  main_view.set_scene(&scene);
  main_view.render_shadow_map(sun);  // the light's shadow view is made on the first pass
  // Clears the counts after the warm-up pass, so the report covers the timed passes alone.
  device.reset_device_work();
  const uint64_t allocations = bench::Allocations();
  for (auto _ : state) main_view.render_shadow_map(sun);
  // kAvgIterations divides the total by the iterations: 5 allocations over 1,000 passes would show
  // as 0.005.
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(bench::Allocations() - allocations), benchmark::Counter::kAvgIterations);
  device.report_device_work(state);
  state.counters["map size"] = ShadowMap::size;
  state.counters["technique"] = ShadowMap::technique;
  // main_view is global and outlives the local scene, so it lets go of the scene before that is
  // released.
  main_view.set_scene(nullptr);
  main_view.release();
  scene.release();
}
BENCHMARK(BM_ShadowMapPass)->Unit(benchmark::kMicrosecond);

}  // namespace QM_FILE_LOCAL

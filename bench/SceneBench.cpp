// A map-sized scene on the null device: 2,500 sector objects with a mesh each, 1,500 actors
// attached to them and 10 quad occluders, seen from above the middle of the map. One case
// culls and sorts per frame, the other renders the whole frame through the view.
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/BenchPlanes.h"
#include "bench/NullDeviceBench.h"
#include "bench/BenchView.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace QM_FILE_LOCAL {

constexpr int kSide = 50;  // sectors per row
constexpr float kSector = 100.0f;
constexpr int kActors = 1500;
constexpr int kOccluders = 10;

// The members are built once per benchmark and stay unchanged by the setup afterwards. The actors
// hold a pointer to def and the view one to scene, so all of them must live together.
struct MapScene {
  Scene scene;
  View view;
  ActorDef def;
  std::unique_ptr<Actor[]> actors{new Actor[kActors]};

  MapScene() {
    scene.init();
    def.init_from_plane(bench::quad_plane(), nullptr);
    bench::add_quad_field(scene, kSide * kSide, kSide, kSector, kSector, 50.0f, 0);
    for (int i = 0; i < kActors; ++i) {
      Actor* a = &actors[static_cast<size_t>(i)];
      // 7 and 2,500 share no factor and there are fewer actors than objects, so each actor gets an
      // object of its own. Indices start at 1: actor 0 goes to object 1, actor 358 to object 7.
      scene.get_object(1 + (i * 7) % (kSide * kSide))->attach_actor(a);
      a->def = &def;
      a->init();
      // Positions spread over the 5,000 by 5,000 field, which is 50 sectors of 100 each way. Actor
      // 200 stands at (2400, 600).
      a->set_position(static_cast<float>((i * 37) % 5000), static_cast<float>((i * 53) % 5000), 0.0f);
      if (i % 5 == 0) a->set_alpha(128, 0);
      a->kind = i % 3;
    }
    for (int k = 0; k < kOccluders; ++k) {
      SceneOccluder* o = scene.get_occluder(scene.add_occluder());
      // The occluders are upright walls, 100 wide and 200 high, in a row through the middle of the
      // map from x = 500 to x = 4100.
      const float x = 500.0f + 400.0f * static_cast<float>(k), y = 2500.0f;
      const D3DVECTOR corners[4] = {{x, y - 50, 0}, {x, y + 50, 0}, {x, y + 50, 200}, {x, y - 50, 200}};
      std::memcpy(o->corners, corners, sizeof corners);
    }
    bench::aim_view(view, [](CameraParams& cam) {
      cam.target = {2500, 2500, 0};
      cam.distance = 1500;
    });
    view.set_scene(&scene);
    view.set_clear(1, 1, 0xFF000000);
  }
  // The view lets go of the scene before the scene is released, and the actors are shut down last,
  // while def still exists.
  ~MapScene() {
    view.set_scene(nullptr);
    scene.release();
    for (int i = 0; i < kActors; ++i) actors[static_cast<size_t>(i)].deinit();
  }
};

void BM_SceneCullAndSort(benchmark::State& state) {
  // Declared before the map, so the device is destroyed after it and is still there for the map's
  // teardown.
  bench::NullDeviceScope device(bench::NullDeviceOptions().dynamic_buffers().render_requests());
  MapScene map;
  // Built once outside the loop, because nothing moves between iterations; the cull below starts
  // at its root, tree[0].
  map.scene.build_tree();
  for (auto _ : state) {
    map.scene.select_occluders(&map.view);
    // Emptied in each pass, so the count reported after the loop is that of the last pass and not
    // a running total.
    map.scene.visible.clear();
    map.scene.tree[0].cull(&map.view, &map.scene.visible);
    map.scene.sort_visible(&map.view);
    benchmark::DoNotOptimize(map.scene.visible.data());
  }
  state.counters["visible"] = static_cast<double>(map.scene.visible.size());
  state.counters["occluders"] = map.scene.active_occluder_count();
}
BENCHMARK(BM_SceneCullAndSort)->Unit(benchmark::kMicrosecond);

void BM_SceneRender(benchmark::State& state) {
  bench::NullDeviceScope device(bench::NullDeviceOptions().dynamic_buffers().render_requests());
  MapScene map;
  for (auto _ : state) map.view.render();
  state.counters["visible"] = static_cast<double>(map.scene.visible.size());
}
BENCHMARK(BM_SceneRender)->Unit(benchmark::kMicrosecond);

}  // namespace QM_FILE_LOCAL

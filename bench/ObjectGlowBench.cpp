// The object glow's frame over the null device at 1024 x 768: the view's scene with one glowing
// quad, the mask pass, the reduction, combine and two blurs every second frame, and the composite
// every frame. The quads and targets are made when the glow is switched on, before the timing.
// The device leaves its targets' pixels alone, so the engine's passes are timed, not its copies.
#include "Engine/ar3d/ObjectGlow.h"

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/NullDeviceBench.h"
#include "bench/ScreenTargetsBench.h"
#include "tests/Engine/ar3d/GlowingQuad.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace QM_FILE_LOCAL {

class GlowScope : public bench::NullDeviceScope {
public:
  GlowScope()
      : NullDeviceScope(bench::NullDeviceOptions()
                            .back_buffer(1024, 768, D3DFMT_X8R8G8B8)
                            .depth_stencil()
                            .dynamic_buffers()
                            .render_requests()
                            .no_pixel_work()),
        targets_(device(), 1024, 768) {
    TextureManager::init();

    scene.init();
    const BoundingBox box{{-50, -50, -50}, {50, 50, 50}, {0, 0, 0}};
    object = scene.add_object();
    object->reset(&box);
    // Glowing objects are the actors standing in the scene's objects.
    const float sphere[4] = {0, 0, 0, 30};
    def.init_from_plane(GlowingQuad(), sphere);
    actor.def = &def;
    actor.init();
    object->attach_actor(&actor);
    view.init();
    view.set_target(&back_buffer_surface, &depth_surface, 0, 0, 1023, 767);
    CameraParams camera;
    camera.init();
    view.set_camera(&camera);
    view.set_scene(&scene);
  }
  // The view opens and closes the device's scene itself.
  ~GlowScope() {
    glow.release();
    object->detach_all_actors();
    actor.deinit();
    def.deinit();
    view.set_scene(nullptr);
    view.release();
    scene.release();
    TextureManager::free();
    for (IDirect3DBaseTexture9*& t : RenderDevice::bound_textures) t = nullptr;
  }
  Scene scene;
  SceneObject* object = nullptr;
  ActorDef def;
  Actor actor;
  View view;
  ObjectGlow glow;

private:
  bench::ScreenTargets targets_;
};

void BM_ObjectGlowFrame(benchmark::State& state) {
  bench::GameFolderScope folder;
  GlowScope scope;
  if (!scope.glow.set_enabled(true)) {
    state.SkipWithError("the null device cannot run the glow");
    return;
  }
  scope.glow.render(&scope.view, 0, 0);
  if (scope.view.glowing_planes == 0) {
    state.SkipWithError("the view drew no glowing plane");
    return;
  }
  scope.reset_device_work();
  for (auto _ : state) {
    scope.glow.render(&scope.view, 0, 0);
    benchmark::DoNotOptimize(ObjectGlow::glow_frame_counter);
  }
  scope.report_device_work(state);
}
BENCHMARK(BM_ObjectGlowFrame);

}  // namespace QM_FILE_LOCAL

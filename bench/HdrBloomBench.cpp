// The HDR effect's frame over the null device at 1024 x 768: the scene pass with the game's
// draws into it (empty here), the four bloom passes, the luminance measurement and the tone
// mapping. The quads are built on the first frame; a steady frame allocates nothing. The device
// leaves its targets' pixels alone, so the engine's passes are timed, not its memory fills.
#include "Engine/ar3d/HdrBloom.h"

#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/HdrBloomNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/NullDeviceBench.h"

#include <benchmark/benchmark.h>

namespace QM_FILE_LOCAL {

int32_t game_mode() { return HDR_RUN_MODE_GAME; }
void no_draw() {}
void no_particles(uint32_t) {}

class HdrScope : public bench::NullDeviceScope {
public:
  HdrScope()
      : NullDeviceScope(bench::NullDeviceOptions()
                            .back_buffer(1024, 768, D3DFMT_X8R8G8B8)
                            .depth_stencil()
                            .publish_d3d()
                            .dynamic_buffers()
                            .render_requests()
                            .no_pixel_work()) {
    device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &RenderDevice::back_buffer);
    back_buffer_surface.attach(RenderDevice::back_buffer);
    IDirect3DSurface9* surface = nullptr;
    device()->GetDepthStencilSurface(&surface);
    depth_surface.attach(surface);
    if (surface) surface->Release();
    saved_ = current_display_mode;
    current_display_mode.index = 0;
    current_display_mode.width = 1024;
    current_display_mode.height = 768;
    game_values.hdr = HDRSettings{1, 1, 1.2f, 0.6f, 0.35f, 0.0f, 0.0f};
    hdr_game_hooks.run_mode = &game_mode;
    hdr_game_hooks.render_missiles = &no_draw;
    hdr_game_hooks.render_particles = &no_particles;
    hdr_game_hooks.render_overlays = &no_draw;
    RenderDevice::hdr_bloom = &hdr;
    RenderDevice::hdr_supported = hdr.init(d3d(), &RenderDevice::caps, D3DFMT_X8R8G8B8) ? 1 : 0;
    hdr.create();
    hdr.set_bloom(true);
  }
  ~HdrScope() {
    hdr.release();
    RenderDevice::hdr_bloom = nullptr;
    RenderDevice::hdr_supported = 0;
    hdr_game_hooks = HdrGameHooks();
    game_values = GameValues();
    for (IDirect3DBaseTexture9*& t : RenderDevice::bound_textures) t = nullptr;
    back_buffer_surface.release();
    depth_surface.release();
    if (RenderDevice::back_buffer) RenderDevice::back_buffer->Release();
    RenderDevice::back_buffer = nullptr;
    current_display_mode = saved_;
  }
  HdrBloom hdr;

private:
  DisplayMode saved_{};
};

void BM_HdrBloomFrame(benchmark::State& state) {
  HdrScope scope;
  if (!RenderDevice::hdr_supported || !scope.hdr.scene) {
    state.SkipWithError("the null device offers no HDR targets");
    return;
  }
  scope.device()->BeginScene();
  scope.hdr.render(nullptr);  // builds the quads
  scope.reset_device_work();
  for (auto _ : state) {
    scope.hdr.render(nullptr);
    benchmark::DoNotOptimize(scope.hdr.adapted_current);
  }
  scope.report_device_work(state);
  scope.device()->EndScene();
}
BENCHMARK(BM_HdrBloomFrame);

}  // namespace QM_FILE_LOCAL

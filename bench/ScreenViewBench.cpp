// The screen-space view's frame: a HUD's worth of rectangles, frames, lines and points appended
// to its layers, then drawn and emptied by render, over the null device. After the first frame
// the layer planes keep their arrays, so a steady frame allocates nothing.
#include "Engine/ar2d/ScreenView.h"

#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TextureBase.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/NullDeviceBench.h"
#include "bench/ScreenTargetsBench.h"

#include <benchmark/benchmark.h>

namespace QM_FILE_LOCAL {

class ScreenScope : public bench::NullDeviceScope {
public:
  ScreenScope()
      : NullDeviceScope(
            bench::NullDeviceOptions().back_buffer(1024, 768).depth_stencil().dynamic_buffers().render_requests()),
        targets_(device(), 1024, 768) {
    IDirect3DTexture9* d3d_texture = nullptr;
    device()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &d3d_texture, nullptr);
    texture.base_texture = d3d_texture;
    texture.width = texture.height = 64;
    begin_scene();
  }
  ~ScreenScope() {
    end_scene();
    for (IDirect3DBaseTexture9*& t : RenderDevice::bound_textures) t = nullptr;
    if (texture.base_texture) texture.base_texture->Release();
    texture.base_texture = nullptr;
  }
  TextureBase texture;

private:
  bench::ScreenTargets targets_;
};

// 200 textured rectangles in runs of one material, 20 frames, 100 lines and 100 points across
// four layers.
void fill(ScreenView& view, TextureBase* texture) {
  const ColorRGBA white(255, 255, 255, 255), grey(128, 128, 128, 200);
  for (int16_t i = 0; i < 200; ++i) {
    const int16_t x = static_cast<int16_t>((i % 20) * 50), y = static_cast<int16_t>((i / 20) * 70);
    view.draw_texture(x, y, static_cast<int16_t>(3 + i / 100), texture, white, 0, 0, 0, 0, 0, 31, 31, 0, -1, -1);
  }
  for (int16_t i = 0; i < 20; ++i)
    view.draw_frame(static_cast<int16_t>(i * 40), 600, static_cast<int16_t>(i * 40 + 39), 700, 5, grey, 2, nullptr, 0,
                    0, 0, -1, -1, -1, -1, 0);
  for (int16_t i = 0; i < 100; ++i) {
    view.draw_line(i, 0, static_cast<int16_t>(i + 100), 200, 9, white, grey);
    view.draw_point(static_cast<int16_t>(i * 10), 750, 9, white);
  }
}

void BM_ScreenViewFillAndRender(benchmark::State& state) {
  ScreenScope scope;
  ScreenView view;
  view.init();
  fill(view, &scope.texture);
  view.render();  // the first frame sizes the layer arrays
  for (auto _ : state) {
    fill(view, &scope.texture);
    view.render();
  }
  view.release();
}
BENCHMARK(BM_ScreenViewFillAndRender);

void BM_ScreenViewFillOnly(benchmark::State& state) {
  ScreenScope scope;
  ScreenView view;
  view.init();
  for (auto _ : state) {
    fill(view, &scope.texture);
    benchmark::DoNotOptimize(view.get_layer(3)->plane->vertex_count);
    view.clear();
  }
  view.release();
}
BENCHMARK(BM_ScreenViewFillOnly);

}  // namespace QM_FILE_LOCAL

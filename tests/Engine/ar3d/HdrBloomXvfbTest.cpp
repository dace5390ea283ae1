// The HDR effect through the GL backend with the demo game folder's HDR shaders: a scene
// target holding one bright patch is tone-mapped onto the frame's target, and with bloom on
// the patch spills into the pixels around it, which stay black with bloom off. ctest runs it
// under a virtual X server with Mesa's software renderer; elsewhere it is skipped.
#include "Engine/ar3d/HdrBloom.h"

#include "Engine/XvfbEngineDevice.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Platform/win32/Win32Path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace QM_FILE_LOCAL {

constexpr UINT kSize = 64;
// The bright patch, inclusive pixel rectangle of the scene.
constexpr int kPatch0 = 24, kPatch1 = 39;

class HdrBloomXvfb : public xvfbtest::XvfbEngineTest {
protected:
  explicit HdrBloomXvfb(UINT size = kSize, int32_t mode_index = 2)
      : XvfbEngineTest({size, true, xvfbtest::Depth::Auto}, {true, true}), mode_index_(mode_index) {}

  void SetUp() override {
    XvfbEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
#ifndef QM_GAME_DIR
    GTEST_SKIP() << "needs the demo game folder";
#else
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    win32::ClearPathCache();
    // The engine's record of the device's own surfaces, which the effect sizes itself by.
    saved_mode = current_display_mode;
    mode_set = true;
    // Display mode 2 measures no luminance: the tone mapping reads the fixed luminance, so the
    // picture depends on the bloom alone.
    current_display_mode.index = mode_index_;
    current_display_mode.width = current_display_mode.height = static_cast<int32_t>(size());
    RenderDevice::d3d = d3d;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &RenderDevice::back_buffer), D3D_OK);
    back_buffer_surface.attach(RenderDevice::back_buffer);
    ::depth_surface.attach(depth_surface);
    game_values.hdr = HDRSettings{1, 1, 1.2f, 0.6f, 0.35f, 0.0f, 0.0f};
    RenderDevice::hdr_bloom = &hdr;
    RenderDevice::hdr_supported = hdr.init(d3d, &RenderDevice::caps, D3DFMT_X8R8G8B8) ? 1 : 0;
    ASSERT_EQ(RenderDevice::hdr_supported, 1);
    hdr.create();
    ASSERT_NE(hdr.scene, nullptr);
    ASSERT_NE(hdr.v_blur, nullptr);
    ASSERT_EQ(hdr.scene->width, static_cast<int32_t>(size()));
    // Below the white patch's luminance, so the bright pass lets it through.
    hdr.threshold = 0.5f;
#endif
  }

  void TearDown() override {
    hdr.release();
    RenderDevice::hdr_bloom = nullptr;
    RenderDevice::hdr_supported = 0;
    PixelShaderTable::instance()->release_all();
    VertexShaderSystem::destroy_instance();
    back_buffer_surface.release();
    ::depth_surface.release();
    if (RenderDevice::back_buffer) RenderDevice::back_buffer->Release();
    RenderDevice::back_buffer = nullptr;
    RenderDevice::d3d = nullptr;
    game_values = GameValues();
    if (mode_set) current_display_mode = saved_mode;
    XvfbEngineTest::TearDown();
    if (previous[0]) {
      EXPECT_EQ(chdir(previous), 0);
    }
    win32::ClearPathCache();
  }

  // The scene: black with one white patch.
  void fill_scene() {
    IDirect3DSurface9* s = nullptr;
    ASSERT_EQ(hdr.scene->texture->GetSurfaceLevel(0, &s), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, s), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    const D3DRECT patch{kPatch0, kPatch0, kPatch1 + 1, kPatch1 + 1};
    ASSERT_EQ(device->Clear(1, &patch, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    s->Release();
    ASSERT_EQ(device->SetRenderTarget(0, target_surface), D3D_OK);
  }

  std::vector<D3DCOLOR> frame(bool bloom) {
    fill_scene();
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    hdr.set_bloom(bloom);
    hdr.render(nullptr);
    EXPECT_EQ(hdr.phase, HDR_IDLE);
    EXPECT_EQ(hdr.bloom_on, bloom ? 1 : 0) << "the render keeps the switch";
    return pixels();
  }

  static int brightness(D3DCOLOR c) { return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)); }

  HdrBloom hdr;
  int32_t mode_index_;
  DisplayMode saved_mode{};
  bool mode_set = false;
  char previous[PATH_MAX] = {};
};

TEST_F(HdrBloomXvfb, ABrightPatchBloomsIntoItsNeighbours) {
  const std::vector<D3DCOLOR> plain = frame(false);
  const std::vector<D3DCOLOR> bloomed = frame(true);
  ASSERT_EQ(plain.size(), kSize * kSize);
  ASSERT_EQ(bloomed.size(), kSize * kSize);
  auto at = [](const std::vector<D3DCOLOR>& p, int x, int y) { return brightness(p[y * kSize + x]); };
  const int mid = (kPatch0 + kPatch1) / 2;
  // The patch shows either way.
  EXPECT_GT(at(plain, mid, mid), 150);
  EXPECT_GE(at(bloomed, mid, mid), at(plain, mid, mid));
  // Around it: dark without bloom, lit with it, on every side.
  const int near_pixels[4][2] = {{kPatch0 - 3, mid}, {kPatch1 + 3, mid}, {mid, kPatch0 - 3}, {mid, kPatch1 + 3}};
  for (const auto& p : near_pixels) {
    EXPECT_LE(at(plain, p[0], p[1]), 6) << "at " << p[0] << ", " << p[1];
    EXPECT_GT(at(bloomed, p[0], p[1]), at(plain, p[0], p[1]) + 30) << "at " << p[0] << ", " << p[1];
  }
  // The glow fades with distance.
  EXPECT_GT(at(bloomed, kPatch0 - 2, mid), at(bloomed, 1, mid));
}

// The red channel of a 1 x 1 target in a luminance format.
float luminance_value(IDirect3DDevice9* device, TextureRenderTarget* t, D3DFORMAT format) {
  IDirect3DSurface9 *s = nullptr, *copy = nullptr;
  float value = -1.0f;
  if (FAILED(t->texture->GetSurfaceLevel(0, &s))) return value;
  if (SUCCEEDED(device->CreateOffscreenPlainSurface(1, 1, format, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
      SUCCEEDED(device->GetRenderTargetData(s, copy))) {
    D3DLOCKED_RECT lr;
    if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
      if (format == D3DFMT_G32R32F) std::memcpy(&value, lr.pBits, 4);
      copy->UnlockRect();
    }
  }
  if (copy) copy->Release();
  s->Release();
  return value;
}

// Measured luminance: a scene large enough for the 243 x 243 measurement, all one grey. The
// adapted luminance starts at 0 and moves towards the scene's (the exponent of the average log
// luminance) by 1 - e^(-elapsed / 2) of the way each frame.
class HdrBloomXvfbLuminance : public HdrBloomXvfb {
protected:
  HdrBloomXvfbLuminance() : HdrBloomXvfb(256, 0) {}
};

TEST_F(HdrBloomXvfbLuminance, TheEyeAdaptsTowardsTheScenesLuminance) {
  if (hdr.luminance_format != D3DFMT_G32R32F) GTEST_SKIP() << "reads 32-bit float luminance only";
  IDirect3DSurface9* s = nullptr;
  ASSERT_EQ(hdr.scene->texture->GetSurfaceLevel(0, &s), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(0, s), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0), D3D_OK);
  s->Release();
  ASSERT_EQ(device->SetRenderTarget(0, target_surface), D3D_OK);
  hdr.set_bloom(false);
  const float grey = 128.0f / 255.0f;
  const float step = 1.0f - std::exp(-2.5f);  // the first frame's elapsed time is 5.0
  sys.game_frame_time = 0;
  hdr.render(nullptr);
  ASSERT_EQ(hdr.luminance_on, 1);
  const float first = luminance_value(device, hdr.adapted_current, hdr.luminance_format);
  EXPECT_NEAR(first, grey * step, 0.02f);
  hdr.render(nullptr);
  const float second = luminance_value(device, hdr.adapted_current, hdr.luminance_format);
  EXPECT_NEAR(second, first + (grey - first) * step, 0.02f);
}

}  // namespace QM_FILE_LOCAL

// The sun's lens flare drawn through the GL backend: its bitmaps cut from the shared "LFlare"
// texture light the screen around the sun and on the far side of the centre, and a sun far off
// the screen lights nothing. ctest runs it under a virtual X server with Mesa's software
// renderer; elsewhere it is skipped.
#include "Engine/uti3d/LFlare.h"

#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3d9/GlD3D9.h"
#include "Platform/d3d9/TargetPixels.h"
#include "Platform/d3d9/WindowedPresent.h"
#include "Platform/win32/Win32WindowTestSupport.h"
#include "TempFolder.h"
#include "Engine/ar3d/TextureFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kSize = 64;

class LFlareXvfb : public win32test::WindowTest {
protected:
  void SetUp() override {
    if (std::getenv("QM_XVFB") == nullptr) GTEST_SKIP() << "runs under xvfb-run only";
    WindowTest::SetUp();
    win32::SetMessageClockForTesting(nullptr);
    hwnd = MakeWindow(CS_DBLCLKS, kSize, kSize);
    ASSERT_TRUE(d3d9_set_backend("gl"));
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = windowed_present(kSize, kSize, true);
    pp.hDeviceWindow = hwnd;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    ASSERT_NE(d3d9gl::device_of(device), nullptr) << "no GL device under the virtual display";
    ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr),
              D3D_OK);
    ASSERT_EQ(target->GetSurfaceLevel(0, &target_surface), D3D_OK);
    ASSERT_EQ(device->CreateDepthStencilSurface(kSize, kSize, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                &depth_surface_9, nullptr),
              D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, target_surface), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth_surface_9), D3D_OK);
    colour.attach(target_surface);
    depth.attach(depth_surface_9);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    saved_caps = RenderDevice::caps;
    RenderDevice::device = device;
    ASSERT_EQ(device->GetDeviceCaps(&RenderDevice::caps), D3D_OK);
    RenderDevice::dynamic_vb_usage = RenderDevice::dynamic_ib_usage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    RenderDevice::create_dynamic_buffers();
    RenderDevice::requested_states = RenderStates();
    RenderDevice::applied_states = RenderStates();
    for (IDirect3DBaseTexture9*& t : RenderDevice::bound_textures) t = nullptr;
    RenderDevice::set_initial_render_requests();
    RenderDevice::apply_render_modes(0);
    saved_mode = current_display_mode;
    current_display_mode.width = current_display_mode.height = static_cast<int32_t>(kSize);
  }

  void TearDown() override {
    current_display_mode = saved_mode;
    for (IDirect3DBaseTexture9*& t : RenderDevice::bound_textures) t = nullptr;
    RenderDevice::release_dynamic_buffers();
    RenderDevice::last_material_set = false;
    RenderDevice::dynamic_vb_usage = RenderDevice::dynamic_ib_usage = 0;
    RenderDevice::device = nullptr;
    RenderDevice::caps = saved_caps;
    colour.release();
    depth.release();
    if (device) {
      device->EndScene();
      if (depth_surface_9) depth_surface_9->Release();
      if (target_surface) target_surface->Release();
      if (target) target->Release();
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d) d3d->Release();
    WindowTest::TearDown();
  }

  std::vector<D3DCOLOR> pixels() { return target_pixels(device, target_surface, kSize); }

  HWND hwnd = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* target_surface = nullptr;
  IDirect3DSurface9* depth_surface_9 = nullptr;
  DisplaySurface colour, depth;
  D3DCAPS9 saved_caps{};
  DisplayMode saved_mode{};
};

// The lit pixels of a 64 x 64 target.
int lit(const std::vector<D3DCOLOR>& px, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if ((px[static_cast<size_t>(y) * kSize + x] & 0xFFFFFF) != 0) ++n;
  return n;
}

TEST_F(LFlareXvfb, TheSunsFlareLightsTheScreen) {
  // The shared texture: four white cells, each a disc on black.
  std::vector<uint32_t> texels(256 * 256, 0x00000000u);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int dx = x % 128 - 64, dy = y % 128 - 64;
      if (dx * dx + dy * dy < 60 * 60) texels[static_cast<size_t>(y) * 256 + x] = 0xFFFFFFFFu;
    }
  TempFolder dir;
  dir.MakeFile("Assets/Ardune/Textures/LFlare.tga", texture_test::tga32(256, 256, texels));
  CurrentFolder here(dir.Path());
  TextureDirectory::init();
  TextureManager::init();
  {
    LFlare flare;
    flare.init(100, 0.0f, 1.0f, 32, 32);
    flare.add(0xFFFFFFFFu, 16, 1.0f, "sun01a");
    flare.add(0xFFFFFFFFu, 12, -0.5f, "len01a");
    TextureManager::complete_loads(1);
    ASSERT_NE(TextureManager::find("LFlare"), nullptr);

    ASSERT_EQ(screen_view.init(), 1);
    screen_view.set_target(&colour, &depth, 0, 0, kSize - 1, kSize - 1);
    screen_view.set_clear(1, 1, 0xFF000000u);
    ASSERT_TRUE(screen_view.can_render());
    EXPECT_EQ(flare.draw(12, 12, 1.0f), 2);
    screen_view.render();
    std::vector<D3DCOLOR> px = pixels();
    ASSERT_EQ(px.size(), kSize * kSize);
    EXPECT_GT(lit(px, 6, 6, 18, 18), 40) << "the sun disc around (12, 12)";
    EXPECT_GT(lit(px, 38, 38, 46, 46), 20) << "the ring beyond the centre, at (42, 42)";
    EXPECT_EQ(lit(px, 50, 0, 63, 20), 0) << "nothing elsewhere";

    flare.draw(-300, 12, 1.0f);  // far off the screen: faded out and off the edge
    screen_view.render();
    px = pixels();
    EXPECT_EQ(lit(px, 0, 0, kSize - 1, kSize - 1), 0);
    screen_view.release();
  }
  TextureManager::free();
  TextureDirectory::clear();
}

}  // namespace

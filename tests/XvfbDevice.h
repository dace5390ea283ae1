// Shared fixture of the tests that draw through the GL backend under a virtual X server: a
// window, a GL device on it, and (unless told otherwise) a square A8R8G8B8 render target set as
// target 0 inside an open scene, read back pixel by pixel. ctest runs these tests under
// xvfb-run with QM_XVFB set and Mesa's software renderer; anywhere else they are skipped.
//
// A test names its needs in the constructor, e.g.
//   class MyXvfb : public xvfbtest::XvfbDeviceTest {
//    protected:
//     MyXvfb() : XvfbDeviceTest({96}) {}
//   };
// and extends SetUp and TearDown around the base's calls. The engine's device record over this
// device is tests/Engine/XvfbEngineDevice.h.
#pragma once

#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3d9/GlD3D9.h"
#include "Platform/d3d9/TargetPixels.h"
#include "Platform/d3d9/WindowedPresent.h"
#include "Platform/win32/Win32WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace xvfbtest {

enum class Depth {
  None,  // depth_surface stays empty (the device keeps drawing on its own depth buffer)
  Auto,  // depth_surface holds the device's own depth buffer (the presentation's D24S8)
  Own,   // a D24S8 depth surface of the target's size, made and set by the fixture
};

struct DeviceSetup {
  UINT size = 64;              // the target is size x size, and so are the window and back buffer
  bool target = true;          // a render-target texture set as target 0
  Depth depth = Depth::None;   // what depth_surface holds
  bool begin_scene = true;     // BeginScene after set-up, EndScene before the device goes
  bool last_reference = true;  // the device's final Release must return 0 (nothing leaked)
  UINT window = 0;             // when set, the window and back buffer are window x window instead
};

inline bool under_xvfb() { return std::getenv("QM_XVFB") != nullptr; }

class XvfbDeviceTest : public win32test::WindowTest {
protected:
  explicit XvfbDeviceTest(DeviceSetup setup = {}) : setup_(setup) {}

  void SetUp() override {
    if (!under_xvfb()) GTEST_SKIP() << "runs under xvfb-run only";
    WindowTest::SetUp();
    window_open_ = true;
    win32::SetMessageClockForTesting(nullptr);
    hwnd = MakeWindow(CS_DBLCLKS, static_cast<int>(window_size()), static_cast<int>(window_size()));
    previous_backend_ = d3d9_get_backend();
    ASSERT_TRUE(d3d9_set_backend("gl"));
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = presentation(hwnd);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    gl = d3d9gl::device_of(device);
    ASSERT_NE(gl, nullptr) << "no GL device under the virtual display";
    if (setup_.target) {
      ASSERT_EQ(device->CreateTexture(setup_.size, setup_.size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                      D3DPOOL_DEFAULT, &target, nullptr),
                D3D_OK);
      ASSERT_EQ(target->GetSurfaceLevel(0, &target_surface), D3D_OK);
      if (setup_.depth == Depth::Own) {
        ASSERT_EQ(device->CreateDepthStencilSurface(setup_.size, setup_.size, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0,
                                                    TRUE, &depth_surface, nullptr),
                  D3D_OK);
        ASSERT_EQ(device->SetDepthStencilSurface(depth_surface), D3D_OK);
      } else if (setup_.depth == Depth::Auto) {
        ASSERT_EQ(device->GetDepthStencilSurface(&depth_surface), D3D_OK);
      }
      ASSERT_EQ(device->SetRenderTarget(0, target_surface), D3D_OK);
    }
    if (setup_.begin_scene) {
      ASSERT_EQ(device->BeginScene(), D3D_OK);
      in_scene_ = true;
    }
  }

  void TearDown() override {
    if (device) {
      if (in_scene_) device->EndScene();
      if (depth_surface) depth_surface->Release();
      if (target_surface) target_surface->Release();
      if (target) target->Release();
      const ULONG left = device->Release();
      if (setup_.last_reference) {
        EXPECT_EQ(left, 0u);
      }
    }
    if (d3d) d3d->Release();
    device = nullptr;
    d3d = nullptr;
    if (!previous_backend_.empty()) d3d9_set_backend(previous_backend_.c_str());
    if (window_open_) WindowTest::TearDown();
  }

  // The presentation the device is made with: a windowed back buffer of the window's size with
  // a depth buffer, presented at once.
  virtual D3DPRESENT_PARAMETERS presentation(HWND window) const {
    D3DPRESENT_PARAMETERS pp = windowed_present(window_size(), window_size(), true);
    pp.hDeviceWindow = window;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return pp;
  }

  // The target as drawn, row by row from the top.
  std::vector<D3DCOLOR> pixels() { return target_pixels(device, target_surface, setup_.size); }

  UINT size() const { return setup_.size; }
  UINT window_size() const { return setup_.window ? setup_.window : setup_.size; }

  HWND hwnd = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  d3d9gl::GlDevice* gl = nullptr;
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* target_surface = nullptr;
  IDirect3DSurface9* depth_surface = nullptr;

private:
  DeviceSetup setup_;
  std::string previous_backend_;
  bool window_open_ = false;
  bool in_scene_ = false;
};

}  // namespace xvfbtest

// The engine's device record over the GL device of tests/XvfbDevice.h, for the engine and game
// tests that draw through the engine under a virtual X server: RenderDevice names the device
// and its capabilities, with fresh state requests applied once (unless told otherwise), and the
// target and depth surfaces wrapped as display surfaces. TearDown puts the record back as it
// found it.
#pragma once

#include "XvfbDevice.h"

#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/RenderDevice.h"

namespace xvfbtest {

// Vertex type 1 as model files store it, for tests that build a plane by hand.
#pragma pack(push, 1)
struct LitVertex {
  float position[3];
  float normal[3];
  D3DCOLOR diffuse;
  float uv[2];
};
#pragma pack(pop)
static_assert(sizeof(LitVertex) == 36, "vertex type 1 is 36 bytes");

struct EngineSetup {
  bool requests = true;          // fresh requested and applied states, the initial requests applied
  bool dynamic_buffers = false;  // the shared dynamic vertex and index buffers made on this device
};

class XvfbEngineTest : public XvfbDeviceTest {
protected:
  explicit XvfbEngineTest(DeviceSetup device_setup = {}, EngineSetup engine_setup = {})
      : XvfbDeviceTest(device_setup), engine_(engine_setup) {}

  void SetUp() override {
    XvfbDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved_caps_ = RenderDevice::caps;
    record_set_ = true;
    RenderDevice::device = device;
    ASSERT_EQ(device->GetDeviceCaps(&RenderDevice::caps), D3D_OK);
    if (target_surface) colour.attach(target_surface);
    if (depth_surface) depth.attach(depth_surface);
    if (engine_.requests || engine_.dynamic_buffers)
      RenderDevice::dynamic_vb_usage = RenderDevice::dynamic_ib_usage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    if (engine_.dynamic_buffers) RenderDevice::create_dynamic_buffers();
    if (engine_.requests) {
      RenderDevice::requested_states = RenderStates();
      RenderDevice::applied_states = RenderStates();
      for (IDirect3DBaseTexture9*& t : RenderDevice::bound_textures) t = nullptr;
      RenderDevice::set_initial_render_requests();
      RenderDevice::apply_render_modes(0);
    }
  }

  void TearDown() override {
    if (record_set_) {
      for (IDirect3DBaseTexture9*& t : RenderDevice::bound_textures) t = nullptr;
      if (engine_.dynamic_buffers) RenderDevice::release_dynamic_buffers();
      RenderDevice::last_material_set = false;
      RenderDevice::dynamic_vb_usage = RenderDevice::dynamic_ib_usage = 0;
      RenderDevice::device = nullptr;
      RenderDevice::caps = saved_caps_;
    }
    colour.release();
    depth.release();
    XvfbDeviceTest::TearDown();
  }

  DisplaySurface colour, depth;  // target_surface and depth_surface as the engine's surfaces

private:
  EngineSetup engine_;
  D3DCAPS9 saved_caps_{};
  bool record_set_ = false;
};

}  // namespace xvfbtest

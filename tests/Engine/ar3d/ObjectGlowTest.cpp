/*
 * The object glow is checked from its plain arithmetic up to a whole rendered frame. The first
 * fixture needs no device and covers the frame counter, the blur tables and the capability test;
 * the second makes a glow on the null device and covers the dumps, the depth surface and the
 * passes. The null device logs its calls, so a pass is proved by the draws recorded for its
 * target. Counter, interval, blur weights and device caps are static, shared by all glows, which
 * is why the first fixture puts the caps and the interval back.
 */
#include <gtest/gtest.h>

#include "Engine/ar3d/ObjectGlow.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderTargetSurface.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/ShaderNeeds.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/win32/Win32Path.h"
#include "RenderStateFixture.h"
#include "TempFolder.h"
#include "tests/Engine/ar3d/GlowingQuad.h"

#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

class ObjectGlowTest : public ::testing::Test {
protected:
  void SetUp() override { caps_ = RenderDevice::caps; }
  void TearDown() override {
    RenderDevice::caps = caps_;
    ObjectGlow::set_update_interval(2);
  }
  D3DCAPS9 caps_;
};

TEST_F(ObjectGlowTest, RefreshAndCompositeAlternateAndFramesWithoutGlowWait) {
  ObjectGlow glow;  // a new glow starts with the counter at the interval
  // With interval 2 the steps go 1 (refresh), 2 (composite), 1 and so on. A frame with nothing
  // glowing returns 0 and leaves the counter alone: after {3, 2}, {0, 0} the next glowing frame is
  // still a refresh.
  struct Frame {
    int32_t glowing;
    int step;
  } frames[] = {{3, 1}, {3, 2}, {0, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 0}, {2, 1}};
  for (const Frame& f : frames) EXPECT_EQ(ObjectGlow::frame_step(f.glowing), f.step) << f.glowing;

  // The list above ends on a refresh, so a counter that was kept would give a composite next. The
  // expected 1 shows that a new interval starts the cycle over; with 3, two composites follow each
  // refresh.
  ObjectGlow::set_update_interval(3);
  for (int step : {1, 2, 2, 1}) EXPECT_EQ(ObjectGlow::frame_step(1), step);
}

TEST_F(ObjectGlowTest, GaussianTapsAndTheirScale) {
  // This is the one-dimensional normal curve: 1 / (0.8 x sqrt(2 pi)) = 0.4987 at the centre, times
  // exp(-1 / 1.28) = 0.458 at distance 1.
  EXPECT_NEAR(gaussian_weight(0.0f, 0.0f, 0.8f), 0.4987f, 1e-4f);
  EXPECT_NEAR(gaussian_weight(1.0f, 0.0f, 0.8f), 0.2283f, 1e-4f);
  ObjectGlow glow;
  glow.set_blur(0.0f, 0.8f, 0.45f, true);
  // Of the nine taps number 4 is the centre, with 0.4987 x 0.45 = 0.2244. The outermost tap is
  // weighted as distance 1 on the curve, although it lies 4 texels of 256 away.
  EXPECT_NEAR(ObjectGlow::glow_h_weights[4], 0.4987f * 0.45f, 1e-4f);
  EXPECT_NEAR(ObjectGlow::glow_v_weights[0], 0.2283f * 0.45f, 1e-4f);
  EXPECT_FLOAT_EQ(ObjectGlow::glow_h_offsets[8], 4.0f / 256.0f);
  float w[9], o[9];
  ASSERT_TRUE(object_glow_tables(true, w, o));
  EXPECT_FLOAT_EQ(o[0], -4.0f / 256.0f);
}

TEST_F(ObjectGlowTest, SwitchingOnNeedsTheCapability) {
  ObjectGlow glow;
  EXPECT_TRUE(glow.set_enabled(false));
  // Each half breaks one condition alone: first pixel shader 1.4 with enough textures, then shader
  // 2.0 with only two textures.
  RenderDevice::caps.PixelShaderVersion = 0xFFFF0104;
  RenderDevice::caps.MaxSimultaneousTextures = 8;
  EXPECT_FALSE(glow.set_enabled(true));
  EXPECT_FALSE(glow.enabled);
  RenderDevice::caps.PixelShaderVersion = 0xFFFF0200;
  RenderDevice::caps.MaxSimultaneousTextures = 2;
  EXPECT_FALSE(glow.set_enabled(true));
  EXPECT_EQ(ObjectGlow::get_pass(), GLOW_STAGE_NONE);
}

// A glow made on the null device, in a scratch game folder.
class ObjectGlowDeviceTest : public RenderStateFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(here_.Ok());
    // Paths looked up in another folder must not be answered from the cache here, nor the scratch
    // folder's paths after the test.
    win32::ClearPathCache();
    RenderStateFixture::SetUp();
  }
  void TearDown() override {
    // The glow holds device resources, so it goes before the base fixture ends the device.
    glow_.reset();
    ErrorHandler::box_function = saved_box_;
    RenderStateFixture::TearDown();
    win32::ClearPathCache();
  }
  // The reference stays good until the next call or TearDown, since glow_ owns the object.
  ObjectGlow& made() {
    glow_ = std::make_unique<ObjectGlow>();
    EXPECT_TRUE(glow_->set_enabled(true));
    EXPECT_EQ(glow_->created, 1);
    return *glow_;
  }
  TempFolder folder_;
  // Declared after folder_, because it is built from that folder's path and must be destroyed
  // before it.
  CurrentFolder here_{folder_.Path()};
  std::unique_ptr<ObjectGlow> glow_;
  ErrorBoxFunction saved_box_ = ErrorHandler::box_function;
};

const char* const kDumpNames[] = {"objglowmask",   "objglownormal", "objglowscalemask",
                                  "objglowsource", "objglowHblur",  "objglowVblur"};

TEST_F(ObjectGlowDeviceTest, TargetsAreDumpedOncePerRequestWhereTheMarkerStands) {
  ObjectGlow& glow = made();
  glow.dump_request = 1;
  glow.dump_targets();
  EXPECT_FALSE(folder_.Exists("objglowmask.dds")) << "no marker file: nothing saved";
  EXPECT_EQ(glow.dump_request, 1) << "and the request waits";

  folder_.MakeFile("OBJGLOWTEX.SYS");
  // The first dump looked for the marker before it existed, so a remembered answer has to be
  // dropped.
  win32::ClearPathCache();
  glow.set_enabled(false);
  glow.dump_targets();
  EXPECT_FALSE(folder_.Exists("objglowmask.dds")) << "a glow switched off saves nothing";

  glow.set_enabled(true);
  glow.dump_targets();
  EXPECT_EQ(glow.dump_request, 0);
  for (const char* name : kDumpNames)
    for (const char* extension : {".dds", ".bmp"}) {
      const std::string file = std::string(name) + extension;
      EXPECT_TRUE(folder_.Exists(file)) << file;
    }
  EXPECT_EQ(folder_.Read("objglowmask.bmp").substr(0, 2), "BM");
  EXPECT_EQ(folder_.Read("objglowVblur.dds").substr(0, 4), "DDS ");

  ::remove(folder_.file("objglowmask.dds").c_str());
  // The file was deleted by hand and the request is already 0, so only a second dump could bring
  // it back.
  glow.dump_targets();
  EXPECT_FALSE(folder_.Exists("objglowmask.dds")) << "one request, one dump";
}

// A global, because the error box hook below is a lambda without captures.
std::string g_box_text;

TEST_F(ObjectGlowDeviceTest, TheDepthSurfaceIsMadeReplacedAndReleased) {
  ObjectGlow& glow = made();
  EXPECT_EQ(glow.depth, nullptr) << "the glow makes none by itself";
  ASSERT_TRUE(glow.create_depth_surface(320, 200));
  ASSERT_NE(glow.depth, nullptr);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(glow.depth->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Format, RenderDevice::depth_format);
  EXPECT_EQ(desc.Width, 320u);
  EXPECT_EQ(glow.depth_height, 200);

  // No release comes first: a second call replaces the surface of the first.
  ASSERT_TRUE(glow.create_depth_surface(64, 32));
  EXPECT_EQ(glow.depth_width, 64);
  glow.release_depth_surface();
  EXPECT_EQ(glow.depth, nullptr);
  EXPECT_EQ(glow.depth_width, 0);

  // A format the device refuses: the box names the device's error and no surface stays.
  g_box_text.clear();
  ErrorHandler::box_function = [](HWND, const char* text, const char*, UINT) {
    g_box_text = text;
    return 1;  // OK
  };
  const D3DFORMAT format = RenderDevice::depth_format;
  // A colour format cannot be used for a depth surface, so the device's refusal is certain. The
  // real format is put back right after the call because it is static and the next creation reads
  // it.
  RenderDevice::depth_format = D3DFMT_A8R8G8B8;
  EXPECT_FALSE(glow.create_depth_surface(64, 32));
  RenderDevice::depth_format = format;
  EXPECT_EQ(glow.depth, nullptr);
  // rfind with position 0 tests only the start of the text; the error that follows is left open.
  EXPECT_EQ(g_box_text.rfind("CreateDepthStencilSurface fails (", 0), 0u) << g_box_text;

  ASSERT_TRUE(glow.create_depth_surface(64, 32));
  glow.release();  // the glow's release takes the surface with it
  EXPECT_EQ(glow.depth, nullptr);
}

// A square that glows as a model file makes it: drawn in layer 1, and again in the glow layer 3
// with the glow's modes, standing as an actor in a scene object.
struct GlowingScene {
  GlowingScene() {
    scene.init();
    const BoundingBox box{{-50, -50, -50}, {50, 50, 50}, {0, 0, 0}};
    object = scene.add_object();
    object->reset(&box);
    Plane* p = GlowingQuad();
    const float sphere[4] = {0, 0, 0, 30};
    def.init_from_plane(p, sphere);
    actor.def = &def;
    actor.init();
    object->attach_actor(&actor);
    D3DSURFACE_DESC desc{};
    RenderDevice::back_buffer->GetDesc(&desc);
    view.init();
    // The right and bottom edges are inclusive, hence the 1 taken off.
    view.set_target(&back_buffer_surface, &depth_surface, 0, 0, static_cast<int32_t>(desc.Width) - 1,
                    static_cast<int32_t>(desc.Height) - 1);
    CameraParams camera;
    camera.init();
    view.set_camera(&camera);
    view.set_scene(&scene);
  }
  // Taken down from the users to the used: the object lets go of the actor before the actor and
  // its definition end, and the view lets go of the scene before the scene is released.
  ~GlowingScene() {
    object->detach_all_actors();
    actor.deinit();
    def.deinit();
    view.set_scene(nullptr);
    view.release();
    scene.release();
  }
  Scene scene;
  SceneObject* object = nullptr;
  ActorDef def;
  Actor actor;
  View view;
};

// The glow's passes follow the view's own scene, and a device refuses draws outside a scene: a
// refresh must draw into the mask, each small target and the frame; the frame after it only
// into the frame.
TEST_F(ObjectGlowDeviceTest, EveryPassDrawsIntoItsTarget) {
  ObjectGlow& glow = made();
  GlowingScene s;
  // Draws into the target; into the frame, those of the composite, which samples the blur.
  const void* blurred = static_cast<IDirect3DBaseTexture9*>(glow.v_blur->texture);
  // A null target stands for the back buffer. There the view's own draws land too, so only draws
  // with the blur texture in stage 0 are counted.
  auto drawn_into = [&](TextureRenderTarget* t) {
    IDirect3DSurface9* surface = t ? render_target_surface(t) : RenderDevice::back_buffer;
    int draws = 0;
    for (const d3d9null::CallRecord& r : null_device()->log())
      if (r.call == d3d9null::Call::DrawIndexedPrimitive && r.render_target == surface &&
          (t || r.textures[0] == blurred))
        ++draws;
    // render_target_surface hands out a reference that is given back here; the back buffer was
    // only borrowed.
    if (t && surface) surface->Release();
    return draws;
  };
  struct Target {
    TextureRenderTarget* target;
    const char* name;
    bool on_refresh, between;
  };
  const Target targets[] = {{glow.mask, "mask", true, false},
                            {glow.source, "source", true, false},
                            {glow.h_blur, "h_blur", true, false},
                            {glow.v_blur, "v_blur", true, false},
                            {nullptr, "frame", true, true}};
  for (bool refresh : {true, false}) {
    SCOPED_TRACE(refresh ? "refresh" : "composite only");
    // Each round starts from the back buffer with a fresh mark, so the second one does not count
    // the draws of the refresh.
    ASSERT_EQ(RenderDevice::device->SetRenderTarget(0, RenderDevice::back_buffer), D3D_OK);
    mark();
    glow.render(&s.view, 0, 0);
    EXPECT_EQ(ObjectGlow::glow_frame_counter, refresh ? 1 : 2);
    for (const Target& t : targets) {
      const bool wanted = refresh ? t.on_refresh : t.between;
      if (wanted)
        EXPECT_GT(drawn_into(t.target), 0) << t.name;
      else
        EXPECT_EQ(drawn_into(t.target), 0) << t.name;
    }
  }
}

}  // namespace QM_FILE_LOCAL

#include <gtest/gtest.h>

#include "Engine/ar3d/ObjectGlow.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/ShaderNeeds.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Platform/win32/Win32Path.h"
#include "RenderStateFixture.h"
#include "TempFolder.h"

#include <string>

namespace {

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
  struct Frame {
    int32_t glowing;
    int step;
  } frames[] = {{3, 1}, {3, 2}, {0, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 0}, {2, 1}};
  for (const Frame& f : frames) EXPECT_EQ(ObjectGlow::frame_step(f.glowing), f.step) << f.glowing;

  ObjectGlow::set_update_interval(3);
  for (int step : {1, 2, 2, 1}) EXPECT_EQ(ObjectGlow::frame_step(1), step);
}

TEST_F(ObjectGlowTest, GaussianTapsAndTheirScale) {
  EXPECT_NEAR(gaussian_weight(0.0f, 0.0f, 0.8f), 0.4987f, 1e-4f);
  EXPECT_NEAR(gaussian_weight(1.0f, 0.0f, 0.8f), 0.2283f, 1e-4f);
  ObjectGlow glow;
  glow.set_blur(0.0f, 0.8f, 0.45f, true);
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
    win32::ClearPathCache();
    RenderStateFixture::SetUp();
  }
  void TearDown() override {
    glow_.reset();
    ErrorHandler::box_function = saved_box_;
    RenderStateFixture::TearDown();
    win32::ClearPathCache();
  }
  ObjectGlow& made() {
    glow_ = std::make_unique<ObjectGlow>();
    EXPECT_TRUE(glow_->set_enabled(true));
    EXPECT_EQ(glow_->created, 1);
    return *glow_;
  }
  TempFolder folder_;
  CurrentFolder here_{folder_.Path()};
  std::unique_ptr<ObjectGlow> glow_;
  ErrorBoxFunction saved_box_ = ErrorHandler::box_function;
};

const char* const kDumpNames[] = {"objglowmask", "objglownormal", "objglowscalemask",
                                  "objglowsource", "objglowHblur", "objglowVblur"};

TEST_F(ObjectGlowDeviceTest, TargetsAreDumpedOncePerRequestWhereTheMarkerStands) {
  ObjectGlow& glow = made();
  glow.dump_request = 1;
  glow.dump_targets();
  EXPECT_FALSE(folder_.Exists("objglowmask.dds")) << "no marker file: nothing saved";
  EXPECT_EQ(glow.dump_request, 1) << "and the request waits";

  folder_.MakeFile("OBJGLOWTEX.SYS");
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
  glow.dump_targets();
  EXPECT_FALSE(folder_.Exists("objglowmask.dds")) << "one request, one dump";
}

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
  RenderDevice::depth_format = D3DFMT_A8R8G8B8;
  EXPECT_FALSE(glow.create_depth_surface(64, 32));
  RenderDevice::depth_format = format;
  EXPECT_EQ(glow.depth, nullptr);
  EXPECT_EQ(g_box_text.rfind("CreateDepthStencilSurface fails (", 0), 0u) << g_box_text;

  ASSERT_TRUE(glow.create_depth_surface(64, 32));
  glow.release();  // the glow's release takes the surface with it
  EXPECT_EQ(glow.depth, nullptr);
}

}  // namespace

#include <gtest/gtest.h>

#include "Engine/ar3d/ObjectGlow.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/ShaderNeeds.h"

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

}  // namespace

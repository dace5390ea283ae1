/*
 * Checks how the shadow map picks its technique, size and textures from the pixel shader version,
 * the quality setting and marker files in the working folder. Each fixture test calls init(),
 * which drops the old map, changes the caps and the quality and builds a new map, and then reads
 * the static results in ShadowMap. Those statics and the device's outlive a test, so the fixture
 * puts the caps, depth format and quality back afterwards. The plain tests cover the size, ramp
 * texel and ramp width helpers, which need no device.
 */
#include "Engine/ar3d/ShadowMap.h"

#include "TextureFixture.h"
#include "tests/Engine/ilib/ErrorBoxRecorder.h"

#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureDepthStencil.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include <cstdio>

namespace QM_FILE_LOCAL {

using texture_test::TextureFixture;

class ShadowMapTest : public TextureFixture {
protected:
  void SetUp() override {
    TextureFixture::SetUp();
    saved_d3d = RenderDevice::d3d;
    saved_caps = RenderDevice::caps;
    saved_depth = RenderDevice::depth_format;
    saved_shadows = game_values.shadows;
    RenderDevice::d3d = d3d;
    RenderDevice::device_type = D3DDEVTYPE_HAL;
    ASSERT_EQ(device->GetDeviceCaps(&RenderDevice::caps), D3D_OK);
    RenderDevice::depth_format = D3DFMT_D24S8;
    game_values.shadows = 3;
    start();
  }
  void TearDown() override {
    // The textures go while RenderDevice still holds the test's own Direct3D object; technique and
    // size are cleared by hand because release() keeps both.
    ShadowMap::release();
    ShadowMap::technique = 0;
    ShadowMap::size = 0;
    RenderDevice::release_extra_render_texture();
    RenderDevice::release_extra_depth_buffer();
    RenderDevice::d3d = saved_d3d;
    RenderDevice::caps = saved_caps;
    RenderDevice::depth_format = saved_depth;
    game_values.shadows = saved_shadows;
    TextureFixture::TearDown();
  }
  // ShadowMap::init() chooses by the caps and the quality, so both are set before it. Marker files
  // made earlier in the same test still count.
  void init(uint32_t ps, int32_t quality) {
    ShadowMap::release();
    RenderDevice::caps.PixelShaderVersion = ps;
    game_values.shadows = quality;
    ShadowMap::init();
  }
  IDirect3D9* saved_d3d = nullptr;
  D3DCAPS9 saved_caps{};
  D3DFORMAT saved_depth = D3DFMT_UNKNOWN;
  int32_t saved_shadows = 0;
};

TEST(ShadowMapSize, FollowsShaderModelAndQuality) {
  // Shader model 3 gives one size per quality, model 2 caps quality 3 at 1536, and older models
  // stay at 1024.
  struct Case {
    uint32_t ps;
    int32_t quality, size;
  } cases[] = {{D3DPS_VERSION(3, 0), 3, 2048}, {D3DPS_VERSION(3, 0), 2, 1536}, {D3DPS_VERSION(3, 0), 1, 1024},
               {D3DPS_VERSION(2, 0), 3, 1536}, {D3DPS_VERSION(2, 0), 2, 1536}, {D3DPS_VERSION(2, 0), 1, 1024},
               {D3DPS_VERSION(1, 4), 3, 1024}, {D3DPS_VERSION(1, 1), 1, 1024}};
  for (const Case& c : cases)
    EXPECT_EQ(shadow_map_size_for(c.ps, c.quality), c.size) << std::hex << c.ps << " " << c.quality;
  // The 12-bit value moves to the top of the 24 colour bits, a shift of 24 - 12 = 12, under an
  // opaque alpha: 0x123 becomes 0x123000.
  EXPECT_EQ(shadow_ramp_texel(0x123, 12), 0xFF123000u);
  EXPECT_EQ(shadow_ramp_texel(0xFFF, 12), 0xFFFFF000u);
}

TEST_F(ShadowMapTest, TheDeviceAndTheMarkerFilesChooseTheTechnique) {
  init(D3DPS_VERSION(3, 0), 3);
  EXPECT_EQ(ShadowMap::technique, SHADOW_MAP_DEPTH_TEXTURE) << "the card takes depth textures";
  EXPECT_EQ(ShadowMap::size, 2048);
  EXPECT_EQ(shadow_map_size(), 2048);
  ASSERT_NE(ShadowMap::shadow_texture, nullptr);
  // The depth texture is itself the map that gets sampled, so the map makes no colour target of
  // its own.
  EXPECT_EQ(ShadowMap::shadow_texture, ShadowMap::depth_texture);
  EXPECT_EQ(ShadowMap::colour_target, nullptr);
  EXPECT_EQ(RenderDevice::extra_texture_width, 2048) << "the device's shared colour target serves the map";
  EXPECT_NE(shadow_map_texture(0), nullptr);
  IDirect3DSurface9* colour = ShadowMap::get_color_surface();
  IDirect3DSurface9* depth = ShadowMap::get_depth_surface();
  EXPECT_NE(colour, nullptr);
  EXPECT_NE(depth, nullptr);
  // Each getter hands back a reference that the caller must release. The checks above do not stop
  // the test on null, hence the guards.
  if (colour) colour->Release();
  if (depth) depth->Release();

  // "shadowDS.sys" alone changes nothing; "shadowFP.sys" alone forbids the depth texture.
  folder.MakeFile("shadowDS.sys", "");
  init(D3DPS_VERSION(2, 0), 3);
  EXPECT_EQ(ShadowMap::technique, SHADOW_MAP_DEPTH_TEXTURE);
  EXPECT_EQ(ShadowMap::size, 1536);
  std::remove("shadowDS.sys");
  folder.MakeFile("shadowFP.sys", "");
  init(D3DPS_VERSION(2, 0), 1);
  EXPECT_EQ(ShadowMap::technique, SHADOW_MAP_FLOAT);
  EXPECT_EQ(ShadowMap::size, 1024);
  ASSERT_NE(ShadowMap::colour_target, nullptr);
  EXPECT_EQ(ShadowMap::shadow_texture, ShadowMap::colour_target);

  // Two markers: one box, then the choice made without any.
  folder.MakeFile("shadowDC.sys", "");
  {
    ErrorBoxRecorder boxes;
    // shadowFP.sys is still in the folder, so this run sees two markers.
    init(D3DPS_VERSION(2, 0), 3);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Force use shadow error!");
  }
  EXPECT_EQ(ShadowMap::technique, SHADOW_MAP_DEPTH_TEXTURE);
}

TEST_F(ShadowMapTest, NoQualityOrTooOldShadersMakeNoTextures) {
  init(D3DPS_VERSION(3, 0), 0);
  EXPECT_EQ(ShadowMap::technique, SHADOW_MAP_NONE);
  EXPECT_EQ(ShadowMap::shadow_texture, nullptr);
  EXPECT_EQ(ShadowMap::depth_texture, nullptr);
  EXPECT_EQ(shadow_map_size(), 0);
  EXPECT_EQ(shadow_map_texture(0), nullptr);

  init(D3DPS_VERSION(1, 0), 3);
  EXPECT_EQ(ShadowMap::technique, SHADOW_MAP_NONE);
  EXPECT_EQ(ShadowMap::shadow_texture, nullptr);

  // Forced off the depth texture, a ps_1_1 card has no colour technique either.
  folder.MakeFile("shadowDC.sys", "");
  init(D3DPS_VERSION(1, 1), 3);
  EXPECT_EQ(ShadowMap::technique, SHADOW_MAP_NONE);
}

TEST_F(ShadowMapTest, ReleaseDropsEveryTextureAndKeepsTheSize) {
  folder.MakeFile("shadowFP.sys", "");
  init(D3DPS_VERSION(2, 0), 3);
  ASSERT_NE(ShadowMap::colour_target, nullptr);
  ShadowMap::release();
  EXPECT_EQ(ShadowMap::shadow_texture, nullptr);
  EXPECT_EQ(ShadowMap::colour_target, nullptr);
  EXPECT_EQ(ShadowMap::depth_texture, nullptr);
  EXPECT_EQ(ShadowMap::falloff_texture, nullptr);
  EXPECT_EQ(ShadowMap::size, 1536) << "release keeps the size";
  EXPECT_EQ(ShadowMap::technique, SHADOW_MAP_FLOAT) << "and the technique";
}

TEST(ShadowMapRamp, WidthFollowsTheAspectRatioWithinItsRange) {
  struct Case {
    int32_t aspect;
    // The width is the whole part of log2 of the aspect, held between 8 and 16: 5000 lies between
    // 2^12 and 2^13 and gives 12, 100 would give 6 and is raised to 8, and 2^20 is lowered to 16.
    int bits;
  } cases[] = {{8192, 13}, {4096, 12}, {5000, 12}, {0, 8}, {100, 8}, {1 << 20, 16}};
  for (const Case& c : cases) EXPECT_EQ(shadow_ramp_bits(c.aspect), c.bits) << c.aspect;
}

}  // namespace QM_FILE_LOCAL

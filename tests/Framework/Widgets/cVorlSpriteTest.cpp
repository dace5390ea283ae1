/*
 * Tests the sprite batcher on a null Direct3D 9 device that records calls, so draw counts,
 * vertices and device states can be compared. The fixture puts its own display and a width of 1024
 * into the global g_Vorl and puts the old values back afterwards. A sprite is drawn as soon as it
 * is added, unless SetQueued is on; then it waits for DrawQueue, which keeps the queue until
 * Clear. Create has to come first, as it makes the vertex buffer.
 */
#include "Framework/Widgets/cVorlSprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Platform/d3d9/NullD3D9.h"

namespace QM_FILE_LOCAL {

// Has the byte layout of D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24 bytes in all. VerticesOf
// copies raw buffer memory into it, so the order of the fields matters.
struct Vertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

// A null device lent to the framework's display, as the engine lends its own.
class cVorlSpriteTest : public ::testing::Test {
protected:
  void SetUp() override {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp;
    std::memset(&pp, 0, sizeof(pp));
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    null = d3d9null::device_of(device);
    display.m_Device = device;
    savedDisplay = g_Vorl->m_Display;
    savedWidth = g_Vorl->m_Width;
    g_Vorl->m_Display = &display;
    // One view unit is 100 pixels, so this gives a view of 10.24 by 7.68, which the expected
    // coordinates build on.
    g_Vorl->m_Width = 1024;
    ASSERT_EQ(device->CreateTexture(256, 128, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[0], nullptr), D3D_OK);
    ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[1], nullptr), D3D_OK);
    ASSERT_EQ(device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[2], nullptr), D3D_OK);
    device->BeginScene();  // sprites are drawn inside the framework's frame
  }
  void TearDown() override {
    // The sprite's buffer goes before the device that made it. gtest runs TearDown even after a
    // failed ASSERT in SetUp, hence the null checks below.
    sprite.Release();
    if (device) device->EndScene();
    for (IDirect3DTexture9* texture : textures) {
      if (texture) texture->Release();
    }
    g_Vorl->m_Display = savedDisplay;
    g_Vorl->m_Width = savedWidth;
    // The display is a member and outlives TearDown, so it must not keep a pointer to the released
    // device.
    display.m_Device = nullptr;
    if (device) device->Release();
    if (d3d) d3d->Release();
  }

  std::vector<d3d9null::CallRecord> Draws() const {
    std::vector<d3d9null::CallRecord> draws;
    // The log adds up over a test, so drawing a two-call queue twice shows as 4 draws.
    for (const auto& record : null->log()) {
      if (record.call == d3d9null::Call::DrawPrimitive) draws.push_back(record);
    }
    return draws;
  }

  // The vertices a draw read, from its vertex buffer as it stands.
  static std::vector<Vertex> VerticesOf(const d3d9null::CallRecord& draw) {
    auto* buffer = static_cast<IDirect3DVertexBuffer9*>(const_cast<void*>(draw.stream0));
    // The field c counts triangles. The copy starts at the beginning of the buffer, which a later
    // draw may have filled again, so call this before drawing anything else.
    std::vector<Vertex> vertices(draw.c * 3);
    void* data = nullptr;
    if (buffer->Lock(0, 0, &data, D3DLOCK_READONLY) != D3D_OK) return {};
    std::memcpy(vertices.data(), data, vertices.size() * sizeof(Vertex));
    buffer->Unlock();
    return vertices;
  }

  void Add(int texture, RECT source, float x, float y, const float* pivot = nullptr, float angle = 0) {
    const float position[2] = {x, y};
    sprite.AddSprite(textures[texture], &source, nullptr, position, pivot, angle, 0xFF102030);
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  d3d9null::NullDevice* null = nullptr;
  cVorlDisplay display{g_Vorl};
  cVorlDisplay* savedDisplay = nullptr;
  int16_t savedWidth = 0;
  IDirect3DTexture9* textures[3] = {};
  cVorlSprite sprite;
};

TEST_F(cVorlSpriteTest, ImmediateSpriteCoversItsPixelsInViewUnits) {
  ASSERT_TRUE(sprite.Create());
  null->clear_log();
  Add(0, RECT{10, 20, 110, 120}, 0, 0);
  const auto draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].a, static_cast<DWORD>(D3DPT_TRIANGLELIST));
  EXPECT_EQ(draws[0].c, 2u);
  EXPECT_EQ(draws[0].textures[0], textures[0]);
  EXPECT_EQ(draws[0].fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));

  const std::vector<Vertex> v = VerticesOf(draws[0]);
  ASSERT_EQ(v.size(), 6u);
  // Half a pixel is taken off the position: (0 - 0.5) / 100 = -0.005. View y runs upwards, so the
  // top is 7.68 + 0.005 and the bottom lies 100 pixels, or one unit, lower.
  const float left = -0.005f, right = 0.995f, top = 7.685f, bottom = 6.685f;
  // The texture area is drawn in by 0.4 texel on each side: columns 10 to 110 become 10.4 to
  // 109.6, a width of 99.2.
  const float u0 = 10.4f / 256, u1 = u0 + 99.2f / 256, v0 = 20.4f / 128, v1 = v0 + 99.2f / 128;
  const float expected[6][4] = {{left, top, u0, v0}, {left, bottom, u0, v1},  {right, bottom, u1, v1},
                                {left, top, u0, v0}, {right, bottom, u1, v1}, {right, top, u1, v0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(v[i].x, expected[i][0], 1e-5) << i;
    EXPECT_NEAR(v[i].y, expected[i][1], 1e-5) << i;
    EXPECT_NEAR(v[i].u, expected[i][2], 1e-6) << i;
    EXPECT_NEAR(v[i].v, expected[i][3], 1e-6) << i;
    EXPECT_FLOAT_EQ(v[i].z, 10.0f);
    EXPECT_EQ(v[i].colour, 0xFF102030u);
  }
  // Blended, unlit by depth, textured times the vertex colour.
  const d3d9null::DeviceState& state = null->state();
  EXPECT_EQ(state.render[D3DRS_ZENABLE], 0u);
  EXPECT_EQ(state.render[D3DRS_ALPHABLENDENABLE], 1u);
  EXPECT_EQ(state.render[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(state.render[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(state.stage[0][D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(state.sampler[0][D3DSAMP_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP));
}

TEST_F(cVorlSpriteTest, SevenHundredQueuedSpritesOfOneTextureTakeTwoDrawCalls) {
  ASSERT_TRUE(sprite.Create());
  sprite.SetQueued(true);
  for (int i = 0; i < 700; ++i) Add(0, RECT{0, 0, 16, 16}, static_cast<float>(i % 64) * 16, 0);
  EXPECT_EQ(Draws().size(), 0u);  // queued, not drawn
  sprite.DrawQueue();
  const auto draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  // At 6 vertices a sprite this is 4092 vertices; the other 700 - 682 = 18 sprites go out in the
  // second call.
  EXPECT_EQ(draws[0].c, 682u * 2);  // the buffer filled up to the threshold
  EXPECT_EQ(draws[1].c, 18u * 2);
  EXPECT_EQ(sprite.GetQueue().size(), 700u);  // drawing keeps the queue
  sprite.DrawQueue();
  EXPECT_EQ(Draws().size(), 4u);
  sprite.Clear();
  EXPECT_TRUE(sprite.GetQueue().empty());
  EXPECT_FLOAT_EQ(sprite.GetNextDepth(), 10.0f);
}

TEST_F(cVorlSpriteTest, QueuedSpritesAreDrawnInTheOrderOfAddingOneRunPerTexture) {
  ASSERT_TRUE(sprite.Create());
  sprite.SetQueued(true);
  Add(1, RECT{0, 0, 8, 8}, 0, 0);
  Add(2, RECT{0, 0, 8, 8}, 0, 0);
  Add(2, RECT{0, 0, 8, 8}, 10, 0);
  Add(0, RECT{0, 0, 8, 8}, 0, 0);
  const auto& queue = sprite.GetQueue();
  ASSERT_EQ(queue.size(), 4u);
  // Each sprite lies 0.1 nearer to the eye than the one added before it.
  const float depths[] = {10.0f, 9.9f, 9.8f, 9.7f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(queue[i].depth, depths[i], 1e-5) << i;

  sprite.DrawQueue();
  const auto draws = Draws();
  // Only neighbours with the same texture share a call: the order 1, 2, 2, 0 gives three runs, the
  // middle one with 2 * 2 triangles.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].textures[0], textures[1]);
  EXPECT_EQ(draws[1].textures[0], textures[2]);
  EXPECT_EQ(draws[1].c, 4u);
  EXPECT_EQ(draws[2].textures[0], textures[0]);
  EXPECT_NEAR(VerticesOf(draws[2])[0].z, 9.7f, 1e-5);
}

TEST_F(cVorlSpriteTest, EmptyRectanglesAndMissingTexturesAreIgnoredAndUseNoDepth) {
  ASSERT_TRUE(sprite.Create());
  const float position[2] = {0, 0};
  // Zero width, negative width, zero height and negative height, in that order.
  const RECT cases[] = {{5, 0, 5, 10}, {6, 0, 5, 10}, {0, 7, 10, 7}, {0, 8, 10, 7}};
  for (const RECT& source : cases) sprite.AddSprite(textures[0], &source, nullptr, position, nullptr, 0, 0);
  const RECT good = {0, 0, 4, 4};
  sprite.AddSprite(nullptr, &good, nullptr, position, nullptr, 0, 0);
  sprite.SetQueued(true);
  for (const RECT& source : cases) sprite.AddSprite(textures[0], &source, nullptr, position, nullptr, 0, 0);
  EXPECT_EQ(Draws().size(), 0u);
  EXPECT_TRUE(sprite.GetQueue().empty());
  EXPECT_FLOAT_EQ(sprite.GetNextDepth(), 10.0f);
}

TEST_F(cVorlSpriteTest, ScaleStretchesAndPivotTurnsOnlyQueuedSprites) {
  ASSERT_TRUE(sprite.Create());
  const RECT source = {0, 0, 100, 50};
  const float scale[2] = {2.0f, 0.5f};
  const float position[2] = {200.5f, 100.5f};  // whole units once the half pixel is taken
  const float pivot[2] = {200.0f, 100.0f};
  const float quarter = static_cast<float>(M_PI / 2);

  sprite.AddSprite(textures[0], &source, scale, position, pivot, quarter, 0);  // immediate: not turned
  ASSERT_EQ(Draws().size(), 1u);
  // The first corner is at 200 / 100 = 2 and 7.68 - 1 = 6.68. The far corner adds 100 * 2 / 100 =
  // 2 to x and takes 50 * 0.5 / 100 = 0.25 from y.
  std::vector<Vertex> v = VerticesOf(Draws().back());
  EXPECT_NEAR(v[0].x, 2.0f, 1e-5);
  EXPECT_NEAR(v[0].y, 6.68f, 1e-5);
  EXPECT_NEAR(v[2].x, 4.0f, 1e-5);   // 100 texels at twice the size
  EXPECT_NEAR(v[2].y, 6.43f, 1e-5);  // 50 texels at half the size

  sprite.SetQueued(true);
  sprite.AddSprite(textures[0], &source, scale, position, pivot, quarter, 0);
  sprite.DrawQueue();
  ASSERT_EQ(Draws().size(), 2u);
  v = VerticesOf(Draws().back());
  // A quarter turn clockwise on the screen about the top-left corner: the far corner now
  // lies left of it and below.
  EXPECT_NEAR(v[0].x, 2.0f, 1e-5);
  EXPECT_NEAR(v[0].y, 6.68f, 1e-5);
  // The offset from the pivot, (2, -0.25), turns into (-0.25, -2), so x is 2 - 0.25 and y is 6.68
  // - 2.
  EXPECT_NEAR(v[2].x, 1.75f, 1e-5);
  EXPECT_NEAR(v[2].y, 4.68f, 1e-5);
}

TEST_F(cVorlSpriteTest, CameraFollowsTheDisplayWidth) {
  struct Case {
    int16_t width;
    float viewWidth, viewHeight;
  };
  const Case cases[] = {{640, 6.4f, 4.8f}, {800, 8, 6}, {1024, 10.24f, 7.68f}, {1280, 12.8f, 9.6f}, {1600, 16, 12}};
  for (const Case& c : cases) {
    // Set before the batch is made, since the batch takes its camera from this width.
    g_Vorl->m_Width = c.width;
    cVorlSprite batch;
    ASSERT_TRUE(batch.Create());
    EXPECT_FLOAT_EQ(batch.GetViewHeight(), c.viewHeight);
    EXPECT_NEAR(batch.GetProjection()._11, 2 / c.viewWidth, 1e-6) << c.width;
    EXPECT_NEAR(batch.GetProjection()._22, 2 / c.viewHeight, 1e-6) << c.width;
    // The eye looks down +z at the middle of the view.
    EXPECT_NEAR(batch.GetView()._41, -c.viewWidth / 2, 1e-5) << c.width;
    EXPECT_NEAR(batch.GetView()._42, -c.viewHeight / 2, 1e-5) << c.width;
    // The eye stands at z = -10, so a sprite at the first depth of 10 is 20 units in front of it.
    EXPECT_NEAR(batch.GetView()._43, 10.0f, 1e-5) << c.width;
  }
  g_Vorl->m_Width = 1152;  // no camera for other widths
  cVorlSprite other;
  ASSERT_TRUE(other.Create());
  // Create still succeeds, but the view height is 0 and the projection has the 1 of an identity
  // matrix in _11.
  EXPECT_FLOAT_EQ(other.GetViewHeight(), 0.0f);
  EXPECT_FLOAT_EQ(other.GetProjection()._11, 1.0f);
}

TEST_F(cVorlSpriteTest, DeviceLossReleasesTheBufferAndResetMakesItAgain) {
  ASSERT_TRUE(sprite.Create());
  const size_t withBuffer = null->live_objects();
  sprite.OnDeviceLost();
  EXPECT_FALSE(sprite.IsCreated());
  // Only the vertex buffer goes; the device and the textures stay alive.
  EXPECT_EQ(null->live_objects(), withBuffer - 1);
  Add(0, RECT{0, 0, 4, 4}, 0, 0);  // nothing to draw with
  EXPECT_EQ(Draws().size(), 0u);
  sprite.OnDeviceReset();
  EXPECT_TRUE(sprite.IsCreated());
  EXPECT_EQ(null->live_objects(), withBuffer);

  // TearDown calls sprite.Release before it puts the saved display back, so that call runs with no
  // display set.
  g_Vorl->m_Display = nullptr;  // no display: nothing to create the buffer on
  cVorlSprite orphan;
  EXPECT_FALSE(orphan.Create());
  // Has to return quietly with no buffer and nothing queued.
  orphan.DrawQueue();
}

}  // namespace QM_FILE_LOCAL

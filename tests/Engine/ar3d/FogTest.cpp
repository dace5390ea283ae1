// A view's fog over the null device: the device fog states a draw gets, the modes a device
// supports, the height-band box hysteresis and the texels of the two lookup tables.
#include "RenderStateFixture.h"

#include "Engine/ar3d/ColorRGBA.h"
#include "Engine/ar3d/Fog.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"

#include <gtest/gtest.h>

#include <cstring>

namespace QM_FILE_LOCAL {

float as_float(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

class FogTest : public RenderStateFixture {
protected:
  void SetUp() override {
    RenderStateFixture::SetUp();
    view.init();
  }
  void TearDown() override {
    view.release();
    RenderStateFixture::TearDown();
  }

  // The applied render flags and mode of the draw that asks for fog.
  static void draw_with(uint32_t flags, int32_t render_mode) {
    RenderDevice::applied_states.flags = flags;
    RenderDevice::applied_states.render_mode = render_mode;
  }

  DWORD state(D3DRENDERSTATETYPE s) { return device_state().render[s]; }

  // A lookup texture of our own in place of the creation hook, which makes none.
  IDirect3DTexture9* texture(UINT width, UINT height) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(RenderDevice::device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
              D3D_OK);
    return t;
  }

  uint32_t texel(IDirect3DTexture9* t, int x, int y) {
    D3DLOCKED_RECT r;
    if (FAILED(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
    const uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.pBits) + y * r.Pitch)[x];
    t->UnlockRect(0);
    return v;
  }

  View view;
};

TEST_F(FogTest, DeviceFogStatesMatchTheView) {
  const ColorRGBA grey(0x40, 0x50, 0x60, 0xFF);
  view.enable_fog(true);
  view.set_fog_mode(FOG_DEVICE);
  view.set_fog_range(100.0f, 900.0f);
  view.set_fog_color(&grey);
  EXPECT_EQ(view.get_render_flags() & 2u, 2u);

  ASSERT_NE(VertexShaderSystem::instance(), nullptr);
  VertexShaderSystem::instance()->dirty = 0;
  draw_with(view.get_render_flags(), 1);
  view.apply_fog(8);  // device fog needs no free texture stage
  EXPECT_EQ(VertexShaderSystem::instance()->dirty, 0x200u) << "the shaders' fog constant follows";
  EXPECT_EQ(state(D3DRS_FOGENABLE), 1u);
  EXPECT_EQ(state(D3DRS_FOGCOLOR), 0xFF405060u);
  EXPECT_EQ(as_float(state(D3DRS_FOGSTART)), 100.0f);
  EXPECT_EQ(as_float(state(D3DRS_FOGEND)), 900.0f);
  EXPECT_EQ(state(D3DRS_FOGVERTEXMODE), static_cast<DWORD>(D3DFOG_LINEAR));
  EXPECT_EQ(state(D3DRS_FOGTABLEMODE), static_cast<DWORD>(D3DFOG_NONE));
  EXPECT_EQ(state(D3DRS_RANGEFOGENABLE), (RenderDevice::caps.RasterCaps & D3DPRASTERCAPS_FOGRANGE) ? 1u : 0u);

  // Additive modes fog to black; the fog keeps its own colour.
  for (int32_t mode : {34, 35}) {
    draw_with(2, mode);
    view.apply_fog(0);
    EXPECT_EQ(state(D3DRS_FOGCOLOR), 0u) << mode;
    EXPECT_EQ(view.fog->fog_color, 0xFF405060u);
  }
  RenderDevice::vertex_shader_bound = 1;
  draw_with(2, 1);
  view.apply_fog(0);
  RenderDevice::vertex_shader_bound = 0;
  EXPECT_EQ(state(D3DRS_FOGVERTEXMODE), static_cast<DWORD>(D3DFOG_NONE)) << "a vertex shader writes its own fog";
  EXPECT_EQ(state(D3DRS_FOGCOLOR), 0xFF405060u);

  // A draw that wants no fog, or one with the 0x800 flag, switches device fog off.
  draw_with(0, 1);
  view.apply_fog(0);
  EXPECT_EQ(state(D3DRS_FOGENABLE), 0u);
  EXPECT_EQ(view.fog->device_fog_on, 0);
  draw_with(2, 1);
  view.apply_fog(0);
  draw_with(0x802, 1);
  view.apply_fog(0);
  EXPECT_EQ(state(D3DRS_FOGENABLE), 0u);

  // The frame start sends the fog's own switch again, whatever others set in between.
  draw_with(2, 1);
  view.apply_fog(0);
  RenderDevice::device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  view.fog->begin_frame();
  EXPECT_EQ(state(D3DRS_FOGENABLE), 1u);
  draw_with(0, 0);
}

TEST_F(FogTest, UnsupportedModesSetNothingOrSwitchTheStageOff) {
  EXPECT_EQ(Fog::supported_modes(), FOG_DEVICE | FOG_RAMP | FOG_HEIGHT_BAND);
  const D3DCAPS9 caps = RenderDevice::caps;
  Fog& fog = *view.fog;
  draw_with(2, 1);

  // Supported but without lookup textures (the creation hook makes none): modes 4 and 8 bind nothing.
  mark();
  fog.apply(FOG_RAMP, 1, 0, 0, 0);
  fog.apply(FOG_HEIGHT_BAND, 1, 0, 0, 50);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(fog.ramp, nullptr);

  // Table fog only: no device fog at all.
  RenderDevice::caps.RasterCaps = (RenderDevice::caps.RasterCaps & ~D3DPRASTERCAPS_FOGVERTEX) | D3DPRASTERCAPS_FOGTABLE;
  RenderDevice::caps.TextureCaps &= ~D3DPTEXTURECAPS_ALPHA;
  EXPECT_EQ(Fog::supported_modes(), 0);
  mark();
  fog.apply(FOG_DEVICE, 0, 0, 0, 0);
  fog.apply(FOG_RAMP, -1, 0, 0, 0);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(fog.device_fog_on, 0);
  fog.apply(FOG_RAMP, 2, 0, 0, 0);
  EXPECT_EQ(writes(),
            (std::vector<std::string>{T(2, D3DTSS_COLOROP, D3DTOP_DISABLE), T(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE)}));
  RenderDevice::caps = caps;
  draw_with(0, 0);
}

TEST_F(FogTest, SetBandKeepsTheTableBoxWithinItsHysteresis) {
  struct Case {
    const char* what;
    float density;  // 0.005 keeps the band values as they are
    D3DVECTOR min, max;
    bool replaced;
  } cases[] = {
      {"same band values, doubled box", 0.005f, {0, 0, 0}, {2000, 2000, 200}, false},
      {"height span 100 to 80", 0.006f, {0, 0, 10}, {1000, 1000, 90}, false},
      {"height span 100 to 70", 0.007f, {0, 0, 15}, {1000, 1000, 85}, true},
      {"below the box", 0.008f, {0, 0, -1}, {1000, 1000, 100}, true},
      {"above the box", 0.009f, {0, 0, 0}, {1000, 1000, 101}, true},
      {"wider by a third", 0.010f, {0, 0, 0}, {1400, 1400, 100}, true},
  };
  for (const Case& c : cases) {
    Fog fog;
    fog.init();
    fog.set_band(0xFF0000FF, 0.005f, 10.0f, 50.0f, D3DVECTOR{0, 0, 0}, D3DVECTOR{1000, 1000, 100});
    ASSERT_EQ(fog.box_high, 100.0f);
    const float extent = fog.box_extent;
    fog.table_valid = 1;
    fog.set_band(0xFF0000FF, c.density, 10.0f, 50.0f, c.min, c.max);
    EXPECT_EQ(fog.box_low != 0.0f || fog.box_high != 100.0f || fog.box_extent != extent, c.replaced) << c.what;
    EXPECT_EQ(fog.table_valid, c.density == 0.005f ? 1 : 0) << c.what;
  }
}

TEST_F(FogTest, FillTableGivesTheBandRows) {
  Fog& fog = *view.fog;
  // Box heights 0..400 in 8 rows of 50, extent 400, 8 columns: k = 0.002 * 400 / 8 = 0.1.
  fog.table = texture(8, 8);
  fog.table_width = fog.table_height = 8;
  fog.set_band(0xFF123456, 0.002f, 100.0f, 200.0f, D3DVECTOR{0, 0, 0}, D3DVECTOR{0, 0, 400});
  ASSERT_EQ(fog.box_extent, 400.0f);
  struct Case {
    float viewer;
    int row;  // height row * 50
    int column;
    uint32_t alpha;
  } cases[] = {
      {150, 3, 3, 76},   // inside the band, a band row rises by k: 0.3
      {150, 2, 5, 127},  // band bottom row: 0.5
      {150, 6, 3, 25},   // above the band: (T - Z) k / (h - Z) = 0.1 / 3 per column
      {150, 0, 3, 25},   // below the band: (Z - B) k / (Z - h) likewise
      {500, 6, 7, 0},    // viewer above the band, a row above it: no fog
      {500, 0, 7, 20},   // -0.06 + 7 * 0.02 = 0.08
      {50, 1, 7, 0},     // viewer below the band, a row below it: no fog
      {50, 3, 7, 76},    // -0.05 + 7 * 0.05 = 0.3
  };
  for (const Case& c : cases) {
    ASSERT_EQ(fog.fill_table(c.viewer), 1);
    EXPECT_EQ(fog.table_valid, 1);
    EXPECT_EQ(fog.last_viewer_z, c.viewer);
    EXPECT_EQ(texel(fog.table, c.column, c.row), c.alpha << 24 | 0x123456u)
        << "viewer " << c.viewer << " row " << c.row << " column " << c.column;
  }

  // Bound once while the viewer stays; a new height refills before the draw.
  draw_with(2, 1);
  mark();
  fog.apply(FOG_HEIGHT_BAND, 1, 0, 0, 150);
  fog.apply(FOG_HEIGHT_BAND, 1, 0, 0, 150);
  int set_texture = 0;
  for (const d3d9null::CallRecord& r : null_device()->log()) set_texture += r.call == d3d9null::Call::SetTexture;
  EXPECT_EQ(set_texture, 1);
  EXPECT_EQ(texel(fog.table, 3, 3), 76u << 24 | 0x123456u);
  fog.apply(FOG_HEIGHT_BAND, 1, 0, 0, 500);
  EXPECT_EQ(fog.last_viewer_z, 500.0f);
  RenderDevice::set_stage_texture(RenderDevice::device, 1, nullptr);

  // A lock that fails leaves the table not valid, for the next draw to refill.
  D3DLOCKED_RECT held;
  ASSERT_EQ(fog.table->LockRect(0, &held, nullptr, 0), D3D_OK);
  EXPECT_EQ(fog.fill_table(150), 0);
  EXPECT_EQ(fog.table_valid, 0);
  fog.table->UnlockRect(0);
  draw_with(0, 0);
}

TEST_F(FogTest, FillRampRunsToAlpha253) {
  Fog& fog = *view.fog;
  fog.ramp = texture(128, 1);
  fog.set_params(0xFF0A0B0C, 0, 100);
  ASSERT_EQ(fog.fill_ramp(), 1);
  EXPECT_EQ(fog.ramp_valid, 1);
  const int columns[] = {0, 1, 2, 3, 127};
  const uint32_t alphas[] = {0, 1, 3, 5, 253};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(texel(fog.ramp, columns[i], 0), alphas[i] << 24 | 0x0A0B0Cu);
  fog.set_params(0xFF0A0B0D, 0, 100);
  EXPECT_EQ(fog.ramp_valid, 0) << "a new colour needs a new ramp";
}

}  // namespace QM_FILE_LOCAL

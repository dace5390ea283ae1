// The named vertex-shader constants: the table, and the groups the full update writes into a
// linked shader of the demo shader set, group by group as their inputs change.
#include "ShaderDirFixture.h"

#include "Engine/ar3d/VertexShaderConstants.h"
#include "Engine/ar3d/VertexShaderSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace QM_FILE_LOCAL {

using Floats = std::vector<float>;

// SetRenderState takes a DWORD, and the fog distances go through it as the raw bits of a float. A
// numeric cast would turn 10.0f into the integer 10, which is a different bit pattern.
DWORD float_bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof(d));
  return d;
}

TEST(VertexShaderConstantTable, InfoGivesKindAndRegistersOfKnownIdsOnly) {
  struct Case {
    int32_t id;
    bool known;
    int16_t kind, count;
  } cases[] = {{0, true, 3, 1},  {1, true, 3, 4},   {13, true, 3, 120}, {16, true, 2, 1},  {21, true, 3, 4},
               {30, true, 3, 2}, {65, true, 3, 54}, {68, true, 3, 1},   {-1, false, 0, 0}, {69, false, 0, 0}};
  // The ids -1 and 69 lie just outside the known range of 0 to 68. For those only the return value
  // is checked, since kind and count mean nothing there.
  for (const Case& c : cases) {
    int16_t kind = 0, count = 0;
    EXPECT_EQ(vertex_shader_constant_info(c.id, &kind, &count), c.known) << c.id;
    if (!c.known) continue;
    EXPECT_EQ(kind, c.kind) << c.id;
    EXPECT_EQ(count, c.count) << c.id;
  }
  EXPECT_EQ(vs_constant_id("texture_transform_7"), 60);
  // The lookup goes by the exact spelling in the table, and a name that is not there gives -1.
  EXPECT_EQ(vs_constant_id("term_multpliers"), VSC_TERM_MULTIPLIERS);
  EXPECT_EQ(vs_constant_id("nothing"), -1);
}

// Turns lighting on and offers point_lights to fill the device's lights and the RenderDevice slots
// together. The tests select a shader entry, apply its constants and read the registers back.
class VertexShaderConstantsTest : public ShaderDirFixture {
protected:
  void SetUp() override {
    // The base runs first, so that the lighting state is set on the device it leaves in place.
    ShaderDirFixture::SetUp();
    dev()->SetRenderState(D3DRS_LIGHTING, TRUE);
  }
  IDirect3DDevice9* dev() { return RenderDevice::device; }

  // Point lights in device slots 0.., at the given distances along x from the origin.
  void point_lights(std::initializer_list<float> distances) {
    int slot = 0;
    for (float d : distances) {
      D3DLIGHT9& l = lights_[slot];
      l = D3DLIGHT9{};
      l.Type = D3DLIGHT_POINT;
      l.Position = {d, 0, 0};
      // Range and red both follow the distance, so a register value tells which light it came
      // from: a light at 10 has range 110.
      l.Range = 100.0f + d;
      l.Attenuation0 = 1.0f;
      l.Diffuse = {d / 100.0f, 0, 0, 1};
      dev()->SetLight(static_cast<DWORD>(slot), &l);
      // The slot keeps a pointer, not a copy, so the light has to live in the fixture's array and
      // not in a local. A test may then change lights_ directly, but must call SetLight again for
      // the device to see it.
      RenderDevice::light_slots[slot] = &l;
      ++slot;
    }
    RenderDevice::light_slot_count = static_cast<uint32_t>(slot);
  }

  // Storage behind the light slots; it bounds point_lights to eight distances.
  D3DLIGHT9 lights_[8] = {};
};

TEST_F(VertexShaderConstantsTest, FogRangeIsWrittenOnlyWhenItsGroupIsDirty) {
  VertexShaderSystem vss;
  VertexShaderEntry* e = vss.select(7, 0, 0, RF_FOG_2, 1, RenderDevice::stage_cache, 0);
  ASSERT_NE(e, nullptr);
  // A negative register means that the linked shader does not use the constant, so there would be
  // nothing to read back.
  ASSERT_GE(e->registers[VSC_FOG_CONSTANT], 0);
  dev()->SetRenderState(D3DRS_FOGSTART, float_bits(10.0f));
  dev()->SetRenderState(D3DRS_FOGEND, float_bits(110.0f));
  vss.dirty = VS_DIRTY_FOG;
  vss.apply_constants(e);
  // The four values are start, end, 1 / (end - start) and -start / (end - start). For 10 to 110
  // the last two are 1 / 100 = 0.01 and -10 / 100 = -0.1, so z * 0.01 - 0.1 runs from 0 at the
  // start to 1 at the end.
  const Floats fog = floats(e, VSC_FOG_CONSTANT);
  EXPECT_FLOAT_EQ(fog[0], 10.0f);
  EXPECT_FLOAT_EQ(fog[1], 110.0f);
  EXPECT_FLOAT_EQ(fog[2], 0.01f);
  EXPECT_FLOAT_EQ(fog[3], -0.1f);
  EXPECT_EQ(vss.dirty & VS_DIRTY_FOG, 0u);

  // A new range reaches the shader only once the fog group is marked again.
  dev()->SetRenderState(D3DRS_FOGEND, float_bits(210.0f));
  vss.apply_constants(e);
  EXPECT_FLOAT_EQ(floats(e, VSC_FOG_CONSTANT)[1], 110.0f);
  vss.dirty |= VS_DIRTY_FOG;
  vss.apply_constants(e);
  EXPECT_FLOAT_EQ(floats(e, VSC_FOG_CONSTANT)[1], 210.0f);
}

TEST_F(VertexShaderConstantsTest, FivePointLightsKeepTheNearestFourAndCountThem) {
  // Given out of order, so that slot order cannot pass for distance order.
  point_lights({50, 10, 40, 20, 30});
  VertexShaderSystem vss;
  VertexShaderEntry* e = vss.select(7, 0, 0, 0, -1, RenderDevice::stage_cache, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->lighting && e->point_lights);
  ASSERT_GE(e->registers[VSC_POINT_LIGHT_POSITION], 0);
  vss.dirty = 0xFFFFFFFFu;
  vss.apply_constants(e);
  // The first integer is the light count. The 0 and 1 after it are the start and step of a
  // Direct3D 9 loop register.
  EXPECT_EQ(ints(e, VSC_ACCOUNT_POINT_LIGHT), (std::vector<int>{4, 0, 1, 0}));
  const Floats pos = floats(e, VSC_POINT_LIGHT_POSITION, 4);
  const float nearest[4] = {10, 20, 30, 40};
  // Each light takes one register of four floats, so the x of light n is at 4 * n.
  for (int n = 0; n < 4; ++n) EXPECT_FLOAT_EQ(pos[4 * n], nearest[n]) << n;
  const Floats att = floats(e, VSC_POINT_LIGHT_ATTENUATION, 4);
  EXPECT_FLOAT_EQ(att[0], 1.0f);
  EXPECT_FLOAT_EQ(att[3], 110.0f);  // the range of the nearest
  // The fifth went nowhere: the register after the constant is untouched.
  float after[4] = {};
  // Read straight from the device because this register lies past the constant's four. A fifth
  // position written here would put 50 in its x.
  null_device()->GetVertexShaderConstantF(static_cast<UINT>(e->registers[VSC_POINT_LIGHT_POSITION] + 4), after, 1);
  EXPECT_NE(after[0], 50.0f);
  EXPECT_EQ(vss.dirty & (VS_DIRTY_AMBIENT | VS_DIRTY_DIRECTIONAL | VS_DIRTY_LIGHTS_8 | VS_DIRTY_LIGHTS_10), 0u);
}

TEST_F(VertexShaderConstantsTest, OnVertexShaderOneOnlyTheNearestPointLightCounts) {
  // The caps are static and outlast this test, so they are put back at the end.
  const D3DCAPS9 saved = RenderDevice::caps;
  // Lowered before the system exists, so that both the linking and the update see version 1.1.
  RenderDevice::caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  RenderDevice::caps.MaxVertexShaderConst = 96;
  point_lights({50, 10, 40, 20, 30});
  {
    VertexShaderSystem vss;
    VertexShaderEntry* e = vss.select(7, 0, 0, 0, -1, RenderDevice::stage_cache, 0);
    ASSERT_NE(e, nullptr);
    vss.apply_constants(e);
    EXPECT_EQ(ints(e, VSC_ACCOUNT_POINT_LIGHT), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_FLOAT_EQ(floats(e, VSC_POINT_LIGHT_POSITION)[0], 10.0f);
  }
  RenderDevice::caps = saved;
}

TEST_F(VertexShaderConstantsTest, WithoutPointLightsTheCountAndFirstAttenuationAreZero) {
  // A shader linked for a point light keeps it when the light goes out.
  point_lights({10, 20});
  // Light 0 becomes directional while light 1 stays a point light, so the shader is linked for
  // both kinds.
  lights_[0].Type = D3DLIGHT_DIRECTIONAL;
  lights_[0].Direction = {0, 0, 1};
  dev()->SetLight(0, &lights_[0]);
  VertexShaderSystem vss;
  VertexShaderEntry* e = vss.select(7, 0, 0, 0, -1, RenderDevice::stage_cache, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->point_lights);
  // Takes the last point light away and leaves the directional one in slot 0.
  RenderDevice::light_slots[1] = nullptr;
  RenderDevice::light_slot_count = 1;
  // The same entry must come back, or the checks below would look at a shader linked without point
  // lights.
  ASSERT_EQ(vss.select(7, 0, 0, 0, -1, RenderDevice::stage_cache, 0), e);
  // Something else in the register first, so that the write shows.
  const float junk[4] = {5, 5, 5, 5};
  vss.set_constant(e, VSC_POINT_LIGHT_ATTENUATION, 0, 1, junk);
  vss.apply_constants(e);
  EXPECT_EQ(ints(e, VSC_ACCOUNT_POINT_LIGHT), (std::vector<int>{0, 0, 1, 0}));
  if (e->registers[VSC_ACCOUNT_SPOT_LIGHT] >= 0) {
    EXPECT_EQ(ints(e, VSC_ACCOUNT_SPOT_LIGHT), (std::vector<int>{0, 0, 1, 0}));
  }
  if (e->registers[VSC_ACCOUNT_DIRECTIONAL_LIGHT] >= 0) {
    EXPECT_EQ(ints(e, VSC_ACCOUNT_DIRECTIONAL_LIGHT), (std::vector<int>{1, 0, 1, 0}));
  }
  ASSERT_GE(e->registers[VSC_POINT_LIGHT_ATTENUATION], 0);
  EXPECT_EQ(floats(e, VSC_POINT_LIGHT_ATTENUATION), (Floats{0, 0, 0, 0}));
}

// Directional lights go in order of how much they face along the view's depth axis; their
// order and count are written only while that group is dirty.
TEST_F(VertexShaderConstantsTest, DirectionalLightsAreOrderedByFacingWhileTheirGroupIsDirty) {
  // The order goes by the signed value, not the magnitude, so -0.5 comes last, behind 0.2.
  const float facing[3] = {0.2f, 0.9f, -0.5f};
  for (int i = 0; i < 3; ++i) {
    lights_[i] = D3DLIGHT9{};
    lights_[i].Type = D3DLIGHT_DIRECTIONAL;
    lights_[i].Direction = {0, 0, facing[i]};
    dev()->SetLight(static_cast<DWORD>(i), &lights_[i]);
    RenderDevice::light_slots[i] = &lights_[i];
  }
  RenderDevice::light_slot_count = 3;
  VertexShaderSystem vss;
  VertexShaderEntry* e = vss.select(7, 0, 0, 0, -1, RenderDevice::stage_cache, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_GE(e->registers[VSC_DIRECTIONAL_LIGHT_DIRECTION], 0);
  // No dirty bit is set by hand: the first update with a new system must already write the lights.
  vss.apply_constants(e);
  const Floats dirs = floats(e, VSC_DIRECTIONAL_LIGHT_DIRECTION, 3);
  // The z of light n is at 4 * n + 2, hence 2, 6 and 10.
  EXPECT_FLOAT_EQ(dirs[2], 0.9f);
  EXPECT_FLOAT_EQ(dirs[6], 0.2f);
  EXPECT_FLOAT_EQ(dirs[10], -0.5f);
  if (e->registers[VSC_ACCOUNT_DIRECTIONAL_LIGHT] >= 0) {
    EXPECT_EQ(ints(e, VSC_ACCOUNT_DIRECTIONAL_LIGHT), (std::vector<int>{3, 0, 1, 0}));
  }
  // A light turned round is not re-sorted until the group is marked.
  lights_[2].Direction = {0, 0, 1.0f};
  dev()->SetLight(2, &lights_[2]);
  vss.apply_constants(e);
  EXPECT_FLOAT_EQ(floats(e, VSC_DIRECTIONAL_LIGHT_DIRECTION)[2], 0.9f);
  vss.dirty |= VS_DIRTY_DIRECTIONAL;
  vss.apply_constants(e);
  // The light from slot 2 now faces most and moves to the front.
  EXPECT_FLOAT_EQ(floats(e, VSC_DIRECTIONAL_LIGHT_DIRECTION)[2], 1.0f);
}

TEST_F(VertexShaderConstantsTest, DefaultScatteringGivesThePhaseTermsAndIsWrittenOncePerChange) {
  VertexShaderSystem vss;
  VertexShaderEntry* e = vss.select(1, 0, 0, RF_SCATTER, 1, RenderDevice::stage_cache, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_GE(e->registers[VSC_F_HG], 0);
  vss.apply_constants(e);
  // The values fit 1 - g * g, 1 + g and 2 * g. With g = 0.8 they are 0.36, 1.8 and 1.6; with the
  // 0.5 set further down, the first two become 0.75 and 1.5.
  const Floats f = floats(e, VSC_F_HG);
  EXPECT_NEAR(f[0], 0.36f, 1e-6);
  EXPECT_NEAR(f[1], 1.8f, 1e-6);
  EXPECT_NEAR(f[2], 1.6f, 1e-6);
  EXPECT_EQ(f[3], 0.0f);
  EXPECT_EQ(vss.dirty & VS_DIRTY_SCATTERING, 0u);

  ScatteringParameters p;
  ScatteringParameters::set_defaults(&p);
  // This changes only the test's own copy; the system learns of it through
  // set_scattering_parameters, which also marks the group.
  p.values[22] = 0.5f;
  vss.apply_constants(e);
  EXPECT_NEAR(floats(e, VSC_F_HG)[0], 0.36f, 1e-6) << "unchanged parameters are not written again";
  vss.set_scattering_parameters(&p);
  vss.apply_constants(e);
  EXPECT_NEAR(floats(e, VSC_F_HG)[0], 0.75f, 1e-6);
  EXPECT_NEAR(floats(e, VSC_F_HG)[1], 1.5f, 1e-6);
}

// The world, view and projection go out on the first update of a shader and again only after
// the world group is marked; the material goes out every time.
TEST_F(VertexShaderConstantsTest, TransformsFollowTheirDirtyBitsAndMaterialEveryUpdate) {
  VertexShaderSystem vss;
  VertexShaderEntry* e = vss.select(1, 0, 0, RF_FOG_4, 1, RenderDevice::stage_cache, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_GE(e->registers[VSC_WORLDVIEWPROJ], 0);
  // The test sets no view or projection, so the combined matrix is expected to equal this world
  // matrix.
  D3DMATRIX world = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}}};
  dev()->SetTransform(D3DTS_WORLD, &world);
  vss.dirty = 0xFFFFFFFFu;
  vss.apply_constants(e);
  // Transposed: the translation is the fourth component of the first three registers.
  Floats wvp = floats(e, VSC_WORLDVIEWPROJ, 4);
  EXPECT_FLOAT_EQ(wvp[3], 7.0f);
  EXPECT_FLOAT_EQ(wvp[7], 8.0f);
  EXPECT_FLOAT_EQ(wvp[11], 9.0f);
  EXPECT_EQ(vss.dirty & (VS_DIRTY_EYE | VS_DIRTY_VIEW | VS_DIRTY_WORLD), 0u);

  // Counts logged writes that begin exactly at the constant's first register; a longer write
  // starting lower down would not be counted.
  auto writes_to = [&](int id) {
    int n = 0;
    for (const d3d9null::CallRecord& r : null_device()->log())
      n += r.call == d3d9null::Call::SetVertexShaderConstant && r.a == static_cast<DWORD>(e->registers[id]);
    return n;
  };
  world._41 = 70.0f;
  dev()->SetTransform(D3DTS_WORLD, &world);
  // Marked after SetTransform, so the counts cover the next update alone.
  mark();
  vss.apply_constants(e);
  EXPECT_EQ(writes_to(VSC_WORLDVIEWPROJ), 0);
  if (e->registers[VSC_CONSTANT_VALUES] >= 0) {
    EXPECT_EQ(writes_to(VSC_CONSTANT_VALUES), 1);
  }
  EXPECT_FLOAT_EQ(floats(e, VSC_WORLDVIEWPROJ, 4)[3], 7.0f);
  // update_transforms takes no entry and works on the current one, so that has to be set first.
  vss.current = e;
  vss.dirty |= VS_DIRTY_WORLD;
  vss.update_transforms();
  EXPECT_FLOAT_EQ(floats(e, VSC_WORLDVIEWPROJ, 4)[3], 70.0f);
}

}  // namespace QM_FILE_LOCAL

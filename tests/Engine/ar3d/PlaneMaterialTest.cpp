// Plane materials over the null device: the stored record, texture references, the device
// material upload, and the operations a plane applies to all its materials; with the device
// layer's texture memory total and stage count that the drawing code reads.
#include "RenderStateFixture.h"

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureManager.h"
#include "Platform/win32/LittleEndian.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace QM_FILE_LOCAL {

// Fixture for the tests that need textures or the device's call log; the record tests above the
// first use of it work on plain materials and do without a device.
class PlaneMaterialTest : public RenderStateFixture {
protected:
  // Counts over everything the null device's log holds at that moment, so expectations in one test
  // are cumulative: a second upload takes the count from 1 to 2.
  int calls(d3d9null::Call which) {
    int n = 0;
    for (const d3d9null::CallRecord& r : null_device()->log())
      if (r.call == which) ++n;
    return n;
  }
  // The caller owns the one reference the new texture starts with and gives it back through
  // TextureManager::release. A failed create is only recorded as a test failure; the pointer is
  // returned all the same.
  Texture2DImage* texture(int size) {
    Texture2DImage* t = TextureManager::create_2d();
    EXPECT_EQ(t->create(size, size, 1, 11, D3DPOOL_MANAGED, 0), 1);
    return t;
  }
};

// The negative mirror_param and env_map_flag show whether signs survive storing. Texture slots
// stay as init leaves them, so a test that wants one sets it itself.
PlaneMaterial sample() {
  PlaneMaterial m;
  m.init();
  m.diffuse = 0x11223344u;
  m.ambient = 0x55667788u;
  m.specular = 0x99AABBCCu;
  m.emissive = 0xDDEEFF00u;
  m.power = 12.5f;
  m.mirror_param = -7;
  m.reflectivity = 0.25f;
  m.texture_factor = 0x80808080u;
  m.raster_state = 0x1122;
  m.stencil_mode = 0x1000003;
  m.texture_mode = 0x20012;
  m.render_mode = 0x10065;
  m.sampler_mode = 3;
  m.render_layer = 2;
  m.detail_flag = 1;
  m.env_map_flag = -2;
  m.glow_pass = 1;
  return m;
}

TEST(PlaneMaterialRecordTest, The93ByteRecordRoundTripsWithItsFieldsAtTheirOffsets) {
  PlaneMaterial m = sample();
  m.reserved[2] = 1234;  // draw-time bookkeeping: not kept once stored
  // The address is made up, so nothing may follow it: write_record has to emit zeros for the slot,
  // and the slot is nulled again before the comparison.
  m.textures[1] = reinterpret_cast<TextureBase*>(uintptr_t(0x1000));
  // One byte longer than the record and filled with 0xEE, so a write past the end shows, and the
  // zeros expected in the texture slots must really have been written.
  uint8_t bytes[PLANE_MATERIAL_RECORD_SIZE + 1];
  std::memset(bytes, 0xEE, sizeof bytes);
  m.write_record(bytes);
  EXPECT_EQ(bytes[PLANE_MATERIAL_RECORD_SIZE], 0xEE) << "exactly 93 bytes";
  auto u32 = [&](int at) { return le32(bytes + at); };
  EXPECT_EQ(u32(0), 0x11223344u);
  EXPECT_EQ(u32(20), uint32_t(-7));
  EXPECT_EQ(u32(28), 0x80808080u);
  for (int at = 40; at < 56; at += 4) EXPECT_EQ(u32(at), 0u) << "texture slots are stored as zeros";
  EXPECT_EQ(u32(56), 0x20012u);
  EXPECT_EQ(u32(68), 2u);
  EXPECT_EQ(u32(80), 1234u);
  // The low byte of env_map_flag, -2, in two's complement.
  EXPECT_EQ(bytes[90], 0xFE);
  EXPECT_EQ(bytes[92], 1);

  PlaneMaterial back;
  back.init();
  ASSERT_TRUE(back.read_record(bytes, PLANE_MATERIAL_RECORD_SIZE));
  m.textures[1] = nullptr;
  m.reserved[2] = 0;
  EXPECT_TRUE(back.equals(m));

  PlaneMaterial untouched = sample();
  EXPECT_FALSE(untouched.read_record(bytes, PLANE_MATERIAL_RECORD_SIZE - 1));
  EXPECT_TRUE(untouched.equals(sample())) << "a short record changes nothing";
  // The length is ample here, so the null pointer alone has to cause the refusal.
  EXPECT_FALSE(untouched.read_record(nullptr, 200));
}

TEST(PlaneMaterialRecordTest, CopyEqualsAndTheDeviceMaterialRecord) {
  const PlaneMaterial src = sample();
  PlaneMaterial dst;
  dst.init();
  dst.copy(src);
  EXPECT_FALSE(dst.equals(src)) << "detail and environment-map values are the destination's";
  dst.detail_flag = src.detail_flag;
  dst.env_map_flag = src.env_map_flag;
  EXPECT_TRUE(dst.equals(src));
  // equals also looks at the bookkeeping in reserved, so materials with identical colours and
  // modes can still differ.
  dst.reserved[0] = 5;
  EXPECT_FALSE(dst.equals(src));

  D3DMATERIAL9 d;
  src.to_d3d_material(&d);
  // Colours are packed with alpha in the top byte: 0x11223344 gives alpha 0x11, red 0x22 and blue
  // 0x44, each divided by 255.
  EXPECT_FLOAT_EQ(d.Diffuse.a, 0x11 / 255.0f);
  EXPECT_FLOAT_EQ(d.Diffuse.r, 0x22 / 255.0f);
  EXPECT_FLOAT_EQ(d.Diffuse.b, 0x44 / 255.0f);
  EXPECT_FLOAT_EQ(d.Emissive.a, 0xDD / 255.0f);
  EXPECT_FLOAT_EQ(d.Power, 12.5f);
}

TEST_F(PlaneMaterialTest, TextureSlotsHoldOneReferenceEach) {
  Texture2DImage* a = texture(4);
  Texture2DImage* b = texture(4);
  PlaneMaterial m;
  m.init();
  m.set_texture(0, a);
  EXPECT_EQ(a->ref_count, 2);
  m.set_texture(0, a);
  EXPECT_EQ(a->ref_count, 2) << "the texture already in the slot";
  // Replacing a texture drops the slot's reference to the old one (a goes from 2 to 1) and takes
  // one on the new (b from 1 to 2).
  m.set_texture(0, b);
  EXPECT_EQ(a->ref_count, 1);
  EXPECT_EQ(b->ref_count, 2);
  PlaneMaterial copy;
  copy.init();
  // The copy takes its own reference, so each material must let go separately: b goes 3, 2, 1
  // below.
  copy.copy(m);
  EXPECT_EQ(b->ref_count, 3);
  copy.release_textures();
  m.set_texture(0, nullptr);
  EXPECT_EQ(m.textures[0], nullptr);
  EXPECT_EQ(b->ref_count, 1);

  // A plane releases its materials' textures when it is freed.
  Plane* p = new Plane();
  p->init(1, 0);
  ASSERT_TRUE(p->setup(3, 1, 2, 1));
  p->materials[0].set_texture(0, a);
  p->materials[1].set_texture(3, a);
  // The test's own reference plus one for each of the two slots, though both hold the same
  // texture.
  EXPECT_EQ(a->ref_count, 3);
  plane_delete(p);
  EXPECT_EQ(a->ref_count, 1);
  TextureManager::release(a);
  TextureManager::release(b);
}

TEST_F(PlaneMaterialTest, TheDeviceSkipsAMaterialEqualToTheLastOne) {
  PlaneMaterial m = sample();
  D3DMATERIAL9 d;
  m.to_d3d_material(&d);
  mark();
  RenderDevice::set_material(&d);
  RenderDevice::set_material(&d);
  EXPECT_EQ(calls(d3d9null::Call::SetMaterial), 1);
  d.Power = 3.0f;
  RenderDevice::set_material(&d);
  EXPECT_EQ(calls(d3d9null::Call::SetMaterial), 2);
  RenderDevice::rerequest_render_states();  // after a reset the device has its default again
  RenderDevice::set_material(&d);
  EXPECT_EQ(calls(d3d9null::Call::SetMaterial), 3);
}

TEST_F(PlaneMaterialTest, TranslucencyReachesTheLevelsOfDetailAndReflectionSeesNaN) {
  Plane* p = new Plane();
  p->init(1, 0);
  ASSERT_TRUE(p->setup(3, 1, 2, 1));
  // Levels count from 1 but lods from 0, so these land in lods[0] and lods[2]. Level 2 is left
  // unset, a gap make_translucent has to get past.
  for (int level : {1, 3}) {
    Plane* lod = new Plane();
    lod->init_like(p);
    p->set_lod(level, lod);
    ASSERT_TRUE(lod->setup(3, 1, 1, 0));
  }
  p->make_translucent(0x40);
  for (Plane* q : {p, p->lods[0], p->lods[2]}) {
    // The argument becomes the alpha byte over white.
    EXPECT_EQ(q->tint, 0x40FFFFFFu);
    EXPECT_TRUE(q->texture_factor_tint);
    EXPECT_EQ(q->materials[0].render_layer, 2);
    EXPECT_EQ(q->materials[0].render_mode, 1);
    EXPECT_EQ(q->materials[0].raster_state & 0x100, 0x100u);
  }
  p->update_opaque_flag();
  EXPECT_EQ(p->opaque_state, 0);
  EXPECT_FALSE(p->has_pass(1));
  EXPECT_TRUE(p->has_pass(2));
  p->set_stencil_mode(0x2000001);
  EXPECT_EQ(p->materials[1].stencil_mode, 0x2000001u);

  EXPECT_FALSE(p->has_reflective_material());
  // NaN compares false with <, > and ==, so a check written as reflectivity > 0 would miss this
  // material.
  p->materials[1].reflectivity = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(p->has_reflective_material());
  plane_delete(p);
  // Initialised but never set up, so it has no materials to look through.
  Plane none;
  none.init(1, 0);
  EXPECT_FALSE(none.has_reflective_material());
}

TEST_F(PlaneMaterialTest, TotalTextureMemoryCountsNamedAndUnnamedTexturesOnce) {
  // Totals are compared with this starting value because the manager may already be counting other
  // textures. The two added here come to 64 + 256 = 320 bytes, at four bytes a pixel.
  const uint32_t before = TextureManager::get_total_memory();
  Texture2DImage* a = texture(4);
  Texture2DImage* b = texture(8);
  b->set_name("plane_total_memory");
  EXPECT_EQ(TextureManager::get_total_memory(), before + 4 * 4 * 4 + 8 * 8 * 4);
  TextureManager::release(a);
  TextureManager::release(b);
  EXPECT_EQ(TextureManager::get_total_memory(), before + 4 * 4 * 4 + 8 * 8 * 4)
      << "textures waiting in the keep-alive cache still count, once";
}

}  // namespace QM_FILE_LOCAL

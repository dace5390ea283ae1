// The mesh sections of animated models over a null device with a texture folder: what each
// skinned version and the rigid form make of the plane and its skin, the layout chosen for the
// device, and refusals of damaged sections without reading past them or leaking.
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ilib/FileMem.h"
#include "MeshSectionFixture.h"
#include "MeshSectionBytes.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

using mesh_bytes::Bytes;

using texture_test::MeshSectionFixture;
using texture_test::solid_tga;

// One bone's pull on a vertex. The position and normal are given relative to that bone, so posing
// moves them by the bone's frame and then blends the results by weight.
struct Influence {
  int32_t bone;
  float weight;
  D3DVECTOR pos, normal;
};
// The influence list may be empty; its size is written as the count, so such a vertex stores a
// count of 0 and no influence records.
struct SkinnedVertex {
  float u, v;
  std::vector<Influence> influences;
};
// One material's share of a section. Strip indices are relative to the block's own first vertex,
// and a texture of -1 names no table entry.
struct SkinnedBlock {
  std::vector<uint16_t> strip;  // s + 2 indices, or none
  std::vector<SkinnedVertex> vertices;
  int32_t texture = -1;
};

// Four vertices over three bones: one influence, two, none, and three.
SkinnedBlock four_vertices(std::vector<uint16_t> strip = {0, 1, 2, 3}, int32_t texture = -1) {
  // The weights are deliberately not normalized: the second vertex stores 1 and 3, which the
  // reader has to turn into 0.25 and 0.75. The highest bone named is 2, so a section built from
  // this needs at least three frames to be valid.
  return {strip,
          {{0.0f, 0.5f, {{0, 1.0f, {1, 0, 0}, {0, 0, 1}}}},
           {0.25f, 0.5f, {{1, 1.0f, {0, 2, 0}, {0, 1, 0}}, {2, 3.0f, {0, 0, 3}, {1, 0, 0}}}},
           {0.5f, 0.5f, {}},
           {0.75f, 0.5f, {{2, 1.0f, {4, 0, 0}, {0, 0, 1}}, {1, 1.0f, {}, {}}, {0, 2.0f, {}, {}}}}},
          texture};
}

// Writes a version 500 or 501 section in file order: header, bounds, blocks, texture table,
// extension blocks, end tag. Nothing is checked here, so a test can pass too few frames or a bad
// index and get a damaged section with otherwise correct framing.
std::string skinned_50x(int32_t version, int32_t frames, const std::vector<SkinnedBlock>& blocks,
                        const std::vector<std::string>& textures = {}, const std::string& extensions = "") {
  Bytes b;
  b.i32(version).i32(frames).i32(static_cast<int32_t>(blocks.size())).i32(static_cast<int32_t>(textures.size()));
  // These are the stored centre (1, 2, 3) and size 8 of the bounds; the skin is expected to report
  // a radius of 4 from them.
  b.i32(0).fs({1, 2, 3, 8});
  for (const SkinnedBlock& k : blocks) {
    // A strip of n indices is n - 2 triangle steps, so {0, 1, 2, 3} is stored as 2. An empty strip
    // must be written as 0, not as -2.
    b.i32(k.strip.empty() ? 0 : static_cast<int32_t>(k.strip.size()) - 2).i32(static_cast<int32_t>(k.vertices.size()));
    b.fs({1, 0.2f, 0.2f, 0.2f}).fs({1, 0.5f, 0.5f, 0.5f}).fs({1, 0, 0, 0}).fs({0, 0, 0, 0}).i32(k.texture);
    for (uint16_t i : k.strip) b.u16(i);
    for (const SkinnedVertex& v : k.vertices) {
      b.fs({v.u, v.v});
      // Version 501 differs from 500 only by these three colour floats per vertex. The reader has
      // to step over them at the right place or every later field of the vertex shifts by 12
      // bytes.
      if (version == 501) b.fs({1, 0, 0});
      // The extra word sits between the influence count and the first influence. Its odd value
      // makes a reader that fails to skip it take 0x5EED for a bone, which the frame count then
      // rules out.
      b.i32(1).i32(static_cast<int32_t>(v.influences.size())).i32(0x5EED);  // one extra word
      for (const Influence& in : v.influences) b.i32(in.bone).fs({in.weight}).vec(in.pos).vec(in.normal);
    }
  }
  // The zero after the 20-byte name is the size of an embedded image, so the texture has to come
  // from the folder.
  for (const std::string& t : textures) b.name20(t).i32(0);
  b.s += extensions;
  b.i32(0);  // the tag that ends the extension blocks
  return b.s;
}

// Version 0: one triangle over three vertices of bones 0, 1 and 2; corner k names coordinate
// k + 1 of four (u = its index).
std::string skinned_0(int32_t frames, int32_t texture = 0) {
  Bytes b;
  b.i32(0).i32(frames).i32(1).i32(1).i32(3).i32(4).i32(0);
  b.i32(1).fs({0.1f, 0.2f, 0.3f}).fs({0.5f, 0.5f, 0.5f}).fs({0, 0, 0}).i32(texture);
  // Each corner is a pair of vertex and coordinate index: (0, 1), (1, 2), (2, 3). Coordinate 0 is
  // left unused, so a reader that took the vertex number for the coordinate would get a different
  // u.
  b.u16(0).u16(1).u16(1).u16(2).u16(2).u16(3);
  b.name20("rock.tga").i32(0);
  for (int i = 0; i < 4; ++i) b.fs({static_cast<float>(i), 1});
  // Vertex i has one influence, on bone i, at (0, 4i, 0) with weight 1. Version 0 stores the
  // position before the weight, has no normal, and puts the extra word after the influence.
  for (int i = 0; i < 3; ++i) b.i32(1).i32(1).i32(i).fs({0, static_cast<float>(4 * i), 0, 1}).i32(0x5EED);
  return b.s;
}

// Version 50: the same triangle, with coordinates per vertex; bone i at distance 2i.
std::string skinned_50(int32_t frames, int32_t texture) {
  Bytes b;
  b.i32(50).i32(frames).i32(1).i32(1).i32(0);
  b.i32(1).i32(3).fs({0.1f, 0.2f, 0.3f}).fs({0.5f, 0.5f, 0.5f}).fs({0, 0, 0}).i32(texture);
  b.u16(0).u16(1).u16(2);
  // Here the weight comes before the position and the extra word before the influence, the reverse
  // of version 0 in both. There is again no stored normal.
  for (int i = 0; i < 3; ++i)
    b.fs({i / 4.0f, 0}).i32(1).i32(1).i32(0x5EED).i32(i).fs({1}).fs({static_cast<float>(2 * i), 0, 0});
  b.name20("glass.tga").i32(0);
  return b.s;
}

// The rigid form: one material over textures rock and bark, three vertices on bone `bone`.
std::string rigid(int32_t bone = 1, int16_t env = 0) {
  // This form carries neither a version nor a frame count. The plane must already have its bone
  // frames from setup() before the section is read, or the bone check refuses it.
  Bytes b;
  // One material and two textures, then the bounds with a stored size of 6, from which a radius of
  // 3 is expected.
  b.i32(1).i32(2).fs({0, 0, 1, 6}).name20("rock.tga").name20("bark");
  b.i32(1).i32(3).fs({0, 0, 0, 0}).fs({1, 0.5f, 0.5f, 0.5f}).fs({1, 1, 1, 1}).fs({0, 0, 0, 0});
  b.i32(0).i32(1);                           // slot 0 rock, slot 1 bark
  b.i32(-1).i32(0);                          // no alpha
  b.i32(-1).i32(0).u8(1);                    // black specular, two-sided
  b.u16(1).u16(static_cast<uint16_t>(env));  // detail from slot 0
  // The name is present only when the flag before it is nonzero, so the record's length depends on
  // the flag.
  if (env) b.name20("");
  b.u16(0).u16(1).u16(2);
  // Vertex i has point A at (i, 0, 0) and point B at (i, 1, 0), then one bone for both, the
  // normal, and u = i / 2. Vertex 2 therefore ends up with u = 1.
  for (int i = 0; i < 3; ++i)
    b.fs({static_cast<float>(i), 0, 0}).fs({static_cast<float>(i), 1, 0}).i32(bone).fs({0, 0, 1}).fs({i / 2.0f, 1});
  return b.s;
}

// Mirrors vertex layout 1: 12 + 12 + 4 + 8 = 36 bytes with no padding. It is laid over the plane's
// raw vertex memory, so field order and sizes must match that layout exactly.
struct V1 {
  D3DVECTOR pos, normal;
  uint32_t diffuse;
  float u, v;
};
// Mirrors layout 7, which the device skins: two influence slots of position, normal, bone and
// weight, 72 bytes in all. The bone fields hold three times the bone number, the first of its
// registers.
struct V7 {
  D3DVECTOR pos[2], normal[2];
  uint16_t bone[2];
  float weight[2];
  uint32_t diffuse;
  float u, v;
};
// Mirrors layout 10 of the rigid form, 52 bytes. The same bone is held twice: bone_field is three
// times the bone number and bone is the number itself.
struct V10 {
  D3DVECTOR a, b, normal;
  uint16_t bone_field, bone;
  uint32_t diffuse;
  float u, v;
};

// The tolerance is absolute, which suits the small coordinates used here; values in the thousands
// would need a wider one.
void expect_vec(const D3DVECTOR& a, const D3DVECTOR& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// The tests change static device settings that outlive a single test, so each one is saved before
// the test and put back after it.
class PlaneMeshSkinnedTest : public MeshSectionFixture {
protected:
  void SetUp() override {
    MeshSectionFixture::SetUp();
    saved_skinning = RenderDevice::vs_skinning;
    saved_bones = VertexShaderSystem::max_bone_count;
    saved_shaders = RenderDevice::hw_vertex_shaders;
    saved_bump = RenderDevice::bump_mapping;
  }
  // The plane and the skin give up what they hold before the base fixture is torn down, and so
  // while the device and textures they were loaded with still exist.
  void TearDown() override {
    plane.destroy();
    skin.clear();
    RenderDevice::vs_skinning = saved_skinning;
    VertexShaderSystem::max_bone_count = saved_bones;
    RenderDevice::hw_vertex_shaders = saved_shaders;
    RenderDevice::bump_mapping = saved_bump;
    MeshSectionFixture::TearDown();
  }
  // Returns the reader's own result, 1 for a section accepted and 0 for one refused. The hardware
  // argument only asks for device skinning; the device settings and the frame count can still turn
  // it down.
  int read(Plane& p, SkinMesh& s, const std::string& bytes, bool hardware = false) {
    return read_section("unit.sec", bytes, [&](FileMem* f) { return p.read_skinned_mesh(f, &s, hardware, 0); });
  }
  int read_rigid(Plane& p, SkinMesh& s, const std::string& bytes) {
    return read_section("rigid.sec", bytes, [&](FileMem* f) { return p.read_rigid_mesh(f, &s, 0); });
  }
  // V must be the struct that mirrors the plane's current layout, as nothing here checks it. The
  // step comes from the plane's stride and not from sizeof(V), and i must be below the vertex
  // count.
  template <class V>
  static V* vertex(Plane& p, int i) {
    int stride = 0;
    return reinterpret_cast<V*>(static_cast<uint8_t*>(p.get_vertices(&stride)) + i * stride);
  }
  static std::string all_lines() {
    std::string out;
    for (const std::string& l : texture_test::log_lines()) out += l + "\n";
    return out;
  }
  // What a refused read may leave: triangles that name filled vertices only, and no more skin
  // records than vertices.
  static bool consistent(const Plane& p, const SkinMesh& s) {
    // With a triangle count of 0 the loop never touches the index array, so this also works for a
    // plane refused before its triangles were set up.
    for (int t = 0; t < 3 * p.triangle_count; ++t)
      if (p.triangles[t] >= p.vertex_count) return false;
    return s.vertex_count() <= p.vertex_count;
  }

  SkinMesh skin;
  int saved_skinning = 0, saved_bones = 0, saved_shaders = 0, saved_bump = 0;
};

TEST_F(PlaneMeshSkinnedTest, Version500FillsTheSkinAndKeepsTheStrips) {
  // The block's texture 0 names the first table entry, and rock.tga is looked up without its
  // extension.
  const std::string bytes = skinned_50x(500, 3, {four_vertices({0, 1, 2, 3}, 0)}, {"rock.tga"});
  plane.world_space = 1;  // as a plane posed before
  ASSERT_EQ(read(plane, skin, bytes), 1);
  EXPECT_EQ(plane.world_space, 0) << "fresh vertices are not posed";
  EXPECT_EQ(last_end, static_cast<int>(bytes.size()));
  EXPECT_EQ(plane.frame_count, 3);
  EXPECT_EQ(plane.vertex_type, 1) << "no hardware skinning asked for";
  EXPECT_EQ(plane.kind, 4);
  ASSERT_EQ(skin.vertex_count(), 4);
  const SkinVertex* two = skin.vertex(1);
  ASSERT_EQ(two->count, 2);
  EXPECT_EQ(two->influence[1].bone, 2);
  // The stored weights are 1 and 3, so the second becomes 3 / (1 + 3) = 0.75.
  EXPECT_FLOAT_EQ(two->influence[1].weight, 0.75f) << "normalized";
  expect_vec(two->influence[1].normal, D3DVECTOR{1, 0, 0}, "the stored normal");
  EXPECT_EQ(skin.vertex(2)->count, 0);
  EXPECT_TRUE(skin.has_bounds());
  expect_vec(skin.get_centre(), D3DVECTOR{1, 2, 3}, "stored centre");
  EXPECT_FLOAT_EQ(skin.get_radius(), 4.0f) << "half the stored radius";
  EXPECT_EQ(plane.strips_in_use, 1);
  EXPECT_EQ(plane.strip_index_count, 4);
  // The strip's second step is 1, 2, 3. As an odd step it has its first two corners swapped to (2,
  // 1, 3), which keeps both triangles facing the same way.
  EXPECT_EQ(triangles(plane), (std::vector<std::array<uint16_t, 3>>{{0, 1, 2}, {2, 1, 3}}));
  const V1* v = vertex<V1>(plane, 1);
  EXPECT_EQ(v->u, 0.25f);
  EXPECT_EQ(v->diffuse, PLANE_DEFAULT_COLOR);
  const PlaneMaterial& m = plane.materials[0];
  EXPECT_EQ(m.ambient, PLANE_DEFAULT_COLOR) << "the stored ambient is not used";
  // 0.5 * 255 = 127.5 is cut to 127, or 0x7F, in each channel.
  EXPECT_EQ(m.diffuse, 0xFF7F7F7Fu);
  EXPECT_EQ(m.power, 16.0f);
  ASSERT_NE(m.textures[0], nullptr);
  EXPECT_STREQ(m.textures[0]->name, "rock");
  EXPECT_EQ(users("rock"), 1) << "the material's reference only";

  // The layout-1 plane is posed by its skin: vertex 0 follows bone 0 by (1, 0, 0).
  matrix_set_translation(plane.frames[0].local, D3DVECTOR{0, 0, 5});
  // The local matrix was written directly, so the frame is invalidated before deform() relies on
  // it.
  plane.frames[0].invalidate();
  skin.deform(&plane);
  expect_vec(vertex<V1>(plane, 0)->pos, D3DVECTOR{1, 0, 5}, "posed");
}

TEST_F(PlaneMeshSkinnedTest, TheDeviceSkinsWhenAskedAbleAndRoomyEnough) {
  // One case meets every condition and each of the others fails exactly one. The pair of 40 and 41
  // frames pins the limit as inclusive: as many frames as the device has bones still fits.
  struct Case {
    const char* what;
    bool wanted;
    int device_skins;
    int32_t device_bones, frames;
    int8_t layout;
  } cases[] = {
      {"all three", true, 1, 40, 40, 7},
      {"41 frames for 40 registers", true, 1, 40, 41, 1},
      {"not wanted", false, 1, 40, 3, 1},
      {"the device cannot", true, 0, 40, 3, 1},
  };
  for (const Case& c : cases) {
    RenderDevice::vs_skinning = c.device_skins;
    VertexShaderSystem::max_bone_count = c.device_bones;
    Plane p;
    p.init(1, 0);
    SkinMesh s;
    ASSERT_EQ(read(p, s, skinned_50x(501, c.frames, {four_vertices()}), c.wanted), 1) << c.what;
    EXPECT_EQ(p.vertex_type, c.layout) << c.what;
    // Only the first case gets here. The read succeeds although the last vertex has three
    // influences and layout 7 has two slots.
    if (p.vertex_type == 7) {
      const V7* one = vertex<V7>(p, 0);
      expect_vec(one->pos[0], D3DVECTOR{1, 0, 0}, "slot 0");
      EXPECT_EQ(one->weight[0], 1.0f);
      EXPECT_EQ(one->bone[1], 0) << "an unused slot has bone 0";
      EXPECT_EQ(one->weight[1], 0.0f);
      expect_vec(one->pos[1], D3DVECTOR{0, 0, 0}, "and nothing else");
      const V7* two = vertex<V7>(p, 1);
      // Three registers per bone put bone 1 at 3 and bone 2 at 6.
      EXPECT_EQ(two->bone[0], 3) << "bone 1's first register";
      EXPECT_EQ(two->bone[1], 6);
      EXPECT_FLOAT_EQ(two->weight[1], 0.75f);
      expect_vec(two->normal[0], D3DVECTOR{0, 1, 0}, "slot 0 normal");
      EXPECT_EQ(two->diffuse, PLANE_DEFAULT_COLOR) << "501's colour is read, not kept";
      EXPECT_EQ(two->u, 0.25f);
    }
    p.destroy();
  }
}

TEST_F(PlaneMeshSkinnedTest, OlderVersionsComputeTheirBoundsAndApplyTheirTextures) {
  ASSERT_EQ(read(plane, skin, skinned_0(3)), 1);
  ASSERT_EQ(skin.vertex_count(), 3);
  EXPECT_EQ(skin.vertex(2)->influence[0].bone, 2);
  expect_vec(skin.vertex(2)->influence[0].normal, D3DVECTOR{0, 8, 0}, "the position stands in for the normal");
  // Neither older version stores bounds. The expected radius is log2(3) times the farthest
  // influence distance, which is 4 * 2 = 8 here and 2 * 2 = 4 for version 50 below.
  EXPECT_FLOAT_EQ(skin.get_radius(), std::log2(3.0f) * 8.0f);
  EXPECT_EQ(vertex<V1>(plane, 1)->u, 2.0f) << "corner 1 names coordinate 2";
  // 0.1, 0.2 and 0.3 times 255 are cut to 25, 51 and 76: 0x19, 0x33 and 0x4C.
  EXPECT_EQ(plane.materials[0].ambient, 0xFF19334Cu) << "the skinned form keeps its ambient";
  EXPECT_STREQ(plane.materials[0].textures[0]->name, "rock");

  Plane p;
  p.init(1, 0);
  SkinMesh s;
  ASSERT_EQ(read(p, s, skinned_50(3, 0)), 1);
  EXPECT_FLOAT_EQ(s.get_radius(), std::log2(3.0f) * 4.0f);
  EXPECT_EQ(vertex<V1>(p, 2)->u, 0.5f);
  EXPECT_EQ(p.materials[0].render_layer, 2) << "a translucent texture blends the material";
  p.destroy();
  SkinMesh s2;
  // The destroyed plane is made ready again before reuse, and a fresh skin keeps the first read's
  // records out of the second.
  p.init(1, 0);
  ASSERT_EQ(read(p, s2, skinned_50(3, static_cast<int32_t>(0x80000000u))), 1);
  EXPECT_EQ(p.materials[0].textures[0], nullptr) << "bit 31 set names no entry here";
  p.destroy();
  EXPECT_EQ(users("glass"), 0);
}

// The skinned form gives the detail record tag 3, where the static form uses 4. Tag 4 ends the
// extension blocks here without making the section an error.
TEST_F(PlaneMeshSkinnedTest, SkinnedExtensionsNumberDetailThreeAndStopAtFour) {
  Bytes ext;
  ext.i32(2).i32(0).i32(0).u8(0);  // specular on
  ext.i32(3).u16(1).u16(0);        // detail from entry 0
  ext.i32(4).i32(0x7777);          // not a skinned tag: reading stops after it
  std::string bytes = skinned_50x(500, 3, {four_vertices({0, 1, 2, 3}, 0)}, {"rock", "bark"}, ext.s);
  ASSERT_EQ(read(plane, skin, bytes), 1) << all_lines();
  // Tag 4 itself is consumed. What remains is its 0x7777 word and the end tag, 4 bytes each.
  EXPECT_EQ(last_end, static_cast<int>(bytes.size()) - 8) << "the 0x7777 word and the end tag stay unread";
  const PlaneMaterial& m = plane.materials[0];
  EXPECT_EQ(m.detail_flag, 1);
  EXPECT_EQ(m.texture_mode, 15);
  EXPECT_EQ(m.textures[1], m.textures[0]);
  EXPECT_EQ(m.render_mode, 25);
  EXPECT_EQ(m.power, 50.0f) << "skinned specular power";
}

TEST_F(PlaneMeshSkinnedTest, NormalMapsGiveTheSkinnedPlaneItsBumpLayout) {
  // These settings must be in place before the read, because the vertex layout is chosen while the
  // section is read.
  RenderDevice::hw_vertex_shaders = 1;
  RenderDevice::bump_mapping = 1;
  Bytes ext;
  ext.i32(6).i32(0).i32(1).i32(0).i32(-1).i32(0).i32(0).i32(-1).i32(-1);  // normal map: entry 1
  struct Case {
    bool hardware;
    int8_t layout;
  } cases[] = {{false, 5}, {true, 11}};
  for (const Case& c : cases) {
    RenderDevice::vs_skinning = 1;
    Plane p;
    p.init(1, 0);
    SkinMesh s;
    ASSERT_EQ(read(p, s, skinned_50x(500, 3, {four_vertices({0, 1, 2, 3}, 0)}, {"rock", "bark"}, ext.s), c.hardware),
              1);
    EXPECT_EQ(p.vertex_type, c.layout);
    EXPECT_EQ(p.get_bump(), 1);
    EXPECT_EQ(p.materials[0].texture_mode, 54);
    // In layout 5 the processor does the posing, so the skin needs its own records for the two
    // tangent vectors of all 4 vertices. The sets are not checked for layout 11, which the device
    // skins.
    if (c.layout == 5) {
      EXPECT_EQ(s.second_set().count, 4) << "the tangents turn with the bones";
      EXPECT_EQ(s.third_set().count, 4);
    }
    p.destroy();
  }
}

TEST_F(PlaneMeshSkinnedTest, RigidSectionsMakeOneBoneVertices) {
  // Two frames make bone 1, which all three vertices name, a valid bone.
  ASSERT_TRUE(plane.setup(0, 0, 0, 2));
  const std::string bytes = rigid();
  ASSERT_EQ(read_rigid(plane, skin, bytes), 1);
  EXPECT_EQ(last_end, static_cast<int>(bytes.size()));
  EXPECT_EQ(plane.vertex_type, 10);
  const V10* v = vertex<V10>(plane, 2);
  expect_vec(v->a, D3DVECTOR{2, 0, 0}, "point A");
  expect_vec(v->b, D3DVECTOR{2, 1, 0}, "point B");
  // Bone 1 times three registers.
  EXPECT_EQ(v->bone_field, 3);
  EXPECT_EQ(v->bone, 1);
  EXPECT_EQ(v->u, 1.0f);
  ASSERT_EQ(skin.vertex_count(), 3);
  const SkinVertex* sv = skin.vertex(2);
  // Point A takes the full weight and point B none, so B is carried in the skin without moving the
  // posed vertex.
  ASSERT_EQ(sv->count, 2);
  EXPECT_EQ(sv->influence[0].weight, 1.0f);
  EXPECT_EQ(sv->influence[1].weight, 0.0f);
  expect_vec(sv->influence[1].position, D3DVECTOR{2, 1, 0}, "B rides weightless");
  EXPECT_FLOAT_EQ(skin.get_radius(), 3.0f);
  const PlaneMaterial& m = plane.materials[0];
  EXPECT_EQ(m.texture_mode, 29) << "a second texture";
  EXPECT_EQ(m.specular, 0xFF000000u);
  EXPECT_EQ(m.power, 0.0f);
  EXPECT_EQ(m.raster_state & 0xFu, 2u) << "two-sided";
  EXPECT_EQ(m.detail_flag, 1);
  EXPECT_EQ(m.textures[1], m.textures[0]) << "detail from slot 0";
  EXPECT_EQ(triangles(plane), (std::vector<std::array<uint16_t, 3>>{{0, 1, 2}}));
}

TEST_F(PlaneMeshSkinnedTest, DamagedSectionsAreRefusedNamingTheField) {
  // Bones 0 and 1 have frames; bone 2 is the first one past them.
  std::string bad_bone = skinned_50x(500, 2, {four_vertices()});  // names bone 2 of two frames
  // The field text must appear in the log, so a section refused for some other reason fails its
  // case. In the hand-built influence case the 64 zero bytes fill the block's four colour groups
  // of 16 bytes, so the reader gets as far as the count of 1000. The version-0 case turns the
  // corner (2, 3) into (2, 9), past a table of four coordinates.
  struct Case {
    const char* what;
    std::string bytes;
    std::string field;
  } cases[] = {
      {"no frames", Bytes().i32(500).i32(0).s, "frame count"},
      {"too many frames", Bytes().i32(500).i32(256).s, "frame count"},
      {"a bone without a frame", bad_bone, "influence bone"},
      {"a negative bone", skinned_50x(500, 3, {{{}, {{0, 0, {{-1, 1, {}, {}}}}}}}), "influence bone"},
      {"an influence count past the data",
       Bytes().i32(500).i32(3).i32(1).i32(0).i32(0).fs({0, 0, 0, 0}).i32(0).i32(1).s + std::string(64, '\0') +
           Bytes().i32(-1).fs({0, 0}).i32(0).i32(1000).s,
       "influence count"},
      {"a strip index outside its block", skinned_50x(500, 3, {four_vertices({0, 1, 4})}), "strip index"},
      {"a vertex count past the limit",
       Bytes().i32(501).i32(3).i32(1).i32(0).i32(0).fs({0, 0, 0, 0}).i32(0).i32(70000).s + std::string(100, '\0'),
       "material vertex count"},
      {"a version-0 coordinate past the table",
       skinned_0(3).replace(skinned_0(3).find(std::string("\x02\0\x03\0", 4)), 4, std::string("\x02\0\x09\0", 4)),
       "triangle coordinate"},
      {"version 100", Bytes().i32(100).i32(3).s, "version"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a line logged by an earlier one cannot satisfy the check.
    texture_test::log_lines().clear();
    Plane p;
    p.init(1, 0);
    SkinMesh s;
    EXPECT_EQ(read(p, s, c.bytes), 0) << c.what;
    EXPECT_TRUE(logged("unit.sec") && logged(c.field)) << c.what << "\n" << all_lines();
    EXPECT_TRUE(consistent(p, s)) << c.what;
    p.destroy();
  }
  // The rigid form needs the bone frames its vertices name.
  texture_test::log_lines().clear();
  EXPECT_EQ(read_rigid(plane, skin, rigid(0)), 0) << "no frames at all";
  EXPECT_TRUE(logged("rigid.sec") && logged("bone frames"));
  // One frame makes only bone 0 valid, so the refusal moves from the missing frames to the vertex
  // that names bone 1.
  ASSERT_TRUE(plane.setup(0, 0, 0, 1));
  EXPECT_EQ(read_rigid(plane, skin, rigid(1)), 0) << "one frame, bone 1";
  EXPECT_TRUE(logged("vertex bone"));
  EXPECT_TRUE(consistent(plane, skin));
}

// Every prefix of a valid section is refused with a line naming the file and an offset; nothing
// is read past the end (the block is exactly the prefix), the plane and skin agree, and no
// texture reference is left behind.
TEST_F(PlaneMeshSkinnedTest, EveryTruncationIsAnErrorThatLeaksNothing) {
  Bytes ext;  // two materials each
  // Each tag is followed by one record per material. Here the first material's record switches
  // alpha on and the second's -1 leaves it off.
  ext.i32(1).i32(0).i32(0).i32(-1).i32(0);
  ext.i32(3).u16(1).u16(0).u16(2).u16(0);
  ext.i32(7).i32(1).u16(1).i32(0).u16(0);
  const std::string kinds[] = {
      skinned_0(3),
      skinned_50(3, 0),
      skinned_50x(501, 3, {four_vertices({0, 1, 2, 3}, 0), four_vertices({0, 1, 2}, 1)}, {"rock", "bark"}, ext.s),
  };
  for (const std::string& full : kinds) {
    {
      // The whole section must read first; otherwise the refusals below could come from a fault in
      // the bytes and not from the cut.
      Plane whole;
      whole.init(1, 0);
      SkinMesh s;
      EXPECT_EQ(read(whole, s, full), 1) << all_lines();
      whole.destroy();
    }
    // Cut 0 is an empty block, and the last cut lacks a single byte. For the version 501 section
    // that byte belongs to the end tag, so a section without its full end tag counts as short.
    for (size_t cut = 0; cut < full.size(); ++cut) {
      texture_test::log_lines().clear();
      Plane p;
      p.init(1, 0);
      SkinMesh s;
      EXPECT_EQ(read(p, s, full.substr(0, cut)), 0) << "cut at " << cut;
      EXPECT_TRUE(logged("unit.sec") && logged(" at offset ")) << "cut at " << cut;
      EXPECT_TRUE(consistent(p, s)) << "cut at " << cut;
      p.destroy();
      // The assertion ends the test at the first leak, since the count would stay wrong for every
      // later cut.
      for (const char* name : {"rock", "bark", "glass"}) ASSERT_EQ(users(name), 0) << name << " cut at " << cut;
    }
  }
  const std::string full = rigid();
  for (size_t cut = 0; cut < full.size(); ++cut) {
    texture_test::log_lines().clear();
    Plane p;
    p.init(1, 0);
    // Frames are set up anew for each cut, so that the refusal comes from the missing bytes and
    // not from missing bones.
    ASSERT_TRUE(p.setup(0, 0, 0, 2));
    SkinMesh s;
    EXPECT_EQ(read_rigid(p, s, full.substr(0, cut)), 0) << "cut at " << cut;
    EXPECT_TRUE(logged("rigid.sec") && logged(" at offset ")) << "cut at " << cut;
    EXPECT_TRUE(consistent(p, s)) << "cut at " << cut;
    p.destroy();
    for (const char* name : {"rock", "bark"}) ASSERT_EQ(users(name), 0) << name << " cut at " << cut;
  }
}

}  // namespace QM_FILE_LOCAL

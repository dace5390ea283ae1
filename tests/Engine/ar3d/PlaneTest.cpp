// Planes without a device: the record's arrays and frames, shallow clones, attached planes,
// render options, tangent frames, geometry operations and the sky box.
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/SkyBox.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ilib/Mem.h"
#include "Engine/uti3d/TexelAnimationLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace QM_FILE_LOCAL {

// Mirrors the bytes of a layout 5 vertex so that tests can read fields by name: 12 + 12 + 4 + 8 +
// 36 = 72 bytes, with the tangent at offset 36.
struct V5 {
  D3DVECTOR pos, normal;
  uint32_t diffuse;
  float u, v;
  D3DVECTOR tangent, normal_copy, binormal;
};
static_assert(sizeof(V5) == 72, "layout 5");

// Mirrors a layout 1 vertex: 36 bytes, with the texture coordinates at offset 28 directly after
// the diffuse colour.
struct V1 {
  D3DVECTOR pos, normal;
  uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(V1) == 36, "layout 1");

// A plane of `type` with n vertices (position (i, 0, 0)), n / 2 triangles and one frame.
Plane* make_plane(int8_t type, int32_t n, int32_t materials = 1) {
  Plane* p = new Plane();
  p->init(type, 0);
  EXPECT_TRUE(p->setup(n, n / 2, materials, 1));
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  for (int32_t i = 0; i < n; ++i) {
    // The stride comes from the plane, so the same loop fills any layout whose position comes
    // first. All other fields stay zero.
    std::memset(v + i * stride, 0, stride);
    const D3DVECTOR pos{static_cast<float>(i), 0.0f, 0.0f};
    std::memcpy(v + i * stride, &pos, 12);
  }
  // Triangle k uses vertices k, k + 1 and k + 2, all with material 0. The remainder matters only
  // for two vertices, where the last corner wraps to 0; with four, the second triangle is 1, 2, 3.
  for (int32_t k = 0; k < n / 2; ++k)
    p->set_triangle(k, 0, static_cast<uint16_t>(k), static_cast<uint16_t>((k + 1) % n),
                    static_cast<uint16_t>((k + 2) % n));
  return p;
}

// The cast is valid only for a plane of layout 5, since the pointer then steps 72 bytes per
// vertex.
V5* v5(Plane* p) { return static_cast<V5*>(p->get_vertices(nullptr)); }

bool finite(const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Deletes the planes handed to keep() and then compares the block count, so a leaked or wrongly
// shared array fails the test that caused it.
class PlaneTest : public ::testing::Test {
protected:
  void SetUp() override { blocks_before = Mem::count; }
  void TearDown() override {
    for (Plane* p : owned) plane_delete(p);
    EXPECT_EQ(Mem::count, blocks_before) << "every plane array is freed";
  }
  // Passes ownership to the fixture. Levels and attached planes must not be kept as well, because
  // their parent frees them.
  Plane* keep(Plane* p) {
    owned.push_back(p);
    return p;
  }
  int blocks_before = 0;
  std::vector<Plane*> owned;
};

TEST_F(PlaneTest, VertexArraysGrowBy31BeyondTheNeedAndRefusePastTheIndexLimit) {
  struct Case {
    int32_t count, capacity, add, want_capacity, want_first;
  } cases[] = {
      {10, 10, 5, 46, 10},               // grows to count + n + 31
      {10, 20, 5, 20, 10},               // room enough: the array stays
      {65500, 65500, 35, 65535, 65500},  // capped at the index limit
      {65500, 65500, 36, 65500, -1},     // one past the limit: refused, unchanged
  };
  for (const Case& c : cases) {
    Plane* p = keep(new Plane());
    p->init(1, 0);
    // The growth adds 31 spare places: 10 + 5 + 31 = 46. For 65500 + 35 the spare would pass the
    // limit, so the capacity stops at 65535, and one more vertex is refused.
    ASSERT_TRUE(p->setup(c.capacity, 0, 0, 1));
    // setup reserves spare room of its own, so the recorded capacity is lowered to the case's
    // figure; otherwise the first case would fit without growing.
    p->vertex_capacity = c.capacity;  // the array is at least this large
    p->vertex_count = c.count;
    EXPECT_EQ(p->add_vertices(c.add), c.want_first) << c.count << "+" << c.add;
    EXPECT_EQ(p->vertex_capacity, c.want_capacity) << c.count << "+" << c.add;
    EXPECT_EQ(p->vertex_count, c.want_first < 0 ? c.count : c.count + c.add);
  }
}

TEST_F(PlaneTest, AFifthMaterialKeepsTheFourQueueHandles) {
  Plane* p = keep(make_plane(1, 4, 4));
  // Up to four handles live inside the plane. The values 11 to 14 stand for handles already found,
  // and they must survive the move to the separate array that a fifth material needs.
  p->queue_handles_valid = 1;
  for (int i = 0; i < 4; ++i) p->queue_handles[i] = 11 + i;
  EXPECT_EQ(p->add_materials(1), 4);
  ASSERT_NE(p->queue_handles_more, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p->queue_handles_more[i], 11 + i);
  // The new material starts with handle 0, while the four older ones keep theirs.
  EXPECT_EQ(p->queue_handles_more[4], 0);
  EXPECT_EQ(p->materials[4].texture_mode, 1) << "new materials are initialised";
  EXPECT_EQ(p->texture_stages[4], -1);
  EXPECT_EQ(p->texture_matrices[4]._11, 1.0f);
}

TEST_F(PlaneTest, SetupIsRefusedWithoutFramesToUseOrPastTheLimits) {
  // Each refusal leaves the plane empty: no frames without a parent to lend them, 256 frames, and
  // 65536 vertices, one past the index limit of 65535.
  Plane p;
  p.init(1, 0);
  EXPECT_FALSE(p.setup(4, 2, 1, 0)) << "no frames and no level-of-detail parent";
  EXPECT_FALSE(p.setup(4, 2, 1, 256));
  EXPECT_FALSE(p.setup(65536, 0, 0, 1));
  EXPECT_EQ(p.vertex_count, 0);
  EXPECT_EQ(p.frames, nullptr);
  Plane* parent = keep(make_plane(1, 4));
  Plane* lod = new Plane();
  lod->init_like(parent);
  // The level must be installed before its setup: with a frame count of 0, setup takes the frames
  // from the parent, which set_lod has just linked.
  parent->set_lod(1, lod);
  EXPECT_TRUE(lod->setup(2, 1, 1, 0)) << "a level of detail takes its parent's frames";
  EXPECT_EQ(lod->frames, parent->frames);
  // The frames still belong to the parent. This flag records that, so that destroying the level
  // does not free them a second time.
  EXPECT_FALSE(lod->owns_frames);
  p.destroy();
}

// A shallow clone keeps its own counts at zero and its array pointers null, and reads geometry
// through its source. make_unique ends this by copying the arrays.
TEST_F(PlaneTest, AShallowCloneDrawsTheSourceUntilItsFirstEdit) {
  Plane* src = keep(make_plane(5, 100));
  ASSERT_EQ(src->triangle_count, 50);
  Plane* clone = keep(new Plane());
  clone->clone(src, true);
  EXPECT_TRUE(clone->is_shallow);
  EXPECT_EQ(clone->vertex_count, 0);
  EXPECT_EQ(clone->vertices, nullptr);
  EXPECT_TRUE(clone->has_geometry());
  EXPECT_EQ(clone->get_vertices(nullptr), src->vertices);

  // Borrowing puts the source's array pointers and counts into the clone for a while and returns
  // the source. They must be given back, because two planes would otherwise hold the same arrays
  // as their own.
  EXPECT_EQ(clone->borrow_source_arrays(), src);
  EXPECT_EQ(clone->vertex_count, 100);
  EXPECT_EQ(clone->triangles, src->triangles);
  clone->return_source_arrays();
  EXPECT_EQ(clone->vertex_count, 0);
  EXPECT_EQ(clone->triangle_count, 0);
  EXPECT_EQ(clone->vertices, nullptr);
  EXPECT_EQ(clone->triangles, nullptr);

  EXPECT_TRUE(clone->make_unique());
  EXPECT_FALSE(clone->is_shallow);
  EXPECT_EQ(clone->vertex_count, 100);
  EXPECT_EQ(clone->triangle_count, 50);
  EXPECT_EQ(clone->vertex_buffer, nullptr);
  EXPECT_EQ(clone->index_buffer, nullptr);
  EXPECT_EQ(std::memcmp(clone->vertices, src->vertices, 100 * 72), 0);
  // A triangle takes three 16-bit indices, 6 bytes.
  EXPECT_EQ(std::memcmp(clone->triangles, src->triangles, 50 * 6), 0);
  EXPECT_EQ(clone->bump_basis_u, nullptr) << "the source had no bump basis";

  // Editing the source after the copy proves that the arrays are separate: the clone still has y =
  // 0 at vertex 3 and 0 as its first index.
  v5(src)[3].pos.y = 9.0f;
  src->set_triangle(0, 0, 7, 8, 9);
  EXPECT_EQ(v5(clone)[3].pos.y, 0.0f);
  EXPECT_EQ(clone->triangles[0], 0);
  EXPECT_FALSE(clone->make_unique()) << "an independent plane has nothing to copy";
}

TEST_F(PlaneTest, AddingToAShallowCloneCopiesTheSourceFirst) {
  Plane* src = keep(make_plane(1, 10));
  Plane* clone = keep(new Plane());
  clone->clone(src, true);
  // The result is 10, not 0: the clone first copies the source's ten vertices, and the new one
  // goes after them. Adding before copying would number the vertex as if the clone were empty.
  EXPECT_EQ(clone->add_vertices(1), 10);
  EXPECT_EQ(clone->vertex_count, 11);
  EXPECT_FALSE(clone->is_shallow);
  EXPECT_EQ(std::memcmp(clone->vertices, src->vertices, 10 * 36), 0);
}

TEST_F(PlaneTest, ClonesMapFrameParentsOntoTheirOwnFrames) {
  TransformFrame outside;
  Plane* src = keep(new Plane());
  src->init(7, 0);
  ASSERT_TRUE(src->setup(0, 0, 0, 3));
  // One parent is a frame of the same plane and one lies outside it. A clone must point the first
  // at its own frame of the same number, or it would follow the source's skeleton; the outside
  // parent is kept as it is.
  src->frames[2].set_parent(&src->frames[0]);
  src->frames[0].set_parent(&outside);
  src->frames[1].local._41 = 5.0f;
  Plane* copy = keep(new Plane());
  copy->clone(src, false);
  EXPECT_EQ(copy->frames[2].get_parent(), &copy->frames[0]);
  EXPECT_EQ(copy->frames[0].get_parent(), &outside);
  EXPECT_EQ(copy->frames[1].local._41, 5.0f);

  // A plane that was never set up has no arrays to copy, but its layout and buffer mode still pass
  // to the clone.
  Plane empty;
  empty.init(4, 1);
  Plane from_empty;
  from_empty.clone(&empty, false);
  EXPECT_EQ(from_empty.vertex_type, 4);
  EXPECT_EQ(from_empty.buffer_mode, 1);
  EXPECT_EQ(from_empty.frames, nullptr);
  // `outside` is a local and is gone before TearDown deletes the kept planes, so both are detached
  // from it first.
  copy->frames[0].set_parent(nullptr);
  src->frames[0].set_parent(nullptr);
}

TEST_F(PlaneTest, FewerFramesDropParentsThatAreGone) {
  TransformFrame outside;
  Plane* p = keep(new Plane());
  p->init(7, 0);
  ASSERT_TRUE(p->setup(0, 0, 0, 3));
  // Frame 1 hangs on frame 2, which the smaller count removes. Its parent must become null, or it
  // would point at a frame that no longer exists, while the outside parent is not affected.
  p->frames[1].set_parent(&p->frames[2]);
  p->frames[0].set_parent(&outside);
  EXPECT_TRUE(p->set_frame_count(2));
  EXPECT_EQ(p->frame_count, 2);
  EXPECT_EQ(p->frames[1].get_parent(), nullptr);
  EXPECT_EQ(p->frames[0].get_parent(), &outside);
  EXPECT_FALSE(p->set_frame_count(256));
  p->frames[0].set_parent(nullptr);
}

TEST_F(PlaneTest, DestroyFreesShadowPlaneLevelsAndReplacedAttachments) {
  // Not handed to keep(), because the test deletes the plane and its clone itself.
  Plane* p = make_plane(5, 20);
  for (int level = 1; level <= 2; ++level) {
    Plane* lod = new Plane();
    lod->init_like(p);
    p->set_lod(level, lod);
    ASSERT_TRUE(lod->setup(8, 4, 1, 0));
  }
  p->lod_count = 2;
  Plane* b = make_plane(1, 4);
  Plane* c = make_plane(1, 4);
  p->set_shadow_plane(b);
  EXPECT_EQ(b->attached_to, p);
  p->set_shadow_plane(c);  // b is freed: the plane owned it
  EXPECT_EQ(c->attached_to, p);
  p->set_extra_plane(make_plane(1, 6));
  // Replacing the extra plane frees the first one, just as with the shadow plane; no pointer to it
  // is kept here, so the block count is what shows it.
  p->set_extra_plane(make_plane(1, 6));
  p->add_constant_block(3);
  Plane* clone = new Plane();
  clone->clone(p, true);
  EXPECT_NE(clone->lods[0], nullptr);
  EXPECT_NE(clone->shadow_plane, nullptr);
  // The copied shadow plane shares the frames of the clone, not those of the source, so it moves
  // with the plane it is attached to.
  EXPECT_EQ(clone->shadow_plane->frames, clone->frames);
  // The clone is deleted while its source still exists, since a shallow clone reads the source's
  // arrays.
  plane_delete(clone);
  plane_delete(p);
  // The fixture checks that every block is gone; the sanitizers that nothing leaked.
}

TEST_F(PlaneTest, RenderFlagsFollowTheFeatureBytesViewAndShadowMode) {
  Plane* p = keep(make_plane(1, 4));
  View view;
  // With Shadows at 1, cast level 2 sets 0x2000 in the depth pass and receive level 2 sets 0x4000
  // in the lit pass. Receive level 3 gives nothing at this setting, nor does a view that runs
  // neither pass.
  struct Case {
    int32_t shadows;  // the Shadows setting
    uint8_t write, lit;
    int32_t cast, receive;
    uint32_t want;
  } cases[] = {
      {1, 1, 0, 2, 0, 0x2000}, {0, 1, 0, 2, 0, 0}, {1, 1, 1, 0, 1, 0},  // a write view never receives
      {1, 0, 1, 0, 2, 0x4000}, {1, 0, 1, 0, 3, 0}, {1, 0, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    game_values.shadows = c.shadows;
    view.shadow_depth_pass = c.write;
    view.shadow_lit_pass = c.lit;
    p->shadow_cast_level = c.cast;
    p->shadow_receive_level = c.receive;
    EXPECT_EQ(p->get_render_flags(&view), c.want) << c.shadows << c.write << c.lit << c.cast << c.receive;
  }
  game_values.shadows = 0;
  // Shadow levels are cleared so that the flags below come from the feature settings alone.
  p->shadow_cast_level = p->shadow_receive_level = 0;
  p->set_scattering(1)->set_texture_factor_tint(1)->set_cel_shading(1)->set_flag_0x800(1);
  p->set_diffuse_only(1)->set_two_sided(1);
  p->glow = 1;  // glow pass 2 is not running
  // Six setters give six bits; the glow byte adds none here.
  EXPECT_EQ(p->get_render_flags(&view), 0x40u | 0x80 | 0x200 | 0x800 | 0x1000 | 0x8000);
  // Layout 1 has no tangent fields, so the setter leaves bump mapping off instead of turning on
  // something the vertices cannot feed.
  p->set_bump(1);
  EXPECT_EQ(p->get_bump(), 0) << "layout 1 cannot take bump mapping";
}

TEST_F(PlaneTest, StencilMarkConstantBlocksAndTextureAnimationBinding) {
  Plane* p = keep(make_plane(1, 4));
  p->kind = 4;
  p->set_stencil_mark(7);
  EXPECT_EQ(p->get_stencil_mark(), 7) << "a model part without owner keeps its own mark";

  // Three blocks leave a capacity of 4. Removing id 2 closes the gap, so id 3 moves from place 2
  // to place 1.
  for (int id = 1; id <= 3; ++id) p->add_constant_block(id);
  EXPECT_EQ(p->constant_block_count, 3);
  EXPECT_EQ(p->constant_block_capacity, 4);
  p->remove_constant_block(2);
  ASSERT_EQ(p->constant_block_count, 2);
  EXPECT_EQ(p->constant_blocks[1].id, 3);

  // One set: material 0 moves stage 1, material 1 stage 2.
  TexelAnimationSet set{};
  set.number = 1;
  TexelAnimationEntry* e0 = set.entries.append();
  e0->material = 0, e0->stage = 1;
  TexelAnimationEntry* e1 = set.entries.append();
  e1->material = 1, e1->stage = 2;
  *TexelAnimationLibrary::sets.append() = &set;
  // The value matches the set's number, which is how the plane finds its set in the library.
  p->texture_animation = 1;
  p->texture_animation_start = 500;
  // Material 1 is applied, so stage 2 gets its animation and stage 1, which belongs to material 0,
  // stays null.
  p->apply_texture_animation(1);
  EXPECT_EQ(RenderDevice::requested_uv_animations[2], &e1->animation);
  EXPECT_EQ(RenderDevice::requested_uv_animations[1], nullptr);
  EXPECT_EQ(RenderDevice::uv_animation_start, 500u);
  // A material of -1 clears the requests of all eight stages and the start time, so the next plane
  // drawn does not inherit them.
  p->apply_texture_animation(-1);
  for (int s = 0; s < 8; ++s) EXPECT_EQ(RenderDevice::requested_uv_animations[s], nullptr);
  EXPECT_EQ(RenderDevice::uv_animation_start, 0u);
  // The library holds a pointer to a local set, so it is emptied before the test returns. Freeing
  // both lists also keeps the block count balanced.
  set.entries.free();
  TexelAnimationLibrary::sets.free();

  // Zero means that no lookup has been made, and a lookup that finds nothing stores -1.
  p->texture_animation = 0;
  p->find_texture_animation("nomodel", 1);
  EXPECT_EQ(p->texture_animation, -1) << "nothing found";
  p->texture_animation = -1;
  p->find_texture_animation("other", 1);
  EXPECT_EQ(p->texture_animation, -1) << "not looked up again";
}

TEST_F(PlaneTest, TangentFramesStayFiniteAndFollowTheMirroring) {
  // Two separate triangles in the z = 0 plane: one with a mirrored U, one with all three
  // corners on the same texture coordinate.
  Plane* p = keep(new Plane());
  p->init(5, 0);
  ASSERT_TRUE(p->setup(6, 2, 1, 1));
  V5* v = v5(p);
  std::memset(v, 0, 6 * sizeof(V5));
  const float pos[6][2] = {{0, 0}, {1, 0}, {0, 1}, {5, 0}, {6, 0}, {5, 1}};
  // In the first triangle U falls from 0 to -1 as x rises from 0 to 1, which mirrors it. In the
  // second all corners share (0.5, 0.5), so its texture area is zero and a plain division by it
  // would give infinities.
  const float uv[6][2] = {{0, 0}, {-1, 0}, {0, 1}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
  for (int i = 0; i < 6; ++i) {
    v[i].pos = D3DVECTOR{pos[i][0], pos[i][1], 0};
    // A length of 2 shows that the normals are scaled to 1.
    v[i].normal = D3DVECTOR{0, 0, 2};
    v[i].u = uv[i][0], v[i].v = uv[i][1];
  }
  p->set_triangle(0, 0, 0, 1, 2);
  p->set_triangle(1, 0, 3, 4, 5);
  EXPECT_EQ(p->build_tangent_frames(), 1);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(finite(v[i].tangent) && finite(v[i].binormal)) << i;
    EXPECT_FLOAT_EQ(v[i].normal.z, 1.0f) << "normals are normalized in place";
    EXPECT_FLOAT_EQ(v[i].normal_copy.z, 1.0f);
  }
  // Mirrored U: the tangent points along -x and the binormal is n x t' (s = -1).
  EXPECT_NEAR(v[0].tangent.x, -1.0f, 1e-6f);
  D3DVECTOR n_cross_t;
  // With n = (0, 0, 1) and t = (-1, 0, 0) the cross product is (0, -1, 0), the value expected of
  // the binormal.
  cross_product(n_cross_t, v[0].normal_copy, v[0].tangent);
  EXPECT_NEAR(v[0].binormal.y, n_cross_t.y, 1e-6f);
  EXPECT_NEAR(v[0].binormal.y, -1.0f, 1e-6f);

  const V5 before = v[0];
  // The changed normal would call for another tangent, so identical bytes after the second call
  // show that it did not rebuild.
  v[0].normal = D3DVECTOR{1, 0, 0};
  p->build_tangent_frames();
  EXPECT_EQ(std::memcmp(&v[0].tangent, &before.tangent, 12), 0) << "built once";
  EXPECT_EQ(p->add_skin_tangents(nullptr), 0);
}

TEST_F(PlaneTest, ConversionsCopyTheFieldsTheyShareAndRefuseWhatWouldLoseVertices) {
  Plane* p = keep(new Plane());
  p->init(2, 0);
  ASSERT_TRUE(p->setup(10, 0, 0, 1));
  // Ten vertices plus the 31 spare places; the conversion below keeps this capacity.
  ASSERT_EQ(p->vertex_capacity, 41);
  uint8_t* v = static_cast<uint8_t*>(p->get_vertices(nullptr));
  for (int i = 0; i < 10; ++i) {
    // Sixteen floats make one 64-byte vertex of layout 2. Its texture coordinates start at byte
    // 32, against 28 in layout 1, so the conversion has to copy field by field.
    float f[16] = {};
    f[0] = static_cast<float>(i);
    f[5] = 1.0f;   // normal z
    f[8] = 0.25f;  // u0
    f[9] = 0.75f;  // v0
    std::memcpy(v + 64 * i, f, 64);
    const uint32_t diffuse = 0xFF112233u + static_cast<uint32_t>(i);
    // The colour is written last and as raw bits, over the zero that the float array left at byte
    // 24. The added index gives each vertex its own colour.
    std::memcpy(v + 64 * i + 24, &diffuse, 4);
  }
  Plane* lod = new Plane();
  lod->init_like(p);
  p->set_lod(1, lod);
  ASSERT_TRUE(lod->setup(3, 0, 0, 0));
  // The level of detail is converted together with its parent, so both keep the same layout.
  EXPECT_TRUE(p->convert_vertex_type(1, nullptr));
  EXPECT_EQ(p->vertex_type, 1);
  EXPECT_EQ(lod->vertex_type, 1);
  EXPECT_EQ(p->vertex_capacity, 41);
  const V1* out = static_cast<const V1*>(p->get_vertices(nullptr));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(out[i].pos.x, static_cast<float>(i));
    EXPECT_EQ(out[i].normal.z, 1.0f);
    EXPECT_EQ(out[i].diffuse, 0xFF112233u + static_cast<uint32_t>(i));
    EXPECT_EQ(out[i].u, 0.25f);
    EXPECT_EQ(out[i].v, 0.75f);
  }
  // No copy from layout 1 to 7, 3, 6 or 9: refused, the plane as it was.
  for (int8_t to : {3, 6, 7, 9, 10}) {
    EXPECT_FALSE(p->convert_vertex_type(to, nullptr)) << int(to);
    EXPECT_EQ(p->vertex_type, 1);
    EXPECT_EQ(p->vertex_count, 10);
  }
  // Without the vertex-shader path layout 5 means layout 2.
  RenderDevice::hw_vertex_shaders = 0;
  EXPECT_TRUE(p->convert_vertex_type(5, nullptr));
  EXPECT_EQ(p->vertex_type, 2);
  // An empty plane may take any layout.
  Plane* empty = keep(new Plane());
  empty->init(1, 0);
  ASSERT_TRUE(empty->setup(0, 0, 0, 1));
  // This same conversion from 1 to 3 was refused with ten vertices; with none there is nothing to
  // lose.
  EXPECT_TRUE(empty->convert_vertex_type(3, nullptr));
  EXPECT_EQ(empty->vertex_type, 3);
}

TEST_F(PlaneTest, MergeMapsMaterialsShiftsIndicesAndMovesVerticesIntoThisFrame) {
  PlaneMaterial a, b, c;
  a.init(), b.init(), c.init();
  a.diffuse = 0xFFAA0000u, b.diffuse = 0xFF00BB00u, c.diffuse = 0xFF0000CCu;
  Plane* into = keep(make_plane(1, 4, 2));
  into->materials[0] = b, into->materials[1] = c;
  Plane* other = keep(make_plane(1, 4, 2));
  // The target holds B and C, the other plane A and B. B therefore maps to 0 and A, found nowhere,
  // is appended as 2, so the merged triangles must carry new material numbers and not the other
  // plane's.
  other->materials[0] = a, other->materials[1] = b;
  other->set_triangle(0, 1, 0, 1, 2);  // uses B
  other->set_triangle(1, 0, 1, 2, 3);  // uses A
  other->frames[0].local._41 = 5.0f;
  other->frames[0].invalidate();
  ASSERT_TRUE(into->merge(other, false, 1));
  ASSERT_EQ(into->material_count, 3);
  EXPECT_TRUE(into->materials[0].equals(b));
  EXPECT_TRUE(into->materials[1].equals(c));
  EXPECT_TRUE(into->materials[2].equals(a));
  ASSERT_EQ(into->triangle_count, 4);
  EXPECT_EQ(into->triangle_materials[2], 0) << "B found among the earlier materials";
  EXPECT_EQ(into->triangle_materials[3], 2) << "A appended";
  // Indices shift by the four vertices already present: 0 and 1 become 4 and 5.
  EXPECT_EQ(into->triangles[6], 4);
  EXPECT_EQ(into->triangles[7], 5);
  const V1* v = static_cast<const V1*>(into->get_vertices(nullptr));
  EXPECT_EQ(v[4].pos.x, 5.0f) << "vertex 0 of the other plane, moved by its frame";
  // The other plane's vertex 3 lies at x = 3 and its frame adds 5.
  EXPECT_EQ(v[7].pos.x, 8.0f);

  // Past 65,535 vertices: refused, unchanged.
  into->vertex_count = 65533;
  EXPECT_FALSE(into->merge(other, true, 0));
  EXPECT_EQ(into->material_count, 3);
  EXPECT_EQ(into->triangle_count, 4);
  into->vertex_count = 8;
}

TEST_F(PlaneTest, GroupingSortsStablyAndLeavesOutOfRangeMaterialsBehindTheGroups) {
  Plane* p = keep(make_plane(1, 16, 2));
  // Discards the eight triangles make_plane added, so that add_triangles numbers from 0.
  p->triangle_count = 0;
  p->add_triangles(5);
  const uint16_t materials[5] = {1, 0, 9, 1, 0};
  for (int i = 0; i < 5; ++i)
    p->set_triangle(i, materials[i], static_cast<uint16_t>(i), static_cast<uint16_t>(i + 10), PLANE_NO_INDEX);
  p->group_by_material(true);
  const uint16_t want_materials[5] = {0, 0, 1, 1, 9};
  const uint16_t want_first[5] = {1, 4, 0, 3, 2};  // stable within each material
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p->triangle_materials[i], want_materials[i]) << i;
    EXPECT_EQ(p->triangles[3 * i], want_first[i]) << i;
  }
  ASSERT_NE(p->group_ends, nullptr);
  // Ends are exclusive and run on from group to group: material 0 fills places 0 and 1, material 1
  // places 2 and 3. The triangle with material 9 lies past the last end, in no group.
  EXPECT_EQ(p->group_ends[0], 2u);
  EXPECT_EQ(p->group_ends[1], 4u);
  // The array held room for eight triangles; grouping with `true` cuts it to the five in use.
  EXPECT_EQ(p->triangle_capacity, 5);
  // Material 0 has triangles 1 and 4 with the indices 1, 11, 4 and 14, which gives the range 1 to
  // 14. Counting the marker as a vertex would raise the top to 65535.
  EXPECT_EQ(p->group_ranges[0].lowest, 1);
  EXPECT_EQ(p->group_ranges[0].highest, 14);
  EXPECT_EQ(p->group_ranges[1].lowest, 0) << "0xFFFF markers are not vertices";
  EXPECT_EQ(p->group_ranges[1].highest, 13);

  Plane* q = keep(make_plane(1, 16, 3));
  q->triangle_count = 0;
  q->add_triangles(3);
  q->set_triangle(0, 0, 7, 3, 12);
  q->set_triangle(1, 0, 1, 2, 3);
  q->set_triangle(2, 1, 4, 5, 6);
  q->group_by_material(false);
  EXPECT_EQ(q->group_ends[0], 2u);
  EXPECT_EQ(q->group_ends[1], 3u);
  // An unused material keeps end 0 rather than the running 3, so its end cannot be taken as the
  // start of a following group.
  EXPECT_EQ(q->group_ends[2], 0u);
  // The empty range starts at the last vertex, 15 of 16, so that any real index can lower it.
  EXPECT_EQ(q->group_ranges[2].lowest, 15) << "an unused material keeps the empty range";
  // Changed triangles make the grouping out of date, so marking them drops it.
  q->mark_dirty(PLANE_CHANGED_TRIANGLES);
  EXPECT_EQ(q->group_ends, nullptr);
}

TEST_F(PlaneTest, BakingMovesVerticesIntoWorldSpaceAndMarksThemChanged) {
  Plane* p = keep(make_plane(1, 4));
  Plane* shadow = make_plane(1, 4);
  p->set_shadow_plane(shadow);
  // The shadow plane uses the same frames, so its vertices need the same move when the plane is
  // baked.
  shadow->share_frames(p);
  p->frames[0].local._42 = 3.0f;
  p->frames[0].invalidate();
  // Cleared first, so that the vertex bit checked below can only have been set by the baking.
  p->change_flags = 0;
  p->bake_to_world();
  EXPECT_TRUE(p->world_space);
  EXPECT_TRUE(p->change_flags & PLANE_CHANGED_VERTICES);
  const V1* v = static_cast<const V1*>(p->get_vertices(nullptr));
  EXPECT_EQ(v[2].pos.y, 3.0f);
  EXPECT_EQ(static_cast<const V1*>(shadow->get_vertices(nullptr))[2].pos.y, 3.0f);
  // Without the world-space mark a second call would add the frame's 3 again and give 6.
  p->bake_to_world();
  EXPECT_EQ(v[2].pos.y, 3.0f) << "a world-space plane is left alone";
}

TEST_F(PlaneTest, SkyBoxBuildsFacesOrACube) {
  // Each bit of `faces` asks for one side with four vertices and two triangles: 63 gives 24 and
  // 12, while 0x11 gives 8 and 4. Materials count up per side built, not per side number, so the
  // sides of bits 0 and 4 take 3 and 4. A cube ignores the mask and has 8 shared corners, 12
  // triangles and one material.
  struct Case {
    uint8_t cube;
    uint32_t faces;
    int32_t vertices, triangles;
    std::vector<uint16_t> materials;
  } cases[] = {
      {0, 63, 24, 12, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
      {0, 0x11, 8, 4, {3, 3, 4, 4}},
      {1, 0x11, 8, 12, std::vector<uint16_t>(12, 3)},
  };
  for (const Case& c : cases) {
    SkyBox sky;
    sky.setup(c.cube);
    ASSERT_TRUE(sky.build(2000.0f, c.materials[0], c.faces));
    EXPECT_EQ(sky.vertex_type, 3);
    EXPECT_EQ(sky.vertex_count, c.vertices);
    ASSERT_EQ(sky.triangle_count, c.triangles);
    for (int i = 0; i < c.triangles; ++i) EXPECT_EQ(sky.triangle_materials[i], c.materials[i]) << i;
    sky.destroy();
  }
  SkyBox sky;
  sky.setup(0);
  ASSERT_TRUE(sky.build(10.0f, 0, 0x10));  // face 4, z = S
  const float* v = static_cast<const float*>(sky.get_vertices(nullptr));
  EXPECT_EQ(v[0], -10.0f);
  EXPECT_EQ(v[2], 10.0f);
  uint32_t colour;
  // The colour is an integer stored between floats, so its bits are copied rather than read as a
  // number.
  std::memcpy(&colour, v + 3, 4);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(v[5], 0.0f);
  EXPECT_EQ(v[6], 1.0f);
  // Building does not clear the plane: the second side's first triangle starts at vertex 4, after
  // the four of the first.
  ASSERT_TRUE(sky.build(10.0f, 0, 0x10));
  EXPECT_EQ(sky.triangles[6], 4) << "a second box appends after the first";
  sky.destroy();

  SkyBox cube;
  cube.setup(1);
  ASSERT_TRUE(cube.build(2.0f, 0, 0));
  const float* c = static_cast<const float*>(cube.get_vertices(nullptr));
  const float want[7] = {2, 2, 2, 0, -2, 2, 2};  // vertex 1: (S, S, S), coordinate (-y, z, x)
  // A vertex is seven floats long, so c + 7 is vertex 1. Slot 3 is skipped because it holds the
  // colour. With S = 2 the coordinate is (-2, 2, 2).
  for (int k : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(c[7 + k], want[k]) << k;
  cube.destroy();
}

TEST(QuadTransformTest, RotateScalesAboutTheOriginAndTranslateAdds) {
  D3DVECTOR q[4] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {1, 1, 1}};
  D3DVECTOR r[4];
  std::memcpy(r, q, sizeof q);
  quad_rotate(r, 0, 0, 0, 1.0f);
  // Comparing bytes is stricter than comparing values, since it would also catch a zero that
  // turned into -0.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::memcmp(&r[i], &q[i], 12), 0);
  quad_rotate(r, 0, 0, 0, 2.0f);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(length(r[i]), 2.0f * length(q[i]));
  // Corner 3 was scaled from (1, 1, 1) to (2, 2, 2), so adding (1, -1, 0.5) gives (3, 1, 2.5).
  quad_translate(r, D3DVECTOR{1, -1, 0.5f});
  EXPECT_FLOAT_EQ(r[3].x, 3.0f);
  EXPECT_FLOAT_EQ(r[3].y, 1.0f);
  EXPECT_FLOAT_EQ(r[3].z, 2.5f);
}

TEST_F(PlaneTest, MergeMaterialModesChooseWhereEqualMaterialsAreLookedFor) {
  PlaneMaterial a, b, c;
  a.init(), b.init(), c.init();
  a.diffuse = 0xFFAA0000u, b.diffuse = 0xFF00BB00u, c.diffuse = 0xFF0000CCu;
  struct Case {
    int mode;
    int32_t materials;
    uint16_t first, second;  // the merged entries' materials
  } cases[] = {
      {0, 4, 2, 3},  // always appended
      {1, 4, 2, 3},  // only the earlier materials are searched
      {2, 3, 2, 2},  // the one appended during this merge is found again
  };
  for (const Case& k : cases) {
    Plane* into = keep(make_plane(1, 4, 2));
    into->materials[0] = b, into->materials[1] = c;
    Plane* other = keep(make_plane(1, 4, 2));
    // A appears twice and is missing from the target, which is what separates modes 1 and 2: with
    // a single A both would end with three materials.
    other->materials[0] = a, other->materials[1] = a;
    other->set_triangle(0, 0, 0, 1, 2);
    other->set_triangle(1, 1, 1, 2, 3);
    ASSERT_TRUE(into->merge(other, true, k.mode));
    EXPECT_EQ(into->material_count, k.materials) << k.mode;
    // The target already has two triangles, so the merged ones are entries 2 and 3.
    EXPECT_EQ(into->triangle_materials[2], k.first) << k.mode;
    EXPECT_EQ(into->triangle_materials[3], k.second) << k.mode;
  }
}

}  // namespace QM_FILE_LOCAL

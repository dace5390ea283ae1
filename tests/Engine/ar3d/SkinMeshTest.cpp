// Skins without a device: record growth, the bounding sphere, deformation into each kind of
// plane layout, and who owns which level and partner skin.
#include "Engine/ar3d/SkinMesh.h"

#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ilib/Mem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace QM_FILE_LOCAL {

// V1, V4 and V5 mirror the vertex bytes of plane layouts 1, 4 and 5. get_vertices() is cast
// straight to them, so field order and size must match the planes: 36, 24 and 72 bytes.
struct V1 {
  D3DVECTOR pos, normal;
  uint32_t diffuse;
  float u, v;
};
struct V4 {
  D3DVECTOR pos;
  uint32_t diffuse;
  float u, v;
};
struct V5 {
  D3DVECTOR pos, normal;
  uint32_t diffuse;
  float u, v;
  D3DVECTOR tangent, normal_copy, binormal;
};

void expect_near(const D3DVECTOR& a, const D3DVECTOR& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

class SkinMeshTest : public ::testing::Test {
protected:
  void SetUp() override { blocks_before = Mem::count; }
  // The plane is destroyed before the count is compared, so blocks it may hold are not taken for a
  // leak.
  void TearDown() override {
    if (plane) {
      plane->destroy();
      delete plane;
    }
    EXPECT_EQ(Mem::count, blocks_before) << "every record array is freed";
  }
  // A plane of `type` with n zeroed vertices and two bone frames: bone 0 stays, bone 1 is
  // turned a quarter about z and moved by (10, 0, 0).
  Plane* make_plane(int8_t type, int32_t n) {
    // The plane is kept in the fixture so that TearDown() frees it; a test that makes several must
    // free each one before the next call.
    plane = new Plane();
    plane->init(type, 0);
    EXPECT_TRUE(plane->setup(n, 0, 0, 2));
    int stride = 0;
    std::memset(plane->get_vertices(&stride), 0, static_cast<size_t>(n) * plane->get_stride());
    matrix_rotation_z(plane->frames[1].local, static_cast<float>(M_PI / 2));
    matrix_set_translation(plane->frames[1].local, D3DVECTOR{10, 0, 0});
    // The local matrix was written directly, so the frame has to be marked dirty for deform() to
    // work out its matrices anew.
    plane->frames[1].invalidate();
    return plane;
  }
  // Record i follows bone i % 2 alone, offset (1, 0, 0) and normal (1, 0, 0).
  void bind(SkinMesh& skin, int32_t n) {
    ASSERT_EQ(skin.add_vertices(n), 0);
    for (int32_t i = 0; i < n; ++i) {
      skin.add_influence(i, i % 2, D3DVECTOR{1, 0, 0}, D3DVECTOR{1, 0, 0}, 1.0f);
      skin.normalize_vertex(i);
    }
  }

  Plane* plane = nullptr;
  int blocks_before = 0;
};

TEST_F(SkinMeshTest, RecordsGrowInStepsAndKeepTheirInfluences) {
  SkinMesh skin;
  EXPECT_EQ(skin.add_vertices(3), 0);
  // A growing array gets 32 records beyond what is needed: 3 + 32 = 35, and later 3 + 40 + 32 =
  // 75. add_vertices() returns the index of the first new record, hence 0 and then 3.
  EXPECT_EQ(skin.position_set().capacity, 35);
  EXPECT_EQ(skin.add_influence(2, 7, D3DVECTOR{1, 2, 3}, D3DVECTOR{0, 0, 1}, 0.5f), 0);
  EXPECT_EQ(skin.add_vertices(40), 3);
  EXPECT_EQ(skin.position_set().capacity, 75);
  ASSERT_EQ(skin.vertex_count(), 43);
  EXPECT_EQ(skin.vertex(2)->influence[0].bone, 7) << "kept across the move";
  EXPECT_EQ(skin.vertex(42)->count, 0) << "new records are empty";
  EXPECT_EQ(skin.add_vertices2(2), 0) << "each set counts for itself";

  // Out of range: nothing changes and nothing is written outside the arrays.
  EXPECT_EQ(skin.add_vertices(-1), -1);
  // 43 records are already held, so MAX_RECORDS more would pass the limit; the request is refused
  // whole.
  EXPECT_EQ(skin.add_vertices(SkinMesh::MAX_RECORDS), -1);
  EXPECT_EQ(skin.vertex_count(), 43);
  const D3DVECTOR z{0, 0, 0};
  // The first pair is one past the last record, 42; bone 255 is beyond the numbers an influence
  // accepts.
  for (auto [vertex, bone] : {std::pair{43, 0}, {-1, 0}, {0, -1}, {0, 255}})
    EXPECT_EQ(skin.add_influence(vertex, bone, z, z, 1.0f), -1) << vertex << " " << bone;
  EXPECT_EQ(skin.add_influence2(2, 0, z, z, 1.0f), -1) << "the second set has two records";

  skin.truncate(10);
  EXPECT_EQ(skin.vertex_count(), 10);
  skin.clear();
  EXPECT_EQ(skin.vertex_count(), 0);
  EXPECT_EQ(skin.position_set().capacity, 0);
  EXPECT_EQ(skin.bone_count(), 0);
}

// The radius is the longest weighted offset times log2 of the bones in use, counted up to the
// highest bone with weight: 10 x log2 16 = 40. In the third case bone 31 has no weight, so the
// radius still uses 16 bones while bone_count() reports 32. An empty skin gets radius 0 and still
// counts as having bounds.
TEST_F(SkinMeshTest, BoundsComeFromTheBonesInUseAndTheLongestWeightedOffset) {
  struct Influence {
    int bone;
    float offset, weight;
  };
  struct Case {
    const char* what;
    std::vector<Influence> influences;
    float radius;
    int bones;
  } cases[] = {
      {"one bone: log2 1 is 0", {{0, 5, 1}, {0, 50, 1}}, 0.0f, 1},
      {"bones 0..15, longest offset 10", {{15, 10, 1}, {3, 4, 1}, {0, 2, 1}}, 40.0f, 16},
      {"a weightless influence counts for neither", {{15, 10, 1}, {31, 100, 0}}, 40.0f, 32},
      {"an empty skin", {}, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SkinMesh skin;
    skin.add_vertices(static_cast<int32_t>(c.influences.size()));
    int32_t i = 0;
    for (const Influence& in : c.influences)
      skin.add_influence(i++, in.bone, D3DVECTOR{0, in.offset, 0}, D3DVECTOR{0, 0, 1}, in.weight);
    skin.compute_bounds();
    EXPECT_TRUE(skin.has_bounds()) << c.what;
    EXPECT_FLOAT_EQ(skin.get_radius(), c.radius) << c.what;
    expect_near(skin.get_centre(), D3DVECTOR{0, 0, 0}, c.what);
    EXPECT_EQ(skin.bone_count(), c.bones) << c.what << ": every influence, weighted or not";
  }
  SkinMesh skin;
  skin.add_vertices(2);
  const D3DVECTOR z{0, 0, 0};
  // Record 1 gets three influences and record 0 one: the result is the largest count in a single
  // record, not the sum.
  for (int b = 0; b < 3; ++b) skin.add_influence(1, b, z, z, 1.0f);
  skin.add_influence(0, 0, z, z, 1.0f);
  EXPECT_EQ(skin.max_influences(), 3);
}

TEST_F(SkinMeshTest, DeformPosesPositionsAndNormalsAndMarksOnlyTheBuffer) {
  Plane* p = make_plane(1, 4);
  V1* v = static_cast<V1*>(p->get_vertices(nullptr));
  v[1].diffuse = 0xFF102030;
  v[1].u = 0.5f;
  SkinMesh skin;
  bind(skin, 3);  // the fourth vertex has no record and is left alone
  v[3].pos = D3DVECTOR{7, 7, 7};
  p->changed = 0;
  p->change_flags = 0;
  skin.deform(p);
  expect_near(v[0].pos, D3DVECTOR{1, 0, 0}, "bone 0 stays");
  // The quarter turn takes the offset (1, 0, 0) to (0, 1, 0), and the move adds (10, 0, 0). The
  // normal is turned but not moved.
  expect_near(v[1].pos, D3DVECTOR{10, 1, 0}, "bone 1 turns and moves the offset");
  expect_near(v[1].normal, D3DVECTOR{0, 1, 0}, "bone 1 turns the normal");
  expect_near(v[3].pos, D3DVECTOR{7, 7, 7}, "no record, no change");
  EXPECT_EQ(v[1].diffuse, 0xFF102030u);
  EXPECT_EQ(v[1].u, 0.5f);
  EXPECT_EQ(p->changed, 0) << "the changed mark is kept";
  EXPECT_EQ(p->change_flags, PLANE_CHANGED_VERTICES);
  EXPECT_EQ(p->world_space, 1) << "the bones put the vertices in world space";
}

// Layout 4 has its colour and texture coordinates at bytes 12 to 23, just where layout 1 keeps the
// normal, so a normal written here would overwrite all three.
TEST_F(SkinMeshTest, DeformWithoutNormalsWritesPositionsOnly) {
  Plane* p = make_plane(4, 2);
  V4* v = static_cast<V4*>(p->get_vertices(nullptr));
  v[1].diffuse = 0xFF112233;
  v[1].u = 0.25f;
  v[1].v = 0.75f;
  SkinMesh skin;
  bind(skin, 2);
  skin.deform(p);
  expect_near(v[1].pos, D3DVECTOR{10, 1, 0}, "posed");
  EXPECT_EQ(v[1].diffuse, 0xFF112233u) << "no normal lands on the colour";
  EXPECT_EQ(v[1].u, 0.25f);
  EXPECT_EQ(v[1].v, 0.75f);
}

TEST_F(SkinMeshTest, DeviceSkinnedLayoutsOnlyUpdateTheFrames) {
  for (int8_t type : {7, 10, 11}) {
    Plane* p = make_plane(type, 2);
    SkinMesh skin;
    bind(skin, 2);
    const int stride = p->get_stride();
    // For these layouts deform() brings the frames up to date and leaves the vertices in bind
    // pose, so the bytes are copied beforehand and compared whole.
    std::vector<uint8_t> before(static_cast<uint8_t*>(p->get_vertices(nullptr)),
                                static_cast<uint8_t*>(p->get_vertices(nullptr)) + 2 * stride);
    p->change_flags = 0;
    ASSERT_TRUE(p->frames[1].is_dirty());
    skin.deform(p);
    EXPECT_FALSE(p->frames[1].is_dirty()) << int(type);
    EXPECT_EQ(std::memcmp(before.data(), p->get_vertices(nullptr), before.size()), 0) << int(type);
    EXPECT_EQ(p->change_flags, 0u) << int(type);
    EXPECT_EQ(p->world_space, 0) << int(type);
    // make_plane() overwrites the fixture's pointer, so each plane is freed within the loop, and
    // the null keeps TearDown() from freeing the last one twice.
    p->destroy();
    delete p;
    plane = nullptr;
  }
}

TEST_F(SkinMeshTest, ASkinNamingMoreBonesThanThePlaneHasFramesLeavesThePlaneAlone) {
  Plane* p = make_plane(1, 2);
  SkinMesh skin;
  bind(skin, 2);
  // Record 1 names a valid bone and would land on (10, 1, 0), yet it must stay put too: one bone
  // without a frame refuses the whole deform.
  skin.add_influence(0, 2, D3DVECTOR{5, 5, 5}, D3DVECTOR{0, 0, 1}, 1.0f);  // bone 2: no such frame
  skin.deform(p);
  const V1* v = static_cast<const V1*>(p->get_vertices(nullptr));
  expect_near(v[1].pos, D3DVECTOR{0, 0, 0}, "untouched");
  EXPECT_EQ(p->world_space, 0);
}

TEST_F(SkinMeshTest, DeformGivesAShallowCloneItsOwnVertices) {
  Plane* source = make_plane(1, 2);
  Plane clone;
  clone.init(1, 0);
  clone.clone(source, true);
  SkinMesh skin;
  bind(skin, 2);
  // A shallow clone shares its source's vertices, so deform() has to give it a copy before
  // writing, or the source would be posed as well.
  skin.deform(&clone);
  const V1* mine = static_cast<const V1*>(clone.get_vertices(nullptr));
  const V1* theirs = static_cast<const V1*>(source->get_vertices(nullptr));
  EXPECT_NE(mine, theirs);
  expect_near(mine[0].pos, D3DVECTOR{1, 0, 0}, "the clone is posed");
  expect_near(theirs[0].pos, D3DVECTOR{0, 0, 0}, "its source is not");
  clone.destroy();
}

// The tangent and binormal sets of a layout-5 plane turn with the bones.
TEST_F(SkinMeshTest, TangentSetsOfALayout5PlaneTurnWithTheirBones) {
  Plane* p = make_plane(5, 3);
  V5* v = static_cast<V5*>(p->get_vertices(nullptr));
  // u and v equal x and y, so the direction in which u grows, the tangent, is +x.
  const float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  for (int i = 0; i < 3; ++i) {
    v[i].pos = D3DVECTOR{uv[i][0], uv[i][1], 0};
    v[i].normal = D3DVECTOR{0, 0, 1};
    v[i].u = uv[i][0];
    v[i].v = uv[i][1];
  }
  p->add_triangles(1);
  p->set_triangle(0, 0, 0, 1, 2);
  ASSERT_EQ(p->build_tangent_frames(), 1);
  expect_near(v[1].tangent, D3DVECTOR{1, 0, 0}, "bind-pose tangent");
  // Taken by value, because deform() overwrites the vertex.
  const D3DVECTOR binormal = v[1].binormal;
  SkinMesh skin;
  skin.add_vertices(3);
  for (int i = 0; i < 3; ++i) {
    // Two influences on one bone, with weights summing to 1, pose like a single one but show that
    // the tangent records copy each influence.
    skin.add_influence(i, 1, D3DVECTOR{0, 0, 0}, D3DVECTOR{0, 0, 1}, 0.25f);
    skin.add_influence(i, 1, D3DVECTOR{0, 0, 0}, D3DVECTOR{0, 0, 1}, 0.75f);
    skin.normalize_vertex(i);
  }
  // The tangent and binormal records take their bones and weights from the position records, so
  // those must be complete and normalised first.
  ASSERT_EQ(p->add_skin_tangents(&skin), 1);
  ASSERT_EQ(skin.second_set().count, 3);
  ASSERT_EQ(skin.third_set().count, 3);
  const SkinVertex& t = skin.second_set().records[1];
  ASSERT_EQ(t.count, 2);
  EXPECT_EQ(t.influence[1].bone, 1);
  EXPECT_FLOAT_EQ(t.influence[1].weight, 0.75f) << "the position record's weights";
  expect_near(t.influence[0].normal, D3DVECTOR{1, 0, 0}, "the tangent rides as the normal");
  EXPECT_EQ(p->add_skin_tangents(&skin), 0) << "once";

  skin.deform(p);
  expect_near(v[1].tangent, D3DVECTOR{0, 1, 0}, "turned a quarter");
  // A quarter turn about z takes (x, y, z) to (-y, x, z).
  expect_near(v[1].binormal, D3DVECTOR{-binormal.y, binormal.x, binormal.z}, "turned a quarter");
  expect_near(v[1].pos, D3DVECTOR{10, 0, 0}, "a zero offset lands on the bone");
}

TEST_F(SkinMeshTest, AMainSkinOwnsItsLevelAndPartnerSkins) {
  // Destroying the main skin destroys the rest; the sanitizer and the block count check that
  // each goes exactly once.
  {
    SkinMesh* main = new SkinMesh();
    SkinMesh* l2 = main->make_lod(2, nullptr);
    ASSERT_NE(l2, nullptr);
    l2->add_vertices(5);
    EXPECT_EQ(main->get_lod(2), l2);
    EXPECT_EQ(l2->get_owner(), main);
    EXPECT_EQ(main->get_lod(1), nullptr);
    EXPECT_EQ(main->get_lod(5), nullptr);
    EXPECT_EQ(main->make_lod(0, nullptr), nullptr);
    SkinMesh* partner = new SkinMesh();
    partner->add_vertices(3);
    main->set_shadow_skin(partner);
    EXPECT_EQ(partner->get_main_skin(), main);
    main->set_lod_count(2);
    delete main;
  }
  // A level or partner destroyed on its own leaves no owner pointing at it.
  {
    SkinMesh main;
    SkinMesh* l1 = main.make_lod(1, nullptr);
    // The level unlinks itself from main when destroyed; otherwise main, on leaving scope, would
    // destroy it a second time.
    delete l1;
    EXPECT_EQ(main.get_lod(1), nullptr);
    SkinMesh* partner = new SkinMesh();
    main.set_shadow_skin(partner);
    delete partner;
    EXPECT_EQ(main.get_shadow_skin(), nullptr);
  }
  // make_lod over an occupied level destroys the old skin; a given skin moves between owners.
  {
    SkinMesh a, b;
    a.make_lod(3, nullptr)->add_vertices(2);
    SkinMesh* moving = new SkinMesh();
    EXPECT_EQ(a.make_lod(3, moving), moving);
    EXPECT_EQ(a.get_lod(3), moving);
    // attach_to() takes the skin away from a as it gives it to b, so that a single owner will
    // destroy it.
    moving->attach_to(&b, 1);
    EXPECT_EQ(a.get_lod(3), nullptr);
    EXPECT_EQ(b.get_lod(1), moving);
    EXPECT_EQ(moving->get_owner(), &b);
    // A skin never becomes a level of itself or of its own level.
    EXPECT_EQ(moving->make_lod(1, &b), nullptr);
    EXPECT_EQ(b.make_lod(2, &b), nullptr);
    // free_lods() destroys moving, so the pointer must not be used afterwards.
    b.free_lods();
    EXPECT_EQ(b.get_lod(1), nullptr);
    EXPECT_EQ(b.get_lod_count(), 0);
  }
  // A new partner lets the old one go; clearing the main skin destroys the partner.
  {
    SkinMesh main;
    SkinMesh* first = new SkinMesh();
    SkinMesh* second = new SkinMesh();
    main.set_shadow_skin(first);
    main.set_shadow_skin(second);
    EXPECT_EQ(first->get_main_skin(), nullptr);
    EXPECT_EQ(main.get_shadow_skin(), second);
    // A replaced partner is detached, not destroyed, so the test deletes it; second is destroyed
    // by main.clear() below.
    delete first;
    second->set_shadow_skin(&main);  // a loop of partners is refused
    EXPECT_EQ(second->get_shadow_skin(), nullptr);
    main.clear();
    EXPECT_EQ(main.get_shadow_skin(), nullptr);
  }
}

}  // namespace QM_FILE_LOCAL

// Levels of detail (installing, falling back, choosing by camera distance and for shadow views)
// and segment picking against a plane's triangles.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/Mem.h"

namespace QM_FILE_LOCAL {

// Gives each test a small plane (three vertices, one triangle, one frame) and a camera view, and
// checks at the end that the levels installed on the plane are freed with it.
class PlaneLodTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The count is taken before the plane allocates its arrays, so those arrays are part of the
    // balance checked in TearDown.
    blocks_before = Mem::count;
    plane.init(1, 0);
    ASSERT_TRUE(plane.setup(3, 1, 1, 1));
    view.init();
    view.set_target(nullptr, nullptr, 0, 0, 639, 479);
  }
  void TearDown() override {
    plane.destroy();
    view.release();
    // The settings are global, so a range modifier or shadow mode left by one test would change
    // the level chosen in the next.
    game_values = GameValues();
    EXPECT_EQ(Mem::count, blocks_before);
  }
  // The camera `distance` units from the origin, where the sector's bounds are centred.
  void camera_at(float distance) {
    CameraParams cam;
    cam.init();
    cam.distance = distance;
    view.set_camera(&cam);
  }
  int32_t blocks_before = 0;
  Plane plane;
  View view;
  SceneObject sector;
};

TEST_F(PlaneLodTest, InstallDropAndFallBack) {
  // A null plane asks set_lod to create the level itself. The new plane takes the parent's vertex
  // type and points back to it.
  Plane* made = plane.set_lod(1, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->vertex_type, 1);
  EXPECT_EQ(made->lod_parent, &plane);
  Plane* three = plane.set_lod(3, nullptr);
  EXPECT_EQ(plane.set_lod(3, three), three) << "installing the plane already there keeps it";
  EXPECT_EQ(plane.set_lod(5, nullptr), nullptr);

  // Level k is stored at lods[k - 1]. With levels 1 and 3 installed, a fallback request walks down
  // to the nearest installed level and writes back the one it found: 4 gives 3, and 2 gives 1.
  // Without fallback, a missing level returns null and leaves the number alone. Level 0 returns
  // null because it stands for the plane itself.
  struct Case {
    int ask;
    bool fallback;
    Plane* want;
    int want_level;
  } cases[] = {{4, true, three, 3},    {2, true, made, 1},  {3, true, three, 3},
               {2, false, nullptr, 2}, {1, false, made, 1}, {0, true, nullptr, 0}};
  for (const Case& c : cases) {
    int level = c.ask;
    EXPECT_EQ(plane.get_lod(&level, c.fallback), c.want) << c.ask;
    EXPECT_EQ(level, c.want_level) << c.ask;
  }

  // Moving a level to another parent lets the first one go of it.
  Plane other;
  other.init(1, 0);
  // The new parent takes over the plane, now as level 2, so other.destroy() frees it and `three`
  // must not be used after that.
  three->set_lod_parent(&other, 2);
  EXPECT_EQ(plane.lods[2], nullptr);
  EXPECT_EQ(other.lods[1], three);
  other.destroy();
  plane.drop_lod(1);
  // No level is left at this point, so a request for level 4 falls all the way to 0.
  int level = 4;
  EXPECT_EQ(plane.get_lod(&level, true), nullptr);
  EXPECT_EQ(level, 0);
}

TEST_F(PlaneLodTest, CameraDistanceChoosesTheLevel) {
  plane.set_lod_params(4, 100.0f);
  plane.kind = 9;
  plane.owner = &sector;
  sector.bounds = BoundingBox{{-5, -5, -5}, {5, 5, 5}, {0, 0, 0}};
  // A boundary belongs to the farther level: 100 gives level 1 and 99 gives level 0. The modifier
  // stretches the ranges, so 850 drops from level 4 to 3 with modifier 2, while 99 rises from 0 to
  // 1 with modifier 0.5.
  struct Case {
    float distance, modifier;
    int want;
  } cases[] = {{850, 1, 4}, {500, 1, 3}, {250, 1, 2}, {100, 1, 1}, {99, 1, 0}, {850, 2, 3}, {99, 0.5f, 1}};
  for (const Case& c : cases) {
    game_values.lod_range_modifier = c.modifier;
    camera_at(c.distance);
    EXPECT_EQ(plane.select_lod(&view), c.want) << c.distance << " x " << c.modifier;
  }
  game_values.lod_range_modifier = 1;
  // This distance gave level 4 above, so the two zeros below can come only from the kind and from
  // the level count.
  camera_at(850);
  plane.kind = 0;
  EXPECT_EQ(plane.select_lod(&view), 0) << "only model parts and sector meshes have distances";
  plane.kind = 9;
  plane.lod_count = 0;
  EXPECT_EQ(plane.select_lod(&view), 0);
}

TEST_F(PlaneLodTest, ShadowViewsFollowTheShadowSetting) {
  plane.set_lod_params(4, 100.0f);
  plane.kind = 9;
  plane.owner = &sector;
  camera_at(50);  // the camera view chooses level 0
  View shadow;
  shadow.shadow_owner = &view;
  // For settings 0, 1 and 2 these cases take level 2 if it is installed, then level 1, then the
  // plane itself. Setting 3 gives level 0 even with both levels installed, the same level the
  // camera view chooses.
  struct Case {
    int32_t shadows;
    bool one, two;
    int want;
  } cases[] = {{2, true, true, 2},  {2, true, false, 1}, {2, false, false, 0}, {3, true, true, 0},
               {1, true, false, 1}, {0, true, true, 2},  {1, false, false, 0}};
  for (const Case& c : cases) {
    game_values.shadows = c.shadows;
    // Levels stay installed from one case to the next, so both are dropped before the case
    // installs its own.
    plane.drop_lod(1);
    plane.drop_lod(2);
    if (c.one) plane.set_lod(1, nullptr);
    if (c.two) plane.set_lod(2, nullptr);
    EXPECT_EQ(plane.select_lod(&shadow), c.want) << c.shadows << c.one << c.two;
  }
}

// Pickable planes of layout 1 with triangles facing -x, towards segments that start at x = 0.
struct V1 {
  D3DVECTOR pos, normal;
  uint32_t diffuse;
  float u, v;
};

// Owns the planes its tests build. They are kept in a list and deleted in TearDown, so a test must
// not delete one itself.
class PlanePickTest : public ::testing::Test {
protected:
  void TearDown() override {
    for (Plane* p : planes) plane_delete(p);
  }
  // One triangle per x, in order, each covering (y, z) in [0, 2].
  Plane* make(std::initializer_list<float> xs, int8_t type = 1) {
    Plane* p = new Plane();
    planes.push_back(p);
    p->init(type, 0);
    const int n = static_cast<int>(xs.size());
    EXPECT_TRUE(p->setup(3 * n, n, 1, 1));
    int stride = 0;
    uint8_t* v = static_cast<uint8_t*>(p->get_vertices(&stride));
    // Zeroing the whole vertex leaves the bone indices and weights of skinned layouts at zero
    // until a test fills them.
    std::memset(v, 0, static_cast<size_t>(stride) * 3 * n);
    int k = 0;
    for (float x : xs) {
      // The corner order fixes the facing: the edges (0, 0, 2) and (0, 2, 0) have the cross
      // product (-4, 0, 0), which points along -x. The segments pass through y = z = 0.5, inside
      // the triangle because 0.5 + 0.5 is below 2.
      const D3DVECTOR tri[3] = {{x, 0, 0}, {x, 0, 2}, {x, 2, 0}};
      for (int j = 0; j < 3; ++j) std::memcpy(v + (3 * k + j) * stride, &tri[j], 12);
      // Triangles share no vertices, and triangle k keeps its place in the list, which matters
      // because a pick reports a triangle by its position.
      p->set_triangle(k, 0, static_cast<uint16_t>(3 * k), static_cast<uint16_t>(3 * k + 1),
                      static_cast<uint16_t>(3 * k + 2));
      ++k;
    }
    return p;
  }
  std::vector<Plane*> planes;
};

// The result is the triangle's number counted from 1, negative when its back was hit and 0 for a
// miss. t is the fraction along the segment, so a hit at x = 10 on a segment 30 long gives 1/3.
TEST_F(PlanePickTest, TheNearestTriangleFacesAndLimits) {
  const LineSegment through{{0, 0.5f, 0.5f}, {30, 0.5f, 0.5f}};
  const LineSegment back{{30, 0.5f, 0.5f}, {0, 0.5f, 0.5f}};
  const LineSegment short_of{{0, 0.5f, 0.5f}, {5, 0.5f, 0.5f}};
  Plane* two = make({20, 10});
  // No hit can give -7, since t lies between 0 and 1, so the value shows whether the call wrote to
  // t.
  float t = -7;
  EXPECT_EQ(two->intersect_segment(&t, &through, 0, 0), 2) << "the nearer of two";
  EXPECT_NEAR(t, 10.0f / 30.0f, 1e-5);

  Plane* one = make({10});
  // A back face is hit only when the plane's flag and the caller's argument both allow it. The
  // last segment ends at x = 5, short of the triangle at 10, and misses even with both set.
  struct Case {
    const LineSegment* s;
    uint8_t plane_two_sided;
    int pick_two_sided;
    int want;
  } cases[] = {{&through, 0, 0, 1}, {&back, 1, 1, -1}, {&back, 1, 0, 0}, {&back, 0, 1, 0}, {&short_of, 1, 1, 0}};
  for (const Case& c : cases) {
    one->set_two_sided(c.plane_two_sided);
    t = -7;
    EXPECT_EQ(one->intersect_segment(&t, c.s, c.pick_two_sided, 0), c.want)
        << c.s->start.x << " " << int(c.plane_two_sided) << c.pick_two_sided;
    if (c.want == 0) {
      EXPECT_EQ(t, -7.0f) << "t untouched without a hit";
    }
  }
  // On the edge: the tolerance widens it.
  const LineSegment edge{{0, -0.001f, 0.5f}, {30, -0.001f, 0.5f}};
  EXPECT_EQ(one->intersect_segment(&t, &edge, 0, 0), 0);
  // The segment passes 0.001 outside the edge y = 0, so a tolerance of 0 misses it and 0.01 takes
  // it in.
  EXPECT_EQ(one->intersect_segment(&t, &edge, 0, 0.01f), 1);
}

TEST_F(PlanePickTest, ModelFramesShallowClonesAndUnpickableLayouts) {
  Plane* p = make({0});
  D3DMATRIX& local = p->get_frame(0)->local;
  // The triangle lies at x = 0 in model space and at x = 10 in the world, halfway along the
  // segment from 5 to 15. The frame must be invalidated after a direct write to its local matrix
  // so that the move takes effect.
  local._41 = 10;
  p->get_frame(0)->invalidate();
  const LineSegment s{{5, 0.5f, 0.5f}, {15, 0.5f, 0.5f}};
  float t = -1;
  EXPECT_EQ(p->intersect_segment(&t, &s, 0, 0), 1) << "the segment is taken into model space";
  EXPECT_NEAR(t, 0.5f, 1e-5);

  Plane* clone = new Plane();
  planes.push_back(clone);
  clone->clone(p, true);
  t = -1;
  EXPECT_EQ(clone->intersect_segment(&t, &s, 0, 0), 1) << "a shallow clone picks its source's triangles";
  EXPECT_EQ(clone->triangle_count, 0) << "and gives them back";

  // The same triangle at x = 10 is hit in layout 1, so the miss here comes from the layout alone.
  Plane* sprites = make({10}, 6);
  const LineSegment through{{0, 0.5f, 0.5f}, {30, 0.5f, 0.5f}};
  EXPECT_EQ(sprites->intersect_segment(&t, &through, 0, 0), 0);

  // An entry naming a vertex past the end is skipped.
  Plane* bad = make({10});
  bad->triangles[1] = 999;
  EXPECT_EQ(bad->intersect_segment(&t, &through, 0, 0), 0);
}

TEST_F(PlanePickTest, SkinnedPositionsComeFromTheBonesAndBadBonesAreRefused) {
  // Layout 7: first position, second position at 12, bone indices (times three) at 48 and 50,
  // weights at 52 and 56.
  Plane* p = make({0}, 7);
  // Frame 0 stays at the origin and frame 1 moves to x = 10. Picking with the wrong bone would
  // leave the triangle at x = 0, outside the segment from 5 to 15.
  ASSERT_TRUE(p->set_frame_count(2));
  p->get_frame(1)->local._41 = 10;
  p->get_frame(1)->invalidate();
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  ASSERT_EQ(stride, 72);
  for (int i = 0; i < 3; ++i) {
    uint8_t* vert = v + i * stride;
    std::memcpy(vert + 12, vert, 12);
    // The stored index 3 names frame 1, because indices are kept times three. Both bones are the
    // same and the weights add up to 1, so each vertex lands exactly at x = 10.
    const uint16_t bones[2] = {3, 3};
    const float weights[2] = {0.5f, 0.5f};
    std::memcpy(vert + 48, bones, 4);
    std::memcpy(vert + 52, weights, 8);
  }
  const LineSegment s{{5, 0.5f, 0.5f}, {15, 0.5f, 0.5f}};
  float t = -1;
  EXPECT_EQ(p->intersect_segment(&t, &s, 0, 0), 1);
  EXPECT_NEAR(t, 0.5f, 1e-5);
  // Index 21 names bone 7 of a plane with two frames. It goes into the second slot of the second
  // vertex, so one bad index among six is enough to reject the triangle.
  const uint16_t bad = 3 * 7;
  std::memcpy(v + stride + 50, &bad, 2);
  t = -1;
  EXPECT_EQ(p->intersect_segment(&t, &s, 0, 0), 0) << "a bone the plane lacks";
  EXPECT_EQ(t, -1.0f);
}

}  // namespace QM_FILE_LOCAL

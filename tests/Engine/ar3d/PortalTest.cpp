#include "Engine/ar3d/Portal.h"

#include <gtest/gtest.h>

#include "Engine/ar3d/PlaneMath.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/View.h"
#include "TestBox.h"
#include "TestView.h"

namespace QM_FILE_LOCAL {

class PortalTest : public ::testing::Test {
protected:
  void SetUp() override {
    scene.init();
    a = scene.add_object();
    b = scene.add_object();
    const BoundingBox ba = box(0, 0, 0, 100, 100, 100), bb = box(100, 0, 0, 200, 100, 100);
    a->reset(&ba);
    b->reset(&bb);
    // Standing in a, looking along +x at the opening in the wall x = 100.
    aim_test_view(view, [](CameraParams& cam) {
      cam.target = D3DVECTOR{50, 50, 50};
      cam.heading = 0.0f;
      cam.pitch = 0.0f;
      cam.distance = 10.0f;
    });
    view.set_scene(&scene);
    view.update_matrices();
    door.set_corners({100, 40, 40}, {100, 60, 40}, {100, 60, 60}, {100, 40, 60});
  }
  void TearDown() override {
    a->portals.clear();
    b->portals.clear();
    view.release();
    scene.release();
  }
  Scene scene;
  SceneObject* a = nullptr;
  SceneObject* b = nullptr;
  View view;
  Portal door;
};

TEST_F(PortalTest, CornersFixTheirWindingAndLinkingFindsEachSide) {
  Portal p;
  // The turns at the second and third corner disagree: the middle two are swapped.
  p.set_corners({0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 0, 10});
  EXPECT_EQ(p.corners[1].z, 10.0f);
  EXPECT_EQ(p.corners[2].x, 10.0f);
  EXPECT_FLOAT_EQ(p.bounds.max.x, 10.0f);
  EXPECT_FALSE(p.link(a, 1, nullptr, 1));
  EXPECT_TRUE(a->portals.empty());

  ASSERT_TRUE(door.link(b, 1, a, 0));
  EXPECT_EQ(door.other_side(a), b);
  EXPECT_EQ(door.other_side(b), a);
  Portal stray;
  EXPECT_EQ(door.other_side(nullptr), nullptr);
  EXPECT_EQ(stray.other_side(a), nullptr);
  // Whichever sector lies on the positive side is sector a; the flags follow their sectors.
  const bool b_positive = plane_distance(door.plane, D3DVECTOR{150, 50, 50}) >= 0.0f;
  EXPECT_EQ(door.sectors[0], b_positive ? b : a);
  EXPECT_EQ(b_positive ? door.open_into_a : door.open_into_b, 1);
  EXPECT_EQ(b_positive ? door.open_into_b : door.open_into_a, 0);
}

TEST_F(PortalTest, TheWalkReachesTheNextRoomOnlyThroughAnOpenPortal) {
  ASSERT_TRUE(door.link(a, 0, b, 1));
  std::vector<SceneObject*> visible;
  ASSERT_TRUE(portal_collect_visible(&scene, &view, a, &visible));
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(visible[0], a);
  EXPECT_EQ(visible[1], b);
  EXPECT_GE(b->clip_plane_count, 1);
  EXPECT_LE(b->clip_plane_count, SCENE_OBJECT_CLIP_PLANES);
  EXPECT_TRUE(door.traversed);

  // Closed toward b: b is never looked into from a.
  a->portals.clear();
  b->portals.clear();
  Portal closed;
  closed.set_corners({100, 40, 40}, {100, 60, 40}, {100, 60, 60}, {100, 40, 60});
  ASSERT_TRUE(closed.link(a, 1, b, 0));
  ASSERT_TRUE(portal_collect_visible(&scene, &view, a, &visible));
  EXPECT_EQ(visible, std::vector<SceneObject*>{a});
  a->portals.clear();
  b->portals.clear();
}

TEST_F(PortalTest, ClipPlanesThroughAPortalAreCappedAtSix) {
  ASSERT_TRUE(door.link(a, 0, b, 1));
  // Eight source planes that every corner lies behind: all are kept, but a sector holds six.
  D3DXPLANE source[8];
  for (int i = 0; i < 8; ++i) source[i] = D3DXPLANE(-1.0f, 0.0f, 0.0f, -1.0f - static_cast<float>(i));
  D3DXPLANE out[SCENE_OBJECT_CLIP_PLANES + 2];
  for (D3DXPLANE& p : out) p = D3DXPLANE(9, 9, 9, 9);
  int32_t count = -1;
  ASSERT_TRUE(door.clip_planes_through(a, &view, source, 8, out, &count));
  EXPECT_EQ(count, SCENE_OBJECT_CLIP_PLANES);
  EXPECT_EQ(out[SCENE_OBJECT_CLIP_PLANES].a, 9.0f) << "nothing written past the sector's planes";
  EXPECT_EQ(out[0].d, -1.0f) << "the first planes are kept, in order";

  // With no source planes the four edges through the eye bound the view into b.
  ASSERT_TRUE(door.clip_planes_through(a, &view, nullptr, 0, out, &count));
  EXPECT_EQ(count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_GT(plane_distance(out[i], D3DVECTOR{150, 50, 50}), 0.0f) << i;

  // An orthographic view gives no planes.
  CameraParams cam;
  view.get_camera(&cam);
  cam.projection = 1;
  view.set_camera(&cam);
  ASSERT_TRUE(door.clip_planes_through(a, &view, nullptr, 0, out, &count));
  EXPECT_EQ(count, 0);
  // Seen from b, the door does not open toward a.
  EXPECT_FALSE(door.clip_planes_through(b, &view, nullptr, 0, out, &count));
  a->portals.clear();
  b->portals.clear();
}

}  // namespace QM_FILE_LOCAL

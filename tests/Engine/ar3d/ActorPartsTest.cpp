#include "Engine/ar3d/Actor.h"

#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Model.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TransformFrame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A plane of one triangle and the given number of frames.
Plane* make_plane(int frames) {
  Plane* p = new Plane();
  p->init(1, 0);
  EXPECT_TRUE(p->setup(3, 1, 1, frames));
  int stride = 0;
  std::memset(p->get_vertices(&stride), 0, static_cast<size_t>(3 * stride));
  p->set_triangle(0, 0, 0, 1, 2);
  return p;
}

class ActorPartsTest : public ::testing::Test {
protected:
  void SetUp() override {
    sys.game_time = 1000;
    body.init_from_plane(make_plane(3), nullptr);
    body.model->centre = D3DVECTOR{1, 2, 3};
    body.model->radius = 10.0f;
    head.init_from_plane(make_plane(2), nullptr);
    head.model->centre = D3DVECTOR{0, 5, 0};
    head.model->radius = 2.0f;
    actor.parted = 1;
  }
  void TearDown() override {
    actor.deinit();
    sys.game_time = 0;
  }

  ActorDef body, head;
  Actor actor;
};

TEST_F(ActorPartsTest, InitBuildsThePartOnTheActorsFrameAndItsSphere) {
  actor.part_defs[0] = &body;
  actor.init();
  Plane* p = actor.part_planes[0];
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(actor.plane, nullptr);
  EXPECT_EQ(p->kind, 4);
  EXPECT_EQ(p->changed, 0);
  EXPECT_EQ(actor.part_frames, p->frames);
  EXPECT_EQ(actor.part_frame_count, 3);
  EXPECT_EQ(p->frames[0].get_parent(), actor.frame);
  EXPECT_EQ(actor.bone_count, 3);
  ASSERT_TRUE(actor.pose);
  EXPECT_EQ(actor.pose[2].rotation.w, 1.0f);
  EXPECT_EQ(actor.pose[2].translation.x, 0.0f);

  BoundingSphere s{};
  actor.scale = 2.0f;
  ASSERT_TRUE(actor.get_bounding_sphere(&s, 0));
  EXPECT_FLOAT_EQ(s.center.y, 2.0f);
  EXPECT_FLOAT_EQ(s.radius, 20.0f);
}

TEST_F(ActorPartsTest, GeometryAndGlowAskThePartPlanes) {
  actor.part_defs[0] = &body;
  actor.init();
  EXPECT_TRUE(actor.has_geometry());
  EXPECT_FALSE(actor.has_glow_part(nullptr));
  actor.part_planes[0]->glow = 1;
  EXPECT_TRUE(actor.has_glow_part(nullptr));
  actor.shown = 0;
  EXPECT_FALSE(actor.has_geometry());
}

TEST_F(ActorPartsTest, AParentedActorWithoutPartsHasAnEmptySphere) {
  actor.init();
  EXPECT_FALSE(actor.has_geometry());
  EXPECT_EQ(actor.part_planes[0], nullptr);
  EXPECT_EQ(actor.bone_count, 0);
  BoundingSphere s{{9, 9, 9}, 9};
  ASSERT_TRUE(actor.get_bounding_sphere(&s, 0));
  EXPECT_EQ(s.radius, 0.0f);
  EXPECT_EQ(s.center.x, 0.0f);
}

TEST_F(ActorPartsTest, ReplacingTheSkeletonPartBuildsTheSkeletonFromTheNewPart) {
  actor.part_defs[0] = &body;
  actor.init();
  // The old skeleton goes with the old plane; the new part must not share freed frames.
  actor.set_part(0, &head, -1);
  Plane* p = actor.part_planes[0];
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(actor.part_defs[0], &head);
  EXPECT_EQ(actor.part_frames, p->frames);
  EXPECT_EQ(actor.part_frame_count, 2);
  EXPECT_EQ(actor.bone_count, 2);
  EXPECT_EQ(p->frames[0].get_parent(), actor.frame);
  EXPECT_FLOAT_EQ(actor.parts_sphere.center.y, 5.0f);
  EXPECT_FLOAT_EQ(actor.parts_sphere.radius, 2.0f);
  // Moving the actor moves the part.
  actor.set_position(10, 0, 0);
  EXPECT_FLOAT_EQ(p->frames[1].get_world_matrix()->_41, 10.0f);
}

TEST_F(ActorPartsTest, RemovingThePartEmptiesTheSphereAndOutOfRangeIndicesDoNothing) {
  actor.part_defs[0] = &body;
  actor.init();
  actor.set_part(1, &head, -1);
  actor.set_part(-1, &head, -1);
  actor.remove_part(3);
  EXPECT_EQ(actor.part_defs[0], &body);
  ASSERT_NE(actor.part_planes[0], nullptr);

  actor.remove_part(0);
  EXPECT_EQ(actor.part_defs[0], nullptr);
  EXPECT_EQ(actor.part_planes[0], nullptr);
  EXPECT_EQ(actor.part_frames, nullptr);
  EXPECT_EQ(actor.parts_sphere.radius, 0.0f);
  EXPECT_EQ(actor.parts_sphere.center.y, 0.0f);
}

TEST_F(ActorPartsTest, SetPartBeforeInitOnlyRecordsTheDefinition) {
  actor.set_part(0, &body, -1);
  EXPECT_EQ(actor.part_defs[0], &body);
  EXPECT_EQ(actor.part_planes[0], nullptr);
  actor.init();
  EXPECT_NE(actor.part_planes[0], nullptr);
}

TEST_F(ActorPartsTest, TheSkeletonPartIsNeverHungFromItsOwnBones) {
  actor.part_defs[0] = &body;
  actor.init();
  // Bad indices and the skeleton's own frames leave the hierarchy as it was.
  actor.attach_part_to_bone(0, 0, 1);
  actor.attach_part_to_bone(5, 0, 1);
  actor.attach_part_to_bone(0, -1, 1);
  EXPECT_EQ(actor.part_planes[0]->frames[0].get_parent(), actor.frame);
}

}  // namespace

/*
 * Checks actors assembled from several parts, each made from its own ActorDef but moving on one
 * skeleton. Definitions are built in memory from tiny planes, put in the actor's part slots, and
 * turned into part planes by init or by a later set_part. The first group of tests covers
 * building, replacing and removing a part; the second plays a two-bone walk and reads back poses,
 * tints and ownership of the shared frames; the third counts and orders the draws that reach a
 * null device. Animation follows game_values.game_time while fading follows sys.game_time, so a
 * test moves the clock that its subject reads.
 */
#include "Engine/ar3d/Actor.h"

#include "Engine/ParticleEffect.h"
#include "Engine/ParticleScriptLibrary.h"

#include "AnimLog.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Morph.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Model.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderQueue.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/View.h"
#include "ModelFiles.h"
#include "tests/Engine/ParticleState.h"
#include "ActorDrawFixture.h"
#include "RenderStateFixture.h"
#include "TestView.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// A plane of one visible triangle per material (layer 1, raster state raster + its index) and
// the given number of frames, grouped by material as the model readers leave it.
Plane* make_plane(int frames, int materials = 1, uint32_t raster = 0x200) {
  // The caller receives a raw pointer and hands it on to a definition, a level of detail or a
  // shadow slot. Failures use EXPECT because the ASSERT macros cannot be used in a function that
  // returns a value.
  Plane* p = new Plane();
  p->init(1, 0);
  const int n = 3 * materials;
  EXPECT_TRUE(p->setup(n, materials, materials, frames));
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  // Zero everything first: only the positions are written below, and the other vertex fields would
  // otherwise hold leftovers.
  std::memset(v, 0, static_cast<size_t>(n * stride));
  const float corners[3][3] = {{0, 0, 0}, {0, 10, 0}, {0, 0, 10}};
  for (int t = 0; t < materials; ++t) {
    // A position is three floats, 12 bytes, at the start of each vertex. Triangle t owns vertices
    // 3t to 3t + 2, so no vertex is shared between materials.
    for (int i = 0; i < 3; ++i) std::memcpy(v + (3 * t + i) * stride, corners[i], 12);
    p->set_triangle(t, static_cast<uint16_t>(t), static_cast<uint16_t>(3 * t), static_cast<uint16_t>(3 * t + 1),
                    static_cast<uint16_t>(3 * t + 2));
    p->materials[t].render_mode = 0;
    p->materials[t].render_layer = 1;
    // Adding the index keeps the materials of one plane from comparing equal: with the default,
    // the first gets 0x200 and the second 0x201.
    p->materials[t].raster_state = raster + static_cast<uint32_t>(t);
  }
  p->group_by_material(false);
  return p;
}

// Direct3D matrices keep the translation in the fourth row, so x goes into _41 and y into _42.
D3DMATRIX moved(float x, float y) {
  D3DMATRIX m = anim_writer::identity();
  m._41 = x;
  m._42 = y;
  return m;
}

// One parted actor and two definitions that differ in frame count (3 and 2) and in sphere, so a
// test can tell which of them the actor's skeleton and bounds came from. The actor is not
// initialised here, because some tests need the state before init.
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
    // The actor lets go of its part planes while the definitions they were made from still exist.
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
  // The pose starts as the identity: a rotation with w = 1 and no translation.
  EXPECT_EQ(actor.pose[2].rotation.w, 1.0f);
  EXPECT_EQ(actor.pose[2].translation.x, 0.0f);

  BoundingSphere s{};
  // The scale enlarges the model's radius of 10 to 20, while the centre is still reported at y =
  // 2.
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
  // Filled with nines so that the zeros below prove the sphere was written and not just left
  // alone.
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
  // The sphere follows the part as well: centre y = 5 and radius 2 are the new definition's,
  // replacing 2 and 10.
  EXPECT_FLOAT_EQ(actor.parts_sphere.center.y, 5.0f);
  EXPECT_FLOAT_EQ(actor.parts_sphere.radius, 2.0f);
  // Moving the actor moves the part.
  actor.set_position(10, 0, 0);
  EXPECT_FLOAT_EQ(p->frames[1].get_world_matrix()->_41, 10.0f);
}

TEST_F(ActorPartsTest, RemovingThePartEmptiesTheSphereAndOutOfRangeIndicesDoNothing) {
  actor.part_defs[0] = &body;
  actor.init();
  // Valid slots run from 0 to MAX_PARTS - 1, so these calls try one step beyond each end.
  actor.set_part(MAX_PARTS, &head, -1);
  actor.set_part(-1, &head, -1);
  actor.remove_part(MAX_PARTS);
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
  // Only init creates planes, and it picks up whatever definitions were recorded before it.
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

// Three parts: a skinned body that brings the skeleton, a skinned cloak that shares it, and a
// rigid sword hung on bone 2. The set's "walk" moves bone 1 along x and bone 2 along y.
class PartedActorTest : public ::testing::Test {
protected:
  void SetUp() override {
    sys.game_time = 1000;
    sys.game_frame_time = 16;
    game_values = GameValues();
    anim_writer::AnimSet s;
    s.actions = {{"walk", 0, 0, 1000}};
    const D3DMATRIX id = anim_writer::identity();
    // Bone 0 stands still. Halfway through, at 500 of 1000, bone 1 is at x = 50 and bone 2 at y =
    // 100; the expected values in the tests below come from this interpolation.
    s.tracks = {{{0, id}}, {{0, moved(0, 0)}, {1000, moved(100, 0)}}, {{0, moved(0, 0)}, {1000, moved(0, 200)}}};
    // The marker sits on bone 2 and names the effect that the particle test registers.
    s.markers = {{400, 2, "sparks", 1}};
    model_files::write_bytes(dir.file("Parts.AM2"), anim_writer::anim_set(s));
    ASSERT_EQ(set.load(folder.c_str(), "Parts"), 1);

    make_def(body, make_plane(3, 2), true);
    make_def(cloak, make_plane(3, 1), true);
    make_def(sword, make_plane(2, 1, 0x300), false);

    open_test_view(view);
  }
  void TearDown() override {
    actor.deinit();
    ForgetParticles();
    game_values = GameValues();
    sys.game_time = sys.game_frame_time = 0;
  }

  // The skin is what separates the two kinds of part: with one, a part is posed on the shared
  // skeleton; without one, it moves rigidly with the bone it hangs from.
  static void make_def(ActorDef& d, Plane* p, bool skinned) {
    d.init_from_plane(p, nullptr);
    d.model->animated = 1;
    d.model->radius = 5.0f;
    if (skinned) d.model->skin = new SkinMesh();
  }
  // The sword goes in after init because set_part also takes the bone to hang it from, and that
  // bone exists only once the first part has brought the skeleton.
  void build() {
    actor.parted = 1;
    actor.part_defs[0] = &body;
    actor.part_defs[1] = &cloak;
    actor.init();
    actor.set_part(2, &sword, 2);
  }
  void walk_from(uint32_t start) {
    game_values.game_time = start;
    actor.play_action(&set, "walk", start, 1, 0, 0.0f, 1.0f);
    // play_action gives the set to part 0. The other two get it by hand, since a part without a
    // set is left out of prepare while the actor animates.
    actor.part_anims[1] = actor.part_anims[2] = &set;
  }
  int32_t prepare(Plane*** planes) {
    // Starting at -1 makes a count that prepare never wrote differ from a true zero.
    int32_t n = -1;
    actor.prepare(&view, 1, planes, &n);
    return n;
  }
  Plane* part(int i) const { return actor.part_planes[i]; }

  AnimLogCapture log;
  TempFolder dir;
  std::string folder = dir.Path() + "/";
  AnimDef set;
  ActorDef body, cloak, sword;
  View view;
  Actor actor;
};

TEST_F(PartedActorTest, PartsArePosedByTheSharedSkeletonAndAPartOnABoneFollowsIt) {
  build();
  ASSERT_NE(part(2), nullptr);
  EXPECT_EQ(part(0)->frames, actor.part_frames) << "the first part brings the skeleton";
  EXPECT_EQ(part(1)->frames, actor.part_frames) << "the next shares it";
  EXPECT_EQ(part(2)->frames[0].get_parent(), &actor.part_frames[2]);
  EXPECT_EQ(actor.bone_count, 3);

  walk_from(5000);
  EXPECT_EQ(actor.part_anims[0], &set);
  actor.set_position(10, 0, 0);
  game_values.game_time = 5500;
  Plane** planes = nullptr;
  ASSERT_EQ(prepare(&planes), 3);
  EXPECT_EQ(planes[0], part(0));
  EXPECT_EQ(planes[1], part(1));
  EXPECT_EQ(planes[2], part(2));
  EXPECT_EQ(actor.drawn_plane, part(0));
  EXPECT_NEAR(actor.part_frames[1].local._41, 50.0f, 1e-3f);
  EXPECT_NEAR(actor.part_frames[2].local._42, 100.0f, 1e-3f);
  // The rigid sword is not posed: it rides on bone 2, which rides on the actor.
  const D3DMATRIX* w = part(2)->frames[0].get_world_matrix();
  // x is the actor's 10 without bone 1's 50, because bone 2 does not hang from bone 1. y is bone
  // 2's 100.
  EXPECT_NEAR(w->_41, 10.0f, 1e-3f);
  EXPECT_NEAR(w->_42, 100.0f, 1e-3f);
  EXPECT_EQ(part(2)->frames[0].local._42, 0.0f);

  // Posing waits for the clock; a part without a set is left out while the actor animates.
  actor.part_frames[1].local._41 = -1.0f;
  actor.part_anims[1] = nullptr;
  // The clock has not moved since the last prepare, so the planted -1 survives. At 5750 the walk
  // is three quarters through, which gives 75 for bone 1 and 150 for bone 2.
  ASSERT_EQ(prepare(&planes), 2);
  EXPECT_EQ(planes[1], part(2));
  EXPECT_EQ(actor.part_frames[1].local._41, -1.0f);
  game_values.game_time = 5750;
  prepare(&planes);
  EXPECT_NEAR(actor.part_frames[1].local._41, 75.0f, 1e-3f);
  w = part(2)->frames[0].get_world_matrix();
  EXPECT_NEAR(w->_42, 150.0f, 1e-3f);
}

TEST_F(PartedActorTest, EachPartsBoneRotationTurnsTheSkeletonOnce) {
  build();
  walk_from(2000);
  // The body and the cloak are both posed on the same frames, so a rotation applied once per part
  // would add up to a half turn, with _11 at -1 instead of 0.
  actor.add_bone_rotation(new BoneRotation{1, 1, 3.14159265f / 2, 0, 0});
  game_values.game_time = 2500;
  Plane** planes = nullptr;
  prepare(&planes);
  const D3DMATRIX& m = actor.part_frames[1].local;
  EXPECT_NEAR(m._11, 0.0f, 1e-5f) << "a quarter turn, not two";
  // Only the size is compared, so the test does not depend on which way the bone turns.
  EXPECT_NEAR(std::fabs(m._12), 1.0f, 1e-5f);
  EXPECT_NEAR(m._41, 50.0f, 1e-3f) << "the bone keeps its position";
}

TEST_F(PartedActorTest, BlendingStartsFromTheSharedSkeleton) {
  build();
  // Puts bone 1 where no walk pose at this moment would have it, so the 30 found in pose below can
  // only have been read from the shared frames.
  actor.part_frames[1].local = moved(30, 0);
  walk_from(3000);
  actor.play_action(&set, "walk", 3000, 1, 1, 200.0f, 1.0f);
  EXPECT_EQ(actor.blending, 1);
  EXPECT_EQ(actor.blend_pending, 1);
  EXPECT_FLOAT_EQ(actor.pose[1].translation.x, 30.0f);
  game_values.game_time = 3100;
  Plane** planes = nullptr;
  prepare(&planes);
  EXPECT_EQ(actor.blend_pending, 0);
  // At 100 of 1000 the walk alone puts bone 1 at x = 10. A clear distance from that shows that the
  // saved pose still has weight.
  EXPECT_GT(std::fabs(actor.part_frames[1].local._41 - 10.0f), 1.0f) << "blended, not the walk alone";
}

TEST_F(PartedActorTest, AnEffectOnABoneBindsToTheSharedSkeleton) {
  const std::string script = dir.file("sparks.txt");
  static constexpr const char* kScript =
      "ParticleSystem \"s\" 1.00 { EventSequence \"a\" { Lifetime = 1 EmitRate = 10 NumParticles = 5 } }";
  model_files::write_bytes(script, std::vector<uint8_t>(kScript, kScript + std::strlen(kScript)));
  // The script is registered under the marker's name before the action plays, because the effect
  // is expected as soon as play_action returns.
  ASSERT_TRUE(ParticleScriptLibrary::add_file(script.c_str(), "sparks"));
  build();
  actor.play_action(&set, "walk", 0, 0, 0, 0.0f, 1.0f);
  ASSERT_EQ(ParticleEffectList::count(), 1);
  EXPECT_EQ(ParticleEffectList::get(1)->bone_frame, &actor.part_frames[2]);
}

TEST_F(PartedActorTest, TintAndAlphaReachEveryPartAndComeBackAsTheModelsHadThem) {
  Plane* level = make_plane(3, 2);
  // The level of detail goes onto the model before build, so that the part made from it has one
  // too. Level 1 is found in lods[0].
  body.model->plane->set_lod(1, level);
  build();
  actor.set_alpha(255, 2);
  actor.set_tint_rgb(0x00102030);
  actor.set_alpha(100, 0);
  EXPECT_EQ(actor.tinted, 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The alpha of 100 is 0x64 and takes the top byte, while the colour set before it stays in the
    // lower three.
    EXPECT_EQ(part(i)->tint, 0x64102030u);
    EXPECT_EQ(part(i)->texture_factor_tint, 1);
    EXPECT_EQ(part(i)->materials[0].render_layer, 2);
    EXPECT_EQ(part(i)->materials[0].raster_state & 0xF00u, 0x100u);
  }
  Plane* lod = part(0)->lods[0];
  ASSERT_NE(lod, nullptr);
  EXPECT_EQ(lod->tint >> 24, 100u);
  // A later step moves the levels of detail too, or they would draw at the first alpha.
  actor.set_alpha(50, 0);
  EXPECT_EQ(lod->tint >> 24, 50u);
  EXPECT_EQ(part(2)->tint >> 24, 50u);

  // Full alpha ends the tinting even though the colour was never reset. Each material then returns
  // to its own model's values, so the sword gets back 0x300 and not the body's 0x200.
  actor.set_alpha(255, 0);
  EXPECT_EQ(actor.tinted, 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(part(i)->tint >> 24, 255u);
    EXPECT_EQ(part(i)->texture_factor_tint, 0);
    EXPECT_EQ(part(i)->materials[0].render_layer, 1);
    // The alpha reference comes back with the rest of the part model's settings.
    EXPECT_EQ(part(i)->materials[0].raster_state, i == 2 ? 0x300u : 0x200u);
  }
  // The second material of the level had 0x200 plus its index.
  EXPECT_EQ(lod->materials[1].raster_state, 0x201u);
  actor.set_transparent(1);
  EXPECT_EQ(part(1)->texture_factor_tint, 1);
  EXPECT_EQ(lod->texture_factor_tint, 1);
}

TEST_F(PartedActorTest, GlowAndTextureAnimationAddressOnePartOrAll) {
  build();
  // The model is changed after the part was built, so setting the part to 4 makes the two agree.
  // changed records a difference from the model, not that a setter was called.
  body.model->plane->texture_animation = 4;
  actor.set_texture_animation(4, 0);
  EXPECT_EQ(part(0)->texture_animation, 4);
  EXPECT_EQ(part(0)->changed, 0) << "as its model has it";
  actor.set_texture_animation(7, ACTOR_ALL_PARTS);
  EXPECT_EQ(part(2)->texture_animation, 7);
  EXPECT_EQ(part(0)->changed, 1);
  EXPECT_EQ(actor.get_texture_animation(2), 7);
  // Asked for all parts, the texture animation reads 0 even though each part has 7. Glow differs:
  // it reports whether any part glows.
  EXPECT_EQ(actor.get_texture_animation(ACTOR_ALL_PARTS), 0);

  actor.set_glow(1, 1);
  EXPECT_EQ(part(1)->glow, 1);
  EXPECT_EQ(part(1)->changed, 1) << "its model does not glow";
  EXPECT_EQ(part(0)->glow, 0);
  EXPECT_EQ(actor.get_glow(0), 0);
  EXPECT_EQ(actor.get_glow(ACTOR_ALL_PARTS), 1) << "any part glows";
  actor.set_glow(1, ACTOR_ALL_PARTS);
  EXPECT_EQ(part(2)->glow, 1);
  // ACTOR_ALL_PARTS is itself a valid argument, so the first bad value above is one past it. Every
  // part glows by now, so a write that slipped through would show as a 0.
  for (int32_t bad : {-1, ACTOR_ALL_PARTS + 1}) {
    actor.set_glow(0, bad);
    EXPECT_EQ(actor.get_glow(bad), 0);
    EXPECT_EQ(part(0)->glow, 1) << bad;
  }
}

TEST_F(PartedActorTest, RemovingTheSkeletonsPartLeavesItToThePartsStillOnIt) {
  build();
  TransformFrame* skeleton = actor.part_frames;
  actor.remove_part(0);
  EXPECT_EQ(actor.part_frames, skeleton) << "the cloak still stands on it";
  // Ownership of the frames moves to the cloak, because the plane that brought them is gone while
  // the cloak and the sword still depend on them.
  EXPECT_EQ(part(1)->owns_frames, 1);
  EXPECT_EQ(part(2)->frames[0].get_parent(), &skeleton[2]);
  actor.set_position(0, 7, 0);
  EXPECT_FLOAT_EQ(part(1)->frames[1].get_world_matrix()->_42, 7.0f);

  // With no part left on it the skeleton goes, and the sword becomes the skeleton.
  actor.remove_part(1);
  EXPECT_EQ(actor.part_frames, part(2)->frames);
  EXPECT_EQ(actor.part_frame_count, 2);
  EXPECT_EQ(part(2)->frames[0].get_parent(), actor.frame);
  EXPECT_EQ(actor.bone_count, 2);
  // The actor's earlier move to y = 7 still reaches the sword through its new parent.
  EXPECT_FLOAT_EQ(part(2)->frames[1].get_world_matrix()->_42, 7.0f);
}

TEST_F(PartedActorTest, TheShadowMeshComesFromTheFirstPartThatHasOne) {
  build();
  Plane* shadow = nullptr;
  TransformFrame* frame = nullptr;
  actor.prepare_shadow_mesh(&shadow, &frame);
  EXPECT_EQ(shadow, nullptr) << "no part has a shadow mesh";
  EXPECT_EQ(frame, nullptr);

  part(1)->set_shadow_plane(make_plane(3));
  // The shadow mesh stands on its part's frames, so posing the skeleton also poses the shadow.
  part(1)->shadow_plane->share_frames(part(1));
  actor.prepare_shadow_mesh(&shadow, &frame);
  EXPECT_EQ(shadow, part(1)->shadow_plane);
  EXPECT_EQ(frame, actor.frame) << "a still actor stands on its own frame";

  walk_from(1000);
  game_values.game_time = 1500;
  actor.prepare_shadow_mesh(&shadow, &frame);
  EXPECT_EQ(shadow, part(1)->shadow_plane);
  // No frame is returned once the actor animates: the shared frames already carry its placement,
  // as well as the pose.
  EXPECT_EQ(frame, nullptr);
  EXPECT_NEAR(actor.part_frames[1].local._41, 50.0f, 1e-3f) << "posed through the shared frames";
}

// Parted drawing: a body, a cloak and a sword.
class PartedActorDrawTest : public ActorDrawFixture {
protected:
  // The definitions belong to this class and the actor to the base, so C++ would destroy the
  // definitions first. Listing them in defs lets the base's TearDown release the actor and then
  // the definitions while all of them still exist.
  void SetUp() override {
    ActorDrawFixture::SetUp();
    picture.kind = TEXTURE_KIND_2D;
    body.init_from_plane(make_plane(3, 2), nullptr);
    cloak.init_from_plane(make_plane(3, 1), nullptr);
    // Another texture, the same render state as the body's first material.
    cloak.model->plane->materials[0].set_texture(0, &picture);
    sword.init_from_plane(make_plane(2, 1, 0x300), nullptr);
    defs = {&body, &cloak, &sword};
    actor.parted = 1;
    actor.part_defs[0] = &body;
    actor.part_defs[1] = &cloak;
    actor.init();
    actor.set_part(2, &sword, 2);
    begin_drawing();
  }

  TextureBase picture;
  ActorDef body, cloak, sword;
};

TEST_F(PartedActorDrawTest, EveryPartDrawsAndEqualMaterialsDrawInOneRun) {
  const auto d = draws_of(1);
  // Stream 0 tells the parts apart. By raster state the order is body 0x200, cloak 0x200, body
  // 0x201, sword 0x300, so draws 0 and 2 share the body's buffer.
  ASSERT_EQ(d.size(), 4u) << "two body materials, the cloak's and the sword's";
  // The cloak's material equals the body's first but for its texture: it follows it at once,
  // before the body's second material.
  EXPECT_EQ(d[0].stream0, d[2].stream0);
  EXPECT_NE(d[1].stream0, d[0].stream0);
  EXPECT_NE(d[3].stream0, d[0].stream0);
  EXPECT_NE(d[3].stream0, d[1].stream0);
  EXPECT_TRUE(draws_of(2).empty()) << "nothing is blended";

  // Hidden actors and parts outside the pass draw nothing.
  actor.part_planes[2]->materials[0].render_layer = 2;
  // The layer was changed directly in the material, so the plane's opaque flag has to be worked
  // out again before the passes are drawn.
  actor.part_planes[2]->update_opaque_flag();
  EXPECT_EQ(draws_of(1).size(), 3u);
  EXPECT_EQ(draws_of(2).size(), 1u);
  actor.shown = 0;
  EXPECT_TRUE(draws_of(1).empty());
}

TEST_F(PartedActorDrawTest, AFadingActorDrawsEveryPartBlended) {
  actor.set_alpha(255, 2);
  actor.shadow_cast_level = 1;
  actor.fade_speed = 1.0f;
  actor.fade_start = 1000;
  sys.game_time = 1500;
  EXPECT_EQ(draws_of(2).size(), 4u);
  // 500 after the start, at speed 1, the fade is half done: 255 / 2 is 127.5, cut to 127.
  EXPECT_EQ(actor.alpha_fade, 127);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(actor.part_planes[i]->opaque_state, 0) << i;
    EXPECT_EQ(actor.part_planes[i]->tint >> 24, 127u) << i;
    EXPECT_EQ(actor.part_planes[i]->shadow_cast_level, 1) << i;
  }
  EXPECT_TRUE(draws_of(1).empty()) << "its materials are blended meanwhile";
}

TEST_F(PartedActorDrawTest, QueueingHandsEveryPreparedPartToTheQueue) {
  // The loop dereferences each slot of the array, so it relies on the three parts filling it.
  for (Plane* p : actor.part_planes) ASSERT_EQ(p->is_shallow, 1) << "parts share their models' geometry";
  RenderQueue queue;
  actor.queue(&queue, &view, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(actor.part_planes[i]->queue_handles_valid, 1) << i;
  // Part planes have kind 4, so their items are looked for in layer 4, and the layer must exist
  // before it is indexed.
  ASSERT_GT(queue.layer_count(), 4) << "actor parts queue in the layer of their kind";
  EXPECT_FALSE(queue.layers[4].items.empty());
}

}  // namespace QM_FILE_LOCAL

/*
 * Runs Actor through placement, alpha, bones, actions, effects, fades, ownership and drawing. A
 * test sets the clocks by hand, calls an entry point such as play_action, prepare, is_visible or
 * draw, and reads the outcome back from the actor's fields, its own plane or the particle list.
 * Two clocks matter: game_values.game_time poses the bones, while sys.game_time starts effects,
 * texture animations and timed fades; sys.real_time steps the distance fade. These clocks, the
 * game hooks and the particle list are globals, so TearDown resets them after each ActorTest.
 * Frame 1's x translation is the usual probe, because the test animation moves that bone alone.
 */
#include "Engine/ar3d/Actor.h"

#include "Engine/ParticleEffect.h"
#include "Engine/ParticleScriptLibrary.h"

#include "AnimLog.h"
#include "Engine/ar3d/ActorBatchNeeds.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Morph.h"
#include "Engine/ar3d/Billboard.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderQueue.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureProjector.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/View.h"
#include "Engine/uti3d/TexelAnimationLibrary.h"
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

using model_files::write_bytes;

// The key of a frame standing at x.
D3DMATRIX at_x(float x) {
  D3DMATRIX m = anim_writer::identity();
  m._41 = x;
  return m;
}

// A plane of one triangle per material and three frames.
Plane* make_plane(int materials) {
  // The caller gets the plane to own: the tests either hand it to a definition through
  // init_from_plane or free it with plane_delete.
  Plane* p = new Plane();
  p->init(1, 0);
  const int n = 3 * materials;
  EXPECT_TRUE(p->setup(n, materials, materials, 3));
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  // Zeroed vertices put every corner at the origin. That is enough for tests of materials and
  // bones; ActorDrawTest writes real corners over them.
  std::memset(v, 0, static_cast<size_t>(n) * stride);
  for (int t = 0; t < materials; ++t) {
    p->set_triangle(t, static_cast<uint16_t>(t), static_cast<uint16_t>(3 * t), static_cast<uint16_t>(3 * t + 1),
                    static_cast<uint16_t>(3 * t + 2));
    p->materials[t].render_mode = 0;
    p->materials[t].render_layer = 1;
    // The low digit differs per material, so a restore that copied the wrong material's state
    // would show: 0x200 for the first, 0x201 for the second.
    p->materials[t].raster_state = 0x200 + t;
  }
  return p;
}

// What the fog-of-war hook was asked and what it shall answer: each queried cell is appended to
// asked, and hidden is the reply to all of them.
struct Cells {
  std::vector<std::pair<int32_t, int32_t>> asked;
  bool hidden = true;
};
// The hook is a lambda without captures, so it reaches the running test's record through this
// pointer. SetUp aims it at the fixture's fog and TearDown clears it.
Cells* cells = nullptr;

// Holds an animation set written to a temporary folder, a two-material model with three frames, a
// view and one actor. SetUp leaves the actor without definition or plane; a test calls make_actor
// once it has arranged what init should find.
class ActorTest : public ::testing::Test {
protected:
  void SetUp() override {
    cells = &fog;
    game_values = GameValues();
    sys.game_time = 1000;
    sys.real_time = 1;
    // Any value but 0 will do: a frame time of 0 means the engine is paused, which would stop the
    // timed fade.
    sys.game_frame_time = 16;
    // A set of three tracks: "walk" (0..1000) moves frame 1 from x 0 to 100, "strike"
    // (1000..2000) holds it at 500 with an effect 300 ms in on the actor itself; "idle"
    // (2000..3000) has an effect on track 2.
    anim_writer::AnimSet s;
    s.actions = {{"walk", 0, 0, 1000}, {"strike", 0, 1000, 2000}, {"idle", 0, 2000, 3000}};
    const D3DMATRIX id = anim_writer::identity();
    // The keys at 1000 and 1001 make x jump from 100 to 500 within one millisecond, so "walk" ends
    // at 100 and "strike" stands at 500 from its start on. Tracks 0 and 2 stay at identity.
    s.tracks = {{{0, id}}, {{0, at_x(0)}, {1000, at_x(100)}, {1001, at_x(500)}, {3000, at_x(500)}}, {{0, id}}};
    // Marker times count from the start of the set, not of the action: 1300 is 300 ms into
    // "strike" and 2500 is 500 ms into "idle".
    s.markers = {{1300, BONE_NONE, "spark", 4}, {2500, 2, "smoke", 1}};
    write_bytes(dir.file("Set.AM2"), anim_writer::anim_set(s));
    // A fatal failure here makes gtest skip the test body, so no test runs on a set that did not
    // load.
    ASSERT_EQ(set.load(folder.c_str(), "Set"), 1);

    def.init_from_plane(make_plane(2), nullptr);
    // The texture animation test registers its library model under this same name.
    std::strcpy(def.model->name, "Unit");
    def.model->animated = 1;
    // The bounding sphere tests add this centre to the actor's position. Its three components
    // differ, so swapped axes would show.
    def.model->centre = D3DVECTOR{1, 2, 3};
    def.model->radius = 10.0f;

    open_test_view(view);
  }
  // The actor goes first, because its deinit still removes effects attached to it from the
  // particle list. Some tests have called deinit already; a second call does nothing.
  void TearDown() override {
    actor.deinit();
    ForgetParticles();
    actor_game_hooks = ActorGameHooks();
    game_values = GameValues();
    sys.game_time = sys.real_time = sys.game_frame_time = 0;
    cells = nullptr;
  }

  // Kept out of SetUp so that a test can fill the particle library or change the definition before
  // init reads them.
  void make_actor() {
    actor.def = &def;
    actor.init();
  }
  // The library holds "spark" (entry 1) and "smoke" (entry 2).
  void fill_effects() {
    // Both names load the same script, so the tests tell the two effects apart by system_number:
    // -1 for the first entry, -2 for the second.
    const std::string script = dir.file("script.txt");
    write_bytes(script, std::vector<uint8_t>(kScript, kScript + std::strlen(kScript)));
    ASSERT_TRUE(ParticleScriptLibrary::add_file(script.c_str(), "spark"));
    ASSERT_TRUE(ParticleScriptLibrary::add_file(script.c_str(), "smoke"));
  }
  static constexpr const char* kScript =
      "ParticleSystem \"s\" 1.00 { EventSequence \"a\" { Lifetime = 1 EmitRate = 10 NumParticles = 5 } }";
  // Needs make_actor first, since the plane is null until init. Reads the actor's own copy of the
  // frame, not the definition's.
  float bone_x() const { return actor.plane->frames[1].local._41; }

  Cells fog;
  AnimLogCapture log;
  TempFolder dir;
  // Must stand after dir, as members are initialised in the order of their declaration.
  std::string folder = dir.Path() + "/";
  AnimDef set;
  ActorDef def;
  View view;
  // Declared last, so it is destroyed first, while the definition, set and view it may point to
  // still exist.
  Actor actor;
};

// The distance factor alone starts at 0 while the other two alphas start at 255, so a new actor
// has a combined alpha of 0 until the distance fade has run or a test calls set_alpha(255, 2). The
// start time of 1000 is sys.game_time from SetUp.
TEST_F(ActorTest, AFreshActorHasItsDefaultsAndCarriesItsModel) {
  make_actor();
  EXPECT_EQ(actor.scale, 1.0f);
  EXPECT_EQ(actor.anim_speed, 1.0f);
  EXPECT_EQ(actor.alpha_user, 255);
  EXPECT_EQ(actor.alpha_fade, 255);
  EXPECT_EQ(actor.alpha_distance, 0);
  EXPECT_EQ(actor.cast_shadow, 1);
  EXPECT_EQ(actor.shown, 1);
  EXPECT_EQ(actor.tinted, 0);
  EXPECT_EQ(actor.fade_max, 255);
  EXPECT_EQ(actor.action_start, 1000u);
  ASSERT_NE(actor.plane, nullptr);
  EXPECT_EQ(actor.plane->kind, 4);
  EXPECT_EQ(actor.plane->owner, &actor);
  // The actor gets a plane of its own, so posing or tinting it leaves other users of the
  // definition alone.
  EXPECT_NE(actor.plane, def.model->plane);

  // The model hangs below the actor's frame: moving the actor moves its bones.
  actor.set_position(5, 6, 7);
  const D3DMATRIX* w = actor.plane->frames[0].get_world_matrix();
  EXPECT_FLOAT_EQ(w->_41, 5.0f);
  EXPECT_FLOAT_EQ(w->_43, 7.0f);
  D3DVECTOR p;
  actor.get_position(&p);
  EXPECT_FLOAT_EQ(p.y, 6.0f);
  EXPECT_EQ(actor.plane->get_stencil_mark(), 0);
  // The mark is set on the actor but read through its plane, which looks it up at its owner rather
  // than keeping a copy.
  actor.set_stencil_mark(1);
  EXPECT_EQ(actor.plane->get_stencil_mark(), 1) << "a model part takes its owner's mark";
}

// The scale is a plain field, so it is set before set_heading, which builds the scaled rotation.
// Each of the nine rotation elements is compared with twice the unscaled Euler matrix.
TEST_F(ActorTest, TheHeadingScalesTheRotationAndKeepsTheTranslation) {
  make_actor();
  actor.set_position(10, 20, 30);
  actor.scale = 2.0f;
  actor.set_heading(3.14159265f / 2);
  D3DMATRIX r;
  matrix_from_euler(r, 3.14159265f / 2, 0, 0);
  D3DMATRIX m;
  actor.get_local_matrix(&m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], 2.0f * r.m[i][j], 1e-5f) << i << j;
  EXPECT_FLOAT_EQ(m._41, 10.0f);
  EXPECT_FLOAT_EQ(m._42, 20.0f);
  EXPECT_FLOAT_EQ(m._43, 30.0f);
  EXPECT_FLOAT_EQ(actor.get_heading(), 3.14159265f / 2);
  // The rotation alone comes back without translation: 0 here although the actor stands at x = 10.
  actor.get_rotation_matrix(&m);
  EXPECT_EQ(m._41, 0.0f);
}

// The second argument picks the space, 0 for the model's and 1 for the world's. The scale acts on
// the radius in both, 10 * 3 = 30, but not on the centre: world x is 100 + 1 = 101, not 100 + 3.
TEST_F(ActorTest, TheBoundingSphereScalesAndPlacesOnlyInWorldSpace) {
  make_actor();
  actor.set_position(100, 0, 0);
  actor.scale = 3.0f;
  BoundingSphere s;
  ASSERT_TRUE(actor.get_bounding_sphere(&s, 0));
  EXPECT_FLOAT_EQ(s.center.x, 1.0f);
  EXPECT_FLOAT_EQ(s.radius, 30.0f);
  ASSERT_TRUE(actor.get_bounding_sphere(&s, 1));
  EXPECT_FLOAT_EQ(s.center.x, 101.0f);
  EXPECT_FLOAT_EQ(s.center.z, 3.0f);
  Actor bare;
  EXPECT_FALSE(bare.get_bounding_sphere(&s, 1)) << "no definition, no sphere";
}

// A negative speed is dropped and the old one stays, while 0 is accepted. Scaling multiplies by
// the speed, 300 * 0.5 = 150, and unscaling divides by it, 150 / 0.5 = 300.
TEST_F(ActorTest, AnimSpeedRefusesNegativesAndScalesTime) {
  make_actor();
  actor.set_anim_speed(-1.0f);
  EXPECT_EQ(actor.get_anim_speed(), 1.0f);
  EXPECT_EQ(actor.scale_anim_time(300.0f), 300.0f);
  actor.set_anim_speed(0.5f);
  EXPECT_EQ(actor.scale_anim_time(300.0f), 150.0f);
  EXPECT_EQ(actor.unscale_anim_time(150.0f), 300.0f);
  actor.set_anim_speed(0.0f);
  EXPECT_EQ(actor.get_anim_speed(), 0.0f);
}

TEST_F(ActorTest, AlphaBlendsTheMaterialsAndFullOpacityRestoresTheDefinitions) {
  make_actor();
  Plane* p = actor.plane;
  // The tint's alpha is the product of three factors, each out of 255. The second argument chooses
  // the factor: 0 is the owner's, 2 the distance's.
  actor.set_alpha(100, 0);
  EXPECT_EQ(p->tint >> 24, 0u) << "with factor C still 0 the product is 0";
  actor.set_alpha(255, 2);
  EXPECT_EQ(actor.alpha_user, 255) << "the distance factor resets the owner's";
  EXPECT_EQ(actor.tinted, 0);
  // Now the other two factors are 255, so the product is simply 128. Anything below full opacity
  // moves each material to the blended mode and layer and swaps raster bits 0x200 for 0x100.
  actor.set_alpha(128, 0);
  EXPECT_EQ(p->tint >> 24, 128u);
  EXPECT_EQ(actor.tinted, 1);
  EXPECT_EQ(p->texture_factor_tint, 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(p->materials[i].render_mode, 1);
    EXPECT_EQ(p->materials[i].render_layer, 2);
    EXPECT_EQ(p->materials[i].raster_state & 0xF00u, 0x100u);
  }
  EXPECT_EQ(def.model->plane->materials[0].render_mode, 0) << "the definition keeps its own";

  // Back at a product of 255 each material is restored from its own counterpart in the definition,
  // hence the check against 0x200 + i.
  actor.set_alpha(255, 0);
  EXPECT_EQ(actor.tinted, 0);
  EXPECT_EQ(p->tint >> 24, 255u);
  EXPECT_EQ(p->texture_factor_tint, 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(p->materials[i].render_mode, 0);
    EXPECT_EQ(p->materials[i].render_layer, 1);
    EXPECT_EQ(p->materials[i].raster_state, 0x200u + i);
  }

  actor.set_transparent(1);
  actor.set_alpha(10, 1);
  actor.set_alpha(255, 1);
  EXPECT_EQ(p->texture_factor_tint, 1) << "a transparent actor keeps its tinting";

  // A plane with more materials than the model takes the model's first material's settings.
  actor.set_alpha(10, 1);
  // The new material gets index 2, but the definition has only 0 and 1. The restore falls back to
  // material 0 and so gives 0x200, not 0x201.
  p->add_materials(1);
  p->materials[2].render_mode = 1;
  actor.restore_opaque();
  EXPECT_EQ(p->materials[2].render_mode, 0);
  EXPECT_EQ(p->materials[2].raster_state, 0x200u);
}

// The switches form a global table read by kind. -1 shares the entry of kind 0; other numbers
// outside the table cannot be switched off and read as enabled.
TEST_F(ActorTest, KindSwitchesAndDrawGroups) {
  EXPECT_TRUE(actor_kind_enabled(0));
  set_actor_kind_enabled(-1, false);
  EXPECT_FALSE(actor_kind_enabled(0)) << "-1 reads kind 0";
  // TearDown does not touch this table, so kind 0 has to be switched on again here or later tests
  // would run with it off.
  set_actor_kind_enabled(0, true);
  EXPECT_TRUE(actor_kind_enabled(-1));
  for (int32_t k : {-2, 20, 1000, -1000}) {
    set_actor_kind_enabled(k, false);
    EXPECT_TRUE(actor_kind_enabled(k)) << k << " lies outside the table";
  }
  // Kind 10 has group 1 to itself, the four kinds 2, 8, 14 and 18 share group 3, and the others
  // tried fall into group 2. The group depends on kind alone, so the actor needs no init.
  const struct { int32_t kind, group; } groups[] = {{10, 1}, {2, 3}, {8, 3}, {14, 3}, {18, 3}, {0, 2}, {7, 2}};
  for (const auto& g : groups) {
    actor.kind = g.kind;
    EXPECT_EQ(actor.draw_group(), g.group) << g.kind;
  }
}

TEST_F(ActorTest, BoneRotationsTurnTheBoneInItsOwnSpaceAndKeepItsPosition) {
  make_actor();
  // The first two numbers are the ones find_bone_rotation looks up, the second being the frame;
  // the angles follow in radians. Neither rotation is deleted here, as the actor takes them over.
  auto* r = new BoneRotation{0, 1, 3.14159265f / 2, 0, 0};
  actor.add_bone_rotation(r);
  actor.add_bone_rotation(new BoneRotation{0, 200, 1, 0, 0});  // past the frames: left alone
  EXPECT_EQ(actor.find_bone_rotation(0, 1), r);
  EXPECT_EQ(actor.find_bone_rotation(1, 1), nullptr);
  // Starts from an unturned bone at x = 7. A quarter turn empties _11 and moves its length to _12,
  // whose sign the test leaves open; turning about the parent's origin instead would have moved
  // the 7 as well.
  actor.plane->frames[1].local = at_x(7);
  actor.apply_bone_rotations(0);
  const D3DMATRIX& m = actor.plane->frames[1].local;
  EXPECT_NEAR(m._11, 0.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(m._12), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(m._41, 7.0f);
  actor.remove_bone_rotation(r);
  EXPECT_EQ(actor.find_bone_rotation(0, 1), nullptr);
  EXPECT_EQ(actor.bone_rotations.size(), 1u);
}

TEST_F(ActorTest, ActionsPoseOnTheGameClockAndStandStillWhilePaused) {
  make_actor();
  game_values.game_time = 5000;
  // After the set and the action's name come the start time, the looping flag, the blend flag and
  // the blend length in milliseconds.
  actor.play_action(&set, "walk", 5000, 1, 0, 0.0f, 1.0f);
  // 250 ms into a walk that covers 100 units in 1000 ms gives x = 25.
  game_values.game_time = 5250;
  actor.prepare(&view, 1);
  EXPECT_NEAR(bone_x(), 25.0f, 1e-3f);

  // Paused: the game clock stands, so nothing is posed again.
  actor.plane->frames[1].local._41 = -1.0f;
  actor.prepare(&view, 1);
  EXPECT_EQ(bone_x(), -1.0f);
  game_values.game_time = 6300;  // looping: 1300 ms is 300 ms into the next round
  actor.prepare(&view, 1);
  EXPECT_NEAR(bone_x(), 30.0f, 1e-3f);

  // A start still ahead of the clock counts as just begun.
  actor.play_action(&set, "walk", 9000, 0, 0, 0.0f, 1.0f);
  game_values.game_time = 6400;
  actor.prepare(&view, 1);
  EXPECT_NEAR(bone_x(), 0.0f, 1e-3f);

  // An ACTION_ID the set lacks gives action 0, which is never sampled.
  actor.play_action(&set, "fly", 6400, 1, 0, 0.0f, 1.0f);
  EXPECT_EQ(actor.action, 0);
  actor.plane->frames[1].local._41 = -2.0f;
  // The clock has to move on here; otherwise the pause rule alone would leave the bone untouched
  // and prove nothing about action 0.
  game_values.game_time = 6500;
  actor.prepare(&view, 1);
  EXPECT_EQ(bone_x(), -2.0f);
}

// Both actions drive frame 1, so the winner is plain to see: after 100 ms the walk alone gives 10,
// the strike 500. With an action playing, prepare_shadow_mesh poses the plane itself and returns
// no separate frame.
TEST_F(ActorTest, TheSecondActionOverridesAndTheShadowMeshIsPosedLikeTheActor) {
  make_actor();
  Plane* shadow = nullptr;
  TransformFrame* frame = nullptr;
  actor.prepare_shadow_mesh(&shadow, &frame);
  EXPECT_EQ(shadow, actor.plane);
  EXPECT_EQ(frame, actor.frame) << "a static actor stands on its own frame";

  game_values.game_time = 2000;
  actor.play_action(&set, "walk", 2000, 1, 0, 0.0f, 1.0f);
  actor.set_second_action("strike", 2000, 1, 0);
  game_values.game_time = 2100;
  actor.prepare(&view, 1);
  EXPECT_NEAR(bone_x(), 500.0f, 1e-3f) << "the second action's bones win";
  actor.set_second_action(nullptr, 0, 0, 0);
  EXPECT_EQ(actor.second_action, 0);

  // The clock still reads 2100. Even so the shadow path poses the bone, and with the second action
  // gone it gets the walk's 10.
  actor.plane->frames[1].local._41 = -3.0f;
  actor.prepare_shadow_mesh(&shadow, &frame);
  EXPECT_EQ(shadow, actor.plane);
  EXPECT_EQ(frame, nullptr);
  EXPECT_NEAR(bone_x(), 10.0f, 1e-3f);
}

TEST_F(ActorTest, BlendingStartsFromTheCapturedPoseAndShortBlendsDoNotBlend) {
  make_actor();
  game_values.game_time = 1000;
  // Half a millisecond is too short to blend: blending stays 0 and the length is raised to 1 ms.
  actor.play_action(&set, "strike", 1000, 1, 1, 0.5f, 1.0f);
  EXPECT_EQ(actor.blending, 0);
  EXPECT_EQ(actor.blend_ms, 1.0f);
  EXPECT_EQ(actor.blend_pending, 1);

  // Placed by hand, so the capture is seen to take the bone as it stands, 200, and not the 500 of
  // the strike that was playing.
  actor.plane->frames[1].local = at_x(200);
  actor.play_action(&set, "walk", 1000, 1, 1, 200.0f, 1.0f);
  EXPECT_EQ(actor.blending, 1);
  EXPECT_FLOAT_EQ(actor.pose[1].translation.x, 200.0f);
  // 100 ms in: a tenth of the way from the captured 200 towards the walk's key of 100 at
  // 1000 ms, where the walk alone would stand at 10.
  game_values.game_time = 1100;
  actor.prepare(&view, 1);
  EXPECT_EQ(actor.blend_pending, 0);
  // The fraction is 100 ms over the 1000 ms to the next key, not over the blend length of 200 ms:
  // 200 + 0.1 * (100 - 200) = 190.
  EXPECT_NEAR(bone_x(), 190.0f, 1e-3f);
}

// Before a blend begins, play_action poses the old action once more to capture it. On the game
// clock that is 400 ms into the walk, x = 40; on the engine clock it would be 896000 ms, a whole
// number of rounds, and x = 0.
TEST_F(ActorTest, TheBlendSourceIsPosedOnTheAnimationClockWithoutTheBoneRotations) {
  make_actor();
  actor.add_bone_rotation(new BoneRotation{0, 1, 0.5f, 0, 0});
  sys.game_time = 900000;  // the engine clock runs far from the game clock
  game_values.game_time = 4000;
  actor.play_action(&set, "walk", 4000, 1, 0, 0.0f, 1.0f);
  game_values.game_time = 4400;
  actor.prepare(&view, 1);
  actor.play_action(&set, "strike", 4400, 1, 1, 100.0f, 1.0f);
  EXPECT_NEAR(actor.pose[1].translation.x, 40.0f, 1e-3f);
  // The turn of 0.5 would show as a w of cos(0.25), about 0.969; 1 means no rotation at all.
  EXPECT_NEAR(actor.pose[1].rotation.w, 1.0f, 1e-5f) << "no bone rotation in the captured pose";
}

// Follows effects through a chain of actions on the engine clock, which stands at 1000 throughout,
// so the start time of 0 passed to play_action does not enter the effects' times.
TEST_F(ActorTest, ActionEffectsStartAfterTheBlendOrAtTheirTimeAndStopWithTheNextAction) {
  fill_effects();
  make_actor();
  actor.play_action(&set, "strike", 0, 1, 1, 250.0f, 1.0f);
  ASSERT_EQ(ParticleEffectList::count(), 1);
  ParticleEffect* first = ParticleEffectList::get(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->emitter.system_number, -1) << "the spark script";
  // 1000 + 250 + 100 = 1350. With a blend, the marker's own 300 ms play no part.
  EXPECT_EQ(first->start_time, 1350u) << "blend + 100 ms";
  EXPECT_EQ(first->end_time, 0u) << "endless";
  EXPECT_EQ(first->emitter.attach_mode, 4);
  EXPECT_EQ(first->running, 1);
  // Only the endless effect of a looping action is remembered here, because the next action has to
  // stop it. One with an end time runs out by itself.
  EXPECT_EQ(actor.action_effect, 1);
  EXPECT_EQ(first->attached_actor, &actor);
  EXPECT_EQ(first->bone_frame, nullptr) << "on the actor itself";

  // The next action stops the endless effect's emission and starts none.
  actor.play_action(&set, "idle", 0, 1, 0, 0.0f, 1.0f);
  first->emitter.ensure_particle_lists();
  EXPECT_EQ(first->emitter.particle_lists[0].stopped, 1);
  EXPECT_EQ(first->attached_actor, nullptr) << "detached";
  EXPECT_EQ(ParticleEffectList::count(), 1);
  EXPECT_EQ(actor.action_effect, 0);

  // The one after starts the new action's; a non-looping one runs 5,000 ms from its time.
  actor.play_action(&set, "strike", 0, 0, 0, 0.0f, 1.0f);
  ASSERT_EQ(ParticleEffectList::count(), 2);
  // Without a blend the marker's time counts: 1000 + 300 = 1300, and the end follows 5000 later at
  // 6300.
  EXPECT_EQ(ParticleEffectList::get(2)->start_time, 1300u);
  EXPECT_EQ(ParticleEffectList::get(2)->end_time, 6300u);
  EXPECT_EQ(actor.action_effect, 0) << "its id is not kept";
  actor.play_action(&set, "idle", 0, 0, 0, 0.0f, 1.0f);
  ASSERT_EQ(ParticleEffectList::count(), 3);
  EXPECT_EQ(ParticleEffectList::get(3)->emitter.system_number, -2) << "the smoke script";
  EXPECT_EQ(ParticleEffectList::get(3)->bone_frame, &actor.plane->frames[2]) << "on its bone";

  // Kind -1 starts no effects.
  actor.kind = -1;
  actor.play_action(&set, "idle", 0, 0, 0, 0.0f, 1.0f);
  EXPECT_EQ(ParticleEffectList::count(), 3);

  // Leaving: every effect still on the actor goes; the detached one stays.
  actor.kind = 0;
  // Effects 2 and 3 are still attached and are removed. Effect 1 was detached when "idle" first
  // played, so it is left to finish.
  actor.deinit();
  EXPECT_EQ(ParticleEffectList::get(3), nullptr);
  EXPECT_EQ(ParticleEffectList::get(2), nullptr);
  EXPECT_NE(ParticleEffectList::get(1), nullptr);
}

// Makes the same call as the test before it but without fill_effects, so the marker's name finds
// no script. The action plays on without an effect.
TEST_F(ActorTest, AScriptTheLibraryLacksStartsNoEffect) {
  make_actor();
  actor.play_action(&set, "strike", 0, 1, 1, 250.0f, 1.0f);
  EXPECT_EQ(ParticleEffectList::count(), 0);
  EXPECT_EQ(actor.action_effect, 0);
}

TEST_F(ActorTest, PlayingTheSameActionAgainKeepsItsTextureAnimation) {
  TexelAnimationModel* m = TexelAnimationLibrary::models.append();
  std::strcpy(m->model_name, "Unit");
  m->entry_number = 1;
  *m->sets.append() = 1;
  // The library keeps only a pointer to this local, so its list has to be emptied before the test
  // returns.
  TexelAnimationSet texture_set{};
  texture_set.number = 1;
  *TexelAnimationLibrary::sets.append() = &texture_set;
  // Set before make_actor, so that init already finds a definition with texture animation.
  def.texture_animation = 1;
  make_actor();

  actor.play_action(&set, "walk", 0, 1, 0, 0.0f, 1.0f);
  sys.game_time = 2000;
  actor.play_action(&set, "strike", 0, 1, 0, 0.0f, 1.0f);
  EXPECT_EQ(actor.plane->texture_animation, 1);
  EXPECT_EQ(actor.plane->texture_animation_start, 2000);
  sys.game_time = 3000;
  // Repeating "strike" at 3000 leaves the start at 2000, so the textures run on without a jump.
  // Only the change back to "walk" moves it to 3000.
  actor.play_action(&set, "strike", 0, 1, 0, 0.0f, 1.0f);
  EXPECT_EQ(actor.plane->texture_animation_start, 2000);
  actor.play_action(&set, "walk", 0, 1, 0, 0.0f, 1.0f);
  EXPECT_EQ(actor.plane->texture_animation_start, 3000);

  // The inner list is freed first, as it can be reached only through models. The checks above are
  // all EXPECTs, so this clean-up runs even when one of them fails.
  TexelAnimationLibrary::models[0].sets.free();
  TexelAnimationLibrary::models.free();
  TexelAnimationLibrary::sets.free();
  TexelAnimationLibrary::clear();
}

// The first step sets the distance alpha outright, 0 when far; later ones move it by 15, and only
// when sys.real_time has changed. Several is_visible calls within one tick therefore fade no
// faster than one.
TEST_F(ActorTest, TheDistanceFadeStepsBy15PerTickBeyondTheMiddleOfTheFogRange) {
  make_actor();
  view.set_fog_range(0.0f, 1000.0f);  // far from 500 on
  actor.set_position(800, 0, 0);      // 900 from the camera
  EXPECT_FALSE(actor.is_visible(&view, 1)) << "far at the first step: C is 0";
  EXPECT_EQ(actor.alpha_distance, 0);

  actor.set_position(0, 0, 0);
  EXPECT_FALSE(actor.is_visible(&view, 1)) << "one step per real-time tick";
  sys.real_time = 2;
  EXPECT_TRUE(actor.is_visible(&view, 1)) << "still started: steps up from 0";
  EXPECT_EQ(actor.alpha_distance, 15);
  sys.real_time = 3;
  actor.is_visible(&view, 1);
  EXPECT_EQ(actor.alpha_distance, 30);
  // Put just below the top to show the clamp: 250 + 15 would be 265 and is held at 255, which also
  // ends the tinting.
  actor.alpha_distance = 250;
  sys.real_time = 4;
  actor.is_visible(&view, 1);
  EXPECT_EQ(actor.alpha_distance, 255);
  EXPECT_EQ(actor.tinted, 0);

  // Far again, but the fade has already started, so it steps down, 255 - 15 = 240, instead of
  // dropping to 0.
  actor.set_position(800, 0, 0);
  sys.real_time = 5;
  EXPECT_TRUE(actor.is_visible(&view, 1));
  EXPECT_EQ(actor.alpha_distance, 240);
  EXPECT_TRUE(actor.visible);
  EXPECT_TRUE(actor.is_visible(&view, 2));

  // The shadow depth pass neither steps nor restarts the fade.
  view.shadow_depth_pass = 1;
  sys.real_time = 6;
  actor.is_visible(&view, 1);
  EXPECT_EQ(actor.alpha_distance, 240);
  actor.set_position(-5000, 0, 0);  // behind the camera
  EXPECT_FALSE(actor.is_visible(&view, 1));
  EXPECT_EQ(actor.distance_fade_started, 1);
  // The same actor behind the same camera: only the ordinary pass clears the started flag, so
  // shadow passes cannot disturb a running fade.
  view.shadow_depth_pass = 0;
  EXPECT_FALSE(actor.is_visible(&view, 1));
  EXPECT_EQ(actor.distance_fade_started, 0) << "out of view: the fade starts afresh";
}

TEST_F(ActorTest, AParticleActorOverAHiddenCellIsNotVisible) {
  actor_game_hooks.cell_hidden = [](int32_t x, int32_t y) {
    cells->asked.push_back({x, y});
    return cells->hidden ? 1 : 0;
  };
  make_actor();
  actor.set_position(150, 130, 0);
  EXPECT_TRUE(actor.is_visible(&view, 1)) << "other kinds ignore the fog of war";
  EXPECT_TRUE(fog.asked.empty());
  actor.kind = ACTOR_KIND_PARTICLE;
  EXPECT_FALSE(actor.is_visible(&view, 1));
  ASSERT_EQ(fog.asked.size(), 1u);
  // The cell comes from the sphere's centre, not the actor's position: 150 + 1 and 130 + 2,
  // divided by 60 as integers, give cell (2, 2).
  EXPECT_EQ(fog.asked[0], std::make_pair(151 / 60, 132 / 60));
  EXPECT_EQ(actor.distance_fade_started, 1) << "the fog of war does not restart the distance fade";
  fog.hidden = false;
  EXPECT_TRUE(actor.is_visible(&view, 1));

  // Far out, the cell sticks to the edge of what cell coordinates hold instead of wrapping.
  fog.asked.clear();
  CameraParams cam;
  cam.init();
  // The camera moves along with the actor, since the hook is asked only about an actor that is
  // otherwise in view.
  cam.target = D3DVECTOR{70000, -70000, 0};
  view.set_camera(&cam);
  view.update_matrices();
  actor.set_position(70000, -70000, 0);
  actor.is_visible(&view, 1);
  ASSERT_EQ(fog.asked.size(), 1u);
  // 70001 is held at 32767 and -69998 at -32768 before the division, giving cells 546 and -546.
  EXPECT_EQ(fog.asked[0], std::make_pair(32767 / 60, -32768 / 60));
}

TEST_F(ActorTest, TheTimedFadeRunsOnTheEngineClockAndStopsWhilePaused) {
  make_actor();
  // The distance factor starts at 0 and would keep the actor undrawn; full distance alpha leaves
  // the timed fade as the only influence.
  actor.set_alpha(255, 2);
  actor.fade_speed = -2.0f;  // out in 500 ms
  actor.fade_start = 1000;
  sys.game_time = 1250;
  actor.draw(&view, 1);
  // The speed is in fades per second: 0.25 s * 2 is half way. Half of 255 is 127.5, which ends as
  // 128 fading out here and as 127 fading in, in the blended pass test.
  EXPECT_EQ(actor.alpha_fade, 128);
  EXPECT_EQ(actor.plane->opaque_state, 0) << "drawn in the blended pass while it fades";
  sys.game_frame_time = 0;  // paused
  sys.game_time = 1400;
  actor.update_timed_fade(&view);
  EXPECT_EQ(actor.alpha_fade, 128);
  sys.game_frame_time = 16;
  actor.update_timed_fade(&view);
  // 400 ms at 2 per second is 0.8 of the way, leaving 0.2 * 255 = 51. Once the 500 ms are over the
  // update no longer writes the alpha, so 51 stays.
  EXPECT_EQ(actor.alpha_fade, 51);
  sys.game_time = 1600;  // over
  actor.update_timed_fade(&view);
  EXPECT_EQ(actor.alpha_fade, 51);

  actor.fade_speed = 4.0f;  // in within 250 ms
  actor.fade_start = 1600;
  sys.game_time = 1700;
  actor.update_timed_fade(&view);
  // 100 ms at 4 per second is 0.4 of the way: 0.4 * 255 = 102.
  EXPECT_EQ(actor.alpha_fade, 102);
}

// Batching reaches actors through the actor_batch_needs function table, so these calls go through
// it as the batcher's would. Full alphas count as not faded; lowering the owner's to 40 flips
// that.
TEST_F(ActorTest, BatchingReadsTheActorsOwnFacts) {
  make_actor();
  actor.set_alpha(255, 2);
  ActorBatchFacts f{};
  ASSERT_TRUE(actor_batch_needs.actor_facts(&actor, 0, &f));
  EXPECT_EQ(f.plane, actor.plane);
  EXPECT_EQ(f.faded, 0);
  EXPECT_EQ(f.third_alpha, 255);
  actor.set_alpha(40, 0);
  actor.fade_speed = 1.0f;
  actor.add_morph("face", folder.c_str(), "face", nullptr);
  ASSERT_TRUE(actor_batch_needs.actor_facts(&actor, 0, &f));
  EXPECT_EQ(f.faded, 1);
  EXPECT_NE(f.fade_rate, 0);
  EXPECT_EQ(f.morph_count, 1);
  // Names are matched without regard to case: added as "face", found as "FACE".
  EXPECT_NE(actor.find_morph("FACE"), nullptr);
  EXPECT_EQ(actor.find_morph("eyes"), nullptr);

  game_values.game_time = 1500;
  actor.play_action(&set, "walk", 1000, 1, 0, 0.0f, 1.0f);
  // Poses the actor without prepare: started at 1000 with the clock at 1500, the walk is half way,
  // x = 50.
  actor_batch_needs.update_pose(&actor, 0, actor.plane, &def);
  EXPECT_NEAR(bone_x(), 50.0f, 1e-3f);

  // The batch plane takes the light the actor's own plane carries, material by material, and
  // says so only when it changed.
  ASSERT_GT(actor.plane->material_count, 0);
  // One material against the actor's two. Nothing takes this plane over, so the test frees it at
  // the end.
  Plane* copy = make_plane(1);
  const D3DCOLOR dim = 0xFF404040u;
  actor.plane->materials[0].set_ambient(&dim);
  EXPECT_TRUE(actor_batch_needs.apply_lighting(&actor, nullptr, copy, actor.plane));
  EXPECT_EQ(copy->materials[0].ambient, dim);
  EXPECT_FALSE(actor_batch_needs.apply_lighting(&actor, nullptr, copy, actor.plane)) << "lit alike already";
  plane_delete(copy);
}

// With ACTOR_OWNER_DEF the actor deletes its definition in deinit, so that definition must come
// from new and must not be touched afterwards. The fixture's own def is a member and is never
// handed over this way.
TEST_F(ActorTest, AnActorOwningItsDefinitionDeletesIt) {
  ActorDef* own = new ActorDef();
  own->init_from_plane(make_plane(1), nullptr);
  Actor a;
  a.def = own;
  a.owner_type = ACTOR_OWNER_DEF;
  a.init();
  a.deinit();
  EXPECT_EQ(a.def, nullptr);
  EXPECT_EQ(a.plane, nullptr);
  EXPECT_EQ(a.frame, nullptr);
  a.deinit();  // twice is harmless
}

// The actor itself stays at the origin; the world centre is the billboard's position plus the
// model's centre, 100 + 1, 200 + 2 and 300 + 3. Billboard and definition both pass to the actor,
// so the test deletes neither.
TEST_F(ActorTest, ABillboardsActorIsPlacedByTheBillboardAndDeletesIt) {
  ActorDef* own = new ActorDef();
  own->init_from_plane(make_plane(1), nullptr);
  own->model->centre = D3DVECTOR{1, 2, 3};
  own->model->radius = 4.0f;
  Billboard* board = new Billboard();
  board->set_position(100, 200, 300);
  Actor a;
  a.def = own;
  a.owner_type = ACTOR_OWNER_BILLBOARD;
  a.owner = board;
  a.init();
  BoundingSphere s{};
  ASSERT_TRUE(a.get_bounding_sphere(&s, 1));
  EXPECT_EQ(s.center.x, 101.0f);
  EXPECT_EQ(s.center.y, 202.0f);
  EXPECT_EQ(s.center.z, 303.0f);
  ASSERT_TRUE(a.get_bounding_sphere(&s, 0));
  EXPECT_EQ(s.center.x, 1.0f) << "in model space the billboard does not count";
  a.deinit();  // the sanitizer sees the billboard and the definition freed exactly once
  EXPECT_EQ(a.owner, nullptr);
  EXPECT_EQ(a.def, nullptr);
}

// The emitter's position takes the place of the actor's: 10 + 1 = 11 and 30 + 3 = 33. A null owner
// is allowed and leaves the model's centre alone.
TEST_F(ActorTest, AnEmittersActorIsPlacedAtItsEmitterAndWithoutOneAtItsModelCentre) {
  make_actor();
  actor.owner_type = ACTOR_OWNER_EMITTER;
  BoundingSphere s{};
  ASSERT_TRUE(actor.get_bounding_sphere(&s, 1));
  EXPECT_EQ(s.center.x, 1.0f);
  ParticleEmitter emitter;
  emitter.position = D3DVECTOR{10, 20, 30};
  actor.owner = &emitter;
  ASSERT_TRUE(actor.get_bounding_sphere(&s, 1));
  EXPECT_EQ(s.center.x, 11.0f);
  EXPECT_EQ(s.center.z, 33.0f);
  // The emitter is a local that dies with this test, before TearDown calls deinit, so the actor
  // must let go of it first.
  actor.owner = nullptr;
  actor.owner_type = ACTOR_OWNER_NONE;
}

// The actor takes over projectors it is given, which is why they come from new and are not deleted
// here. The first one added turns transparent on, and removing the last turns it off.
TEST_F(ActorTest, ProjectorsKeepTintingOnUntilTheLastIsRemoved) {
  make_actor();
  TextureProjector* a = new TextureProjector();
  TextureProjector* b = new TextureProjector();
  actor.add_projector(a);
  actor.add_projector(b);
  EXPECT_EQ(actor.transparent, 1);
  EXPECT_EQ(actor.projector_count(), 2);
  // Lives on the stack, so an actor that freed a projector it does not hold would crash here.
  TextureProjector stranger;
  actor.remove_projector(&stranger);
  EXPECT_EQ(actor.projector_count(), 2) << "a projector the actor lacks changes nothing";
  actor.remove_projector(a);
  EXPECT_EQ(actor.transparent, 1);
  actor.set_transparent(1);
  actor.remove_projector(b);
  EXPECT_EQ(actor.projector_count(), 0);
  EXPECT_EQ(actor.transparent, 0) << "also when set_transparent had set it";
  actor.add_projector(new TextureProjector());  // deinit frees it
}

// Drawing one triangle, upright in the plane x = 0.
class ActorDrawTest : public ActorDrawFixture {
protected:
  // The corners go into the definition's plane, since the actor's plane shares that geometry and
  // has no vertices of its own.
  void SetUp() override {
    ActorDrawFixture::SetUp();
    def.init_from_plane(make_plane(1), nullptr);
    defs = {&def};
    int stride = 0;
    float* v = static_cast<float*>(def.model->plane->get_vertices(&stride));
    const float corners[3][3] = {{0, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    // The stride counts bytes, hence the cast before stepping. The 12 bytes are the three position
    // floats at the start of a vertex; the rest stays zero.
    for (int i = 0; i < 3; ++i) std::memcpy(reinterpret_cast<uint8_t*>(v) + i * stride, corners[i], 12);
    actor.def = &def;
    actor.init();
    begin_drawing();
  }

  // A projector looking down onto the actor's triangle, or far behind the camera.
  TextureProjector* projector(TextureBase* t, float intensity, bool seen = true) {
    // Not freed here: the actor it is added to takes it over. The pitch of 1.5 radians is just
    // short of straight down, and a width of 20 covers the triangle's 10 units.
    TextureProjector* p = new TextureProjector();
    p->position = seen ? D3DVECTOR{0, 0, 0} : D3DVECTOR{-5000, 0, 0};
    p->pitch = 1.5f;
    p->width = p->height = 20;
    p->intensity = intensity;
    p->set_texture(t);
    return p;
  }

  ActorDef def;
};

TEST_F(ActorDrawTest, ProjectorsDrawThePlaneAgainPerBatchOfFourAndRestoreItsMaterials) {
  TextureBase picture;
  picture.kind = TEXTURE_KIND_2D;
  actor.set_alpha(255, 2);
  // A copy by value, as the projected draws change the plane's material in place and must put it
  // back.
  const PlaneMaterial before = actor.plane->materials[0];
  actor.add_projector(projector(&picture, 0.75f));
  EXPECT_EQ(draw_count(1), 2) << "once for itself, once under the projector";
  float c[4] = {};
  ASSERT_EQ(null_device()->GetPixelShaderConstantF(1, c, 1), D3D_OK);
  EXPECT_EQ(c[3], 0.75f) << "the intensity rides in the constant's fourth component";
  D3DMATRIX t{};
  ASSERT_EQ(null_device()->GetTransform(D3DTS_TEXTURE0, &t), D3D_OK);
  EXPECT_EQ(std::memcmp(&t, &identity_matrix, sizeof t), 0) << "the stage's matrix is reset";
  EXPECT_EQ(actor.plane->materials[0].render_mode, before.render_mode);
  EXPECT_EQ(actor.plane->materials[0].raster_state, before.raster_state);
  EXPECT_EQ(actor.plane->materials[0].texture_mode, before.texture_mode);
  EXPECT_EQ(actor.plane->materials[0].textures[0], before.textures[0]);

  // One plus four makes five projectors: one draw for the actor itself and two more for batches of
  // four and one, three in all.
  for (int i = 0; i < 4; ++i) actor.add_projector(projector(&picture, 1.0f));
  EXPECT_EQ(draw_count(1), 3) << "five projectors make two batches";
  actor.add_projector(projector(&picture, 1.0f, false));
  EXPECT_EQ(draw_count(1), 3) << "one the view cannot see takes no stage";

  view.shadow_lit_pass = 1;
  actor.set_alpha(200, 0);
  EXPECT_EQ(draw_count(1), 0) << "its material is blended now, and a faded actor shows no projections";
  actor.set_alpha(255, 0);
  EXPECT_EQ(draw_count(1), 3);
  EXPECT_EQ(view.shadow_lit_pass, 1) << "the lit-pass flag comes back";
  // Called before picture goes out of scope, because each projector holds a reference to it. A
  // count of 1 means only the texture's own first reference is left.
  actor.deinit();
  EXPECT_EQ(picture.ref_count, 1) << "every reference the projections took is let go";
}

// A shallow plane has no triangles or vertices to queue, so queue lends it the model's for the
// length of the call. The run has to name the model's buffers, and afterwards the plane must be
// empty again.
TEST_F(ActorDrawTest, TheActorsShallowPlaneQueuesItsModelsGeometry) {
  ASSERT_EQ(actor.plane->is_shallow, 1) << "an actor shares its model's geometry";
  ASSERT_EQ(actor.plane->triangle_materials, nullptr);
  RenderQueue queue;
  actor.queue(&queue, &view, 1);
  // The queue's layers are indexed by the plane's kind, so the list has to reach beyond that
  // number before it is read.
  const size_t layer = static_cast<size_t>(actor.plane->kind);
  ASSERT_GT(queue.layers.size(), layer);
  ASSERT_EQ(queue.layers[layer].items.size(), 1u) << "the model's one material run";
  const IndexedRun* run = queue.layers[layer].items[0].indexed_runs.get();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->primitive_count, 1u);
  EXPECT_EQ(run->index_count, 3u);
  EXPECT_EQ(run->vertex_buffer, def.model->plane->vertex_buffer) << "queued from the model's buffers";
  EXPECT_EQ(run->index_buffer, def.model->plane->index_buffer);
  EXPECT_EQ(actor.plane->triangle_materials, nullptr) << "the loan ends with the queueing";
  EXPECT_EQ(actor.plane->vertex_count, 0);
}

// Pass 1 takes opaque materials and pass 2 blended ones. A running timed fade moves the actor from
// the first to the second, and the draw itself works out the alpha: 500 ms at 1 per second is half
// way, 127.
TEST_F(ActorDrawTest, TheBlendedPassSkipsAnOpaqueActorUnlessATimedFadeRuns) {
  EXPECT_EQ(draw_count(1), 1);
  EXPECT_EQ(actor.drawn_plane, actor.plane);
  EXPECT_EQ(draw_count(2), 0);
  actor.set_alpha(255, 2);
  actor.fade_speed = 1.0f;
  actor.fade_start = 1000;
  sys.game_time = 1500;
  EXPECT_EQ(draw_count(2), 1) << "fading in, half way";
  EXPECT_EQ(actor.alpha_fade, 127);
  EXPECT_EQ(draw_count(1), 0) << "its material is blended meanwhile";
  // Clearing shown hides the actor from the draw and from is_visible alike, whatever its alpha.
  actor.shown = 0;
  EXPECT_EQ(draw_count(2), 0);
  EXPECT_FALSE(actor.is_visible(&view, 1));
}

}  // namespace QM_FILE_LOCAL

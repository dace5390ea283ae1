/*
 * Checks how an emitter gives birth to particles, ages them, shares its sequences and fills a
 * plane with quads. Most tests compile script text into a template, play a copy of it through the
 * effect list and step the global clock, then read the copy's particle lists or plane. Others skip
 * the list and call the emitter or a single step function directly, so that nothing else can
 * affect the result. Drawing tests also pass a view, and the proxies must be marked visible before
 * the update.
 */
#include "Engine/ParticleEmitter.h"

#include "Engine/ParticleEffect.h"
#include "Engine/ParticleScript.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/VertexType.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/Util.h"
#include "ParticleState.h"
#include "ar3d/TestView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Sequences can be joined before wrapping to give a system of several. They all carry the same
// name, so the tests reach them by position, counted from 1.
std::string system_of(const std::string& sequences) { return "ParticleSystem \"t\" 1.00 {\n" + sequences + "\n}"; }
std::string sequence(const std::string& body) { return "EventSequence \"s\" {\n" + body + "\n}\n"; }

// A compiled template and a playing copy of it with its proxy, as the effect list makes them.
class ParticleEmitterTest : public ParticleClockTest {
protected:
  ParticleEmitterTest() : ParticleClockTest(12345) {}

  // The template compiled from the text, and the id of an effect playing it at once.
  ParticleEffect* play(const std::string& text, uint8_t mode = 1) {
    source.init();
    // ASSERT works only in functions that return void, so a failed compile is recorded with EXPECT
    // and callers check the returned pointer.
    EXPECT_TRUE(source.compile(text.c_str())) << particle_compile_message;
    const D3DVECTOR zero{0, 0, 0};
    const int16_t id = ParticleEffectList::add(nullptr, &source, zero, zero, mode, 0.0f, 0, 0);
    return ParticleEffectList::get(id);
  }
  // One frame of ms milliseconds of the engine. With a view, every effect counts as seen by it,
  // as the renderer would mark a proxy in sight.
  void frame(uint32_t ms, View* v = nullptr) {
    // The marks are set before the update that reads them. Ids run from 1 to count inclusive, and
    // an id whose effect was removed gives null and is passed over.
    if (v)
      for (int32_t id = 1; id <= ParticleEffectList::count(); ++id)
        if (ParticleEffect* e = ParticleEffectList::get(id))
          if (e->emitter.proxy) e->emitter.proxy->visible = 1;
    sys.game_time += ms;
    sys.game_frame_time = ms;
    ParticleEffectList::update(v);
  }

  ParticleEmitter source;
};

// 2.5 per second is 0.05 of a particle per 20 ms frame. Dropping the fraction each frame would
// mean no births at all; carried over, it makes one every 20 frames. The bounds allow a frame of
// rounding either way.
TEST_F(ParticleEmitterTest, AFractionalRateCarriesItsRemainderFromFrameToFrame) {
  // A life of 100 s outlasts the test, so the living count can only rise and each rise is a birth.
  ParticleEffect* e = play(system_of(sequence("Lifetime = 100\nEmitRate = 2.5\nNumParticles = 100")));
  ASSERT_NE(e, nullptr);
  std::vector<int> births;  // frame numbers at which the count rose
  int32_t last = 0;
  for (int f = 1; f <= 150; ++f) {
    frame(20);
    const int32_t now = e->emitter.live_particle_count();
    ASSERT_LE(now - last, 1) << "never two in one frame at 2.5 per second";
    if (now > last) births.push_back(f);
    last = now;
  }
  // 150 frames are 3 s, which is 7.5 particles at this rate, so at least six births leaves some
  // room.
  ASSERT_GE(births.size(), 6u);
  EXPECT_GE(births[0], 20) << "nothing before about 0.4 s";
  EXPECT_LE(births[0], 22);
  for (size_t i = 1; i < births.size(); ++i) {
    EXPECT_GE(births[i] - births[i - 1], 19) << i;
    EXPECT_LE(births[i] - births[i - 1], 21) << i;
  }
}

TEST_F(ParticleEmitterTest, ATimeDelayHoldsEmissionBackFromTheStart) {
  ParticleEffect* e = play(system_of(sequence("Lifetime = 100\nEmitRate = 100\nNumParticles = 1000\nTimeDelay = 0.5")));
  ASSERT_NE(e, nullptr);
  // These frames end at 480 ms, before the 0.5 s delay is over. The two that follow reach 520 ms,
  // and at 100 per second one frame is enough for a birth.
  for (int f = 0; f < 24; ++f) {
    frame(20);
    ASSERT_EQ(e->emitter.live_particle_count(), 0) << "at " << (f + 1) * 20 << " ms";
  }
  frame(20);
  frame(20);
  EXPECT_GT(e->emitter.live_particle_count(), 0);
}

TEST_F(ParticleEmitterTest, ALoopedSequenceEmitsExactlyItsCountAndThenStops) {
  // The rate would give 20 births in the first frame, so the limit of ten has to cut in partway
  // through it. Loop = 1 makes the count a total; without it, emission goes on as particles die.
  ParticleEffect* e = play(system_of(sequence("Lifetime = 0.05\nEmitRate = 1000\nNumParticles = 10\nLoop = 1")));
  ASSERT_NE(e, nullptr);
  for (int f = 0; f < 100; ++f) frame(20);
  ASSERT_EQ(e->emitter.particle_lists.size(), 1u);
  const ParticleList& list = e->emitter.particle_lists[0];
  EXPECT_EQ(list.emitted, 10);
  EXPECT_EQ(list.stopped, 1);
  EXPECT_LE(list.slot_count(), 10);
  EXPECT_EQ(e->emitter.live_particle_count(), 0) << "the ten have died and none followed";
}

// One step of 0.5 s spans both events, so the step has to be split at 0.2 and 0.4. Applying events
// only at the edges of a frame would give the wrong distances.
TEST_F(ParticleEmitterTest, AnEventInsideALongFrameTakesEffectAtItsOwnTime) {
  ParticleScript script;
  ASSERT_TRUE(script.compile(
      system_of(sequence("Lifetime = 10\nAt 0.2 Velocity = XYZ(10, 0, 0)\nAt 0.4 VelocityY = 5")).c_str()))
      << particle_compile_message;
  ParticleSequence& s = *script.sequence(1);
  ParticleList list;
  list.stopped = 1;  // only the step, no emission
  // The slot is filled by hand and skips the normal birth, so life, size and next event must be
  // set here. The life of 10 s keeps the particle alive through the step.
  Particle& p = list.at(list.add());
  p.lifetime = 10.0f;
  p.size = 1.0f;
  p.next_event = 1;
  ParticleStepContext c{};
  c.t = 0.5f;
  c.mode = 0;
  c.world = identity_matrix;
  particle_sequence_update(s, c, list);
  EXPECT_NEAR(p.age, 0.5f, 1e-3f);
  // At speed 10 the tolerance of 0.02 allows a timing error of only 2 ms.
  EXPECT_NEAR(p.world_position.x, 3.0f, 0.02f) << "0.3 s at 10 after the event at 0.2";
  EXPECT_NEAR(p.world_position.y, 0.5f, 0.02f) << "0.1 s at 5 after the event at 0.4";
  // Events are numbered from 1, so 3 means the next one would lie past both.
  EXPECT_EQ(p.next_event, 3) << "both applied";
}

TEST_F(ParticleEmitterTest, StoppedEmissionLetsTheLivingPlayOut) {
  ParticleEffect* e = play(system_of(sequence("Lifetime = 0.5\nEmitRate = 200\nNumParticles = 100")));
  ASSERT_NE(e, nullptr);
  // After 200 ms no particle has reached its life of 0.5 s, so all those born are still there when
  // emission stops. The 40 frames further down add 800 ms, enough for the youngest to die.
  for (int f = 0; f < 10; ++f) frame(20);
  const int32_t living = e->emitter.live_particle_count();
  ASSERT_GT(living, 0);
  e->emitter.stop_emission();
  frame(20);
  EXPECT_GT(e->emitter.live_particle_count(), 0);
  for (int f = 0; f < 40; ++f) frame(20);
  EXPECT_EQ(e->emitter.live_particle_count(), 0);
}

TEST_F(ParticleEmitterTest, BorrowedSequencesOutliveTheirTemplateAndItsCopies) {
  source.init();
  ASSERT_TRUE(source.compile(system_of(sequence("Lifetime = 1\nEmitRate = 100\nNumParticles = 50")).c_str()));
  auto a = std::make_unique<ParticleEmitter>();
  auto b = std::make_unique<ParticleEmitter>();
  a->init();
  b->init();
  // The call returns its argument, even where that emitter is itself a borrower. The user is still
  // counted at the owner, which is why source ends up with two.
  EXPECT_EQ(a->share_sequences(&source), &source);
  EXPECT_EQ(b->share_sequences(a.get()), a.get()) << "a copy of a copy plays the owner's sequences";
  EXPECT_EQ(source.user_count(), 2);
  EXPECT_EQ(b->sequence(1), source.sequence(1));
  // Releasing the middle emitter takes one user off the owner and leaves b untouched, because b
  // borrows from source and not from a.
  a->deinit(false);
  EXPECT_EQ(source.user_count(), 1);
  // The template goes first; the copy keeps playing what it borrowed.
  source.deinit(false);
  EXPECT_EQ(b->sequence_count(), 1);
  EXPECT_FLOAT_EQ(b->sequence(1)->lifetime[0], 1.0f);
  // Recompiling a template others play gives it sequences of its own.
  ParticleEmitter other;
  other.init();
  ASSERT_TRUE(other.compile(system_of(sequence("Lifetime = 2")).c_str()));
  ParticleEmitter copy;
  copy.init();
  copy.share_sequences(&other);
  // The owner moves on to new sequences while the copy keeps the old ones. Overwriting them in
  // place would change a script that is still playing.
  ASSERT_TRUE(other.compile(system_of(sequence("Lifetime = 3")).c_str()));
  EXPECT_FLOAT_EQ(copy.sequence(1)->lifetime[0], 2.0f);
  EXPECT_FLOAT_EQ(other.sequence(1)->lifetime[0], 3.0f);
  EXPECT_EQ(ParticleEmitter().share_sequences(nullptr), nullptr);
}

TEST_F(ParticleEmitterTest, SharingAfterTheListsExistRebuildsThemForTheNewSequences) {
  ParticleEffect* e =
      play(system_of(sequence("Lifetime = 1\nEmitRate = 100\nNumParticles = 9") + sequence("Lifetime = 1")));
  ASSERT_NE(e, nullptr);
  frame(100);
  ASSERT_EQ(e->emitter.particle_lists.size(), 2u);
  ParticleEmitter single;
  single.init();
  ASSERT_TRUE(single.compile(system_of(sequence("Lifetime = 1\nEmitRate = 100\nNumParticles = 9")).c_str()));
  // There is one particle list per sequence, so lists made for two sequences do not fit a script
  // with one. Sharing empties them, and the next frame after the restart builds a single new list.
  e->emitter.share_sequences(&single);
  EXPECT_TRUE(e->emitter.particle_lists.empty());
  e->emitter.restart_emission();
  frame(100);
  EXPECT_EQ(e->emitter.particle_lists.size(), 1u);
  EXPECT_GT(e->emitter.live_particle_count(), 0);
}

TEST_F(ParticleEmitterTest, AnEmitterWithoutAProxyIsNotUpdated) {
  ParticleEmitter bare;
  bare.init();
  ASSERT_TRUE(bare.compile(system_of(sequence("Lifetime = 1\nEmitRate = 1000\nNumParticles = 9")).c_str()));
  // Started directly and not through the effect list, so no proxy is made. Starting still
  // succeeds; it is the update that does nothing.
  ASSERT_TRUE(bare.start(nullptr));
  bare.update(100.0f, nullptr);
  EXPECT_EQ(bare.live_particle_count(), 0);
}

class ParticleDrawTest : public ParticleEmitterTest {
protected:
  void SetUp() override {
    ParticleEmitterTest::SetUp();
    open_test_view(view);
  }
  View view;
};

TEST_F(ParticleDrawTest, TwentyThousandLiveQuadsStayWithinOneFillOfTheSharedBuffers) {
  // The rate allows 20000 births per sequence in one frame, so each reaches its limit of 10000 at
  // once.
  const std::string crowd = sequence("Lifetime = 1000\nEmitRate = 1000000\nNumParticles = 10000");
  ParticleEffect* e = play(system_of(crowd + crowd));
  ASSERT_NE(e, nullptr);
  frame(20, &view);
  frame(20, &view);
  EXPECT_EQ(e->emitter.live_particle_count(), 20000);
  const Plane* p = e->emitter.plane;
  ASSERT_NE(p, nullptr);
  EXPECT_LE(static_cast<uint32_t>(p->vertex_count), DYNAMIC_VB_VERTICES);
  EXPECT_LE(3u * static_cast<uint32_t>(p->triangle_count), DYNAMIC_IB_INDICES);
  // 20000 quads would need 80000 vertices. The plane stops at its limit instead, while the
  // particles beyond it stay alive and undrawn.
  EXPECT_EQ(p->vertex_count, 4 * PARTICLE_MAX_QUADS_PER_PLANE) << "the plane is filled to its limit";
  // An index past the last vertex would make the triangle read data outside the plane.
  for (int32_t t = 0; t < p->triangle_count; ++t)
    for (int k = 0; k < 3; ++k) ASSERT_LT(p->triangles[3 * t + k], p->vertex_count);
}

TEST_F(ParticleDrawTest, QuadsCarryTheirColourFrameAndSize) {
  ParticleEffect* e = play(
      system_of(sequence("Lifetime = 100\nEmitRate = 1000\nNumParticles = 1\nTextureNumber = 4\nTexturePeriod = 100\n"
                         "FollowCamera = 0\nInitial Size = 4\nInitial Color = RGBA(10, 20, 30, 40)")));
  ASSERT_NE(e, nullptr);
  frame(20, &view);
  ParticleList& list = e->emitter.particle_lists[0];
  ASSERT_EQ(list.occupied_count(), 1);
  // Frame 2 of 4 covers u from 2/4 = 0.5 to 3/4 = 0.75. The long texture period keeps the value
  // set here from moving on in the next frame, which rebuilds the quad.
  list.at(1).frame = 2;
  frame(20, &view);
  const Plane* p = e->emitter.plane;
  ASSERT_EQ(p->vertex_count, 4);
  ASSERT_EQ(p->triangle_count, 2);
  ASSERT_EQ(p->material_count, 1);
  EXPECT_EQ(p->materials[0].render_layer, 2);
  int stride = 0;
  const uint8_t* v = static_cast<const uint8_t*>(const_cast<Plane*>(p)->get_vertices(&stride));
  float pos0[3], pos3[3], uv0[2], uv2[2];
  D3DCOLOR colour;
  // Each vertex starts with a 12-byte position, then 4 bytes of colour, then the texture
  // coordinates at byte 16.
  std::memcpy(pos0, v, 12);
  std::memcpy(&colour, v + 12, 4);
  std::memcpy(uv0, v + 16, 8);
  std::memcpy(uv2, v + 2 * stride + 16, 8);
  std::memcpy(pos3, v + 3 * stride, 12);
  // 40, 10, 20 and 30 are 28, 0A, 14 and 1E in hex, with alpha in the top byte.
  EXPECT_EQ(colour, 0x280A141Eu) << "alpha, red, green, blue";
  EXPECT_FLOAT_EQ(uv0[0], 0.5f);
  EXPECT_FLOAT_EQ(uv2[0], 0.75f);
  EXPECT_NEAR(pos3[0] - pos0[0], 4.0f, 1e-4f) << "a quad as wide as the size";
  EXPECT_NEAR(pos0[2], pos3[2], 1e-4f) << "flat in the ground plane";
}

TEST_F(ParticleDrawTest, ASequenceWithoutLivingParticlesAddsAMaterialAndNoQuads) {
  ParticleEffect* e = play(system_of(sequence("Lifetime = 0.01\nEmitRate = 100\nNumParticles = 3\nLoop = 1")));
  ASSERT_NE(e, nullptr);
  for (int f = 0; f < 10; ++f) frame(20, &view);
  EXPECT_EQ(e->emitter.live_particle_count(), 0);
  // The three particles are long dead by now. The plane still exists and must report zero, not
  // keep the quads of the last frame that had something to draw.
  EXPECT_EQ(e->emitter.plane->vertex_count, 0);
  EXPECT_EQ(e->emitter.plane->triangle_count, 0);
}

// A model particle that keeps its orientation and spins about an axis of its own ends up turned
// by the orientation and then the spin: heading, pitch and roll together, not a roll alone.
TEST_F(ParticleDrawTest, AFreeModelSpinTurnsTheModelAboutItsSpinAxis) {
  struct Case {
    D3DVECTOR axis;
    D3DVECTOR orientation;
  };
  // One over the square root of three, which gives the diagonal axes unit length.
  const float r = 0.57735027f;
  const Case cases[] = {
      {{0, 0, 1}, {0, 0, 0}},   // about the vertical: a heading
      {{0, 1, 0}, {0, 0, 0}},   // a pitch
      {{1, 0, 0}, {0, 0, 0}},   // a roll
      {{r, r, r}, {0, 0, 0}},   // all three
      {{r, -r, r}, {0, 1, 0}},  // after a quarter turn of heading
  };
  const float spin = 0.7f;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.axis.x << "," << c.axis.y << "," << c.axis.z);
    Plane* plane = new Plane();
    plane->init(1, 0);
    ASSERT_TRUE(plane->setup(3, 1, 1, 1));
    ActorDef def;
    def.init_from_plane(plane, nullptr);
    Actor actor;
    actor.def = &def;
    actor.init();
    ParticleSequence s;
    s.follow_camera = 0;
    s.self_rotation = 1;
    s.self_rot_axis = c.axis;
    s.orientation = c.orientation;
    ParticleList list;
    Particle& p = list.at(list.add());
    p.model = &actor;
    // Spin speed is in turns per second, so the angle in radians is divided by a full turn.
    p.spin_speed = spin / 6.2831853f;  // one second of spin turns it by `spin`
    particle_orient_models(s, &view, 0.0f, 1.0f, list);
    // The actor is a local of this test, so the particle lets go of it before the list and the
    // actor are torn down.
    p.model = nullptr;

    D3DMATRIX want, turn;
    matrix_rotation_z(want, c.orientation.y != 0.0f ? 1.5707963f : 0.0f);
    // The orientation comes first in the product and the spin second. The order shows only in the
    // last case, since the others start from the identity.
    matrix_multiply(want, matrix_rotation_axis(turn, c.axis, spin));
    const D3DMATRIX& got = actor.frame->local;
    // Only the rotation part is compared; the translation row is left out.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-4f) << i << "," << j;
    actor.deinit();
    def.deinit();
  }
}

TEST(ParticleAngles, AStepChangesOnlyAcrossAWholeDegree) {
  const float degree = 0.017453292f;
  EXPECT_EQ(angle_step_changed(0.5f * degree, 0.2f * degree, degree, 360), 0);
  EXPECT_NE(angle_step_changed(1.5f * degree, 0.5f * degree, degree, 360), 0);
  EXPECT_EQ(angle_step_changed(360.5f * degree, 0.5f * degree, degree, 360), 0) << "a whole turn is no change";
}

}  // namespace QM_FILE_LOCAL

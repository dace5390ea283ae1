/*
 * Exercises the global list of playing effects and the script library on a clock moved by hand. A
 * test adds effects copied from a compiled template, steps time with frame(), then reads the
 * effect, its emitter and the pool of finished effects waiting for reuse. List, pool and clock are
 * shared state behind static calls, and several tests count ids from 1, so they need an empty list
 * at the start. The library tests build on the same fixture and add a folder of script files to
 * load templates from.
 */
#include "Engine/ParticleEffect.h"

#include "Engine/ParticleScriptLibrary.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ilib/Util.h"
#include "Platform/win32/Win32Path.h"
#include "ParticleState.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// At 200 per second a 20 ms frame gives 4 births, and a life of 0.1 s is only 5 frames, so effects
// finish within a few frames of their emission ending. NumParticles is no total here: without Loop
// the script goes on emitting past 50.
const char kSparks[] =
    "ParticleSystem \"sparks\" 1.00 { EventSequence \"s\" { Lifetime = 0.1 EmitRate = 200 NumParticles = 50 } }";

// A failed ASSERT leaves only this helper, and the calling test goes on. Binary mode keeps the
// size on disk equal to text.size(), which the size limit test relies on.
void write_file(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

class ParticleEffectTest : public ParticleClockTest {
protected:
  ParticleEffectTest() : ParticleClockTest(99) {}
  void SetUp() override {
    ParticleClockTest::SetUp();
    source.init();
    ASSERT_TRUE(source.compile(kSparks));
    // A finished effect is matched for reuse by this number and its mode. Another template needs a
    // different number, or it would be given this one's effects.
    source.system_number = 7;
  }
  // Delay and duration are in milliseconds, and a duration of 0 means endless. A null `from` picks
  // the fixture's template, so refusing a null source has to be tested on the list directly.
  int16_t add(uint8_t mode, int32_t delay, int32_t duration, ParticleEmitter* from = nullptr) {
    return ParticleEffectList::add(nullptr, from ? from : &source, D3DVECTOR{0, 0, 0}, D3DVECTOR{5, 6, 7}, mode, 0.0f,
                                   delay, duration);
  }
  // Time moves before the update, so the update sees the clock as it stands at the end of the
  // frame.
  void frame(uint32_t ms) {
    sys.game_time += ms;
    sys.game_frame_time = ms;
    ParticleEffectList::update(nullptr);
  }
  ParticleEmitter source;
};

TEST_F(ParticleEffectTest, ADelayedEndlessEffectWaitsThenEmitsUntilRemoved) {
  const int16_t id = add(1, 500, 0);
  ASSERT_GE(id, 1);
  ParticleEffect* e = ParticleEffectList::get(id);
  ASSERT_NE(e, nullptr);
  // An effect still waiting out its delay already counts as running; only emitter.started tells
  // the two apart.
  EXPECT_EQ(e->running, 1);
  EXPECT_EQ(e->emitter.proxy->owner, &e->emitter);
  EXPECT_EQ(e->emitter.proxy->kind, ACTOR_KIND_PARTICLE);
  // 24 frames of 20 ms reach 480 ms, just short of the 500 ms delay. The two frames after the loop
  // carry the clock to 520 ms.
  for (int f = 0; f < 24; ++f) {
    frame(20);
    ASSERT_EQ(e->emitter.started, 0) << "waiting at " << (f + 1) * 20;
    ASSERT_EQ(e->emitter.live_particle_count(), 0);
  }
  frame(20);
  frame(20);
  EXPECT_EQ(e->emitter.started, 1);
  for (int f = 0; f < 200; ++f) frame(20);
  EXPECT_GT(e->emitter.live_particle_count(), 0) << "still emitting after four seconds";
  ParticleEffectList::remove(id);
  EXPECT_EQ(ParticleEffectList::get(id), nullptr);
}

TEST_F(ParticleEffectTest, ADurationStopsEmissionFromTheCallThenTheEffectIsPooled) {
  const int16_t id = add(1, 300, 1000);
  ParticleEffect* e = ParticleEffectList::get(id);
  ASSERT_NE(e, nullptr);
  // The clock stands at 1000 when the effect is added. Counting the duration from the delayed
  // start would give 2300.
  EXPECT_EQ(e->end_time, 2000u) << "counted from the call, not from the start";
  while (sys.game_time < 2000) frame(20);
  // The loop ends with the clock at 2000, where particles are still alive. The next frame, at
  // 2020, is past the end time and must leave the list marked as stopped.
  EXPECT_GT(e->emitter.live_particle_count(), 0);
  frame(20);
  ASSERT_FALSE(e->emitter.particle_lists.empty());
  EXPECT_EQ(e->emitter.particle_lists[0].stopped, 1);
  // 400 ms is four times a particle's life, so the effect has to finish inside this loop. The
  // check on running ends it early.
  for (int f = 0; f < 20 && e->running; ++f) frame(20);
  EXPECT_EQ(e->running, 0) << "finished once its last particle died";
  EXPECT_EQ(ParticleEffectList::pool_count(), 1);
  EXPECT_EQ(ParticleEffectList::pool_id(0), id);
  EXPECT_EQ(ParticleEffectList::get(id), e) << "it stays in the list for reuse";

  // The same system and mode take the finished effect back and play at once, delay or not.
  const int16_t again = add(1, 5000, 0);
  EXPECT_EQ(again, id);
  EXPECT_EQ(ParticleEffectList::pool_count(), 0);
  // No frame runs between add() and this check, so add() itself must have started the emitter.
  EXPECT_EQ(e->emitter.started, 1);
}

TEST_F(ParticleEffectTest, AFinishedEffectIsNeverRecycledForAnotherSystemOrMode) {
  const int16_t id = add(1, 0, 20);
  // 600 ms covers the 20 ms of emission and the 100 ms the last particles live, which leaves the
  // effect finished and pooled.
  for (int f = 0; f < 30; ++f) frame(20);
  ASSERT_EQ(ParticleEffectList::pool_count(), 1);
  ParticleEmitter other;
  other.init();
  ASSERT_TRUE(other.compile(kSparks));
  other.system_number = 8;
  EXPECT_NE(add(1, 0, 0, &other), id);
  EXPECT_NE(add(2, 0, 0), id) << "another mode";
  // Still one entry: neither of the two mismatched starts took the pooled effect.
  EXPECT_EQ(ParticleEffectList::pool_count(), 1);
}

TEST_F(ParticleEffectTest, TheHundredAndFirstFinishedEffectPushesTheOldestOut) {
  // The pool holds bare ids, so it can be filled without any effects behind them. With room for
  // 100, pushing 1 to 101 drops id 1, and the push into the full pool still reports success.
  for (int32_t id = 1; id <= ParticleEffectList::kPoolSize + 1; ++id) EXPECT_EQ(ParticleEffectList::pool_push(id), 1);
  EXPECT_EQ(ParticleEffectList::pool_count(), ParticleEffectList::kPoolSize);
  EXPECT_EQ(ParticleEffectList::pool_id(0), 2);
  EXPECT_EQ(ParticleEffectList::pool_id(ParticleEffectList::kPoolSize - 1), 101);
  // An index one past the last entry is refused with 0. Removing index 0 moves the rest down, so
  // id 3 comes first.
  EXPECT_EQ(ParticleEffectList::pool_remove(ParticleEffectList::kPoolSize, false), 0);
  EXPECT_EQ(ParticleEffectList::pool_remove(0, false), 1);
  EXPECT_EQ(ParticleEffectList::pool_id(0), 3);
}

TEST_F(ParticleEffectTest, EffectsPushedOutOfTheFullPoolAreStillTakenBeforeANewOneIsMade) {
  constexpr int32_t kMany = ParticleEffectList::kPoolSize + 3;
  // 103 effects finish but the pool holds 100, so three are finished without being pooled. Looking
  // only in the pool would make new effects for the last three starts below.
  for (int32_t i = 0; i < kMany; ++i) ASSERT_EQ(add(1, 0, 20), i + 1);
  for (int f = 0; f < 30; ++f) frame(20);
  ASSERT_EQ(ParticleEffectList::pool_count(), ParticleEffectList::kPoolSize);
  // No frame runs during this loop, so a restarted effect cannot finish and be counted twice.
  for (int32_t i = 0; i < kMany; ++i) EXPECT_LE(add(1, 0, 20), kMany) << "start " << i;
  EXPECT_EQ(ParticleEffectList::count(), kMany) << "every start took a finished effect";
  EXPECT_GT(add(1, 0, 20), kMany) << "all play: the next is new";
}

// With 101 finished effects, one has left the pool. If removing it left its id remembered as
// finished, a later start could be handed the unrelated effect that now has the same id.
TEST_F(ParticleEffectTest, ARemovedIdPushedOutOfThePoolCannotStandForTheEffectInItsSlot) {
  constexpr int32_t kMany = ParticleEffectList::kPoolSize + 1;
  for (int32_t i = 0; i < kMany; ++i) add(1, 0, 20);
  for (int f = 0; f < 30; ++f) frame(20);
  // The one effect finished but no longer pooled.
  int32_t out = 0;
  // Searches for the id missing from the pool, so the test does not depend on the order in which
  // the effects finished.
  for (int32_t id = 1; id <= kMany && !out; ++id) {
    bool pooled = false;
    for (int32_t i = 0; i < ParticleEffectList::pool_count(); ++i)
      pooled = pooled || ParticleEffectList::pool_id(i) == id;
    if (!pooled) out = id;
  }
  ASSERT_NE(out, 0);
  ParticleEffectList::remove(out);
  // Uses up the 100 pooled effects, so that the next add can only go to the freed slot.
  for (int32_t i = 0; i < ParticleEffectList::kPoolSize; ++i) add(1, 0, 20);
  // A new effect takes the slot, and its holder stops it: stopped, not finished.
  ASSERT_EQ(add(1, 0, 0), out);
  ParticleEffectList::stop(out);
  EXPECT_NE(add(1, 0, 0), out);
}

TEST_F(ParticleEffectTest, AFinishedEffectTakenAgainPlaysAsANewOne) {
  // The particles and the quads of a first frame, given the random numbers the first had.
  struct Seen {
    std::vector<Particle> particles;
    // -1 stands for no plane at all, which keeps that case apart from a plane with zero vertices.
    int32_t vertices;
  };
  const auto first_frame = [this](int16_t id) {
    // Both runs must draw the same random numbers, or their births would differ for reasons that
    // have nothing to do with reuse.
    util.seed = 5;
    frame(20);
    const ParticleEmitter& e = ParticleEffectList::get(id)->emitter;
    // The particles are copied out, because later frames change the emitter's own list.
    Seen seen{e.particle_lists.empty() ? std::vector<Particle>() : e.particle_lists[0].particles,
              e.plane ? e.plane->vertex_count : -1};
    return seen;
  };
  const int16_t id = add(1, 0, 30);
  const Seen fresh = first_frame(id);
  ASSERT_FALSE(fresh.particles.empty());
  // Finished partway through its emission: a remainder and dead particles are left behind.
  for (int f = 0; f < 30; ++f) frame(20);
  ASSERT_EQ(ParticleEffectList::pool_count(), 1);
  ASSERT_EQ(add(1, 0, 30), id);
  const Seen again = first_frame(id);
  ASSERT_EQ(again.particles.size(), fresh.particles.size());
  for (size_t i = 0; i < fresh.particles.size(); ++i) {
    const Particle& a = fresh.particles[i];
    const Particle& b = again.particles[i];
    // Compared bit for bit, without tolerance: with equal seeds and equal steps, any difference is
    // state left over from the earlier run.
    EXPECT_EQ(std::memcmp(&a.world_position, &b.world_position, sizeof a.world_position), 0) << "particle " << i;
    EXPECT_EQ(std::memcmp(&a.velocity, &b.velocity, sizeof a.velocity), 0) << "particle " << i;
    EXPECT_EQ(a.pending_time, b.pending_time) << "particle " << i;
    EXPECT_EQ(a.lifetime, b.lifetime) << "particle " << i;
    EXPECT_EQ(a.age, b.age) << "particle " << i;
    EXPECT_EQ(a.alive, b.alive) << "particle " << i;
  }
  EXPECT_EQ(again.vertices, fresh.vertices);
}

TEST_F(ParticleEffectTest, IdsOutsideTheListAreRefused) {
  const int16_t id = add(1, 0, 0);
  // The values are zero, a negative, the first id past the end, and 40000, which does not fit in
  // 16 bits and would turn into -25536 if narrowed.
  for (int32_t bad : {0, -1, id + 1, 40000}) {
    EXPECT_EQ(ParticleEffectList::get(bad), nullptr) << bad;
    EXPECT_EQ(ParticleEffectList::set_running(bad), 0) << bad;
    EXPECT_EQ(ParticleEffectList::start_emitter(bad, nullptr), 0) << bad;
    EXPECT_EQ(ParticleEffectList::stop(bad), 0) << bad;
    ParticleEffectList::remove(bad);
  }
  EXPECT_NE(ParticleEffectList::get(id), nullptr);
  EXPECT_EQ(ParticleEffectList::add(nullptr, nullptr, D3DVECTOR{}, D3DVECTOR{}, 1, 0.0f, 0, 0), 0) << "no source";
}

TEST_F(ParticleEffectTest, ARemovedIdLeavesThePoolSoItCannotStandForANewEffect) {
  const int16_t id = add(1, 0, 20);
  for (int f = 0; f < 30; ++f) frame(20);
  ASSERT_EQ(ParticleEffectList::pool_count(), 1);
  // If the id stayed pooled, a later start in mode 1 could be given the mode 2 effect that takes
  // the slot below.
  ParticleEffectList::remove(id);
  EXPECT_EQ(ParticleEffectList::pool_count(), 0);
  const int16_t next = add(2, 0, 0);
  EXPECT_EQ(next, id) << "the freed slot is taken again";
}

TEST_F(ParticleEffectTest, BoundToABoneInModeTwoTheEffectMovesWithTheBone) {
  Actor body;
  body.init();
  TransformFrame bone;
  bone.local = identity_matrix;
  // The offset is written straight into the local matrix, past any setter, so invalidate() has to
  // follow by hand.
  bone.local._41 = 10.0f;
  bone.invalidate();
  bone.set_parent(body.frame);
  const int16_t id = ParticleEffectList::add(nullptr, &source, D3DVECTOR{1, 0, 0}, D3DVECTOR{0, 0, 0}, 2, 0.0f, 0, 0);
  ParticleEffect* e = ParticleEffectList::get(id);
  ASSERT_NE(e->attach(&body, &bone), nullptr);
  frame(20);
  const D3DMATRIX* w = e->emitter.proxy->frame->get_world_matrix();
  // 10 from the bone plus the effect's own 1. Moving the body by 100 in y must then leave x at 11.
  EXPECT_NEAR(w->_41, 11.0f, 1e-4f);
  body.set_position(D3DVECTOR{0, 100, 0});
  frame(20);
  w = e->emitter.proxy->frame->get_world_matrix();
  EXPECT_NEAR(w->_41, 11.0f, 1e-4f);
  EXPECT_NEAR(w->_42, 100.0f, 1e-4f) << "carried by the bone's parent";
  EXPECT_NEAR(e->emitter.position.y, 100.0f, 1e-4f);
  // Binding to null frees the proxy from the bone. This matters because the effect stays in the
  // list while the bone is a local of this test.
  EXPECT_EQ(e->attach(nullptr, nullptr), nullptr);
  EXPECT_EQ(e->emitter.proxy->frame->get_parent(), nullptr) << "unbound";
  bone.set_parent(nullptr);
}

TEST_F(ParticleEffectTest, SuspendedEffectsEmitNothingUntilResumed) {
  ParticleEffectList::suspend();
  // Adding still works while suspended. Without the suspension, ten frames would give about 40
  // births.
  const int16_t id = add(1, 0, 0);
  ParticleEffect* e = ParticleEffectList::get(id);
  for (int f = 0; f < 10; ++f) frame(20);
  EXPECT_EQ(e->emitter.live_particle_count(), 0);
  ParticleEffectList::resume();
  EXPECT_FALSE(ParticleEffectList::is_suspended());
  for (int f = 0; f < 10; ++f) frame(20);
  EXPECT_GT(e->emitter.live_particle_count(), 0);
}

TEST_F(ParticleEffectTest, ABlankEffectIsKeptButNeverUpdated) {
  // An effect made without a template still takes an id and counts as running, and a frame must
  // not finish or drop it.
  const int16_t id = ParticleEffectList::add_blank();
  ASSERT_GE(id, 1);
  frame(20);
  EXPECT_EQ(ParticleEffectList::get(id)->running, 1);
}

TEST_F(ParticleEffectTest, ATemplateMayGoWhileItsEffectsPlay) {
  auto tmp = std::make_unique<ParticleEmitter>();
  tmp->init();
  ASSERT_TRUE(tmp->compile(kSparks));
  const int16_t id = add(1, 0, 0, tmp.get());
  frame(20);
  tmp.reset();
  // 100 ms is as long as a particle lives, so the count below rests chiefly on births after the
  // template was destroyed.
  for (int f = 0; f < 5; ++f) frame(20);
  EXPECT_GT(ParticleEffectList::get(id)->emitter.live_particle_count(), 0);
}

// The folder holds a valid script, one cut off in the middle and a file with another extension.
// The counts of 2 below are the two .txt files.
class ParticleScriptLibraryTest : public ParticleEffectTest {
protected:
  void SetUp() override {
    ParticleEffectTest::SetUp();
    ASSERT_EQ(mkdir((dir.Path() + "/SCRIPT").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir.Path() + "/SCRIPT/PSCRIPT").c_str(), 0755), 0);
    write_file(dir.Path() + "/SCRIPT/PSCRIPT/Sparks.txt", kSparks);
    write_file(dir.Path() + "/SCRIPT/PSCRIPT/broken.txt", "ParticleSystem \"b\" 1.00 { EventSequence \"s\" { Lifetime");
    write_file(dir.Path() + "/SCRIPT/PSCRIPT/notes.doc", "not a script");
  }
  void load() {
    // The library's load takes no path, so the test folder has to be entered around the call.
    ASSERT_TRUE(dir.Enter());
    ParticleScriptLibrary::load();
    ASSERT_TRUE(dir.Leave());
  }
  TempFolder dir;
};

TEST_F(ParticleScriptLibraryTest, LoadingCompilesEveryScriptOnceAndFindsThemByFileName) {
  load();
  // The second load must add nothing; otherwise the count below would be 4.
  load();
  ASSERT_TRUE(ParticleScriptLibrary::loaded());
  EXPECT_EQ(ParticleScriptLibrary::count(), 2) << "one entry per script, a broken one too";
  // Lookup ignores case: the file on disk is Sparks.txt. Ids start at 1, and 0 means not found.
  const int32_t sparks = ParticleScriptLibrary::find("SPARKS.TXT");
  ASSERT_GE(sparks, 1);
  EXPECT_EQ(ParticleScriptLibrary::find("Sparks"), 0) << "the extension is part of the name";
  EXPECT_EQ(ParticleScriptLibrary::find("notes.doc"), 0);
  EXPECT_EQ(ParticleScriptLibrary::find(nullptr), 0);
  ParticleEmitter* e = ParticleScriptLibrary::emitter(sparks);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->sequence_count(), 1);
  EXPECT_EQ(e->system_number, -sparks) << "each script its own system, below the game's numbers";
  const int32_t broken = ParticleScriptLibrary::find("broken.txt");
  ASSERT_GE(broken, 1);
  EXPECT_NE(ParticleScriptLibrary::emitter(broken)->system_number, e->system_number);
  EXPECT_EQ(ParticleScriptLibrary::emitter(0), nullptr);
  EXPECT_EQ(ParticleScriptLibrary::emitter(3), nullptr);
  ParticleScriptLibrary::release();
  EXPECT_EQ(ParticleScriptLibrary::count(), 0);
  EXPECT_EQ(ParticleScriptLibrary::find("sparks.txt"), 0);
}

TEST_F(ParticleScriptLibraryTest, AScriptTooLargeOrMissingMakesNoEntryAndIsNamed) {
  const std::string big = dir.Path() + "/SCRIPT/PSCRIPT/huge.txt";
  // One byte over the limit. A script that fails to compile still gets an entry, so only its size
  // can keep this one out.
  write_file(big, std::string(static_cast<size_t>(PARTICLE_SCRIPT_MAX_BYTES) + 1, ' '));
  load();
  EXPECT_EQ(ParticleScriptLibrary::count(), 2);
  EXPECT_EQ(ParticleScriptLibrary::find("huge.txt"), 0);
  EXPECT_NE(std::string(ParticleScriptLibrary::last_error()).find("huge.txt"), std::string::npos);
  EXPECT_NE(std::string(ParticleScriptLibrary::last_error()).find("size"), std::string::npos);
  EXPECT_FALSE(ParticleScriptLibrary::add_file((dir.Path() + "/missing.txt").c_str(), "missing.txt"));
  EXPECT_EQ(ParticleScriptLibrary::count(), 2);
}

TEST_F(ParticleScriptLibraryTest, AFinishedEffectOfOneScriptIsNotRecycledForAnother) {
  // The same text as Sparks.txt, so only the system number can tell the finished effects of the
  // two scripts apart.
  write_file(dir.Path() + "/SCRIPT/PSCRIPT/other.txt", kSparks);
  load();
  ParticleEmitter* a = ParticleScriptLibrary::emitter(ParticleScriptLibrary::find("sparks.txt"));
  ParticleEmitter* b = ParticleScriptLibrary::emitter(ParticleScriptLibrary::find("other.txt"));
  ASSERT_TRUE(a && b);
  const int16_t first = add(1, 0, 20, a);
  for (int f = 0; f < 30; ++f) frame(20);
  ASSERT_EQ(ParticleEffectList::pool_count(), 1);
  EXPECT_NE(add(1, 0, 0, b), first);
  EXPECT_EQ(add(1, 0, 0, a), first);
}

}  // namespace QM_FILE_LOCAL

#include "Engine/Particle.h"
#include "Engine/ParticleEvent.h"
#include "Engine/ParticleScript.h"
#include "Engine/ilib/Util.h"

#include <gtest/gtest.h>

#include <string>

namespace QM_FILE_LOCAL {

std::string sequence(const std::string& body) {
  return "ParticleSystem \"test\" 1.00 { EventSequence \" s \" {\n" + body + "\n} }";
}

// A fresh particle as spawning leaves it before its initial events.
Particle fresh() {
  Particle p = {};
  p.alive = p.in_use = 1;
  p.lifetime = 1.0f;
  p.size = 1.0f;
  for (uint8_t& c : p.color) c = 255;
  p.next_event = 1;
  return p;
}

class ParticleEvents : public ::testing::Test {
protected:
  ParticleScript script;
  const ParticleSequence* compile(const std::string& body) {
    if (!script.compile(sequence(body).c_str())) {
      ADD_FAILURE() << particle_compile_message;
      return nullptr;
    }
    return script.sequence(1);
  }
};

TEST_F(ParticleEvents, ASizeFadeGrowsEachParticleLinearlyToItsTarget) {
  const ParticleSequence* q = compile("lifetime = 3\nAT 0 SIZE = RANDOM(1, 3)\nFADE SO AT 2 SIZE = 5");
  ASSERT_NE(q, nullptr);
  float first = 0;
  for (int n = 0; n < 20; ++n) {
    Particle p = fresh();
    q->apply_due_events(p);
    EXPECT_EQ(p.next_event, 2);  // the fading event waits for its time
    EXPECT_GE(p.size, 1.0f);
    EXPECT_LE(p.size, 3.0f);
    EXPECT_NEAR(p.size + 2.0f * p.size_rate, 5.0f, 1e-5f);
    if (n == 0)
      first = p.size;
    else if (p.size != first)
      first = -1;  // particles differ
    // Reached at 2, the target sets nothing and, with no further target, stops the change.
    p.size += 2.0f * p.size_rate;
    p.event_clock = 2.0f;
    q->apply_due_events(p);
    EXPECT_NEAR(p.size, 5.0f, 1e-5f);
    EXPECT_EQ(p.size_rate, 0.0f);
    EXPECT_EQ(p.next_event, 3);
  }
  EXPECT_EQ(first, -1) << "every particle draws its own size";
}

TEST_F(ParticleEvents, CoincidingFadeTargetsChangeByTheWholeDifferencePerSecond) {
  const ParticleSequence* q = compile("at 1 size = 2\nfade so at 1 size = 6\nfade so at 3 size = 10");
  ASSERT_NE(q, nullptr);
  Particle p = fresh();
  p.event_clock = 1.0f;
  q->apply_due_events(p);
  // Both events at 1 apply: the first sets 2 and aims at 6 over "1" second; the second, a
  // target itself, sets nothing and aims at 10 over the 2 seconds to its own target.
  EXPECT_EQ(p.size, 2.0f);
  EXPECT_FLOAT_EQ(p.size_rate, 4.0f);
  EXPECT_EQ(p.next_event, 3);

  // Whichever of the two events at 1 sorted first, a target reached alone sets no value.
  Particle alone = fresh();
  alone.size = 7.0f;
  const ParticleSequence* r = compile("fade so at 1 size = 2\nfade so at 3 size = 10");
  alone.event_clock = 1.0f;
  r->apply_due_events(alone);
  EXPECT_EQ(alone.size, 7.0f);
  EXPECT_FLOAT_EQ(alone.size_rate, 1.5f);
}

TEST_F(ParticleEvents, ColoursMixBetweenTheirEndsAndChannelsKeepTheirLowBits) {
  const ParticleSequence* q = compile("at 0 color = RGBA(RANDOM(255, 0), 0, RANDOM(0, 255), 255)");
  ASSERT_NE(q, nullptr);
  for (int n = 0; n < 50; ++n) {
    Particle p = fresh();
    q->apply_due_events(p);
    EXPECT_EQ(p.color[1], 0);  // on the line from red to blue, never green
    EXPECT_EQ(p.color[3], 255);
    EXPECT_GE(p.color[0] + p.color[2], 254);
    EXPECT_LE(p.color[0] + p.color[2], 255);
  }

  q = compile("at 0 colorred = 300\nfade so at 2 colorred = 300\nat 0 coloralpha = -1");
  ASSERT_NE(q, nullptr);
  Particle p = fresh();
  q->apply_due_events(p);
  EXPECT_EQ(p.color[0], 44);
  EXPECT_FLOAT_EQ(p.red_rate, (300.0f - 44.0f) / 2.0f);  // the target is not cut
  EXPECT_EQ(p.color[3], 255);
}

TEST_F(ParticleEvents, VelocitiesSetTheComponentsAndFadeThroughAcceleration) {
  const ParticleSequence* q = compile(
      "at 0 velocity = XYZ(1, RANDOM(2, 4), -1)\nfade so at 2 velocity = XYZ(3, 3, 3)\n"
      "at 0 velocityz = 5\nfade so at 1 velocityz = 7");
  ASSERT_NE(q, nullptr);
  Particle p = fresh();
  q->apply_due_events(p);
  EXPECT_EQ(p.velocity.x, 1.0f);
  EXPECT_GE(p.velocity.y, 2.0f);
  EXPECT_LE(p.velocity.y, 4.0f);
  // Whatever order the two events at 0 took, the later one owns z and its rate.
  if (p.velocity.z == 5.0f) {
    EXPECT_FLOAT_EQ(p.acceleration.z, 2.0f);
  } else {
    EXPECT_EQ(p.velocity.z, -1.0f);
    EXPECT_FLOAT_EQ(p.acceleration.z, 2.0f);
  }
  EXPECT_FLOAT_EQ(p.acceleration.x, 1.0f);
  EXPECT_NEAR(p.velocity.y + 2.0f * p.acceleration.y, 3.0f, 1e-5f);
}

TEST_F(ParticleEvents, EventTimersReplayOrSkipAndNeverSpin) {
  struct Case {
    const char* body;
    float clock;  // before the call
    float clock_after;
    int next_event;
    float size;  // the last size event applied
  } cases[] = {
      // Set back to 0 at 1: the events from 0 apply again and the timer waits for the clock.
      {"at 0 size = 2\nat 1 eventtimer = 0\nat 0.5 size = 3", 1.0f, 0.0f, 2, 2.0f},
      // A timer that sets the clock to its own time would find itself again at once: it applies
      // once, and the events beside it still do.
      {"at 0 size = 2\nat 0 eventtimer = 0", 0.25f, 0.0f, 3, 2.0f},
      {"at 0.5 eventtimer = 0.5\nat 0.5 size = 4", 0.75f, 0.5f, 3, 4.0f},
      // Two timers that send the clock to each other: the one that sets it back applies once;
      // the size event between them is jumped over each time.
      {"at 0 eventtimer = 0.5\nat 0.5 eventtimer = 0\nat 0.25 size = 6", 0.75f, 0.5f, 4, 1.0f},
      // Forward: the events in between are skipped.
      {"at 0 eventtimer = 2\nat 1 size = 7\nat 2 size = 8", 0.0f, 2.0f, 4, 8.0f},
  };
  for (const Case& c : cases) {
    const ParticleSequence* q = compile(c.body);
    ASSERT_NE(q, nullptr) << c.body;
    Particle p = fresh();
    p.event_clock = c.clock;
    q->apply_due_events(p);
    EXPECT_EQ(p.event_clock, c.clock_after) << c.body;
    EXPECT_EQ(p.next_event, c.next_event) << c.body;
    EXPECT_EQ(p.size, c.size) << c.body;
  }
}

TEST_F(ParticleEvents, AFadeTargetOfAnotherKindIsNoTarget) {
  // Links are made only within a kind; a link that names another kind (a hand-built list) is
  // ignored rather than read as the wrong event type.
  ParticleSequence q;
  q.init();
  auto* size = new ParticleEventSize;
  size->value[0] = size->value[1] = 2.0f;
  auto* color = new ParticleEventColor;
  color->fade = 1;
  color->time = 1.0f;
  size->sequence = color->sequence = &q;
  ASSERT_TRUE(q.add_event(size));
  ASSERT_TRUE(q.add_event(color));
  size->next_fade = 2;
  Particle p = fresh();
  q.apply_due_events(p);
  EXPECT_EQ(p.size, 2.0f);
  EXPECT_EQ(p.size_rate, 0.0f);
}

TEST(ParticleEventKinds, KeywordsMakeTheirKinds) {
  struct Case {
    const char* keyword;
    int kind;
    bool fades;
  } cases[] = {
      {"size", PARTICLE_EVENT_SIZE, true},
      {"COLOR", PARTICLE_EVENT_COLOR, true},
      {"ColorRed", PARTICLE_EVENT_COLOR_RED, true},
      {"colorgreen", PARTICLE_EVENT_COLOR_GREEN, true},
      {"colorblue", PARTICLE_EVENT_COLOR_BLUE, true},
      {"coloralpha", PARTICLE_EVENT_COLOR_ALPHA, true},
      {"velocity", PARTICLE_EVENT_VELOCITY, true},
      {"velocityx", PARTICLE_EVENT_VELOCITY_X, true},
      {"velocityy", PARTICLE_EVENT_VELOCITY_Y, true},
      {"velocityz", PARTICLE_EVENT_VELOCITY_Z, true},
      {"eventtimer", PARTICLE_EVENT_EVENT_TIMER, false},
  };
  for (const Case& c : cases) {
    ParticleEvent* e = ParticleScript::create_event(c.keyword);
    ASSERT_NE(e, nullptr) << c.keyword;
    EXPECT_EQ(e->kind, c.kind) << c.keyword;
    EXPECT_EQ(e->supports_fade(), c.fades) << c.keyword;
    delete e;
  }
  EXPECT_EQ(ParticleScript::create_event("lifetime"), nullptr);
  EXPECT_EQ(ParticleScript::create_event(""), nullptr);
}

TEST(ParticleEventKinds, ASequenceTakesAtMostTheEventsItsIndicesCanNumber) {
  ParticleSequence q;
  q.init();
  q.events.set_capacity(PARTICLE_MAX_EVENTS + 1);  // one block, not thousands of small steps
  for (int i = 0; i < PARTICLE_MAX_EVENTS; ++i) ASSERT_TRUE(q.add_event(new ParticleEventSize));
  EXPECT_FALSE(q.add_event(new ParticleEventSize));  // deleted, not kept
  EXPECT_EQ(q.event_count(), PARTICLE_MAX_EVENTS);
}

}  // namespace QM_FILE_LOCAL

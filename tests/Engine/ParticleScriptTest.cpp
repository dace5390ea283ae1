/*
 * Compiles small particle scripts held in strings, and the demo scripts on disk, and checks what
 * the compiler leaves behind. Two string builders wrap a test's lines in the system and sequence
 * blocks, so a case shows just the text it is about. Results are read from two places: the script
 * object, with its 1-based sequences and events, and the global particle_compile_message. The next
 * compile writes that message anew, so a test has to read it before compiling again. Several tests
 * compile more than once into the same ParticleScript, which also shows that earlier contents are
 * replaced.
 */
#include "Engine/ParticleEvent.h"
#include "Engine/ParticleScript.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/Util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace QM_FILE_LOCAL {

// The whole message of a compile with nothing to report. A property held at its cap appends a note
// to this text, so comparing for equality also proves that no value was held.
const char kSuccess[] = "0 error(s), you're good to go!";

std::string script(const std::string& body) { return "ParticleSystem \"test\" 1.00 {\n" + body + "\n}\n"; }
std::string sequence(const std::string& body) { return script("EventSequence \" s \" {\n" + body + "\n}"); }

// Walks the grammar from the outside in: header, system properties, sequence properties, then
// events. The messages are compared in full, so their spelling and spacing are part of what is
// kept.
TEST(ParticleScriptCompile, BadScriptsFailWithTheirExactMessages) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "This script is too small to be valid."},
      {"ParticleSystem", "This script is too small to be valid."},
      {"Particles \"x\" 1.00 { }", "First word must be ParticleSystem."},
      {"ParticleSystem x 1.00 { }", "Must name particle system."},
      {"ParticleSystem \"x\" { }", "Must have version number."},
      {"ParticleSystem \"x\" 1.0 { }", "Version number mismatched.  The program currently supports version 1.00."},
      {"ParticleSystem \"x\" 1.000 { }", "Version number mismatched.  The program currently supports version 1.00."},
      {"ParticleSystem \"x\" 1.00 ( }", "Missing opening brace for ParticleSystem block."},
      {"ParticleSystem \"x\" 1.00", "Unexpected end-of-file."},
      {"ParticleSystem \"x\" 1.00 {", "Unexpected end-of-file."},
      {"ParticleSystem \"x\" 1.00 { EventSequence \" s \" { }", "Unexpected end-of-file."},
      {script("EventSequence \" s \" { } Position = XYZ(0,0,0)"),
       "Cannot specify any particle system properties after specifying sequences."},
      {script("Position XYZ(0,0,0)"), "Expected equals sign!"},
      {script("Lifetime = 1"), "Unknown particle system property!"},
      {script("Gravity = XYZ(0,0,1)"), "Unexpected \"Gravity\" in Particle System Block!"},
      {script("EventSequence { }"), "Must name particle sequence block!"},
      {script("EventSequence \" s \" Lifetime"), "Expected opening brace for particle sequence block!"},
      {sequence("at 0 size = 1\nlifetime = 2"), "Cannot specify any sequence properties after specifying events."},
      {sequence("at 0 size = 1\ntexture = \" t \""), "Cannot specify any sequence properties after specifying events."},
      {sequence("lifetime 2"), "Expected equals sign!"},
      {sequence("texture = t"), "Expected filename after texture sequence property."},
      {sequence("model = 3"), "Expected filename after texture sequence property."},
      {sequence("at 1 lifetime = 2"), "Expecting particle property after time specifier!"},
      {sequence("fade so at 1 eventtimer = 0"), "Fading is not supported on this event."},
      {sequence("fade so initial size = 1"), "Cannot use \"fade so\" modifier on \"initial\" times."},
      {sequence("at 0 size 1"), "Expecting = after Size."},
      {sequence("so"), "Unexpected \"so\" in Sequence Block!"},
      {sequence("colorop = alpha_vertex"), "Expecting color op mode (COLOR_MODULATE, COLOR_VERTEX or COLOR_TEXTURE)."},
      {sequence("emitradius = RANDOM(1, 2)"), "Expecting XYZ(...)!"},
  };
  // A new script for each case keeps one failure from hiding what another left behind. The count
  // must be 0 even where a sequence had been read completely before the error, as with Position
  // after a closed EventSequence.
  for (const Case& c : cases) {
    ParticleScript s;
    EXPECT_FALSE(s.compile(c.text.c_str())) << c.text;
    EXPECT_STREQ(particle_compile_message, c.message) << c.text;
    EXPECT_EQ(s.sequence_count(), 0) << c.text;
  }
}

// Pairs the keyword as the script writes it with the spelling the message uses. The script says
// colorred but the message says ColorRed, so the message does not echo the script's own text.
TEST(ParticleScriptCompile, EveryEventKeywordNeedsItsEqualsSign) {
  const char* cases[][2] = {
      {"size", "Size"},
      {"color", "Color"},
      {"colorred", "ColorRed"},
      {"colorgreen", "ColorGreen"},
      {"colorblue", "ColorBlue"},
      {"coloralpha", "ColorAlpha"},
      {"velocity", "Velocity"},
      {"velocityx", "VelocityX"},
      {"velocityy", "VelocityY"},
      {"velocityz", "VelocityZ"},
      {"eventtimer", "EventTimer"},
  };
  for (const auto& c : cases) {
    ParticleScript s;
    // Without the equals sign the value 1 stands directly after the keyword, which is where the
    // reader must stop.
    EXPECT_FALSE(s.compile(sequence(std::string("at 0 ") + c[0] + " 1").c_str()));
    EXPECT_EQ(std::string(particle_compile_message), std::string("Expecting = after ") + c[1] + ".");
  }
}

// Sets the properties to values that tell the conversions apart: fractions for the whole-number
// fields, different low and high ends for the ranges, and a second sequence that overrides one
// inherited value. Keywords are in lower case and several share a line, since line breaks do not
// separate properties. The unclosed parenthesis after the last brace must not matter.
TEST(ParticleScriptCompile, StoresEveryPropertyAsTheLanguageDefines) {
  const std::string text =
      "particlesystem \" Sparks \" 1.00 // trailing note\n"
      "{\n"
      "  position = XYZ(RANDOM(1, 2), 3, 4)\n"
      "  sourceblending = 5\n"
      "  destblending = -2.9\n"
      "  eventsequence \" first \" {\n"
      "    lifetime = RANDOM(1, 3)  emitrate = RANDOM(4, 6)\n"
      "    numparticles = RANDOM(10, 50)  loop = RANDOM(1, 5)  timedelay = 0.25\n"
      "    followcamera = 258  selfrotation = 1  selfrotspeed = RANDOM(0.5, 1.5)\n"
      "    has_rotation = 1  rotation_speed = RANDOM(2, 3)  issmo = 1  rchange = 1\n"
      "    texturenumber = 4.9  textureperiod = 0.1  orir = 90\n"
      "    spawndir = XYZ(RANDOM(-1, 1), 0, 2)  emitradius = XYZ(1, 1, 0)\n"
      "    gravity = XYZ(0, 0, RANDOM(-10, -9))  orientation = XYZ(0, 1, 0)\n"
      "    selfrotaxis = XYZ(0, 0, 1)  rotation_center = XYZ(1, 2, 3)\n"
      "    rotation_axis = XYZ(0, 0, RANDOM(1, 5))  offset = XYZ(0, 0, 7)\n"
      "    colorop = COLOR_VERTEX  alphaop = ALPHA_TEXTURE\n"
      "    model = \" Spark \"\n"
      "  }\n"
      "  eventsequence \" second \" { destblending = 9 }\n"
      "}\n"
      "anything after the system block is ignored (";
  ParticleScript s;
  ASSERT_TRUE(s.compile(text.c_str())) << particle_compile_message;
  EXPECT_STREQ(particle_compile_message, kSuccess);
  EXPECT_STREQ(s.name, "Sparks");
  // Both ends of the range are kept, and position itself holds one value drawn between them. The
  // plain numbers 3 and 4 leave nothing to draw, so y and z are exact.
  EXPECT_EQ(s.position_range[0].x, 1.0f);
  EXPECT_EQ(s.position_range[1].x, 2.0f);
  EXPECT_GE(s.position.x, 1.0f);
  EXPECT_LE(s.position.x, 2.0f);
  EXPECT_EQ(s.position.y, 3.0f);
  EXPECT_EQ(s.position.z, 4.0f);
  EXPECT_EQ(s.source_blend, 5);
  // The fraction is cut toward zero: -2.9 becomes -2, where rounding down would give -3.
  EXPECT_EQ(s.dest_blend, -2);
  ASSERT_EQ(s.sequence_count(), 2);

  const ParticleSequence& a = *s.sequence(1);
  EXPECT_STREQ(a.name, "first");
  EXPECT_EQ(a.lifetime[0], 1.0f);
  EXPECT_EQ(a.lifetime[1], 3.0f);
  EXPECT_EQ(a.emit_rate[0], 4.0f);
  EXPECT_EQ(a.emit_rate[1], 6.0f);
  EXPECT_EQ(a.emit_rate_copy[0], 4.0f);
  EXPECT_EQ(a.emit_rate_copy[1], 6.0f);
  EXPECT_EQ(a.max_particles, 50);  // the high end
  EXPECT_EQ(a.loop, 1);            // the low end
  // The stored delay is a thousand times the written value: 0.25 becomes 250.
  EXPECT_EQ(a.time_delay, 250.0f);
  EXPECT_EQ(a.follow_camera, 2);  // low 8 bits
  EXPECT_EQ(a.self_rotation, 1);
  EXPECT_EQ(a.self_rot_speed[0], 0.5f);
  EXPECT_EQ(a.self_rot_speed[1], 1.5f);
  EXPECT_EQ(a.has_rotation, 1);
  EXPECT_EQ(a.rotation_speed[0], 2.0f);
  EXPECT_EQ(a.rotation_speed[1], 3.0f);
  EXPECT_EQ(a.use_models, 1);
  EXPECT_EQ(a.random_frames, 1);
  EXPECT_EQ(a.texture_frames, 4);
  EXPECT_EQ(a.texture_period, 0.1f);
  EXPECT_EQ(a.orir, 90.0f);
  EXPECT_EQ(a.spawn_dir[0].x, -1.0f);
  EXPECT_EQ(a.spawn_dir[1].x, 1.0f);
  EXPECT_EQ(a.spawn_dir[1].z, 2.0f);
  EXPECT_EQ(a.emit_radius[0].y, 1.0f);
  EXPECT_EQ(a.gravity[0].z, -10.0f);
  EXPECT_EQ(a.gravity[1].z, -9.0f);
  EXPECT_EQ(a.orientation.y, 1.0f);
  EXPECT_EQ(a.self_rot_axis.z, 1.0f);
  EXPECT_EQ(a.rotation_center.x, 1.0f);
  EXPECT_EQ(a.rotation_center.z, 3.0f);
  EXPECT_EQ(a.rotation_axis.z, 1.0f);  // vectors stored alone take the low ends
  EXPECT_EQ(a.offset.z, 7.0f);
  // The modes are compared as plain numbers, so renumbering their constants would fail here even
  // if the names still matched.
  EXPECT_EQ(a.color_op, 1);
  EXPECT_EQ(a.alpha_op, 32);
  EXPECT_STREQ(a.model_name, "Spark");
  EXPECT_EQ(a.source_blend, 5);  // from the system
  EXPECT_EQ(a.dest_blend, -2);

  const ParticleSequence& b = *s.sequence(2);
  EXPECT_STREQ(b.name, "second");
  EXPECT_EQ(b.source_blend, 5);
  EXPECT_EQ(b.dest_blend, 9);  // its own overrides the system's
}

// First one character goes from each end of the quoted text, then the rest is cut to 32. The 40
// letters without blanks leave 38 and then 32; with blanks around them all 40 remain before the
// cut. "ab" has nothing left after losing both ends, and an empty pair of quotes must give an
// empty name as well.
TEST(ParticleScriptCompile, NamesAreCutToTheirFieldsAndShortQuotesNameNothing) {
  const std::string long_name(40, 'n');
  ParticleScript s;
  ASSERT_TRUE(s.compile(("ParticleSystem \"" + long_name + "\" 1.00 { EventSequence \"ab\" { } EventSequence \" " +
                         long_name + " \" { model = \"\" } }")
                            .c_str()))
      << particle_compile_message;
  EXPECT_EQ(std::string(s.name), std::string(32, 'n'));  // without blanks, one character goes at each end
  EXPECT_STREQ(s.sequence(1)->name, "");
  EXPECT_EQ(std::string(s.sequence(2)->name), std::string(32, 'n'));
  EXPECT_STREQ(s.sequence(2)->model_name, "");

  ASSERT_TRUE(s.compile("ParticleSystem \"\" 1.00 { }"));
  EXPECT_STREQ(s.name, "");
}

// A count outside its range does not fail the compile: it is held at the nearest limit, and a note
// naming the property and its line follows the success text.
TEST(ParticleScriptCompile, OversizedCountsAreHeldAtTheirCapsAndSaidSo) {
  ParticleScript s;
  ASSERT_TRUE(s.compile(sequence("numparticles = 100000\ntexturenumber = -3").c_str()));
  EXPECT_EQ(s.sequence(1)->max_particles, PARTICLE_MAX_PARTICLES);
  EXPECT_EQ(s.sequence(1)->texture_frames, 0);
  EXPECT_STREQ(particle_compile_message,
               "0 error(s), you're good to go! NUMPARTICLES on line 3 held at 16383. TEXTURENUMBER on line 4 held "
               "at 0.");
  // Numbers too big for their field end differently. The particle count goes to its cap, and loop
  // stops at the lowest 32-bit integer. The blend mode keeps its low 16 bits, so 70000 becomes
  // 4464.
  ASSERT_TRUE(s.compile(sequence("numparticles = 1e30 loop = -1e30 sourceblending = 70000").c_str()));
  EXPECT_EQ(s.sequence(1)->max_particles, PARTICLE_MAX_PARTICLES);
  EXPECT_EQ(s.sequence(1)->loop, INT32_MIN);
  EXPECT_EQ(s.sequence(1)->source_blend, 70000 - 65536);
}

// The events are written out of time order on purpose, so that sorting and linking both have work
// to do. A link must be an index into the sorted list, not into the order of the script.
TEST(ParticleScriptCompile, EventsAreTimedSortedAndLinkedToTheirFadeTargets) {
  ParticleScript s;
  ASSERT_TRUE(s.compile(sequence("lifetime = RANDOM(1, 4)\n"
                                 "fade so final size = 9\n"
                                 "at 2 colorred = 3\n"
                                 "fade so at RANDOM(1.5, 1.75) size = 5\n"
                                 "initial size = 1\n"
                                 "fade so at 3 colorred = 4\n"
                                 "at 0.5 size = 2\n")
                            .c_str()))
      << particle_compile_message;
  const ParticleSequence& q = *s.sequence(1);
  ASSERT_EQ(q.event_count(), 6);
  // Each event points back to the sequence that holds it.
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(q.event(i)->sequence, &q);
  // next_fade is the 1-based place of the next fading event of the same kind, with 0 for none. The
  // size event at 0 passes over the plain one at 0.5 and links to event 3, which links on to event
  // 6, past both colour events.
  struct Want {
    int kind;
    int fade;
    int next_fade;
  } want[] = {
      {PARTICLE_EVENT_SIZE, 0, 3},       // initial, 0
      {PARTICLE_EVENT_SIZE, 0, 3},       // 0.5
      {PARTICLE_EVENT_SIZE, 1, 6},       // 1.5 .. 1.75
      {PARTICLE_EVENT_COLOR_RED, 0, 5},  // 2
      {PARTICLE_EVENT_COLOR_RED, 1, 0},  // 3
      {PARTICLE_EVENT_SIZE, 1, 0},       // final: the lifetime's high end
  };
  for (int i = 0; i < 6; ++i) {
    const ParticleEvent& e = *q.event(i + 1);
    EXPECT_EQ(e.kind, want[i].kind) << i;
    EXPECT_EQ(e.fade, want[i].fade) << i;
    EXPECT_EQ(e.next_fade, want[i].next_fade) << i;
  }
  EXPECT_EQ(q.event(1)->time, 0.0f);
  // The time is drawn from the range, but any draw lies between the neighbours at 0.5 and 2, so
  // the expected order holds whatever the random numbers are.
  EXPECT_GE(q.event(3)->time, 1.5f);
  EXPECT_LE(q.event(3)->time, 1.75f);
  EXPECT_EQ(q.event(6)->time, 4.0f);
  // A final time is no range: its low end is the lifetime's high end, 4, too.
  EXPECT_EQ(q.event(6)->time_range[0], 4.0f);

  // A final time before any lifetime lies at 0.
  ASSERT_TRUE(s.compile(sequence("final size = 1").c_str()));
  EXPECT_EQ(s.sequence(1)->event(1)->time, 0.0f);
}

TEST(ParticleScriptCompile, AFailedCompileLeavesNothingAndTheScriptCompilesAgain) {
  ParticleScript s;
  // Gives the script a sequence first, so the failing compile below has older contents to clear as
  // well as its own.
  ASSERT_TRUE(s.compile(sequence("at 0 size = 1").c_str()));
  ASSERT_EQ(s.sequence_count(), 1);
  // The error lies in the second sequence: the first, already built, goes too.
  EXPECT_FALSE(
      s.compile(script("EventSequence \" a \" { at 0 size = 1 } EventSequence \" b \" { at 0 size }").c_str()));
  EXPECT_STREQ(particle_compile_message, "Expecting = after Size.");
  EXPECT_EQ(s.sequence_count(), 0);
  ASSERT_TRUE(s.compile(sequence("at 0 color = RGBA(1, 2, 3, 4)").c_str()));
  EXPECT_STREQ(particle_compile_message, kSuccess);
  EXPECT_EQ(s.sequence_count(), 1);
}

// Reuses one script through success, failure and success again, then lets it go out of scope. This
// covers what a new compile, an error and the destructor each have to free.
TEST(ParticleScriptCompile, RepeatedCompilesLeakNothing) {
  const std::string good = sequence(
      "lifetime = 2\nat 0 size = RANDOM(1, 3)\nfade so at 2 size = 5\n"
      "at 0 color = RGBA(255, 0, 0, 255)\nat 1 velocity = XYZ(0, 0, 1)");
  // The missing comma breaks off inside the second event, when the size event before it has
  // already been read.
  const std::string bad = sequence("at 0 size = 1\nat 1 velocity = XYZ(0, 0 1)");
  // A quoted text and a word that are both longer than a token may be, without a valid header
  // around them.
  const std::string long_tokens = "\"" + std::string(5000, 'x') + "\" " + std::string(300, 'w');
  // Read after the strings are built, so that just the loop's work lies between the two counts.
  const int before = Mem::count;
  for (int i = 0; i < 1000; ++i) {
    ParticleScript s;
    s.compile(good.c_str());
    s.compile(bad.c_str());
    s.compile(long_tokens.c_str());
    s.compile(good.c_str());
  }
  EXPECT_EQ(Mem::count, before);
}

// Needs QM_SOURCE_DIR to name the source tree; without it the test fails rather than being
// skipped.
TEST(ParticleScriptCompile, EveryDemoScriptCompilesWithoutErrors) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  namespace fs = std::filesystem;
  int compiled = 0;
  for (const char* folder : {"data/SCRIPT/PSCRIPT", "data/Assets/Particle"}) {
    const fs::path dir = fs::path(source) / folder;
    // Has to stop the test, because iterating over a folder that does not exist throws.
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      // The comparison is case-sensitive, so a file ending in .TXT is passed over.
      if (ext != ".txt" && ext != ".psys") continue;
      // Binary mode hands the compiler the line ends exactly as they are stored.
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      ParticleScript s;
      EXPECT_TRUE(s.compile(text.str().c_str())) << entry.path() << ": " << particle_compile_message;
      EXPECT_STREQ(particle_compile_message, kSuccess) << entry.path();
      EXPECT_GT(s.sequence_count(), 0) << entry.path();
      ++compiled;
    }
  }
  // If no file matched, the loop would have checked nothing and the test would pass without
  // meaning.
  EXPECT_GT(compiled, 0);
}

}  // namespace QM_FILE_LOCAL

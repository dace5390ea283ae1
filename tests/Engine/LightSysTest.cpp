// The sky lighting: reading the sky files (and refusing damaged ones with the file and line),
// choosing the slot of the time of day, blending toward the next set and the rain set, and
// placing the moon and the sun's flare.
#include "Engine/LightSys.h"

#include <gtest/gtest.h>

#include "Engine/ar3d/PixelShaderTable.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "Engine/ar3d/Billboard.h"
#include "Engine/ar3d/DayClock.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/Weather.h"
#include "SkyFiles.h"
#include "tools/modeltool/SkyDome.h"
#include "ar3d/TextureFixture.h"
#include "ilib/ErrorBoxRecorder.h"
#include "ar3d/TestView.h"

namespace QM_FILE_LOCAL {

using namespace sky_files;

// Drives a LightSys from generated texts and moves the global day_clock by hand. The clock and the
// weather are shared by all tests in the process, so they are reset around each one.
class LightSysTest : public texture_test::TextureFixture {
protected:
  void SetUp() override {
    TextureFixture::SetUp();
    day_clock.init(2026, 1, 1);
    sys_.clear_all();
  }
  // The sky's own objects go first and the base fixture last, because what is released in between
  // was made while the fixture was still up.
  void TearDown() override {
    sys_.clear_all();
    weather.release(0);
    // Drawing fills the pixel shader choices, which live until cleared.
    PixelShaderTable::instance()->release_all();
    TextureFixture::TearDown();
  }
  // Loads a whole sky from memory. The day text is given the name "test", which is why errors in
  // it are expected under "test.day". A test can replace the common or special sets and keep the
  // defaults for the rest.
  bool load(const std::string& day, std::vector<SetSpec> common = common_sets(),
            std::vector<SetSpec> special = special_sets()) {
    return sys_.load_from_texts(light_file(common, false), scattering_file(common), light_file(special, true),
                                scattering_file(special), "test", day);
  }
  // Advances the clock in even steps with an update after each, then takes one shorter step to
  // land exactly on the minute. From 505 to 520 it updates at 515 and at 520. If the clock is
  // already there, nothing is updated.
  void run_to(float minute, float step = 10.0f) {
    while (day_clock.time + step <= minute) {
      day_clock.time += step;
      sys_.update_step();
    }
    if (day_clock.time < minute) {
      day_clock.time = minute;
      sys_.update_step();
    }
  }
  // Collects the error boxes raised during a test, so that tests can count them.
  ErrorBoxRecorder boxes;
  LightSys sys_;
};

TEST_F(LightSysTest, ReadsTheSetsAndTheSchedule) {
  ASSERT_TRUE(load(day_file(standard_day()))) << sys_.last_error;
  EXPECT_EQ(sys_.set_count, 3);
  EXPECT_EQ(sys_.special_count, 1);
  EXPECT_EQ(sys_.slot_count, 3);
  // Set numbers start at 1, with 0 for a name that is not found: "dawn" gives 2, and its values
  // are in sets[1]. The lookup ignores case.
  EXPECT_EQ(sys_.find_set("dawn"), 2);
  EXPECT_EQ(sys_.find_special_set("rain"), 1);
  EXPECT_EQ(sys_.find_set("Noon"), 0);
  EXPECT_STREQ(sys_.sky_mesh, "skydome01");
  EXPECT_STREQ(sys_.name_3, "stars");
  EXPECT_FLOAT_EQ(sys_.rain_weight, 0.4f);
  const LightSetLight& l = sys_.sets[1].lights[0];
  EXPECT_EQ(l.enabled, 1);
  EXPECT_FLOAT_EQ(l.red, 200.0f);
  // The file gives angles in degrees and the set keeps them in radians, so 30 becomes about
  // 0.5236.
  EXPECT_NEAR(l.angle_a, 30.0f * 3.14159265f / 180.0f, 1e-5f);
  EXPECT_EQ(sys_.flare.count, 5);
}

TEST_F(LightSysTest, OnlyTheSunAngleSetsTheSunDirection) {
  std::vector<SetSpec> sets = {{"Noon", 1, 1, 1, 90.0f, 0.2f, 1.0f}};
  SkySets out;
  std::string error;
  const std::string lgt = light_file(sets, false), sca = scattering_file(sets);
  // Calls the reader directly, so the values are checked as read, before any slot choice or
  // blending can alter them.
  ASSERT_TRUE(sky_read_sets("common.lgt", lgt.data(), int(lgt.size()), "common.sca", sca.data(), int(sca.size()), false,
                            &out, &error))
      << error;
  const float* d = &out.sets[0].scattering.values[SCATTER_SUN_DIRECTION];
  EXPECT_NEAR(d[0], 1.0f, 1e-6f);
  EXPECT_NEAR(d[1], 0.0f, 1e-6f);
  EXPECT_NEAR(d[2], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(out.sets[0].scattering.values[SCATTER_SUN_INTENSITY], 100.0f);
}

TEST_F(LightSysTest, AtMidnightBeforeTheFirstSlotTheFirstSlotApplies) {
  // The clock is set before loading because loading itself picks the slot and applies its set at
  // once; no update step is needed here.
  day_clock.time = 0.0f;
  ASSERT_TRUE(load(day_file(standard_day())));
  EXPECT_EQ(sys_.current_slot, 1);
  EXPECT_STREQ(sys_.current.name, "Dawn");
}

TEST_F(LightSysTest, TheLaterSlotWinsAtASharedBoundary) {
  day_clock.time = 500.0f;
  ASSERT_TRUE(load(day_file(standard_day())));
  // Minute 600 belongs to both slots, as the end of the first and the start of the second. Slot
  // numbers start at 1, so 2 is the Day slot.
  day_clock.time = 600.0f;
  sys_.update_step();
  EXPECT_EQ(sys_.current_slot, 2);
  EXPECT_STREQ(sys_.transition.name, "Day");
}

// Red goes from 200 at Dawn to 250 at Day over 120 minutes: 225 at minute 660, 250 at 720, and
// still 250 at 800.
TEST_F(LightSysTest, ATransitionReachesItsTargetAfterItsDuration) {
  day_clock.time = 500.0f;
  ASSERT_TRUE(load(day_file({{"Dawn", 360, 120}, {"Day", 600, 120}, {"Night", 1200, 120}})));
  ASSERT_FLOAT_EQ(sys_.current.lights[0].red, 200.0f);
  // Stopping exactly on the slot's start makes the blend begin at 600, so that the later minutes
  // measure whole fractions of its duration.
  run_to(600.0f);
  run_to(660.0f);
  EXPECT_NEAR(sys_.current.lights[0].red, 225.0f, 0.01f) << "half way after 60 of 120 minutes";
  run_to(720.0f);
  EXPECT_NEAR(sys_.current.lights[0].red, 250.0f, 0.01f);
  EXPECT_NEAR(sys_.current.scattering.values[SCATTER_MULTIPLIERS], 0.2f, 1e-5f);
  run_to(800.0f);
  EXPECT_NEAR(sys_.current.lights[0].red, 250.0f, 0.01f) << "no step beyond the target";
}

TEST_F(LightSysTest, ARainWeightWeakensTheScheduleBlend) {
  day_clock.time = 500.0f;
  ASSERT_TRUE(load(day_file({{"Dawn", 360, 120}, {"Day", 600, 120}, {"Night", 1200, 120}})));
  // Started at 500 with a duration of 60, the rain blend is complete before the Day blend begins
  // at 600. Its weight of 0.4 leaves 0.6 for the schedule, so red gains 0.6 * 50 and ends at 230,
  // not 250.
  sys_.begin_special_transition(1, 60.0f, 0.4f);
  run_to(600.0f);
  run_to(720.0f);
  EXPECT_NEAR(sys_.current.lights[0].red, 200.0f + 0.6f * 50.0f, 0.01f);
}

TEST_F(LightSysTest, ATransitionOfNoDurationAppliesAtOnce) {
  day_clock.time = 500.0f;
  ASSERT_TRUE(load(day_file({{"Dawn", 360, 120}, {"Day", 600, 0}, {"Night", 1200, 120}})));
  // A single update past the start must bring the full target. The finite check below guards
  // against dividing by the zero duration.
  day_clock.time = 601.0f;
  sys_.update_step();
  EXPECT_FLOAT_EQ(sys_.current.lights[0].red, 250.0f);
  EXPECT_TRUE(std::isfinite(sys_.current.scattering.values[SCATTER_SUN_COLOUR]));
  EXPECT_FLOAT_EQ(sys_.current.scattering.values[SCATTER_SUN_COLOUR], 1.0f);
}

TEST_F(LightSysTest, RainStartsBlendsAndEnds) {
  day_clock.time = 500.0f;
  ASSERT_TRUE(load(day_file(standard_day())));
  // Set by hand after loading, so that the minute at which the rain starts is known.
  sys_.rain_start = 510.0f;
  run_to(510.0f);
  EXPECT_TRUE(weather.raining());
  // The step that starts the rain may already have used up its 10 minutes, hence the margin below
  // 400.
  EXPECT_GE(sys_.rain_left, 400.0f - 10.0f);
  // The factors are the weights the blends aim for, not their progress: they read 0.4 and 0.6,
  // adding up to 1, as soon as the rain starts.
  EXPECT_FLOAT_EQ(sys_.special_transition.factor, 0.4f);
  EXPECT_FLOAT_EQ(sys_.transition.factor, 0.6f);
  run_to(1100.0f);
  EXPECT_FALSE(weather.raining());
  EXPECT_FLOAT_EQ(sys_.special_transition.factor, 0.0f);
}

TEST_F(LightSysTest, WithoutARainSetRainNeverStarts) {
  day_clock.time = 500.0f;
  // The only special set is named SNOW, so the search for a rain set finds nothing.
  ASSERT_TRUE(load(day_file(standard_day()), common_sets(), {{"SNOW", 1, 1, 1, 0.0f, 0.1f, 0.1f}}));
  sys_.rain_start = 510.0f;
  run_to(520.0f);
  EXPECT_FALSE(weather.raining());
  // The planned start is dropped and not left pending for later steps.
  EXPECT_EQ(sys_.rain_start, 0.0f);
}

// Adds a camera view to the sky fixture for the tests that draw.
class SkyDrawTest : public LightSysTest {
protected:
  void SetUp() override {
    LightSysTest::SetUp();
    aim_test_view(view);
  }
  View view;
};

TEST_F(SkyDrawTest, AtNightTheMoonShowsAndNoFlareIsDrawn) {
  day_clock.time = 1300.0f;
  ASSERT_TRUE(load(day_file(standard_day())));
  ASSERT_STREQ(sys_.current.name, "Night");
  // The moon is created by this draw but is not part of the returned count, which is 0 although
  // the moon exists afterwards.
  EXPECT_EQ(sys_.draw_sky_objects(&view), 0);
  ASSERT_NE(sys_.moon, nullptr);
  EXPECT_EQ(sys_.moon->get_width(), 100.0f);
}

TEST_F(SkyDrawTest, ByDayTheFlareIsDrawnAndTheMoonGoesUnlessItRains) {
  // A low sun straight ahead of the camera, which looks along +x.
  std::vector<SetSpec> sets = common_sets();
  // Index 2 is set number 3, the one chosen by set_current(3) below.
  sets[2].sun_angle = -80.0f;
  day_clock.time = 1300.0f;
  ASSERT_TRUE(load(day_file(standard_day()), sets));
  // Drawn once at night first, so that there is a moon whose removal can be seen after the change
  // to day.
  sys_.draw_sky_objects(&view);
  ASSERT_NE(sys_.moon, nullptr);
  // Switches the set directly and leaves the clock at 1300, so no schedule or blend takes part.
  sys_.set_current(3);
  EXPECT_GT(sys_.draw_sky_objects(&view), 0);
  EXPECT_EQ(sys_.moon, nullptr);
  // The set and the view are unchanged, so the rain alone accounts for the missing flare.
  weather.set_raining(true);
  EXPECT_EQ(sys_.draw_sky_objects(&view), 0);
  weather.set_raining(false);
}

TEST_F(LightSysTest, DamagedSkyFilesAreRefusedWithFileAndLine) {
  // A good sky is loaded first, because every refusal below must leave its 3 sets and 3 slots in
  // use.
  ASSERT_TRUE(load(day_file(standard_day())));
  const std::string lgt = light_file(common_sets(), false), sca = scattering_file(common_sets());
  const std::string slgt = light_file(special_sets(), true), ssca = scattering_file(special_sets());
  const std::string day = day_file(standard_day());
  // Works on a copy and changes only the first match, leaving the intact texts for the other
  // cases. If the searched text is absent, std::string::replace throws, so a case cannot pass on
  // an undamaged file.
  auto replaced = [](std::string s, const std::string& from, const std::string& to) {
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    const char* what;
    std::string lgt, sca, slgt, ssca, day;
    const char* expect;  // file and line in the message
  } cases[] = {
      {"ten lights per set", replaced(lgt, "LightsPerSet: 1", "LightsPerSet: 10"), sca, slgt, ssca, day,
       "common.lgt, line 1"},
      {"negative set count", replaced(lgt, "Sets: 3", "Sets: -1"), sca, slgt, ssca, day, "common.lgt, line 2"},
      {"huge set count", replaced(lgt, "Sets: 3", "Sets: 99999"), sca, slgt, ssca, day, "common.lgt, line 2"},
      {"fewer sets than counted", replaced(lgt, "Sets: 3", "Sets: 4"), sca, slgt, ssca, day, "common.lgt, line 30"},
      {"colour not a number", replaced(lgt, "Red: 200", "Red: lots"), sca, slgt, ssca, day, "common.lgt, line 15"},
      {"colour beyond 255", replaced(lgt, "Red: 200", "Red: 256"), sca, slgt, ssca, day, "common.lgt, line 15"},
      {"sca cut short", lgt, sca.substr(0, 60), slgt, ssca, day, "common.sca, line"},
      {"special count", lgt, sca, replaced(slgt, "SpecialSets: 1", "SpecialSets: 300"), ssca, day,
       "special.lgt, line 2"},
      {"special lights", lgt, sca, replaced(slgt, "SpecialLights: 1", "SpecialLights: 12"), ssca, day,
       "special.lgt, line 1"},
      {"no slots", lgt, sca, slgt, ssca, replaced(day, "Slots: 3", "Slots: 0"), "test.day, line 1"},
      {"too many slots", lgt, sca, slgt, ssca, replaced(day, "Slots: 3", "Slots: 999"), "test.day, line 1"},
      {"slot names a missing set", lgt, sca, slgt, ssca, replaced(day, "Set: Day", "Set: Noon"), "test.day, line 10"},
      {"slot start beyond the day", lgt, sca, slgt, ssca, replaced(day, "Start: 600", "Start: 5000"),
       "test.day, line 11"},
      {"negative duration", lgt, sca, slgt, ssca, replaced(day, "Duration: 60", "Duration: -5"), "test.day, line 12"},
      {"empty day", lgt, sca, slgt, ssca, "", "test.day, line 1"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the count of 1 below means exactly one box for this refusal.
    boxes.boxes.clear();
    EXPECT_FALSE(sys_.load_from_texts(c.lgt, c.sca, c.slgt, c.ssca, "test", c.day)) << c.what;
    EXPECT_NE(sys_.last_error.find(c.expect), std::string::npos) << c.what << ": " << sys_.last_error;
    EXPECT_EQ(boxes.boxes.size(), 1u) << c.what;
    EXPECT_EQ(sys_.set_count, 3) << c.what << ": the sky in use is kept";
    EXPECT_EQ(sys_.slot_count, 3) << c.what;
  }
}

TEST_F(LightSysTest, LoadReadsTheSkyFolderAndReportsAMissingFile) {
  make("Sky/common.lgt", light_file(common_sets(), false));
  // The mixed case here and in "Clear.day" is intended: the sky must still be found when asked for
  // as "clear".
  make("Sky/COMMON.sca", scattering_file(common_sets()));
  make("Sky/special.lgt", light_file(special_sets(), true));
  make("Sky/special.sca", scattering_file(special_sets()));
  make("Sky/Clear.day", day_file(standard_day()));
  EXPECT_TRUE(sys_.load_day("clear")) << sys_.last_error;
  EXPECT_EQ(sys_.slot_count, 3);
  // A missing day file is an error: it raises a box and keeps the loaded sky. The empty name
  // further down also returns false, but it clears the slots and raises no box.
  EXPECT_FALSE(sys_.load_day("Overcast"));
  EXPECT_NE(sys_.last_error.find("Overcast.day"), std::string::npos) << sys_.last_error;
  EXPECT_EQ(sys_.slot_count, 3);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_FALSE(sys_.load_day("")) << "a map without a sky";
  EXPECT_EQ(sys_.slot_count, 0);
  EXPECT_EQ(boxes.boxes.size(), 1u) << "is no error";
}

TEST_F(LightSysTest, TheDemoSkiesLoad) {
  const std::string folder = std::string(QM_DATA_DIR) + "/Assets/Ardune/Sky/";
  // A file that cannot be opened gives an empty text, which the loader then refuses, so a missing
  // demo file fails the test with the loader's message.
  auto text = [&](const std::string& name) {
    std::ifstream in(folder + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  for (const char* sky : {"Clear", "Overcast", "Dusk"}) {
    EXPECT_TRUE(sys_.load_from_texts(text("common.lgt"), text("common.sca"), text("special.lgt"), text("special.sca"),
                                     sky, text(std::string(sky) + ".day")))
        << sky << ": " << sys_.last_error;
    EXPECT_EQ(sys_.find_special_set("RAIN"), 1) << sky;
    EXPECT_EQ(sys_.set_count, 4) << sky;
    // Each names a dome of the model tool, beside the sky files.
    bool made = false;
    // The comparison is exact, including the case, the backslash and the ".SMO" ending.
    for (const modeltool::SkyDomeShape& d : modeltool::sky_domes())
      made = made || std::string("Sky\\") + d.name + ".SMO" == sys_.sky_mesh;
    EXPECT_TRUE(made) << sky << " names " << sys_.sky_mesh;
  }
}

TEST(DayClockTest, ElapsedRunsAcrossMidnight) {
  DayClock c;
  c.init(2026, 3, 1);
  c.time = 10.0f;
  // The start lies later in the day than the clock, so it counts as yesterday's: 10 minutes to
  // midnight plus 10 after it give 20.
  EXPECT_FLOAT_EQ(c.elapsed_since(1430.0f), 20.0f);
  EXPECT_FLOAT_EQ(c.elapsed_since(5.0f), 5.0f);
}

TEST(DayClockTest, TheDayOfTheMonthRunsTo31ThenTheMonthTurns) {
  DayClock c;
  c.init(2026, 1, 29);
  // Two days on from the 29th is the 31st, still in January; the third call turns to 1 February.
  c.new_day();
  c.new_day();
  EXPECT_EQ(c.day, 31);
  EXPECT_EQ(c.month, 1);
  c.new_day();
  EXPECT_EQ(c.day, 1);
  EXPECT_EQ(c.month, 2);
  // The last day of December turns day, month and year together.
  c.init(2026, 12, 31);
  c.new_day();
  EXPECT_EQ(c.day, 1);
  EXPECT_EQ(c.month, 1);
  EXPECT_EQ(c.year, 2027);
}

}  // namespace QM_FILE_LOCAL

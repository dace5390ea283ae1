/*
 * Drives the engine's tick and frame rendering over the null device and checks the clocks, the
 * counters and the render path taken. Tick tests set the game clock to an absolute time and call
 * the tick, which works out the elapsed time from the previous one. Path tests start the whole
 * engine, clear the call records, render one frame and then read the records together with the
 * state left in the scene, the light and the HDR effect. The engine objects are global, so tests
 * set or restore what they depend on. The frame timer is tested by itself, with times passed in as
 * numbers.
 */
#include "SysFixture.h"

#include "Engine/ar3d/HdrBloom.h"

#include <algorithm>
#include <cstdint>

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/ObjectGlow.h"

namespace QM_FILE_LOCAL {

// Matches the whole name against the calls noted since the last clear, so clear first when only
// later calls should count.
bool called(const char* name) {
  const std::vector<std::string> calls = neighbour_calls();
  return std::find(calls.begin(), calls.end(), name) != calls.end();
}

// The tick without a window or device: clocks, counters and the effect tick.
class EngineTickTest : public SysFixture {
protected:
  void SetUp() override {
    SysFixture::SetUp();
    FrameworkDouble::get().resolution = 9;
    ASSERT_FALSE(sys.Init(nullptr)) << "no display mode: no window, but the clocks are cleared";
    FrameworkDouble::get().resolution = 2;
    // Tests here change the scale on the shared sys object and do not put it back, so each one
    // starts from 1.
    sys.time_scale = 1.0f;
    sys.is_active = 1;
    sys.suspended = 0;
    neighbour_calls_clear();
  }
  // Takes an absolute game time, not a step: two calls with the same value are a paused game.
  void tick_at(int32_t game_ms) {
    game_values.game_time = game_ms;
    sys.engine_tick();
  }
};

// The factor is frame time times 0.03, so 1.0 stands for a thirtieth of a second: 100 ms gives
// 3.0, 33 ms gives 0.99, and 200 ms would give 6.0 but stops at 5.0. A step of zero gives 1.0, not
// 0.
TEST_F(EngineTickTest, FrameFactorAndClocksFollowTheGameClock) {
  struct Case {
    int32_t at;
    uint32_t frame_time;
    float factor;
  } cases[] = {
      {0, 0, 1.0f},                                                             // no progress: 1.0
      {200, 200, 5.0f},                                                         // 6.0 capped
      {300, 100, 3.0f}, {333, 33, 0.99f}, {2333, 2000, 5.0f}, {2333, 0, 1.0f},  // paused game
  };
  // The sum of all steps so far, which both clocks must equal while the scale is 1: 0, 200, 300,
  // 333, 2333, 2333.
  uint32_t real = 0;
  for (const Case& c : cases) {
    tick_at(c.at);
    real += c.frame_time;
    EXPECT_EQ(sys.frame_time, c.frame_time) << c.at;
    EXPECT_FLOAT_EQ(sys.frame_factor, c.factor) << c.at;
    EXPECT_EQ(sys.game_frame_time, c.frame_time) << c.at;
    EXPECT_EQ(sys.real_time, real) << c.at;
    EXPECT_EQ(sys.game_time, real) << c.at;
  }
  EXPECT_EQ(sys.frame_count, 6u) << "a paused game still renders";
  EXPECT_EQ(sys.tick_count, 6u);
}

// The game's clock starts again with each level and on the way back to the menu: the engine's
// clocks go on from where they were, and an effect's start stays behind them.
TEST_F(EngineTickTest, AGameClockStartedAgainMovesNoEngineClockBack) {
  tick_at(60000);
  tick_at(60040);
  // The clock falls from 60040 to 0. As an unsigned difference that would wrap to over four
  // billion ms; the step counts as 0 instead, and 0 becomes the new base, so the tick at 40 adds
  // just 40.
  tick_at(0);
  EXPECT_EQ(sys.frame_time, 0u);
  EXPECT_EQ(sys.game_frame_time, 0u);
  EXPECT_EQ(sys.game_time, 60040u);
  EXPECT_EQ(sys.real_time, 60040u);
  tick_at(40);
  EXPECT_EQ(sys.frame_time, 40u);
  EXPECT_EQ(sys.game_time, 60080u);
  EXPECT_EQ(sys.real_time, 60080u);
}

// The previous time starts at 0, so a first tick at 5000 is one step of 5000 ms. Its factor would
// be 150 and is capped at 5.
TEST_F(EngineTickTest, TheFirstTickCountsTheWholeGameTimeSoFar) {
  tick_at(5000);
  EXPECT_EQ(sys.frame_time, 5000u);
  EXPECT_EQ(sys.frame_factor, 5.0f);
}

TEST_F(EngineTickTest, TimeScaleZeroFreezesGameTimeAndTheEffects) {
  tick_at(100);
  sys.set_time_scale(0.0f);
  // Cleared after the unscaled tick, so that the check for the flare update covers the two frozen
  // ticks alone.
  neighbour_calls_clear();
  tick_at(300);
  tick_at(400);
  EXPECT_EQ(sys.game_time, 100u);
  EXPECT_EQ(sys.game_frame_time, 0u);
  EXPECT_EQ(sys.real_time, 400u);
  EXPECT_EQ(sys.tick_count, 3u) << "the effect tick still counts";
  EXPECT_FALSE(called("FlareList::update"));
}

// The scaled step is cut to whole milliseconds, 33 * 1.5 = 49.5 becoming 49. A negative scale
// gives 0, and a product too large for 32 bits stops at UINT32_MAX, since converting such a float
// directly is undefined in C++.
TEST_F(EngineTickTest, ScaledTicks) {
  struct Case {
    float scale;
    uint32_t ms, scaled;
  } cases[] = {{0.5f, 100, 50}, {1.5f, 33, 49}, {2.0f, 1000, 2000}, {-1.0f, 100, 0}, {1e30f, 100, UINT32_MAX}};
  int32_t at = 0;
  for (const Case& c : cases) {
    sys.set_time_scale(c.scale);
    // The clock is absolute, so the steps are added up: 100, 133, 1133 and so on.
    at += static_cast<int32_t>(c.ms);
    tick_at(at);
    EXPECT_EQ(sys.game_frame_time, c.scaled) << c.scale;
  }
}

// Active and not suspended is the one combination that renders, and it is the one left out of the
// cases.
TEST_F(EngineTickTest, NothingIsRenderedOrTickedWhileInactiveOrSuspended) {
  struct Case {
    uint8_t active, suspended;
  } cases[] = {{0, 0}, {1, 1}, {0, 1}};
  int32_t at = 0;
  for (const Case& c : cases) {
    sys.is_active = c.active;
    sys.suspended = c.suspended;
    neighbour_calls_clear();
    at += 50;
    tick_at(at);
    EXPECT_EQ(neighbour_call_count(), 0);
    EXPECT_EQ(sys.frame_count, 0u);
    EXPECT_EQ(sys.tick_count, 0u);
    EXPECT_EQ(sys.real_time, static_cast<uint32_t>(at)) << "the clocks keep running";
  }
}

TEST_F(EngineTickTest, ARenderedTickClearsTheRedrawRequest) {
  sys.request_redraw(0);
  EXPECT_EQ(sys.redraw_pending, 1);
  tick_at(10);
  EXPECT_EQ(sys.redraw_pending, 0);
  EXPECT_EQ(sys.frame_count, 1u);
}

TEST_F(EngineTickTest, WithoutARenderableViewNothingIsDrawnButTheFrameStillCounts) {
  tick_at(10);
  // rfind with position 0 can match only at the start, so this is a test for the prefix.
  for (const std::string& c : neighbour_calls()) EXPECT_NE(c.rfind("View::", 0), 0u) << c;
  EXPECT_EQ(sys.frame_count, 1u);
  EXPECT_EQ(sys.tick_count, 1u);
}

// The render driver's choice of paths, over a started engine.
class RenderPathTest : public SysFixture {
protected:
  void SetUp() override {
    SysFixture::SetUp();
    start_active();
    hdr_ = RenderDevice::hdr_bloom;
    ASSERT_NE(hdr_, nullptr);
    // The device's own answer is kept and support is then switched off, so that every test begins
    // on the normal path. HDR tests check the kept value before they switch it on again.
    hdr_supported_ = RenderDevice::hdr_supported;
    RenderDevice::hdr_supported = 0;
  }
  // The view and scene calls of one rendered frame.
  std::vector<std::string> frame_calls() {
    // Both records are emptied before the frame, so multisample() and scene_binds() describe the
    // latest frame_calls() and have to be called after it.
    neighbour_calls_clear();
    null_device()->clear_log();
    sys.render_frame();
    std::vector<std::string> calls;
    for (const std::string& c : neighbour_calls())
      if (c.rfind("View::", 0) == 0 || c.rfind("ObjectGlow::", 0) == 0 || c.rfind("HdrBloom::", 0) == 0)
        calls.push_back(c);
    return calls;
  }
  // The last multisample setting of the frame, or -1.
  int multisample() {
    // -1 differs from both TRUE and FALSE, so a frame that never touched the setting cannot pass
    // for either.
    int value = -1;
    for (const auto& r : null_device()->log())
      if (r.call == d3d9null::Call::SetRenderState && r.a == D3DRS_MULTISAMPLEANTIALIAS) value = static_cast<int>(r.b);
    return value;
  }
  // Whether the set-off bind of the scene target happened in the frame.
  int scene_binds() {
    int n = 0;
    for (const auto& r : null_device()->log()) n += r.call == d3d9null::Call::SetRenderTarget;
    return n;
  }
  HdrBloom* hdr_ = nullptr;
  uint8_t hdr_supported_ = 0;
};

TEST_F(RenderPathTest, ShadowQualityAndGlowChooseTheNormalPath) {
  // A light that casts a shadow map gets its shadow matrices on the shadow-map path; the glow
  // object's render shows the glow path.
  Light* sun = main_scene.add_light();
  sun->init(LIGHT_DIRECTIONAL);
  sun->shadow_level = 1;
  // Both lists are empty: no path notes a View, ObjectGlow or HdrBloom call. What tells the paths
  // apart is the light's shadow_valid, checked below.
  const std::vector<std::string> plain, maps;
  // A glow switched on without its resources renders the view as it would without it.
  const std::vector<std::string>& glow0 = plain;
  const std::vector<std::string>& glow1 = maps;
  struct Case {
    int32_t shadows;
    bool glow;
    const std::vector<std::string>& calls;
  } cases[] = {{0, false, plain},  {1, false, maps}, {3, false, maps}, {4, false, plain},  // outside 1 to 3: as 0
               {-1, false, plain}, {0, true, glow0}, {2, true, glow1}, {4, true, glow0}};
  // The test sets the enabled byte of the view's glow object itself.
  main_view.enable_glow(false);
  ASSERT_NE(main_view.glow, nullptr);
  for (const Case& c : cases) {
    game_values.shadows = c.shadows;
    main_view.glow->enabled = c.glow;
    // Volumes are switched on and the light's matrices marked stale before each frame, so the
    // values read afterwards come from this frame and not from the case before.
    main_scene.set_shadow_volumes(1);
    sun->shadow_valid = 0;
    EXPECT_EQ(frame_calls(), c.calls) << c.shadows << " " << c.glow;
    // Qualities 1 to 3 compute the light's shadow matrices; -1, 0 and 4 leave the mark at 0.
    EXPECT_EQ(sun->shadow_valid, c.shadows >= 1 && c.shadows <= 3 ? 1 : 0) << c.shadows << " " << c.glow;
    EXPECT_EQ(main_scene.shadow_volumes_on(), 0u);
    EXPECT_EQ(multisample(), TRUE);
  }
  // The main scene outlives the test, so the light must not stay in it.
  main_scene.remove_light(sun);
}

TEST_F(RenderPathTest, TheEffectsTargetsWaitForTheFirstFrameThroughIt) {
  ASSERT_EQ(hdr_supported_, 1) << "the null device runs the effect";
  EXPECT_EQ(hdr_->created, 0) << "start-up made the targets";
  RenderDevice::hdr_supported = 1;
  // The first frame has device support but the setting off, the second has both, so the targets
  // can be traced to the setting.
  game_values.hdr.enable = 0;
  frame_calls();
  EXPECT_EQ(hdr_->created, 0) << "a frame with HDR off made them";
  game_values.hdr.enable = 1;
  frame_calls();
  EXPECT_EQ(hdr_->created, 1);
  EXPECT_NE(hdr_->scene, nullptr);
  EXPECT_GT(scene_binds(), 0) << "the frame that made them did not render through them";
}

TEST_F(RenderPathTest, TheHdrPathTakesTheSettings) {
  ASSERT_EQ(hdr_supported_, 1) << "the null device runs the effect";
  hdr_->create();
  ASSERT_EQ(hdr_->created, 1);
  RenderDevice::hdr_supported = 1;
  game_values.hdr = HDRSettings{1, 1, 0.7f, 2.5f, 1.25f, 0, 0};
  hdr_->bloom_marker = 1;
  // Weights are computed at multiplier 1 to get a base value; the frame then takes 2.5 from the
  // settings and must scale that weight by 2.5.
  hdr_->gaussian_multiplier = 1.0f;
  hdr_->compute_bloom_weights();
  const float weight = hdr_->h_weights[4];
  // The effect renders the main view into its scene target, with the shadow volumes off.
  const std::vector<std::string> none;
  main_scene.set_shadow_volumes(1);
  EXPECT_EQ(frame_calls(), none);
  EXPECT_EQ(main_scene.shadow_volumes_on(), 0u);
  EXPECT_GT(scene_binds(), 0);
  // The HDR path switches multisampling off and the normal path switches it on, which is how the
  // fallback test below recognises the normal path.
  EXPECT_EQ(multisample(), FALSE);
  EXPECT_EQ(hdr_->threshold, 0.7f);
  EXPECT_EQ(hdr_->gaussian_multiplier, 2.5f);
  EXPECT_FLOAT_EQ(hdr_->h_weights[4], weight * 2.5f) << "a new multiplier recomputes the weights";
  EXPECT_EQ(hdr_->exposure, 1.25f);
  EXPECT_EQ(hdr_->phase, 0);
  EXPECT_EQ(RenderDevice::hdr_allowed[0], 1);

  // Shadow quality 4 keeps the shadow volumes.
  game_values.shadows = 4;
  main_scene.set_shadow_volumes(1);
  EXPECT_EQ(frame_calls(), none);
  EXPECT_EQ(main_scene.shadow_volumes_on(), 1u);

  // Without the marker file the settings' threshold is not taken.
  hdr_->bloom_marker = 0;
  // Set away from the settings' 0.7, so a frame that took the setting against the marker would
  // show.
  hdr_->threshold = 1.0f;
  game_values.shadows = 2;
  main_scene.set_shadow_volumes(1);
  EXPECT_EQ(frame_calls(), none);
  EXPECT_EQ(main_scene.shadow_volumes_on(), 0u);
  EXPECT_EQ(hdr_->threshold, 1.0f);
}

// Three causes in turn, one at a time: no device support, an effect already in a phase, and the
// setting off. Support is 0 at first because SetUp cleared it.
TEST_F(RenderPathTest, ABusyOrMissingHdrEffectFallsBackToTheNormalPath) {
  game_values.hdr.enable = 1;
  const std::vector<std::string> normal;
  EXPECT_EQ(frame_calls(), normal) << "the device does not support HDR";
  EXPECT_EQ(multisample(), TRUE);
  RenderDevice::hdr_supported = 1;
  hdr_->phase = HDR_SCENE;
  EXPECT_EQ(frame_calls(), normal) << "busy";
  EXPECT_EQ(multisample(), TRUE);
  hdr_->phase = HDR_IDLE;
  game_values.hdr.enable = 0;
  EXPECT_EQ(frame_calls(), normal) << "off in the settings";
  EXPECT_EQ(multisample(), TRUE);
}

TEST_F(RenderPathTest, ALostDeviceRendersNoView) {
  null_device()->lose_device();
  EXPECT_TRUE(frame_calls().empty());
}

TEST_F(RenderPathTest, ARenderedTickCountsAFrameAndATick) {
  game_values.game_time = 40;
  sys.engine_tick();
  EXPECT_EQ(sys.frame_count, 1u);
  EXPECT_EQ(sys.tick_count, 1u);
}

TEST_F(RenderPathTest, TheQueueOnlyPathNeedsARenderableView) {
  // An object before the camera: the queue path culls it into the visible list.
  const BoundingBox box{{-10, -10, -10}, {10, 10, 10}, {0, 0, 0}};
  main_scene.add_object()->reset(&box);
  main_view.enable_render_queue(true);
  sys.render_queue_only();
  EXPECT_EQ(main_scene.visible.size(), 1u);
  // Emptied by hand, otherwise the entry from the first run would still be there and hide whether
  // the second run culled anything.
  main_scene.visible.clear();
  null_device()->lose_device();
  sys.render_queue_only();
  EXPECT_TRUE(main_scene.visible.empty());
  main_view.enable_render_queue(false);
  // Takes the test's object out of the shared main scene.
  main_scene.reset(nullptr);
}

TEST(FrameTimer, NeverHoldsATickBackUnconfigured) {
  FrameTimer timer;
  EXPECT_TRUE(timer.tick_due());
  EXPECT_TRUE(timer.render_due());
  EXPECT_EQ(timer.time_left(12345), 0u);
  // On the alternative rate tick_due() answers false even though no rate was configured.
  timer.use_alt_rate();
  EXPECT_FALSE(timer.tick_due());
}

TEST(FrameTimer, RatesPeriodsPauseAndMeasuredRate) {
  FrameTimer timer;
  // Periods are whole milliseconds: 1000 / 30 gives 33 and 1000 / 10 gives 100. Counting starts at
  // 1000, so at 1010 there are 23 ms left at the normal rate and 90 at the alternative one.
  timer.configure(30, 10, 2, 1000);
  EXPECT_EQ(timer.period, 33u);
  EXPECT_EQ(timer.alt_period, 100u);
  EXPECT_EQ(timer.time_left(1010), 23u);
  timer.use_alt_rate();
  EXPECT_EQ(timer.time_left(1010), 90u);
  timer.use_normal_rate();

  timer.pause(1020);
  timer.pause(1025);  // already paused: the first start stays
  // The pause lasted from 1020 to 1520, so last_time moves on by 500 to 1500 and the time already
  // used is kept. Had the second pause replaced the start, it would be 1495 and 18 ms would be
  // left at 1510.
  timer.resume(1520);
  EXPECT_EQ(timer.last_time, 1500u);
  EXPECT_EQ(timer.time_left(1510), 23u);

  // The measuring window still starts at 1000, unmoved by the pause: at 1999 it is 1 ms short, at
  // 2000 it holds 20 frames in one second and the count starts again.
  for (int i = 0; i < 20; ++i) timer.end_frame();
  timer.update(1999);
  EXPECT_EQ(timer.measured_rate, 0.0f) << "not a second yet";
  timer.update(2000);
  EXPECT_FLOAT_EQ(timer.measured_rate, 20.0f);
  EXPECT_EQ(timer.window_frames, 0u);

  // A rate of 0 means no waiting; the period becomes 0 instead of the result of a division by
  // zero.
  timer.set_rate(0);
  EXPECT_EQ(timer.period, 0u);
}

}  // namespace QM_FILE_LOCAL

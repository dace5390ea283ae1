// The environment's small services: light glows fading by distance and tested in turn, light
// modifiers, thunder bolts with their screen flash, and the shared water reflection targets.
#include <gtest/gtest.h>

#include "Engine/ar3d/PixelShaderTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

#include "Engine/ParticleEmitter.h"
#include "Engine/ParticleScriptLibrary.h"
#include "Engine/ar3d/Billboard.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/LightGlow.h"
#include "Engine/ar3d/LightModifier.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/ScreenGlow.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/WaterZones.h"
#include "Engine/ar3d/Weather.h"
#include "Engine/ilib/Util.h"
#include "TempFolder.h"
#include "TextureFixture.h"
#include "TestView.h"

namespace QM_FILE_LOCAL {

// Brings up the null device, pins the game clock at 1000 and aims a view at the origin. Tests move
// the clock by hand, so fades and flickers come out the same on each run.
class EnvironmentTest : public texture_test::TextureFixture {
protected:
  void SetUp() override {
    TextureFixture::SetUp();
    start();
    // The clock values are globals shared with other tests; TearDown puts them back.
    saved_time = sys.game_time;
    saved_frame = sys.game_frame_time;
    saved_scale = sys.time_scale;
    sys.game_time = 1000;
    aim_test_view(view);  // target at the origin, looking along +x
  }
  void TearDown() override {
    // Members are destroyed only after TearDown has returned, so the glows and water targets are
    // let go here, while the fixture is still up.
    glows.clear();
    weather.release(0);
    water.clear();
    // Drawing fills the pixel shader choices, which live until cleared.
    PixelShaderTable::instance()->release_all();
    sys.game_time = saved_time;
    sys.game_frame_time = saved_frame;
    sys.time_scale = saved_scale;
    TextureFixture::TearDown();
  }
  uint32_t saved_time = 0, saved_frame = 0;
  float saved_scale = 0.0f;
  View view;
  LightGlowList glows;
  WaterZones water;
};

// The target is 1 up to 1000 units and falls in a straight line to 0 at 2500: at 1750 it is (2500
// - 1750) / 1500 = 0.5. The last two cases stand close by, so their zero comes from the flags
// alone.
TEST_F(EnvironmentTest, AGlowsTargetFollowsItsDistanceFromTheCameraTarget) {
  struct Case {
    float x;
    int32_t flags;
    float target;
  } cases[] = {{999.0f, 1, 1.0f},  {1000.0f, 1, 1.0f},  {1750.0f, 1, 0.5f}, {2500.0f, 16, 0.0f},
               {2501.0f, 1, 0.0f}, {10.0f, 0x20, 0.0f}, {10.0f, 0, 0.0f}};
  for (const Case& c : cases) {
    const int32_t id = glows.add(0, c.flags, c.x, 0.0f, 0.0f, 0, 0, 0, 50.0f, "glow");
    LightGlow* g = glows.get(id);
    ASSERT_NE(g, nullptr);
    g->step(false, &view);
    EXPECT_NEAR(g->target, c.target, 1e-5f) << c.x << " flags " << c.flags;
    glows.remove(id);
  }
}

TEST_F(EnvironmentTest, AGlowFadesAtItsRateAndAFadedGlowIsNotDrawn) {
  const int32_t id = glows.add(0, 1, 500.0f, 0.0f, 0.0f, 0, 0, 0, 50.0f, "glow");
  LightGlow* g = glows.get(id);
  // step(false) leaves out the sight test, so visible keeps what is set here.
  g->visible = 1;
  // The rate is 0.007 per ms: 100 ms give 0.7, and the next 100 would give 1.4 but for the stop at
  // the target. Going dark, 143 ms take off 1.001, just enough to reach 0.
  sys.game_time += 100;
  g->step(false, &view);
  EXPECT_NEAR(g->alpha, 0.7f, 1e-4f);
  sys.game_time += 100;
  g->step(false, &view);
  EXPECT_FLOAT_EQ(g->alpha, 1.0f) << "not beyond the target";
  glows.draw(&view);
  D3DCOLOR c = 0;
  g->billboard->get_plane()->get_color(&c);
  EXPECT_EQ(c, 0xFFFFFFFFu);

  g->visible = 0;
  sys.game_time += 143;
  g->step(false, &view);
  EXPECT_FLOAT_EQ(g->alpha, 0.0f) << "a lit glow is gone in about 143 ms";
  // A marker colour: drawing a glow overwrites its plane's colour, so finding the marker again
  // shows the draw was skipped.
  g->billboard->get_plane()->set_color(0x12345678u);
  glows.draw(&view);
  g->billboard->get_plane()->get_color(&c);
  EXPECT_EQ(c, 0x12345678u) << "a glow of alpha 0 is not drawn";
}

// Ids start at 1, so next_test runs 1 to 10 and then back to 1: 3 % 10 + 1 = 4, but 10 % 10 + 1 =
// 1. Twelve frames take it past the wrap.
TEST_F(EnvironmentTest, OneGlowIsTestedPerFrameInTurn) {
  for (int i = 0; i < 10; ++i) glows.add(0, 1, 100.0f + i, 0.0f, 0.0f, 0, 0, 0, 50.0f, "glow");
  std::vector<int32_t> order;
  for (int frame = 0; frame < 12; ++frame) {
    const int32_t before = glows.next_test;
    glows.update(&view);
    order.push_back(before);
    EXPECT_EQ(glows.next_test, before % 10 + 1);
  }
  EXPECT_EQ(order.front(), 1);
  EXPECT_EQ(order[10], 1) << "every 10th frame";
  // Nothing stands between the glows and the eye: the tested ones came up.
  EXPECT_EQ(glows.get(1)->visible, 1);
}

TEST_F(EnvironmentTest, AWallBetweenTheGlowAndTheEyeHidesIt) {
  // The eye stands at (-100, 0, 0); a wall across x = 50 stands between it and a glow at x = 200.
  Scene scene;
  scene.init();
  Plane* wall = new Plane();
  wall->init(1, 0);
  ASSERT_TRUE(wall->setup(6, 2, 1, 1));
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(wall->get_vertices(&stride));
  std::memset(v, 0, static_cast<size_t>(stride) * 6);
  // Both triangles have the same corners in opposite winding, so the wall blocks whichever way it
  // is faced.
  const D3DVECTOR corners[6] = {{50, -20, -20}, {50, -20, 300}, {50, 300, -20},
                                {50, -20, -20}, {50, 300, -20}, {50, -20, 300}};
  for (int i = 0; i < 6; ++i) std::memcpy(v + i * stride, &corners[i], 12);
  wall->set_triangle(0, 0, 0, 1, 2);
  wall->set_triangle(1, 0, 3, 4, 5);
  // Low corner, high corner and centre. The wall itself has no thickness, so the box reaches one
  // unit to either side of x = 50.
  const BoundingBox box{{49, -20, -20}, {51, 300, 300}, {50, 140, 140}};
  SceneObject* o = scene.add_object();
  o->reset(&box);
  o->set_plane(wall);
  view.set_scene(&scene);

  const int32_t hidden = glows.add(0, 1, 200.0f, 0.0f, 0.0f, 0, 0, 0, 20.0f, "glow");
  // The sight line from the eye crosses x = 50 halfway, at y = -40 and z = -30, beyond the wall's
  // edge at -20. The hidden glow's line crosses at 0, 0, inside the triangle.
  const int32_t beside = glows.add(0, 1, 200.0f, -80.0f, -60.0f, 0, 0, 0, 20.0f, "glow");
  EXPECT_FALSE(glows.get(hidden)->occlusion_test(&view));
  EXPECT_TRUE(glows.get(beside)->occlusion_test(&view)) << "its sight line passes the wall";
  // step(true) runs the sight test itself and stores the answer in visible.
  EXPECT_EQ(glows.get(hidden)->step(true, &view), 1);
  EXPECT_EQ(glows.get(hidden)->visible, 0);
  // The view outlives the local scene, so it must drop the pointer before the scene goes.
  view.set_scene(nullptr);
  EXPECT_TRUE(glows.get(hidden)->occlusion_test(&view)) << "no scene, nothing in the way";
  scene.release();
}

// An id stays bound to its slot: removing a leaves b's id alone, and the next add takes the lowest
// gap instead of growing the list.
TEST_F(EnvironmentTest, FreedGlowSlotsAreReused) {
  const int32_t a = glows.add(0, 1, 0, 0, 0, 0, 0, 0, 10.0f, "glow");
  const int32_t b = glows.add(0, 1, 0, 0, 0, 0, 0, 0, 10.0f, "glow");
  glows.remove(a);
  EXPECT_EQ(glows.get(a), nullptr);
  EXPECT_EQ(glows.add(0, 1, 0, 0, 0, 0, 0, 0, 10.0f, "glow"), a);
  EXPECT_EQ(glows.get(b)->id, b);
  glows.update(&view);  // a list with a freed slot steps without trouble
  glows.remove(b);
  glows.update(&view);
}

TEST_F(EnvironmentTest, AFlickerStaysInItsRange) {
  Light light;
  ModifyLightArray modifiers;
  LightModifier* m = modifiers.get(modifiers.add_modifier());
  m->set_type(LightModifier::type_from_name("random_attenuation"));
  // Minimum 0.5, maximum 1.5: the amplitude is 1, and half of it above the minimum gives the upper
  // bound of 1.0 checked below.
  m->set_range(0.5f, 1.5f, 2.0f);
  m->add_light(&light);
  light.modifier = m;
  util.set_seed(7);
  float peak = 0.0f;
  for (int i = 0; i < 2000; ++i) {
    sys.game_time += 7;
    modifiers.update();
    EXPECT_GE(light.attenuation[1], 0.5f);
    EXPECT_LE(light.attenuation[1], 1.0f + 1e-5f) << "at most minimum + half the amplitude";
    peak = std::max(peak, light.attenuation[1]);
  }
  // Without this a light stuck at the minimum would pass both bounds.
  EXPECT_GT(peak, 0.9f);
  EXPECT_EQ(LightModifier::type_from_name("STEADY"), LIGHT_MODIFIER_NONE);
}

TEST_F(EnvironmentTest, AFlickerWithoutARateOrRangeDoesNotDivideByZero) {
  Light light;
  ModifyLightArray modifiers;
  LightModifier* m = modifiers.get(modifiers.add_modifier());
  m->set_type(LIGHT_MODIFIER_RANDOM_ATTENUATION);
  // Equal ends and a zero rate leave nothing to divide by; the value must hold at 1 and a phase
  // must still get a length above 0.
  m->set_range(1.0f, 1.0f, 0.0f);
  m->add_light(&light);
  light.modifier = m;
  for (int i = 0; i < 50; ++i) {
    sys.game_time += 5;
    modifiers.update();
    EXPECT_FLOAT_EQ(light.attenuation[1], 1.0f);
  }
  EXPECT_GT(m->phase_length, 0u);
}

TEST_F(EnvironmentTest, ARampTurnsAtItsEnds) {
  Light light;
  ModifyLightArray modifiers;
  LightModifier* m = modifiers.get(modifiers.add_modifier());
  m->set_type(LIGHT_MODIFIER_RAMP);
  m->set_range(1.0f, 2.0f, 0.5f);
  light.attenuation[1] = 1.0f;
  m->add_light(&light);
  light.modifier = m;
  // The ramp moves by the frame time, not the game clock: 0.5 per second for 100 ms is 0.05 an
  // update, so a span of 1.0 takes 20.
  sys.game_frame_time = 100;
  // 2000 ms each way; the sum of float steps may fall just short and take one more to clamp.
  auto updates_until = [&](float value) {
    int n = 0;
    // The exact comparison works because the ramp is clamped to its end value; the cap of 100
    // keeps a ramp that never arrives from hanging the test.
    while (light.attenuation[1] != value && n < 100) {
      modifiers.update();
      ++n;
    }
    return n;
  };
  const int up = updates_until(2.0f);
  EXPECT_GE(up, 20);
  EXPECT_LE(up, 21);
  const int down = updates_until(1.0f);
  EXPECT_GE(down, 20);
  EXPECT_LE(down, 21);
  modifiers.update();
  EXPECT_GT(light.attenuation[1], 1.0f) << "turned again";
}

TEST_F(EnvironmentTest, AModifierWhoseLastLightGoesDisappears) {
  ModifyLightArray modifiers;
  const int32_t slot = modifiers.add_modifier();
  LightModifier* m = modifiers.get(slot);
  m->key = 42;
  m->set_type(LIGHT_MODIFIER_RAMP);
  {
    // The light dies at the end of this block and takes itself off the modifier. The slot is still
    // held then; it is the next update that frees it.
    Light light;
    m->add_light(&light);
    light.modifier = m;
    EXPECT_EQ(modifiers.find(42), m);
  }
  EXPECT_EQ(m->light_count(), 0);
  modifiers.update();
  EXPECT_EQ(modifiers.get(slot), nullptr);
  EXPECT_EQ(modifiers.find(42), nullptr);
}

TEST_F(EnvironmentTest, TwoStrikesInARowNeverShareAThunderTexture) {
  util.set_seed(1234);
  // Textures are numbered 1 to 4, so 0 matches none of them and the first strike is free to take
  // any.
  int last = 0;
  std::set<int> used;
  for (int i = 0; i < 40; ++i) {
    weather.strike(sys.game_time);
    EXPECT_NE(weather.last_thunder, last);
    EXPECT_GE(weather.last_thunder, 1);
    EXPECT_LE(weather.last_thunder, 4);
    last = weather.last_thunder;
    used.insert(last);
  }
  EXPECT_EQ(used.size(), 4u);
}

TEST_F(EnvironmentTest, TheBoltStandsAheadOfTheCamera) {
  // The strike places its bolt by the main view's camera, not by the fixture's view, so that one
  // is set up too. It is released before the first ASSERT, which could leave the test early.
  main_view.init();
  CameraParams cam;
  cam.init();
  main_view.set_camera(&cam);
  util.set_seed(99);
  ThunderBolt* b = weather.strike(sys.game_time);
  main_view.release();
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->billboard, nullptr);
  // Looking along +x from 100 units behind the origin; the bolt stands within 200 to either side.
  const D3DVECTOR& p = b->billboard->position;
  EXPECT_LE(std::fabs(p.y), 200.0f);
  // Height and distance share one factor: a bolt at z = 300 has s = 0.5 and stands at x = -100 +
  // 200 + 100 = 200.
  const float s = (p.z - 200.0f) / 200.0f;  // the size factor, from the height
  EXPECT_NEAR(p.x, -100.0f + 200.0f + 200.0f * s, 1e-2f);
}

TEST_F(EnvironmentTest, AfterTheFlashesStopTheDisplaySettingsAreBack) {
  // None of the three is the value a flash sets or a plain default, so a restore to anything but
  // the saved settings shows up.
  RenderDevice::set_brightness(0.25f);
  RenderDevice::set_contrast(1.5f);
  RenderDevice::set_gamma(2.0f);
  ThunderBolt* first = weather.strike(sys.game_time);
  ThunderBolt* second = weather.strike(sys.game_time);
  // Both bolts get the same end, well after now, so both could flash when drawn.
  first->flash_end = second->flash_end = sys.game_time + 500;
  first->end_time = second->end_time = sys.game_time + 500;
  weather.draw_bolts(&view);
  int flashing = 0;
  for (auto& b : weather.bolts) flashing += b->flashing;
  EXPECT_EQ(flashing, 1) << "one flash at a time";
  EXPECT_EQ(RenderDevice::brightness, 1.0f);
  weather.stop_flashes();
  EXPECT_EQ(weather.find_flashing(), nullptr);
  EXPECT_FLOAT_EQ(RenderDevice::brightness, 0.25f);
  EXPECT_FLOAT_EQ(RenderDevice::contrast, 1.5f);
  EXPECT_FLOAT_EQ(RenderDevice::gamma, 2.0f);
}

// A storm's bolts strike one after another: each starts a whole number of 200 ms steps, at
// most 99 back and 101 on, from the end of the one before; the first at once.
TEST_F(EnvironmentTest, AStormStrikesItsBoltsOneAfterAnother) {
  util.set_seed(7);
  weather.storm(4);
  ASSERT_EQ(weather.bolts.size(), 4u);
  EXPECT_EQ(weather.bolts[0]->start_time, sys.game_time);
  for (size_t i = 1; i < weather.bolts.size(); ++i) {
    // On the engine's clock, which wraps.
    const int32_t gap = static_cast<int32_t>(weather.bolts[i]->start_time - weather.bolts[i - 1]->end_time);
    EXPECT_EQ(gap % 200, 0) << i;
    EXPECT_GE(gap, -99 * 200) << i;
    EXPECT_LE(gap, 101 * 200) << i;
  }
  // A storm of no bolts adds none and leaves the four standing.
  weather.storm(0);
  EXPECT_EQ(weather.bolts.size(), 4u);
}

TEST_F(EnvironmentTest, ABoltEndingBeforeItStartsGoesAtTheNextUpdate) {
  ThunderBolt* b = weather.strike(sys.game_time);
  // The end now lies 10 ms before the start; update_bolts must still see it as over and not wait
  // for a start-to-end span to pass.
  b->end_time = b->flash_end = sys.game_time - 10;
  weather.update_bolts();
  EXPECT_TRUE(weather.bolts.empty());
}

// A missing script is no error: the weather becomes active with null emitters, and counting,
// stopping and releasing must all cope with them.
TEST_F(EnvironmentTest, WithoutItsScriptsTheWeatherStartsWithNoEmitters) {
  weather.start();
  EXPECT_EQ(weather.active, 1);
  EXPECT_EQ(weather.rain, nullptr);
  EXPECT_EQ(weather.live_particles(1), 0);
  weather.stop(1);
  weather.release(0);
  EXPECT_EQ(weather.active, 0);
}

TEST_F(EnvironmentTest, TheWeatherPlaysTheLibrarysScriptsAndReleasesThem) {
  TempFolder dir;
  const std::string path = dir.file("rain.txt");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("ParticleSystem \"r\" 1.00 { EventSequence \"a\" { Lifetime = 1 EmitRate = 10 NumParticles = 5 } }", f);
  std::fclose(f);
  // The script has to be in the library before start, which looks its emitters up there; the test
  // above shows what start does otherwise.
  ASSERT_TRUE(ParticleScriptLibrary::add_file(path.c_str(), "rain.txt"));
  weather.start();
  ASSERT_NE(weather.rain, nullptr);
  EXPECT_EQ(weather.snow, nullptr) << "no snow script: no snow";
  EXPECT_NE(weather.rain->proxy, nullptr);
  EXPECT_EQ(weather.rain->started, 1);
  EXPECT_EQ(weather.rain->system_number, ParticleScriptLibrary::emitter(1)->system_number);
  // The weather lets its emitter go first, then the library drops the script it was playing.
  weather.release(0);
  EXPECT_EQ(weather.rain, nullptr);
  ParticleScriptLibrary::release();
}

TEST_F(EnvironmentTest, NearbyWaterHeightsShareAReflection) {
  TextureRenderTarget* a = water.acquire_reflection(100.0f);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(water.acquire_reflection(109.0f), a);
  // Heights within 10 share a target: 109 is 9 away from 100. Later 105 is in reach of both
  // targets, 5 from 100 and 6 from 111, and gets the one in the earlier slot.
  TextureRenderTarget* c = water.acquire_reflection(111.0f);
  EXPECT_NE(c, a) << "111 is 11 from 100: a target of its own";
  EXPECT_EQ(water.acquire_reflection(105.0f), a) << "the first match in slot order";
}

// Acquires are counted per slot, and slots are numbered from 1. Three acquires at 50 need three
// releases; after two the target must still be the same one.
TEST_F(EnvironmentTest, AReflectionLivesUntilItsLastRelease) {
  TextureRenderTarget* t = water.acquire_reflection(50.0f);
  water.acquire_reflection(50.0f);
  water.acquire_reflection(50.0f);
  water.release_reflection(50.0f);
  water.release_reflection(50.0f);
  ASSERT_NE(water.reflection(1), nullptr);
  EXPECT_EQ(water.reflection(1)->texture, t);
  water.release_reflection(50.0f);
  EXPECT_EQ(water.reflection(1), nullptr);
  water.release_reflection(500.0f);  // nothing near: nothing happens
}

// 64 targets of 4 MB each need a card with more memory than the default one.
class WaterTableTest : public EnvironmentTest {
protected:
  void SetUp() override {
    // The profile must be changed before the base SetUp brings the device up, and is reset only
    // after the base TearDown is through with it.
    d3d9null::adapter_profile().video_memory_bytes = 1024u * 1024u * 1024u;
    EnvironmentTest::SetUp();
  }
  void TearDown() override {
    EnvironmentTest::TearDown();
    d3d9null::reset_adapter_profile();
  }
};

TEST_F(WaterTableTest, A65thHeightGetsNoReflectionAndNothingBreaks) {
  // Steps of 100 are too far apart to share, so each height fills a slot of its own.
  for (int i = 0; i < WATER_REFLECTION_SLOTS; ++i) ASSERT_NE(water.acquire_reflection(100.0f * i), nullptr) << i;
  EXPECT_EQ(water.acquire_reflection(100000.0f), nullptr);
  water.release_reflection(100000.0f);
  // The reset empties each slot whatever its count, so a full table can be used again at once.
  water.reset_reflections();
  for (int i = 1; i <= WATER_REFLECTION_SLOTS; ++i) EXPECT_EQ(water.reflection(i), nullptr);
  EXPECT_NE(water.acquire_reflection(7.0f), nullptr);
}

TEST_F(EnvironmentTest, ZonesAreFoundWithAMargin) {
  // The zone runs from 0 to 100 in x and y. With a margin of 5, x = 105 is still inside and 105.5
  // is not.
  const float area[9] = {0, 0, 0, 100, 100, 0, 0, 0, 0};
  const int32_t id = water.add_zone(1, 0, area, 1, 2, 3, 4);
  WaterZone* z = water.get_zone(id);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(water.find_zone(105.0f, 50.0f, 5), z);
  EXPECT_EQ(water.find_zone(105.5f, 50.0f, 5), nullptr);
  EXPECT_TRUE(z->add_script("rain"));
  EXPECT_TRUE(z->add_script("mist"));
  EXPECT_FALSE(z->add_script("third")) << "a zone holds two scripts";
  EXPECT_EQ(z->script_count, 2);
  water.remove_zone(id);
  EXPECT_EQ(water.find_zone(50.0f, 50.0f, 0), nullptr);
}

TEST_F(EnvironmentTest, CreatingTheScreenGlowTwiceLeavesOneSetOfTargets) {
  const int32_t before = TextureManager::unnamed.count;
  ScreenGlow glow;
  glow.create();
  ASSERT_EQ(glow.created, 1);
  const int32_t one_set = TextureManager::unnamed.count;
  // One set is three unnamed textures. A second create that kept the old set would leave six, even
  // after the frames that empty the cache.
  EXPECT_EQ(one_set - before, 3);
  glow.create();
  // Released textures live on for two frames in the manager's cache.
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(TextureManager::unnamed.count, one_set);
  glow.release();
  glow.release();
  EXPECT_EQ(glow.created, 0);
  IDirect3DDevice9* kept = RenderDevice::device;
  // Only the pointer is hidden, and it is put back right after the call, because the fixture still
  // needs the device to shut down.
  RenderDevice::device = nullptr;
  glow.create();
  RenderDevice::device = kept;
  EXPECT_EQ(glow.created, 0) << "no device, no pass";
}

TEST_F(EnvironmentTest, TheScreenGlowRunsOnlyInTheGameAndTheEditor) {
  ScreenGlow glow;
  glow.run(SCREEN_GLOW_MODE_GAME);  // not created: nothing
  glow.create();
  d3d9null::NullDevice* null = d3d9null::device_of(device);
  ASSERT_NE(null, nullptr);
  // Counting starts after create, so only the work of the runs is measured.
  null->reset_counters();
  glow.run(0);
  EXPECT_EQ(null->counters().draw_calls, 0u) << "the front end";
  EXPECT_EQ(null->counters().clears, 0u);
  glow.run(SCREEN_GLOW_MODE_GAME);
  EXPECT_GE(null->counters().clears, 4u) << "two rounds of blurs, each clearing its target";
  glow.release();
}

}  // namespace QM_FILE_LOCAL

#include "Engine/ar3d/AnimDef.h"

#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace QM_FILE_LOCAL {

AnimKey key(float time, float angle_z, float x) {
  D3DMATRIX m;
  matrix_rotation_z(m, angle_z);
  m._41 = x;
  m._42 = 0.0f;
  m._43 = 0.0f;
  AnimKey k;
  k.set_from_matrix(time, m);
  return k;
}

AnimAction action(float start, float end, const uint8_t* mask = nullptr) {
  AnimAction a{};
  std::strcpy(a.action_id, "act");
  a.start_time = start;
  a.end_time = end;
  if (mask) {
    a.masked = 1;
    std::memcpy(a.bone_mask, mask, ANIM_MASK_BYTES);
  }
  return a;
}

// A track whose translation x equals its time: the pose shows the time it was sampled at.
AnimTrack ramp(float from, float to, float step) {
  AnimTrack t;
  for (float time = from; time <= to + 0.001f; time += step) t.keys.push_back(key(time, time * 0.001f, time));
  return t;
}

void fill_set(AnimDef& set, int tracks, std::vector<AnimAction> actions) {
  set.actions = std::move(actions);
  set.action_count = static_cast<int32_t>(set.actions.size());
  set.tracks.clear();
  for (int i = 0; i < tracks; ++i) set.tracks.push_back(ramp(0.0f, 1000.0f, 100.0f));
  set.track_count = tracks;
  set.state = 2;
}

class AnimSampleTest : public ::testing::Test {
protected:
  void SetUp() override { make_plane(4, 0); }
  void TearDown() override { plane.destroy(); }

  void make_plane(int frames, int materials) {
    plane.init(1, 0);
    ASSERT_TRUE(plane.setup(0, 0, materials, frames));
  }
  const D3DMATRIX& local(int f) { return plane.get_frame(f)->local; }
  // Marks every frame's local matrix so that an untouched frame shows.
  void poison() {
    for (int f = 0; f < plane.frame_count; ++f) plane.get_frame(f)->local._41 = -12345.0f;
  }

  Plane plane{};
  AnimDef set;
};

TEST_F(AnimSampleTest, LoopingWrapsAndClampingHoldsTheEnds) {
  fill_set(set, 1, {action(0.0f, 1000.0f), action(200.0f, 600.0f)});
  struct Case {
    int32_t action;
    float time;
    int32_t loop;
    float expect_x;
  } cases[] = {
      {1, 2500.0f, 1, 500.0f},  // 2.5 lengths loops to half of one
      {1, 500.0f, 1, 500.0f},   {2, 1000.0f, 1, 400.0f},
      {2, 50.0f, 0, 250.0f},    {2, 5000.0f, 0, 600.0f},  // beyond the end holds the end pose
      {2, -300.0f, 0, 200.0f},                            // before the start holds the start pose
      {1, 1000.0f, 0, 1000.0f},
  };
  for (const Case& c : cases) {
    set.animate(&plane, c.action, c.time, c.loop, nullptr, nullptr, 0.0f, nullptr, nullptr);
    EXPECT_NEAR(local(0)._41, c.expect_x, 1e-2f) << "action " << c.action << " time " << c.time;
  }
  // The rotation follows the same wrap: the whole pose at 2.5 lengths is the pose at 0.5.
  set.animate(&plane, 1, 2500.0f, 1, nullptr, nullptr, 0.0f, nullptr, nullptr);
  const D3DMATRIX wrapped = local(0);
  set.animate(&plane, 1, 500.0f, 1, nullptr, nullptr, 0.0f, nullptr, nullptr);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(wrapped.m[r][c], local(0).m[r][c], 1e-4f);
}

TEST_F(AnimSampleTest, MaskedAndUnmappedTracksLeaveTheirFramesAlone) {
  const uint8_t mask[ANIM_MASK_BYTES] = {0x05, 0, 0, 0};  // tracks 0 and 2
  fill_set(set, 4, {action(0.0f, 1000.0f, mask), action(0.0f, 1000.0f)});
  poison();
  set.animate(&plane, 1, 300.0f, 0, nullptr, nullptr, 0.0f, nullptr, nullptr);
  EXPECT_NEAR(local(0)._41, 300.0f, 1e-3f);
  EXPECT_EQ(local(1)._41, -12345.0f);
  EXPECT_NEAR(local(2)._41, 300.0f, 1e-3f);
  EXPECT_EQ(local(3)._41, -12345.0f);

  // Track 0 drives frame 3, track 1 nothing; track 2 points past the frames and track 3 at
  // frame 0.
  const int32_t map[] = {3, BONE_NONE, 77, 0};
  poison();
  set.animate(&plane, 2, 400.0f, 0, map, nullptr, 0.0f, nullptr, nullptr);
  EXPECT_NEAR(local(3)._41, 400.0f, 1e-3f);
  EXPECT_NEAR(local(0)._41, 400.0f, 1e-3f);
  EXPECT_EQ(local(1)._41, -12345.0f);
  EXPECT_EQ(local(2)._41, -12345.0f);
}

TEST_F(AnimSampleTest, TracksBeyondThePlanesFramesAreLeftOut) {
  fill_set(set, 9, {action(0.0f, 1000.0f)});
  set.animate(&plane, 1, 100.0f, 0, nullptr, nullptr, 0.0f, nullptr, nullptr);
  EXPECT_NEAR(local(3)._41, 100.0f, 1e-3f);
}

TEST_F(AnimSampleTest, OneKeyIsConstantNoKeysLeaveTheFrameAndUnknownActionsDoNothing) {
  fill_set(set, 2, {action(0.0f, 1000.0f)});
  set.tracks[0].keys = {key(0.0f, 0.5f, 42.0f)};
  set.tracks[1].keys.clear();
  poison();
  set.animate(&plane, 1, 700.0f, 1, nullptr, nullptr, 0.0f, nullptr, nullptr);
  EXPECT_NEAR(local(0)._41, 42.0f, 1e-4f);
  EXPECT_EQ(local(1)._41, -12345.0f);
  poison();
  set.animate(&plane, 0, 100.0f, 0, nullptr, nullptr, 0.0f, nullptr, nullptr);
  set.animate(&plane, 2, 100.0f, 0, nullptr, nullptr, 0.0f, nullptr, nullptr);
  EXPECT_EQ(local(0)._41, -12345.0f);
}

TEST(AnimTrackSample, HintedSearchAgreesWithUnhintedOverATableOfTimes) {
  // Uneven spacing, so that the interpolation's guesses miss and the walk matters.
  AnimTrack track;
  const float times[] = {0, 10, 15, 40, 41, 100, 180, 181, 182, 300, 450, 460, 900, 1000};
  for (float t : times) track.keys.push_back(key(t, t * 0.002f, t));
  const float probes[] = {-5,  0,   3,   10,  12.5f, 15,  39,  40.5f, 41,   70,   100,   179, 181.5f, 182,
                          250, 300, 451, 460, 700,   899, 900, 999,   1000, 1200, 40.9f, 5,   455,    0.5f};
  for (int32_t start_hint : {-1, 0, 3, 7, 13, 99}) {
    int32_t hint = start_hint;
    for (float t : probes) {
      const AnimKey *a0, *a1, *b0, *b1;
      const float u = track.sample(t, &a0, &a1, &hint);
      int32_t none = -1;
      const float v = track.sample(t, &b0, &b1, &none);
      ASSERT_TRUE(a0 && b0);
      AnimKey pa = *a0, pb = *b0;
      if (a1) AnimKey::interpolate(pa, *a0, *a1, u);
      if (b1) AnimKey::interpolate(pb, *b0, *b1, v);
      EXPECT_NEAR(pa.translation.x, pb.translation.x, 1e-3f) << "t " << t << " from hint " << start_hint;
      EXPECT_NEAR(pa.translation.x, t < 0 ? 0.0f : t > 1000 ? 1000.0f : t, 1e-3f) << "t " << t;
      EXPECT_EQ(hint, static_cast<int32_t>(a0 - track.keys.data())) << "the hint is the first key used";
      EXPECT_GE(u, 0.0f);
      EXPECT_LE(u, 1.0f);
    }
  }
}

TEST(AnimTrackSample, EmptyAndSingleKeyTracksAndEqualTimes) {
  AnimTrack track;
  const AnimKey *a, *b;
  int32_t hint = 5;
  EXPECT_EQ(track.sample(10.0f, &a, &b, &hint), 0.0f);
  EXPECT_TRUE(!a && !b);
  EXPECT_EQ(hint, 0);
  track.keys = {key(50.0f, 0.0f, 1.0f)};
  hint = -1;
  track.sample(10.0f, &a, &b, &hint);
  EXPECT_TRUE(a == &track.keys[0] && !b);
  // Two keys at one time give no zero divisor.
  track.keys = {key(0.0f, 0.0f, 0.0f), key(10.0f, 0.0f, 1.0f), key(10.0f, 0.0f, 1.0f), key(20.0f, 0.0f, 2.0f)};
  for (int32_t h : {-1, 0, 1, 2}) {
    hint = h;
    const float u = track.sample(10.0f, &a, &b, &hint);
    EXPECT_TRUE(u >= 0.0f && u <= 1.0f) << "hint " << h;
  }
}

TEST_F(AnimSampleTest, HintsAreKeptPerFrameAndDroppedWhenAnotherSetOwnsThem) {
  fill_set(set, 2, {action(0.0f, 1000.0f)});
  AnimDef other;
  int32_t hints[4] = {-1, -1, -1, -1};
  const AnimDef* owner = &other;
  // The other set's hints point at the end: if they were used, the window would hold nothing
  // and the pose would still be right, but they must be discarded first.
  hints[0] = hints[1] = 9;
  set.animate(&plane, 1, 250.0f, 0, nullptr, nullptr, 0.0f, &owner, hints);
  EXPECT_EQ(owner, &set);
  EXPECT_EQ(hints[0], 2);
  EXPECT_EQ(hints[1], 2);
  EXPECT_EQ(hints[2], -1) << "frames without a track keep their hint";
  set.animate(&plane, 1, 420.0f, 0, nullptr, nullptr, 0.0f, &owner, hints);
  EXPECT_EQ(hints[0], 4);
  EXPECT_NEAR(local(0)._41, 420.0f, 1e-3f);
}

TEST_F(AnimSampleTest, BlendingStartsFromThePreviousPoseInTheFirstCycleOnly) {
  fill_set(set, 1, {action(1000.0f, 2000.0f)});
  set.tracks[0] = ramp(1000.0f, 2000.0f, 100.0f);
  AnimKey blend[4];
  for (AnimKey& k : blend) k = key(777.0f, 0.0f, 0.0f);

  // Window 250 ms: the target is the key at 1300 (the first at or after the window's end).
  set.animate(&plane, 1, 100.0f, 1, nullptr, blend, 250.0f, nullptr, nullptr);
  EXPECT_EQ(blend[0].time, 1000.0f) << "the blend key's time becomes the action's start";
  EXPECT_NEAR(local(0)._41, 1300.0f * (100.0f / 300.0f), 1e-2f);
  // Past the target the action's own keys show.
  set.animate(&plane, 1, 350.0f, 1, nullptr, blend, 250.0f, nullptr, nullptr);
  EXPECT_NEAR(local(0)._41, 1350.0f, 1e-2f);
  // A second cycle of a loop does not blend.
  set.animate(&plane, 1, 1100.0f, 1, nullptr, blend, 250.0f, nullptr, nullptr);
  EXPECT_NEAR(local(0)._41, 1100.0f, 1e-2f);
  // Not looping blends whenever t is before the target.
  set.animate(&plane, 1, 100.0f, 0, nullptr, blend, 250.0f, nullptr, nullptr);
  EXPECT_NEAR(local(0)._41, 1300.0f * (100.0f / 300.0f), 1e-2f);
}

TEST_F(AnimSampleTest, ABlendLongerThanTheActionAimsAtTheKeyAroundItsEnd) {
  struct Case {
    float end;
    float expect_target;
  } cases[] = {
      {1450.0f, 1500.0f},  // half way into 1400..1500: the key after the end
      {1410.0f, 1400.0f},  // less than a quarter of the way: the key before
      {2500.0f, 2000.0f},  // beyond the last key: the last
  };
  for (const Case& c : cases) {
    fill_set(set, 1, {action(1000.0f, c.end)});
    set.tracks[0] = ramp(1000.0f, 2000.0f, 100.0f);
    AnimKey blend[4];
    for (AnimKey& k : blend) k = key(0.0f, 0.0f, 0.0f);
    set.animate(&plane, 1, 5.0f, 0, nullptr, blend, 5000.0f, nullptr, nullptr);
    const float u = 5.0f / (c.expect_target - 1000.0f);
    EXPECT_NEAR(local(0)._41, u * c.expect_target, 1e-2f) << "end " << c.end;
  }
}

TEST_F(AnimSampleTest, MaterialTracksColourTheMaterialsAndAlphaSwitchesToBlending) {
  plane.destroy();
  make_plane(1, 4);
  for (int m = 0; m < 4; ++m) plane.materials[m].texture_factor = 0x12345678;
  plane.materials[1].render_mode = 12;
  plane.materials[1].raster_state = 0xF0F3;
  fill_set(set, 1, {action(0.0f, 100.0f)});
  set.material_track_count = 3;
  set.colour_tracks.resize(3);
  set.alpha_tracks.resize(3);
  set.colour_tracks[0].keys = {{0.0f, 1.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f, 1.0f}};
  set.alpha_tracks[1].keys = {{0.0f, 0.0f}, {100.0f, 1.0f}};
  set.colour_tracks[2].keys = {{0.0f, 7.0f, -1.0f, 0.5f}};  // out of range from a damaged file
  set.animate(&plane, 1, 50.0f, 0, nullptr, nullptr, 0.0f, nullptr, nullptr);

  EXPECT_EQ(plane.materials[0].texture_factor, D3DCOLOR_ARGB(255, 127, 0, 127));
  EXPECT_EQ(plane.materials[1].texture_factor, D3DCOLOR_ARGB(127, 255, 255, 255));
  EXPECT_EQ(plane.materials[1].render_layer, 2);
  EXPECT_EQ(plane.materials[1].render_mode, 13);
  EXPECT_EQ(plane.materials[1].raster_state, 0xF1F3u);
  EXPECT_EQ(plane.materials[0].render_layer, 1) << "no alpha track: drawing unchanged";
  EXPECT_EQ(plane.materials[2].texture_factor, D3DCOLOR_ARGB(255, 255, 0, 127));
  EXPECT_EQ(plane.materials[3].texture_factor, 0x12345678u) << "past the set's material tracks";
  EXPECT_EQ(plane.get_texture_factor_tint(), 1);
  EXPECT_EQ(plane.changed, 1);

  // More material tracks than the plane has materials: only the plane's are written.
  plane.destroy();
  make_plane(1, 1);
  set.animate(&plane, 1, 50.0f, 0, nullptr, nullptr, 0.0f, nullptr, nullptr);
  EXPECT_EQ(plane.materials[0].texture_factor, D3DCOLOR_ARGB(255, 127, 0, 127));
}

TEST_F(AnimSampleTest, RenderModesOfTheBlendedVariant) {
  plane.destroy();
  make_plane(1, 5);
  const int32_t before[] = {0, 12, 15, 3, 13}, after[] = {1, 13, 16, 3, 13};
  fill_set(set, 0, {action(0.0f, 100.0f)});
  set.material_track_count = 5;
  set.alpha_tracks.resize(5);
  for (int m = 0; m < 5; ++m) {
    plane.materials[m].render_mode = before[m];
    set.alpha_tracks[static_cast<size_t>(m)].keys = {{0.0f, 0.5f}};
  }
  set.animate(&plane, 1, 0.0f, 0, nullptr, nullptr, 0.0f, nullptr, nullptr);
  for (int m = 0; m < 5; ++m) EXPECT_EQ(plane.materials[m].render_mode, after[m]) << "mode " << before[m];
}

}  // namespace QM_FILE_LOCAL

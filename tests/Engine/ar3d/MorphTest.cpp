/*
 * Morph files are written byte by byte in memory, read through MorphData and MorphAnim, and judged
 * by the vertex positions that come out. The fixture opens the bytes with FileMem, gathers the
 * lines the loaders report and sets the game clock to 1000 before a test starts. An animation is
 * read against a MorphData that has already been read, since its tracks find their targets there
 * by name. Blending is then driven by hand: a test moves sys.game_time, calls apply and looks at
 * current_positions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AnimFileWriter.h"
#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/Morph.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/FileMem.h"

namespace QM_FILE_LOCAL {

using Bytes = anim_writer::Out;

struct Entry {
  uint32_t index;
  float x;  // target position x; the delta is x - base x
};

// Two groups (100 and 50 plane vertices) with morphed vertices 1, 2 of the first and 3 of the
// second, base positions (i, 0, 0); targets "open" (every vertex) and "half" (only vertex 2).
Bytes TwoGroups() {
  Bytes f;
  f.u32(2);
  f.u32(100);
  f.u32(2);
  // A group is its vertex count, its morphed count and then one record per morphed vertex. The
  // indices count from the start of the group, not of the plane.
  for (uint32_t i : {1u, 2u}) {
    f.u32(i);
    f.vec(static_cast<float>(i), 0, 0);
    f.vec(0, 0, 1);
  }
  f.u32(50);
  f.u32(1);
  f.u32(3);
  f.vec(3, 0, 0);
  f.vec(0, 0, 1);
  f.u32(2);
  auto target = [&](const char* name, std::vector<Entry> g1, std::vector<Entry> g2) {
    f.text(name, 50);
    // A target has one list per group, in group order, and the count is written even when it is
    // zero: "half" writes 1 for the first group and 0 for the second.
    for (const auto* g : {&g1, &g2}) {
      f.u32(static_cast<uint32_t>(g->size()));
      for (const Entry& e : *g) {
        const float base = e.index == 3 ? 3.0f : static_cast<float>(e.index);
        f.u32(e.index);
        f.vec(e.x, 0, 0);
        f.vec(0, 0, 1);
        // The delta is stored next to the absolute position: vertex 1 of "open" goes to 11 from
        // base 1, so 10 is written.
        f.vec(e.x - base, 0, 0);
        f.vec(0, 0, 0);
      }
    }
  };
  target("open", {{1, 11}, {2, 12}}, {{3, 13}});
  target("half", {{2, 22}}, {});
  return f;
}

class MorphTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The lambda captures nothing, so the list it fills has to be static.
    anim_file::log_output = [](const char* line) { reports.push_back(line); };
    reports.clear();
    sys.game_time = 1000;
  }
  // The hook is shared by the whole program and would go on filling the list after the test.
  void TearDown() override { anim_file::log_output = nullptr; }

  bool Read(MorphData& m, const Bytes& f) {
    FileMem mem;
    mem.open_memory(f.b.data(), static_cast<int>(f.b.size()));
    return m.read(&mem, "test", nullptr, false) != 0;
  }
  bool ReadAnim(MorphAnim& a, const MorphData& m, const Bytes& f) {
    FileMem mem;
    mem.open_memory(f.b.data(), static_cast<int>(f.b.size()));
    return a.read(&mem, "test", &m) != 0;
  }

  static std::vector<std::string> reports;
};
std::vector<std::string> MorphTest::reports;

TEST_F(MorphTest, GroupsOffsetTheirVertexIndicesAndUnlistedVerticesKeepTheBase) {
  MorphData m;
  ASSERT_TRUE(Read(m, TwoGroups()));
  ASSERT_EQ(m.morphed_count(), 3);
  // The 100 vertices of group 1 come first, so 100 + 3 = 103.
  EXPECT_EQ(m.indices[2], 103u);  // group 2's vertex 3
  EXPECT_EQ(m.vertex_base, 150u);
  EXPECT_EQ(m.current_target, 1);  // the first target shows at once
  EXPECT_FLOAT_EQ(m.current_positions[0].x, 11.0f);
  // Target numbers start at 1, leaving 0 for "none"; number 2 is therefore targets[1].
  const MorphTarget& half = m.targets[1];
  // "half" does not list vertex 1, so it keeps base position 1 with delta 0 instead of falling to
  // the origin.
  EXPECT_FLOAT_EQ(half.positions[0].x, 1.0f);
  EXPECT_FLOAT_EQ(half.position_deltas[0].x, 0.0f);
  EXPECT_FLOAT_EQ(half.positions[1].x, 22.0f);
  // The lookup ignores case: the file says "half".
  EXPECT_EQ(m.find_target("HALF"), 2);
  EXPECT_EQ(m.find_target("none"), 0);
}

TEST_F(MorphTest, TruncatedOrOversizedFilesAreRefusedAndChangeNothing) {
  const Bytes good = TwoGroups();
  // The cuts fall before any data, inside the first count, inside the first base position (bytes
  // 16 to 27) and one byte before the end.
  for (size_t cut : {size_t(0), size_t(3), size_t(20), good.b.size() - 1}) {
    Bytes f;
    f.b.assign(good.b.begin(), good.b.begin() + static_cast<std::ptrdiff_t>(cut));
    MorphData m;
    EXPECT_FALSE(Read(m, f)) << cut;
    EXPECT_FALSE(m.loaded);
    EXPECT_TRUE(m.indices.empty());
  }
  Bytes huge;
  // A count this large has to be refused by a check of its own, as the report naming the group
  // count shows.
  huge.u32(0x7FFFFFFF);
  MorphData m;
  EXPECT_FALSE(Read(m, huge));
  ASSERT_FALSE(reports.empty());
  EXPECT_NE(reports.back().find("group count"), std::string::npos);
}

TEST_F(MorphTest, TimedTransitionsMoveByTheirShareOfTimeAndEndOnTheTarget) {
  MorphData m;
  ASSERT_TRUE(Read(m, TwoGroups()));
  Plane plane;
  plane.init(1, 0);  // position, normal, ...
  // The plane has as many vertices as both groups together, so the global index 103 exists in it.
  ASSERT_TRUE(plane.setup(150, 0, 0, 1));

  m.set_target_timed("open", 0);  // the current target: nothing
  EXPECT_EQ(m.current_target, 1);
  m.set_target_timed("half", 0);  // no time: at once
  EXPECT_EQ(m.current_target, 2);
  EXPECT_FLOAT_EQ(m.current_positions[1].x, 22.0f);

  m.set_target_timed("open", 1000);  // from 1000 to 2000
  const float from = m.current_positions[1].x, to = 12.0f;
  // The move is linear from 22 to 12: at 1250 a quarter of the time has passed and x is 19.5, at
  // 1500 it is 17.
  for (uint32_t t : {1250u, 1500u}) {
    sys.game_time = t;
    m.apply(&plane, nullptr);
    EXPECT_NEAR(m.current_positions[1].x, from + (to - from) * (t - 1000) / 1000.0f, 1e-4f) << t;
  }
  // The clock is 600 past the end. A share that was not limited to 1 would carry x on to 6 instead
  // of stopping at 12.
  sys.game_time = 2600;
  m.apply(&plane, nullptr);
  EXPECT_EQ(m.current_target, 1);
  EXPECT_FLOAT_EQ(m.current_positions[1].x, 12.0f);
  float written[3];
  int stride = 0;
  const uint8_t* v = static_cast<const uint8_t*>(plane.get_vertices(&stride));
  // The position is the first thing in a vertex, so three floats from the start of vertex 103 are
  // enough; the step between vertices comes from get_vertices.
  std::memcpy(written, v + 103 * stride, sizeof written);
  EXPECT_FLOAT_EQ(written[0], 13.0f);
  plane.destroy();
}

TEST_F(MorphTest, AnimationWeightsFollowTheKeys) {
  MorphData m;
  ASSERT_TRUE(Read(m, TwoGroups()));
  Bytes f;
  f.u32(3);
  f.f32(400.0f);
  f.text("nobody", 50);  // matches no target: no key count follows
  f.text("open", 50);
  f.u32(2);
  f.f32(0);
  f.f32(0);
  f.f32(100);
  f.f32(1);
  f.text("half", 50);
  f.u32(0);
  MorphAnim a;
  ASSERT_TRUE(ReadAnim(a, m, f));
  ASSERT_EQ(a.tracks.size(), 2u);

  // Between the keys at 0 and 100 the weight is linear, and after the last key it stays 1. Looping
  // wraps at the length of 400: 425 becomes 25 and weighs 0.25, 1050 becomes 250 and weighs 1.
  struct Case {
    float t;
    bool looping;
    float weight;
  } cases[] = {{25, false, 0.25f}, {150, false, 1.0f}, {500, false, 1.0f}, {425, true, 0.25f}, {1050, true, 1.0f}};
  for (const Case& c : cases) {
    sys.game_time += 1;
    a.apply(&m, c.t, c.looping);
    // "open" moves vertex 1 from 1 to 11: weight w puts it at 1 + 10 w.
    EXPECT_NEAR(m.current_positions[0].x, 1.0f + 10.0f * c.weight, 1e-4f) << c.t;
  }
  // A time before the first key weighs 0.
  MorphAnim early;
  Bytes g;
  g.u32(1);
  g.f32(400.0f);
  g.text("open", 50);
  g.u32(1);
  // The only key lies at 50 and the test asks for time 10. Holding that key backwards would put
  // the vertex at 11, not at its base 1.
  g.f32(50);
  g.f32(1);
  ASSERT_TRUE(ReadAnim(early, m, g));
  sys.game_time += 1;
  early.apply(&m, 10, false);
  EXPECT_NEAR(m.current_positions[0].x, 1.0f, 1e-4f);
}

TEST_F(MorphTest, ManyTargetsStillGetEveryWeight) {
  Bytes f;
  f.u32(1);
  f.u32(1);
  f.u32(1);
  f.u32(0);
  f.vec(0, 0, 0);
  f.vec(0, 0, 1);
  f.u32(300);
  for (int i = 0; i < 300; ++i) {
    f.text(("t" + std::to_string(i)).c_str(), 50);
    f.u32(1);
    f.u32(0);
    f.vec(1, 0, 0);
    f.vec(0, 0, 1);
    f.vec(1, 0, 0);
    f.vec(0, 0, 0);
  }
  MorphData m;
  ASSERT_TRUE(Read(m, f));
  Bytes anim;
  anim.u32(300);
  anim.f32(100);
  for (int i = 0; i < 300; ++i) {
    anim.text(("t" + std::to_string(i)).c_str(), 50);
    anim.u32(1);
    anim.f32(0);
    // Each target moves the one vertex by 1, so each adds 0.01. A single target left out would
    // already miss the sum by ten times the tolerance.
    anim.f32(0.01f);
  }
  MorphAnim a;
  ASSERT_TRUE(ReadAnim(a, m, anim));
  sys.game_time += 1;
  a.apply(&m, 50, true);
  EXPECT_NEAR(m.current_positions[0].x, 3.0f, 1e-3f);  // 300 x 0.01
}

TEST_F(MorphTest, MissingFilesAreReportedAndLeaveTheMorphEmpty) {
  MorphData m;
  EXPECT_EQ(m.load("face", "no\\such\\", "face", nullptr), 0);
  EXPECT_FALSE(m.loaded);
  // The name is set even though the load fails.
  EXPECT_STREQ(m.name, "face");
  ASSERT_FALSE(reports.empty());
  EXPECT_NE(reports.back().find("Error loading Morph Data : no\\such\\face.MDA"), std::string::npos);
  MorphAnim a;
  EXPECT_EQ(a.load("no\\such\\", "face", &m), 0);
  EXPECT_NE(reports.back().find("Error loading Morph Animation"), std::string::npos);
}

}  // namespace QM_FILE_LOCAL

/*
 * Checks how an AnimDef is filled from bytes, searched, made relative to its bones and emptied
 * again. The bytes come from anim_writer and reach the set by one of two routes: parse() hands
 * them over in memory, while load() reads an AM2 file, and an AM3 bone file if one lies beside it,
 * from a temporary folder. Tests of failure look at three things together: the result, the state
 * left in the set and the lines caught by AnimLogCapture. Many tests start from sample_set(),
 * whose exact shape the damage test relies on for its byte offsets.
 */
#include "Engine/ar3d/AnimDef.h"

#include "AnimFileWriter.h"
#include "AnimLog.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ilib/FileMem.h"
#include "TempFolder.h"
#include "Engine/ilib/FileTestSupport.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

using anim_writer::AnimSet;
using anim_writer::Bytes;
using anim_writer::Key;

// The matrix starts uninitialised, so matrix_rotation_z has to fill it completely; the translation
// goes into the fourth row afterwards because the rotation would otherwise overwrite it.
D3DMATRIX pose(float angle_z, float x, float y, float z) {
  D3DMATRIX m;
  matrix_rotation_z(m, angle_z);
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

// Compares all 16 elements with a tolerance, since poses pass through trigonometry and the key's
// own form and do not come back bit for bit.
void expect_matrix_near(const D3DMATRIX& a, const D3DMATRIX& b, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << what << " at " << r << "," << c;
}

// Turns a key back into a matrix, so tests can compare whole poses without depending on how
// AnimKey stores a rotation.
D3DMATRIX key_matrix(const AnimKey& k) {
  D3DMATRIX m;
  k.to_matrix(m);
  return m;
}

// Three actions, two tracks, one material with colour and alpha keys, two markers.
AnimSet sample_set() {
  // The number of actions, keys, colour and alpha keys and markers here fixes the offsets worked
  // out in the damaged-set test; change one and those offsets must change too.
  AnimSet s;
  s.actions = {{"walk", 7, 0.0f, 1000.0f}, {"Attack", 8, 1000.0f, 1500.0f}, {"idle", 9, 1500.0f, 2500.0f}};
  s.tracks = {{{0.0f, pose(0.0f, 1, 2, 3)}, {500.0f, pose(1.0f, 4, 5, 6)}}, {{0.0f, pose(-0.5f, 0, 0, 9)}}};
  s.materials = {{{{0.0f, 1.0f, 0.5f, 0.25f}}, {{0.0f, 1.0f}, {100.0f, 0.0f}}}};
  s.markers = {{100.0f, -1, "dust", 3}, {1200.0f, 1, "sparks", 0}};
  // One mask per action, an empty one meaning unmasked. Track n is bit n % 8 of byte n / 8, so
  // 0x03 in byte 0 names tracks 0 and 1, and 0x80 in byte 3 names track 31.
  s.masks = {{}, {0x03, 0x00, 0x00, 0x80}, {}};
  // Tag 7 is written without any content, so the reader has to pass over a tag it has no data for
  // and still reach the closing 0.
  s.blocks = {1, 2, 7, 0};
  return s;
}

// The bone name table is global, so it is set up before each test and released after it. The log
// capture is a member and therefore starts empty for each test.
class AnimDefTest : public ::testing::Test {
protected:
  void SetUp() override { g_bone_names.init(BONE_WELL_KNOWN_NAMES, BONE_WELL_KNOWN_COUNT); }
  void TearDown() override { g_bone_names.deinit(); }

  // Reads a set straight from memory, without files or a name. The bytes are copied because
  // open_memory is given a writable pointer, and the copy is gone on return, so the set must own
  // whatever it keeps. If asked, end receives the read position, which shows how far the reader
  // went.
  static int parse(AnimDef& set, const Bytes& bytes, int* end = nullptr) {
    std::vector<unsigned char> image(bytes);
    FileMem f;
    f.open_memory(image.data(), static_cast<int>(image.size()));
    const int result = set.parse_source(&f);
    if (end) *end = f.tell();
    return result;
  }

  std::string folder() const { return dir.Path() + "/"; }

  AnimLogCapture log;
  TempFolder dir;
};

TEST_F(AnimDefTest, ASetWithBlocksOneTwoSevenAndZeroReadsBackItsActionsKeysAndMarkers) {
  write_all(dir.file("Orc.AM2"), anim_writer::anim_set(sample_set()));
  AnimDef set;
  ASSERT_EQ(set.load(folder().c_str(), "Orc"), 1);
  EXPECT_TRUE(set.is_loaded());
  EXPECT_STREQ(set.name, "Orc");
  EXPECT_EQ(set.header_value1, 0x11u);
  EXPECT_EQ(set.header_value2, 0x22u);

  ASSERT_EQ(set.action_count, 3);
  // Action numbers count from 1 in file order, so 2 is the second action written; 0 is left to
  // mean no action.
  const AnimAction* attack = set.get_action(2);
  ASSERT_NE(attack, nullptr);
  EXPECT_STREQ(attack->action_id, "Attack");
  EXPECT_EQ(attack->value, 8);
  EXPECT_EQ(attack->start_time, 1000.0f);
  EXPECT_EQ(attack->end_time, 1500.0f);
  EXPECT_TRUE(attack->masked);
  EXPECT_TRUE(attack->moves_track(0));
  EXPECT_TRUE(attack->moves_track(1));
  EXPECT_FALSE(attack->moves_track(2));
  EXPECT_TRUE(attack->moves_track(31));
  EXPECT_FALSE(set.get_action(1)->masked);

  ASSERT_EQ(set.track_count, 2);
  ASSERT_EQ(set.tracks[0].key_count(), 2);
  EXPECT_EQ(set.tracks[0].keys[1].time, 500.0f);
  expect_matrix_near(key_matrix(set.tracks[0].keys[1]), pose(1.0f, 4, 5, 6), "key 1 of track 0");
  expect_matrix_near(key_matrix(set.tracks[1].keys[0]), pose(-0.5f, 0, 0, 9), "key 0 of track 1");
  EXPECT_FALSE(set.relative);  // no bone file beside it: absolute keys
  EXPECT_EQ(set.bone_tree, nullptr);

  ASSERT_EQ(set.material_track_count, 1);
  ASSERT_EQ(set.colour_tracks.size(), 1u);
  EXPECT_EQ(set.colour_tracks[0].keys[0].blue, 0.25f);
  ASSERT_EQ(set.alpha_tracks[0].keys.size(), 2u);
  EXPECT_EQ(set.alpha_tracks[0].keys[1].time, 100.0f);

  ASSERT_EQ(set.markers.size(), 2u);
  EXPECT_EQ(set.markers[0].track, BONE_NONE);  // -1 in the file: on the actor itself
  EXPECT_STREQ(set.markers[0].script, "dust");
  EXPECT_EQ(set.markers[0].mode, 3);
  EXPECT_EQ(set.markers[1].track, 1);
  EXPECT_EQ(set.markers[1].time, 1200.0f);
}

TEST_F(AnimDefTest, ActionIdsAreFoundWithoutRegardToCase) {
  AnimDef set;
  ASSERT_EQ(parse(set, anim_writer::anim_set(sample_set())), 1);
  // The numbers expected below are still those of the file, so sorting must not renumber the
  // actions: "walk" stays 1 although it sorts last.
  set.sort_actions();
  struct Case {
    const char* id;
    int32_t number;
  } cases[] = {{"WALK", 1}, {"attack", 2}, {"Idle", 3}, {"aardvark", 0}, {"zebra", 0}, {"hop", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(set.find_action(c.id), c.number) << c.id;

  // An unknown ACTION_ID is reported and its 0 reaches no action.
  std::strcpy(set.name, "Orc");
  // The report names the set, and parse_source was given no name, hence the copy above.
  EXPECT_EQ(set.get_action_index("Fly"), 0);
  EXPECT_TRUE(log.contains("Cannot find a action for ACTION_ID: Fly in Orc!"));
  EXPECT_EQ(set.get_action(0), nullptr);
  EXPECT_EQ(set.get_action(4), nullptr);
  EXPECT_EQ(set.get_action(-1), nullptr);
}

TEST_F(AnimDefTest, SingleActionAndEmptySetsSearchSafely) {
  AnimSet one;
  one.actions = {{"die", 0, 0, 1}};
  AnimDef a, empty;
  ASSERT_EQ(parse(a, anim_writer::anim_set(one)), 1);
  a.sort_actions();
  EXPECT_EQ(a.find_action("DIE"), 1);
  // "dig" sorts just after the only entry, so the search has to stop beyond the end of a
  // one-element list.
  EXPECT_EQ(a.find_action("dig"), 0);
  EXPECT_EQ(empty.find_action("die"), 0);
}

TEST_F(AnimDefTest, MissingSetIsReportedAndLeavesAnEmptySetInsteadOfEndingTheProgram) {
  AnimDef set;
  EXPECT_EQ(set.load(folder().c_str(), "Ghost"), 0);
  EXPECT_TRUE(log.contains("Error loading Animation : "));
  EXPECT_TRUE(log.contains("Ghost.AM2"));
  EXPECT_FALSE(set.is_loaded());
  EXPECT_EQ(set.find_action("walk"), 0);
  EXPECT_EQ(set.track_count, 0);
}

TEST_F(AnimDefTest, LoadingTwiceDoesNothingAndUnloadLetsTheFilesBeReadAgain) {
  AnimSet s = sample_set();
  write_all(dir.file("Orc.AM2"), anim_writer::anim_set(s));
  AnimDef set;
  ASSERT_EQ(set.load(folder().c_str(), "Orc"), 1);
  s.actions.pop_back();
  s.masks.pop_back();
  write_all(dir.file("Orc.AM2"), anim_writer::anim_set(s));
  // The file now holds two actions, yet the set keeps three: a loaded set returns 1 without
  // reading again. Only after unload() does the shorter file show.
  ASSERT_EQ(set.load(folder().c_str(), "Orc"), 1);
  EXPECT_EQ(set.action_count, 3);
  set.unload();
  EXPECT_FALSE(set.is_loaded());
  EXPECT_TRUE(set.markers.empty());
  EXPECT_STREQ(set.name, "Orc");  // kept for reports
  ASSERT_EQ(set.load(folder().c_str(), "Orc"), 1);
  EXPECT_EQ(set.action_count, 2);
  EXPECT_EQ(set.find_action("idle"), 0);
}

// A parent turned a quarter about z and moved, a child at its own absolute pose: the child's
// relative key is the one that, composed with the parent's pose, gives the absolute one back.
TEST_F(AnimDefTest, MakeRelativeOnATwoBoneChainTakesOutTheParentsPoseAtEachKeysTime) {
  const float quarter = static_cast<float>(M_PI / 2);
  const D3DMATRIX parent0 = pose(0.0f, 10, 0, 0), parent1 = pose(quarter, 10, 20, 0);
  AnimSet s;
  s.actions = {{"walk", 0, 0, 100}};
  // The child's keys fall on the parent's first key, just after it, half way and on its last key,
  // so each way of choosing the parent's pose is met.
  const D3DMATRIX child_at0 = pose(0.25f, 12, 1, 0), child_at50 = pose(1.0f, 5, 25, 3),
                  child_at_tiny = pose(0.0f, 11, 0, 0);
  s.tracks = {{{0.0f, parent0}, {100.0f, parent1}},
              {{0.0f, child_at0}, {0.05f, child_at_tiny}, {50.0f, child_at50}, {100.0f, child_at0}}};
  write_all(dir.file("Chain.AM2"), anim_writer::anim_set(s));
  write_all(dir.file("Chain.AM3"), anim_writer::bone_file({{0, "Bip01 Pelvis", {1}}, {1, "Bip01 head", {}}}));

  AnimDef set;
  ASSERT_EQ(set.load(folder().c_str(), "Chain"), 1);
  ASSERT_NE(set.bone_tree, nullptr);
  EXPECT_TRUE(set.relative);
  // The top-level bone keeps its absolute keys.
  expect_matrix_near(key_matrix(set.tracks[0].keys[1]), parent1, "parent key");

  // Built separately from the set: half way between no turn at (10, 0) and a quarter turn at (10,
  // 20) is an eighth of a turn at (10, 10).
  D3DMATRIX mid_parent;
  AnimKey a, b, mid;
  a.set_from_matrix(0.0f, parent0);
  b.set_from_matrix(100.0f, parent1);
  AnimKey::interpolate(mid, a, b, 0.5f);
  mid.to_matrix(mid_parent);
  expect_matrix_near(mid_parent, pose(quarter / 2, 10, 10, 0), "the interpolated parent");

  struct Case {
    const char* what;
    size_t key;
    D3DMATRIX parent, absolute;
  } cases[] = {
      {"at the parent's first key", 0, parent0, child_at0},
      {"a factor of 0.0005 takes the earlier parent key", 1, parent0, child_at_tiny},
      {"half way: the interpolated parent", 2, mid_parent, child_at50},
      {"at the parent's last key", 3, parent1, child_at0},
  };
  for (const Case& c : cases) {
    D3DMATRIX rel = key_matrix(set.tracks[1].keys[c.key]), back;
    // Vectors are rows here, so the child's relative pose stands on the left and the parent's on
    // the right; swapping them would give another pose once the parent is turned.
    matrix_multiply(back, rel, c.parent);
    expect_matrix_near(back, c.absolute, c.what);
    EXPECT_EQ(set.tracks[1].keys[c.key].time, s.tracks[1][c.key].time) << c.what;
  }
  // Only once.
  const AnimKey before = set.tracks[1].keys[2];
  // A second pass would take the parent's pose out again and spoil the keys, so the call must
  // change nothing on a set already relative.
  set.make_relative();
  EXPECT_EQ(set.tracks[1].keys[2].translation.x, before.translation.x);
}

TEST_F(AnimDefTest, ADamagedBoneFileLeavesTheTracksAbsolute) {
  AnimSet s;
  s.tracks = {{{0.0f, pose(0, 1, 0, 0)}}, {{0.0f, pose(0, 2, 0, 0)}}};
  write_all(dir.file("Bad.AM2"), anim_writer::anim_set(s));
  // Each bone is the other's child, a loop with no top. The bone file is refused, but the
  // animation itself still loads.
  write_all(dir.file("Bad.AM3"), anim_writer::bone_file({{0, "a", {1}}, {1, "b", {0}}}));
  AnimDef set;
  ASSERT_EQ(set.load(folder().c_str(), "Bad"), 1);
  EXPECT_FALSE(set.relative);
  EXPECT_EQ(set.bone_tree, nullptr);
  EXPECT_EQ(set.tracks[1].keys[0].translation.x, 2.0f);
  EXPECT_TRUE(log.contains("Bone tree"));
}

// A tree that names more bones than the set has tracks, and a parent without keys, change
// nothing they cannot.
TEST_F(AnimDefTest, MakeRelativeSkipsBonesWithoutTracksAndParentsWithoutKeys) {
  AnimSet s;
  s.tracks = {{}, {{0.0f, pose(0, 2, 0, 0)}}};
  write_all(dir.file("Odd.AM2"), anim_writer::anim_set(s));
  // Bone 3 is named only as a child and has no record, yet it counts, giving 4 bones against 2
  // tracks. Track 0 has no keys, so there is no parent pose to take out of track 1.
  write_all(dir.file("Odd.AM3"), anim_writer::bone_file({{0, "a", {1}}, {1, "b", {2}}, {2, "c", {3}}}));
  AnimDef set;
  ASSERT_EQ(set.load(folder().c_str(), "Odd"), 1);
  EXPECT_TRUE(set.relative);
  EXPECT_EQ(set.bone_tree->bone_count(), 4);
  EXPECT_EQ(set.tracks[1].keys[0].translation.x, 2.0f);
}

TEST_F(AnimDefTest, LongMasksKeepFourBytesAndPassOverTheRest) {
  AnimSet s;
  s.actions = {{"a", 0, 0, 1}, {"b", 0, 1, 2}};
  s.masks = {{1, 2, 3, 4, 5, 6, 7, 8}, {0xff}};
  s.blocks = {2, 0};
  AnimDef set;
  const Bytes bytes = anim_writer::anim_set(s);
  int end = 0;
  ASSERT_EQ(parse(set, bytes, &end), 1);
  // Ending exactly at the last byte shows that the four surplus mask bytes were skipped and not
  // read as the next mask's length.
  EXPECT_EQ(end, static_cast<int>(bytes.size()));
  EXPECT_EQ(std::vector<uint8_t>(set.actions[0].bone_mask, set.actions[0].bone_mask + 4),
            (std::vector<uint8_t>{1, 2, 3, 4}));
  // A mask shorter than four bytes leaves the remaining ones zero.
  EXPECT_EQ(std::vector<uint8_t>(set.actions[1].bone_mask, set.actions[1].bone_mask + 4),
            (std::vector<uint8_t>{0xff, 0, 0, 0}));
}

TEST_F(AnimDefTest, DamagedSetsAreRefusedWithinTheDataAndLeaveTheSetEmpty) {
  const Bytes good = anim_writer::anim_set(sample_set());
  // Overwrites one 32-bit field in a copy of the good set, so each case carries a single fault.
  auto with_int = [&](size_t at, int32_t v) {
    Bytes b = good;
    put_le32(&b[at], static_cast<uint32_t>(v));
    return b;
  };
  // Offsets in the sample: header 16 bytes, three actions of 62, then the tracks.
  const size_t track0 = 16 + 3 * 62, track1 = track0 + 4 + 2 * 52, blocks = track1 + 4 + 52;
  // Skips block 1: its tag, the material count, one colour key of 16 bytes and two alpha keys of 8
  // with their counts, the marker count and two markers of 59 bytes. That gives 540, the tag of
  // block 2, with the first mask length 4 bytes on.
  const size_t block2 = blocks + 4 + 4 + (4 + 16 + 4 + 16) + 4 + 2 * 59;
  AnimSet twice = sample_set();
  twice.blocks = {1, 1, 0};
  AnimSet no_end = sample_set();
  no_end.blocks = {1, 2};
  // The largest values also try the arithmetic: 0x7fffffff keys of 52 bytes, or a mask of
  // 0x7ffffff0 bytes added to the read position, do not fit in 32 bits.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"negative track count", with_int(0, -1)},
      {"track count past the data", with_int(0, 0x10000000)},
      {"negative action count", with_int(4, -3)},
      {"action count past the data", with_int(4, 1000)},
      {"negative key count", with_int(track0, -1)},
      {"key count past the data", with_int(track1, 0x7fffffff)},
      {"negative material track count", with_int(blocks + 4, -1)},
      {"material track count past the data", with_int(blocks + 4, 0x20000000)},
      {"colour key count past the data", with_int(blocks + 8, 1000000)},
      {"marker count past the data", with_int(blocks + 8 + 40, 5000)},
      {"negative mask length", with_int(block2 + 4, -4)},
      {"mask length past the data", with_int(block2 + 4, 0x7ffffff0)},
      {"block 1 given twice", anim_writer::anim_set(twice)},
      {"no end tag", anim_writer::anim_set(no_end)},
      {"empty", {}},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // The good set is 568 bytes long, so the cuts run from 1 to 565 bytes and even the longest lacks
  // part of the end tag.
  for (size_t n = 1; n < good.size(); n += 3) all.push_back({"a cut file", Bytes(good.begin(), good.begin() + n)});

  for (const Case& c : all) {
    AnimDef set;
    // The lines are shared by the whole test, so they are cleared for each case to let the check
    // below count exactly one report.
    anim_log_lines().clear();
    int end = 0;
    EXPECT_EQ(parse(set, c.bytes, &end), 0) << c.what << " (" << c.bytes.size() << " bytes)";
    EXPECT_LE(end, static_cast<int>(c.bytes.size())) << c.what;
    EXPECT_EQ(anim_log_lines().size(), 1u) << c.what;
    EXPECT_EQ(set.track_count, 0) << c.what;
    EXPECT_EQ(set.action_count, 0) << c.what;
    EXPECT_TRUE(set.tracks.empty() && set.actions.empty() && set.markers.empty() && set.colour_tracks.empty())
        << c.what;
  }
  // The good one reads, so each case above fails for its own damage.
  AnimDef set;
  EXPECT_EQ(parse(set, good), 1);
  EXPECT_EQ(set.markers.size(), 2u);
}

TEST_F(AnimDefTest, ADamagedSetOnDiskIsReportedAndStaysUnloaded) {
  Bytes bytes = anim_writer::anim_set(sample_set());
  // Five bytes take away the end tag and the last byte of tag 7 before it.
  bytes.resize(bytes.size() - 5);
  write_all(dir.file("Cut.AM2"), bytes);
  AnimDef set;
  EXPECT_EQ(set.load(folder().c_str(), "Cut"), 0);
  EXPECT_FALSE(set.is_loaded());
  EXPECT_TRUE(log.contains("Animation set"));
}

}  // namespace QM_FILE_LOCAL

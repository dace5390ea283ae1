/*
 * Checks bone hierarchies, whether read from small in-memory bone files or put together by hand,
 * and the shared table that turns bone names into ids. The table is global and grows as names are
 * interned, so the fixture sets it up afresh around each test; otherwise the expected ids would
 * depend on the tests run before. Trees are compared by walking their child lists, then matched
 * against each other by name id to build index maps. Damaged files close the set, where a refusal
 * must leave both the tree and the table as they were.
 */
#include "Engine/ar3d/BoneTree.h"

#include "AnimFileWriter.h"
#include "AnimLog.h"
#include "Engine/ilib/FileMem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

using anim_writer::BoneRecord;
using anim_writer::Bytes;

class BoneTreeTest : public ::testing::Test {
protected:
  void SetUp() override { g_bone_names.init(BONE_WELL_KNOWN_NAMES, BONE_WELL_KNOWN_COUNT); }
  void TearDown() override { g_bone_names.deinit(); }

  // Reads from a block of exactly the file's size, so that a read past the end is caught.
  static int read(BoneTree& tree, const Bytes& bytes, int* end = nullptr) {
    std::vector<unsigned char> image(bytes);
    FileMem f;
    f.open_memory(image.data(), static_cast<int>(image.size()));
    const int result = tree.read(&f);
    // Taken after the read, so a caller can see how far into the data the parser went, even when
    // it refused the file.
    if (end) *end = f.tell();
    return result;
  }

  // Bones in the order of a parent's child list.
  static std::vector<int32_t> children(const BoneTree& t, int32_t parent) {
    // Starts at the first child and follows the sibling links until BONE_NONE; a list linked into
    // a ring would never end. BONE_ROOT as parent gives the bones at top level.
    std::vector<int32_t> out;
    for (int32_t c = t.get_first_child(parent); c != BONE_NONE; c = t.get_next_sibling(c)) out.push_back(c);
    return out;
  }

  AnimLogCapture log;
};

TEST_F(BoneTreeTest, RecordsForBonesOneThreeFiveGiveSixBonesWithTheGapsUnnamedAtTopLevel) {
  BoneTree t;
  ASSERT_EQ(read(t, anim_writer::bone_file({{1, "BIP01 HEAD", {0}}, {3, "Spine", {}}, {5, "Tail", {}}})), 1);
  // The count is the highest index mentioned plus one: 5 + 1 = 6. Bones without a record still
  // exist, with name id 0.
  EXPECT_EQ(t.bone_count(), 6);
  EXPECT_EQ(t.get_name_id(1), BONE_ID_HEAD);  // the well-known name, whatever its case
  EXPECT_EQ(t.get_name_id(3), 10);            // new names from 10, in order of appearance
  EXPECT_EQ(t.get_name_id(5), 11);
  for (int32_t b : {0, 2, 4}) EXPECT_EQ(t.get_name_id(b), 0) << b;
  // Bone 0 has no record of its own, but bone 1 lists it as a child, so it is linked there and
  // missing from the top level below.
  EXPECT_EQ(t.get_parent(0), 1);
  EXPECT_EQ(children(t, BONE_ROOT), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(t.find_bone_by_name("spine"), 3);
  EXPECT_EQ(t.find_bone_by_name("Bip01 Pelvis"), BONE_NONE);  // known name, not in this tree
  EXPECT_EQ(t.find_bone_by_name("Nowhere"), BONE_NONE);
}

TEST_F(BoneTreeTest, ChildrenKeepFileOrderAndAChildListedTwiceEndsUnderTheLastParent) {
  BoneTree t;
  // Bone 2 is first linked under 0 and then claimed by 4. The second link has to take it out of
  // the first list, which leaves 3 and 1 under bone 0.
  ASSERT_EQ(read(t, anim_writer::bone_file({{0, "a", {3, 2, 1}}, {4, "b", {2}}})), 1);
  EXPECT_EQ(children(t, 0), (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(children(t, 4), (std::vector<int32_t>{2}));
  EXPECT_EQ(t.get_parent(2), 4);
  // The backward link must skip the removed bone as well, or later unlinking would go wrong.
  EXPECT_EQ(t.get_prev_sibling(1), 3);
  EXPECT_EQ(t.get_last_child(0), 1);
  EXPECT_EQ(children(t, BONE_ROOT), (std::vector<int32_t>{0, 4}));
}

TEST_F(BoneTreeTest, SetParentRelinksBothListsAndRefusesWhatWouldBreakThem) {
  BoneTree t;
  t.init(4);
  for (int32_t b = 1; b < 4; ++b) ASSERT_TRUE(t.set_parent(b, 0));
  // BONE_NONE is a valid parent and detaches the bone. Its neighbours 1 and 3 must then be joined
  // in both directions.
  ASSERT_TRUE(t.set_parent(2, BONE_NONE));  // out of the middle
  EXPECT_EQ(children(t, 0), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(t.get_prev_sibling(3), 1);
  EXPECT_EQ(t.get_parent(2), BONE_NONE);
  struct Case {
    // A bone under itself, indices below zero, index 4 in a tree of four, and BONE_NONE as the
    // bone to move.
    int32_t bone, parent;
  } refused[] = {{1, 1}, {-1, 0}, {4, 0}, {1, 4}, {1, -2}, {BONE_NONE, 0}};
  for (const Case& c : refused) EXPECT_FALSE(t.set_parent(c.bone, c.parent)) << c.bone << " under " << c.parent;
  EXPECT_EQ(children(t, 0), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(t.get_parent(99), BONE_NONE);
}

TEST_F(BoneTreeTest, ReinitialisingTheTableDropsNewNamesAndRestartsAtTen) {
  // Id 0 means no name and the well-known names take 1 to 9, so the first new name gets 10.
  EXPECT_EQ(g_bone_names.intern("Spear"), 10);
  EXPECT_EQ(g_bone_names.intern("Bow"), 11);
  EXPECT_EQ(g_bone_names.find("SPEAR"), 10);
  EXPECT_EQ(g_bone_names.intern(nullptr), 0);
  EXPECT_STREQ(g_bone_names.get_name(0), "");
  EXPECT_STREQ(g_bone_names.get_name(2), "Bip01 R Hand");
  // Ids 10 and 11 have been given out, so 12 is the first one without a name; it yields null,
  // unlike id 0, which yields an empty string.
  EXPECT_EQ(g_bone_names.get_name(12), nullptr);
  EXPECT_EQ(g_bone_names.get_name(-1), nullptr);
  // Names are kept cut at 50 characters; a longer spelling finds the cut one.
  const std::string long_name(60, 'x');
  const int32_t id = g_bone_names.intern(long_name.c_str());
  EXPECT_EQ(std::string(g_bone_names.get_name(id)), long_name.substr(0, 50));
  // 55 characters are cut to the same 50 before the comparison. Two names that differ only after
  // the 50th character therefore share one id.
  EXPECT_EQ(g_bone_names.intern(long_name.substr(0, 55).c_str()), id);

  g_bone_names.init(BONE_WELL_KNOWN_NAMES, BONE_WELL_KNOWN_COUNT);
  EXPECT_EQ(g_bone_names.count(), 9);
  EXPECT_EQ(g_bone_names.find("Spear"), 0);
  EXPECT_EQ(g_bone_names.find("CYLINDER01"), 7);
  // Bow had id 11 before and has 10 now, so ids kept from before an init no longer fit the table.
  EXPECT_EQ(g_bone_names.intern("Bow"), 10);
}

// Builds a tree with one bone per entry; a null entry leaves its bone unnamed. The caller owns the
// result.
BoneTree* named_tree(std::vector<const char*> names) {
  auto* t = new BoneTree;
  t->init(static_cast<int32_t>(names.size()));
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i]) t->set_name_id(static_cast<int32_t>(i), g_bone_names.intern(names[i]));
  return t;
}

TEST_F(BoneTreeTest, NeedsMapOnlyWhenTheOtherTreeIsLongerOrOrderedDifferently) {
  std::unique_ptr<BoneTree> abc(named_tree({"a", "b", "c"})), ab(named_tree({"a", "b"})),
      unnamed(named_tree({nullptr, nullptr, nullptr})), abcd(named_tree({"a", "b", "c", "d"})),
      cab(named_tree({"c", "a", "b"})), a_gap(named_tree({"a", nullptr, "c"}));
  struct Case {
    const char* what;
    const BoneTree& driven;
    const BoneTree& other;
    bool needs;
  } cases[] = {
      {"itself", *abc, *abc, false},
      {"a shorter tree, same leading names", *abc, *ab, false},
      {"an unnamed tree", *abc, *unnamed, false},
      {"an unnamed driven tree", *unnamed, *abc, false},
      {"a longer tree", *abc, *abcd, true},
      {"another order", *abc, *cab, true},
      {"unnamed bones of the other are not compared", *cab, *a_gap, true},
      {"unnamed bones skipped when the rest agree", *abc, *a_gap, false},
  };
  // Bones are compared index by index, skipping those unnamed on either side. Against a, gap, c
  // the tree c, a, b already differs at index 0, while a, b, c agrees at 0 and 2 and needs no map.
  for (const Case& c : cases) EXPECT_EQ(c.driven.needs_map(c.other), c.needs) << c.what;
}

TEST_F(BoneTreeTest, BuildMapMatchesNamesAndGivesNoneForWhatTheModelLacks) {
  std::unique_ptr<BoneTree> model(named_tree({"pelvis", "head", "hand"})),
      set(named_tree({"head", "tail", "pelvis", nullptr, "hand"}));
  // Filled with a value that is no valid result, so an entry build_map failed to write would stand
  // out.
  std::vector<int32_t> map(6, 12345);
  model->build_map(map.data(), 6, *set);
  // Indexed by the set's bones and holding the model's: head is bone 1 there, pelvis 0 and hand 2.
  // Tail, the unnamed bone and the sixth entry beyond the set's five bones get BONE_NONE.
  EXPECT_EQ(map, (std::vector<int32_t>{1, BONE_NONE, 0, BONE_NONE, 2, BONE_NONE}));

  std::unique_ptr<BoneTree> unnamed10(named_tree(std::vector<const char*>(10, nullptr))),
      unnamed8(named_tree(std::vector<const char*>(8, nullptr)));
  std::vector<int32_t> identity(10);
  unnamed8->build_map(identity.data(), 10, *unnamed10);
  // With no names on either side the indices are matched directly, up to the model's 8 bones.
  EXPECT_EQ(identity, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, BONE_NONE, BONE_NONE}));
}

TEST_F(BoneTreeTest, CopyTakesCountAndLinks) {
  BoneTree a, b;
  ASSERT_EQ(read(a, anim_writer::bone_file({{0, "root", {1}}, {1, "head", {}}})), 1);
  // Gives the target more bones than the source, so the copy has to shrink it to 2.
  b.init(7);
  b.copy(a);
  EXPECT_EQ(b.bone_count(), 2);
  EXPECT_EQ(b.get_parent(1), 0);
  EXPECT_EQ(b.get_name_id(1), a.get_name_id(1));
}

TEST_F(BoneTreeTest, DamagedFilesAreRefusedWithinTheDataAndChangeNothing) {
  const Bytes good = anim_writer::bone_file({{0, "root", {1, 2}}, {2, "arm", {3}}});
  anim_writer::Out negative_count, huge_count;
  negative_count.i32(-1);
  huge_count.i32(0x7fffffff);
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"negative record count", negative_count.b},
      {"record count past the data", huge_count.b},
      {"negative bone index", anim_writer::bone_file({{-1, "x", {}}})},
      {"huge bone index", anim_writer::bone_file({{0x40000000, "x", {}}})},
      {"negative child index", anim_writer::bone_file({{0, "x", {-5}}})},
      {"huge child index", anim_writer::bone_file({{0, "x", {2000000}}})},
      {"a bone its own child", anim_writer::bone_file({{2, "x", {2}}})},
      {"a loop of two", anim_writer::bone_file({{0, "x", {1}}, {1, "y", {0}}})},
      {"a loop of three", anim_writer::bone_file({{0, "x", {1}}, {1, "y", {2}}, {2, "z", {0}}})},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Every proper prefix of a valid file must be refused. The full length is left out because it
  // reads correctly, and length 0 is already in the table.
  for (size_t n = 1; n < good.size(); ++n) all.push_back({"a cut file", Bytes(good.begin(), good.begin() + n)});
  Bytes huge_children = anim_writer::bone_file({{0, "x", {}}});
  // The record count takes 4 bytes, the bone index 4 and the name 50, so the child count starts at
  // 58 and its highest byte is at 61. 0x7f there gives a huge but positive number, which a check
  // for negative counts alone would let through.
  huge_children[4 + 4 + 50 + 3] = 0x7f;  // the child count
  all.push_back({"child count past the data", huge_children});

  for (const Case& c : all) {
    BoneTree t;
    // A valid tree is loaded first, so that a refusal which had already altered something would be
    // noticed.
    ASSERT_EQ(read(t, anim_writer::bone_file({{0, "kept", {}}})), 1);
    const int32_t names = g_bone_names.count();
    // Cleared for each case, so that exactly one line per refused file can be demanded.
    anim_log_lines().clear();
    int end = 0;
    EXPECT_EQ(read(t, c.bytes, &end), 0) << c.what << " (" << c.bytes.size() << " bytes)";
    EXPECT_LE(end, static_cast<int>(c.bytes.size())) << c.what;
    EXPECT_EQ(anim_log_lines().size(), 1u) << c.what;
    EXPECT_EQ(t.bone_count(), 1) << c.what;
    EXPECT_EQ(t.get_name_id(0), g_bone_names.find("kept")) << c.what;
    // Holds only if names are interned after the file as a whole has been accepted.
    EXPECT_EQ(g_bone_names.count(), names) << c.what << ": names of a refused file stay out of the table";
  }
  EXPECT_NE(anim_log_lines().front().find("Bone tree"), std::string::npos);
}

}  // namespace QM_FILE_LOCAL

/*
 * Writes small animation sets and model files into a temporary folder, loads them through ActorDef
 * and checks how the set's tracks get bound to the model's frames. The fixture loads one set of
 * four named bones first, since a model is bound to that set while it loads. Each case then varies
 * one input: the order or presence of bone names, the frame count, a missing or truncated file, an
 * empty set. The result is read from bone_map, where the index is the set's track and the value is
 * the model's frame, and from the captured log.
 */
#include "Engine/ar3d/ActorDef.h"

#include "AnimLog.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "ModelFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

using anim_writer::BoneRecord;
using model_files::write_bytes;

// Each record's index is the name's position in the list. A null name is skipped but still uses up
// its index, so later names keep their own positions.
std::vector<BoneRecord> named(const std::vector<const char*>& names) {
  std::vector<BoneRecord> out;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i]) out.push_back({static_cast<int32_t>(i), names[i], {}});
  return out;
}

class ActorDefTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The table of well-known bone names is filled before any set or model is loaded, and TearDown
    // empties it again for the next test.
    g_bone_names.init(BONE_WELL_KNOWN_NAMES, BONE_WELL_KNOWN_COUNT);
    // A set of four tracks, a chain pelvis <- head <- hand and a tail on its own, with three
    // material tracks.
    anim_writer::AnimSet s;
    s.actions = {{"walk", 0, 0, 100}};
    const D3DMATRIX id = anim_writer::identity();
    s.tracks = {{{0, id}}, {{0, id}}, {{0, id}}, {{0, id}}};
    s.materials.resize(3);
    s.materials[2].alpha = {{0.0f, 0.5f}};
    write_bytes(dir.file("Walk.AM2"), anim_writer::anim_set(s));
    // The braces after a name hold the indices of that bone's children: pelvis lists 1, head lists
    // 2, and nothing lists tail, so tail is a second root.
    write_bytes(dir.file("Walk.AM3"),
                anim_writer::bone_file({{0, "pelvis", {1}}, {1, "head", {2}}, {2, "hand", {}}, {3, "tail", {}}}));
    ASSERT_EQ(set.load(folder.c_str(), "Walk"), 1);
    ASSERT_TRUE(set.relative);
  }
  void TearDown() override { g_bone_names.deinit(); }

  AnimLogCapture log;
  ErrorBoxRecorder boxes;
  TempFolder dir;
  // Initialised from dir, so it has to be declared after it. The loaders get folder and model name
  // as separate strings, hence the trailing slash.
  std::string folder = dir.Path() + "/";
  AnimDef set;
};

TEST_F(ActorDefTest, SkeletonsOrderedDifferentlyGetBoneMapsWithNoneForMissingNames) {
  write_bytes(dir.file("A.AM1"), model_files::skinned(3));
  write_bytes(dir.file("A.AM3"), anim_writer::bone_file(named({"head", "pelvis", "hand"})));
  write_bytes(dir.file("B.AM1"), model_files::skinned(4));
  write_bytes(dir.file("B.AM3"), anim_writer::bone_file(named({"tail", "PELVIS", "spear", "head"})));
  write_bytes(dir.file("C.AM1"), model_files::skinned(4));
  write_bytes(dir.file("C.AM3"), anim_writer::bone_file(named({"pelvis", "head", "hand", "tail"})));
  write_bytes(dir.file("D.AM1"), model_files::skinned(4));  // no bone file: takes the set's tree
  write_bytes(dir.file("E.AM1"), model_files::skinned(4));
  write_bytes(dir.file("E.AM3"), anim_writer::bone_file({{0, "", {}}, {3, "", {}}}));  // four, unnamed

  // The map runs in the set's order: pelvis, head, hand, tail. For B, pelvis is found at frame 1
  // although it is spelt in capitals, head at 3, hand nowhere and tail at 0, which gives {1, 3,
  // BONE_NONE, 0}. An empty map means that track i drives frame i, as when the orders agree (C),
  // the tree is the set's own (D) or the bones have no names (E).
  struct Case {
    const char* model;
    bool has_tree;
    std::vector<int32_t> map;
  } cases[] = {
      {"A", true, {1, 0, 2, BONE_NONE}},
      {"B", true, {1, 3, BONE_NONE, 0}},
      {"C", true, {}},
      {"D", true, {}},
      {"E", true, {}},
  };
  for (const Case& c : cases) {
    ActorDef def;
    def.load_from_files(folder.c_str(), c.model, 0, 1, &set);
    ASSERT_TRUE(def.loaded) << c.model;
    ASSERT_TRUE(def.model && def.model->loaded) << c.model;
    EXPECT_EQ(def.model->bone_tree != nullptr, c.has_tree) << c.model;
    EXPECT_EQ(def.bone_map, c.map) << c.model;
    EXPECT_EQ(def.model->frames_linked, 1) << c.model;
  }
  // The set's tree, copied: frames follow its chain.
  ActorDef d;
  d.load_from_files(folder.c_str(), "D", 0, 1, &set);
  EXPECT_EQ(d.model->plane->get_frame(2)->get_parent(), d.model->plane->get_frame(1));
  EXPECT_EQ(d.model->plane->get_frame(3)->get_parent(), nullptr);
  // The track count is cut to the model's materials, and the log keeps the original number.
  EXPECT_EQ(d.material_tracks, 1);  // three in the set, one material in the model
  EXPECT_TRUE(log.contains("3 material tracks for model D of 1 materials"));
}

// Without a tree to bind by, track i drives frame i: never past the frames the model has.
TEST_F(ActorDefTest, TracksBeyondTheModelsFramesDriveNothing) {
  write_bytes(dir.file("Small.AM1"), model_files::skinned(2));
  ActorDef def;
  def.load_from_files(folder.c_str(), "Small", 0, 1, &set);
  ASSERT_TRUE(def.loaded);
  EXPECT_EQ(def.model->bone_tree, nullptr) << "two frames cannot take the set's four bones";
  EXPECT_EQ(def.bone_map, (std::vector<int32_t>{0, 1, BONE_NONE, BONE_NONE}));
  EXPECT_TRUE(log.contains("4 tracks for model Small of 2 bone frames"));

  // A map built from names is cut to the frames too.
  write_bytes(dir.file("Odd.AM1"), model_files::skinned(2));
  // By name alone pelvis would map to frame 3 and tail to frame 2, but the model has only frames 0
  // and 1, so both become BONE_NONE like the names that are absent.
  write_bytes(dir.file("Odd.AM3"), anim_writer::bone_file(named({"x", "y", "tail", "pelvis"})));
  ActorDef odd;
  odd.load_from_files(folder.c_str(), "Odd", 0, 1, &set);
  EXPECT_EQ(odd.bone_map, (std::vector<int32_t>{BONE_NONE, BONE_NONE, BONE_NONE, BONE_NONE}));
}

TEST_F(ActorDefTest, AMissingModelIsReportedAndGivesAnEmptyStandIn) {
  for (int32_t animated : {0, 1}) {
    // Lines left from the first round could satisfy the second round's checks, so the log starts
    // empty each time.
    anim_log_lines().clear();
    ActorDef def;
    def.load_from_files(folder.c_str(), "Ghost", 0, animated, &set);
    EXPECT_TRUE(def.loaded) << animated;
    EXPECT_TRUE(log.contains(animated ? "Ghost.AM1" : "Ghost.SMO")) << animated;
    EXPECT_TRUE(log.contains("Error loading 3D Model : ")) << animated;
    ASSERT_TRUE(def.model && def.model->plane) << animated;
    EXPECT_EQ(def.model->plane->vertex_count, 0) << animated;
    EXPECT_EQ(def.model->plane->frame_count, 1) << animated;
    EXPECT_EQ(def.model->animated, 0) << animated;
    EXPECT_TRUE(def.bone_map.empty()) << animated;
  }
  EXPECT_TRUE(boxes.boxes.empty());

  anim_writer::Bytes cut = model_files::skinned(4);
  // This file exists but ends after ten bytes, so the failure comes while reading and not while
  // opening. The result is the same empty model.
  cut.resize(10);
  write_bytes(dir.file("Cut.AM1"), cut);
  ActorDef def;
  def.load_from_files(folder.c_str(), "Cut", 0, 1, &set);
  EXPECT_TRUE(def.loaded);
  EXPECT_EQ(def.model->plane->vertex_count, 0);
  EXPECT_EQ(def.model->bone_tree, nullptr);
}

TEST_F(ActorDefTest, AnEmptySetOrAStaticModelBindsNothing) {
  write_bytes(dir.file("Orc.AM1"), model_files::skinned(4));
  // A set whose load failed is still passed by address: binding has to cope with an empty set as
  // well as with a null one, which is tried below.
  AnimDef missing;
  EXPECT_EQ(missing.load(folder.c_str(), "Nothing"), 0);
  ActorDef unbound;
  unbound.load_from_files(folder.c_str(), "Orc", 0, 1, &missing);
  EXPECT_TRUE(unbound.loaded);
  EXPECT_EQ(unbound.model->bone_tree, nullptr);
  EXPECT_TRUE(unbound.bone_map.empty());
  EXPECT_EQ(unbound.bind_animations(folder.c_str(), "Orc", nullptr), 0);

  model_files::write_static(dir.file("Rock.SMO"), model_files::triangle(4));
  ActorDef rock;
  rock.load_from_files(folder.c_str(), "Rock", 0, 0, &set);
  EXPECT_EQ(rock.model->animated, 0);
  EXPECT_EQ(rock.model->bone_tree, nullptr);
  EXPECT_TRUE(rock.bone_map.empty());
  EXPECT_EQ(rock.material_tracks, 0);
}

TEST_F(ActorDefTest, LoadingIsOnceUntilDeinitAndThePlaneFormHasNoTextureAnimation) {
  model_files::write_static(dir.file("Rock.SMO"), model_files::triangle(4));
  model_files::write_static(dir.file("Hill.SMO"), model_files::triangle(9));
  ActorDef def;
  def.load_from_files(folder.c_str(), "Rock", 0, 0, nullptr);
  Model* first = def.model.get();
  def.load_from_files(folder.c_str(), "Hill", 0, 0, nullptr);
  // The second load is ignored because the definition is already loaded: the same Model object
  // stays, under its first name.
  EXPECT_EQ(def.model.get(), first);
  EXPECT_STREQ(def.model->name, "Rock");
  EXPECT_EQ(def.texture_animation, -1);  // the table has no entry named Rock

  def.deinit();
  EXPECT_FALSE(def.loaded);
  EXPECT_EQ(def.model, nullptr);
  EXPECT_EQ(def.texture_animation, -1);  // kept: not looked up again
  // A second deinit on an emptied definition must do no harm and still leave it ready to load
  // another model.
  def.deinit();
  def.load_from_files(folder.c_str(), "Hill", 0, 0, nullptr);
  EXPECT_STREQ(def.model->name, "Hill");

  ActorDef made;
  auto* plane = new Plane();
  plane->init(1, 0);
  // The fourth number is the radius. The plane is taken over by pointer and not copied, as the
  // comparison below shows.
  const float sphere[4] = {0, 0, 0, 12};
  EXPECT_EQ(made.init_from_plane(plane, sphere), &made);
  EXPECT_TRUE(made.loaded);
  EXPECT_EQ(made.model->plane, plane);
  EXPECT_EQ(made.model->radius, 12.0f);
  EXPECT_EQ(made.texture_animation, 0);
  EXPECT_EQ(made.model->bone_tree, nullptr);
}

}  // namespace QM_FILE_LOCAL

/*
 * Loads models from small files written into a temporary folder and checks what gets attached to
 * them. A load starts from the main file, whose name yields those of the detail levels, the shadow
 * partner and the shadow volume; variants that are absent or unusable are skipped while the main
 * model still loads. Levels and partner share the main plane's frames, which is why frame counts
 * matter throughout. Log lines and error boxes are captured, so that a test can check both what is
 * reported and what stays silent.
 */
#include "Engine/ar3d/Model.h"

#include "AnimLog.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/FixedString.h"
#include "ModelFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace QM_FILE_LOCAL {

using model_files::triangle;
using model_files::write_bytes;
using model_files::write_static;

class ModelTest : public ::testing::Test {
protected:
  // The bone name table is global, so it is filled before each test and emptied again afterwards.
  void SetUp() override { g_bone_names.init(BONE_WELL_KNOWN_NAMES, BONE_WELL_KNOWN_COUNT); }
  void TearDown() override { g_bone_names.deinit(); }
  std::string at(const std::string& name) const { return dir.file(name); }

  AnimLogCapture log;
  ErrorBoxRecorder boxes;
  TempFolder dir;
};

TEST(ModelNames, VariantFilesSitBesideTheMainFileUnderDerivedNames) {
  // The suffix goes before the first "." of the file name, so "Orc.old.AM1" becomes
  // "Orc#4.old.AM1". A name without an extension gets it at the end, and the shadow volume also
  // swaps its extension for ".SMO".
  struct Case {
    const char* path;
    int variant;
    const char* expected;
  } cases[] = {
      {"Orc.AM1", 2, "Orc#2.AM1"},
      {"Orc.AM1", 5, "Orc#5.AM1"},
      {"Orc.AM1", Model::PARTNER, "Orc#S.AM1"},
      {"Orc.AM1", Model::SHADOW_VOLUME, "Orc#V.SMO"},
      {"ASSETS\\ARDUNE\\MODEL\\Tree.SMO", 3, "ASSETS\\ARDUNE\\MODEL\\Tree#3.SMO"},
      // A "." in a folder name is not the extension's.
      {"game.v1/models/Orc.AM1", 2, "game.v1/models/Orc#2.AM1"},
      {"game.v1\\Orc", Model::PARTNER, "game.v1\\Orc#S"},
      {"Orc.old.AM1", 4, "Orc#4.old.AM1"},
  };
  for (const Case& c : cases) {
    FixedString out;
    Model::variant_path(out, c.path, c.variant);
    EXPECT_STREQ(out.text, c.expected) << c.path;
  }
  // The distance follows the argument but does not fall below 1500: 900 is raised to it, while
  // 2000 passes unchanged.
  EXPECT_EQ(Model::lod_distance_for(900.0f), 1500.0f);
  EXPECT_EQ(Model::lod_distance_for(2000.0f), 2000.0f);
}

TEST_F(ModelTest, AnAnimatedOrcTakesItsLevelsPartnerAndShadowVolume) {
  // All six files have the same 16 frames, so every level and the partner can use the frames of
  // the main model.
  for (const char* name : {"Orc.AM1", "Orc#2.AM1", "Orc#3.AM1", "Orc#4.AM1", "Orc#5.AM1", "Orc#S.AM1"})
    write_bytes(at(name), model_files::skinned(16));
  write_static(at("Orc#V.SMO"), triangle(5));
  write_static(at("Orc#V.AM1"), triangle(5));  // the shadow volume is always ".SMO"

  Model m;
  ASSERT_EQ(m.load(at("Orc.AM1").c_str(), 1, 0), 1);
  EXPECT_TRUE(m.loaded);
  EXPECT_STREQ(m.name, "Orc");
  ASSERT_NE(m.plane, nullptr);
  ASSERT_NE(m.skin, nullptr);
  EXPECT_EQ(m.plane->frame_count, 16);
  EXPECT_EQ(m.plane->buffer_mode, 1);
  EXPECT_EQ(m.plane->lod_count, 4);
  // File numbers start at 2 and levels at 1: "Orc#2" is level 1 and sits in lods[0], "Orc#5" is
  // level 4 and sits in lods[3].
  for (int level = 1; level <= 4; ++level) {
    ASSERT_NE(m.plane->lods[level - 1], nullptr) << level;
    EXPECT_EQ(m.plane->lods[level - 1]->frames, m.plane->frames) << "level " << level << " shares the frames";
    EXPECT_NE(m.skin->get_lod(level), nullptr) << level;
  }
  EXPECT_EQ(m.skin->get_lod_count(), 4);
  // Bones 0..15 in use at offset 10: the skin's sphere, and the least level distance.
  EXPECT_NEAR(m.radius, 40.0f, 1e-4f);
  EXPECT_EQ(m.plane->lod_distance, 1500.0f);

  Plane* partner = m.plane->get_shadow_plane();
  ASSERT_NE(partner, nullptr);
  EXPECT_EQ(partner->frames, m.plane->frames);
  EXPECT_NE(m.skin->get_shadow_skin(), nullptr);
  EXPECT_EQ(m.skin->get_shadow_skin()->vertex_count(), 3);

  Plane* volume = m.plane->get_extra_plane();
  ASSERT_NE(volume, nullptr);
  ASSERT_EQ(volume->material_count, 1);
  EXPECT_EQ(volume->materials[0].render_mode, MODEL_SHADOW_RENDER_MODE);
  EXPECT_EQ(volume->materials[0].texture_mode, MODEL_SHADOW_TEXTURE_MODE);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(log.count(), 0u);

  // Loading again changes nothing; deinit frees everything (the sanitizer checks) and allows a
  // new load.
  Plane* first = m.plane;
  // Returns 1 although no such file exists, because a loaded model keeps what it has.
  EXPECT_EQ(m.load(at("Nothing.AM1").c_str(), 1, 0), 1);
  EXPECT_EQ(m.plane, first);
  m.deinit();
  EXPECT_FALSE(m.loaded);
  EXPECT_EQ(m.plane, nullptr);
  EXPECT_EQ(m.skin, nullptr);
  // A second deinit on an empty model must do no harm.
  m.deinit();
  ASSERT_EQ(m.load(at("Orc#2.AM1").c_str(), 1, 0), 1);
  EXPECT_STREQ(m.name, "Orc#2");
  // With "Orc#2" as the main name, the level files would be called "Orc#2#2" and so on. None
  // exist, so the files of the first load are not picked up.
  EXPECT_EQ(m.plane->lod_count, 0);
}

TEST_F(ModelTest, AStaticTreeInstallsTheLevelsPresentAndCountsThem) {
  write_static(at("Tree.SMO"), {{-10, 0, 0}, {10, 0, 0}, {0, 30, 4}});
  write_static(at("Tree#3.SMO"), triangle(3));
  write_static(at("Tree#V.SMO"), triangle(3));
  Model m;
  ASSERT_EQ(m.load(at("Tree.SMO").c_str(), 0, 0), 1);
  EXPECT_EQ(m.skin, nullptr);
  EXPECT_EQ(m.plane->buffer_mode, 0);
  // The count is the number of levels present, not the highest index. Only "Tree#3" exists, so
  // lods[1] is set and lods[0] is null; code that walks the levels has to test each entry instead
  // of stopping at the count.
  EXPECT_EQ(m.plane->lod_count, 1);
  EXPECT_EQ(m.plane->lods[0], nullptr);
  ASSERT_NE(m.plane->lods[1], nullptr);
  EXPECT_EQ(m.plane->lods[1]->frames, m.plane->frames);
  EXPECT_EQ(m.plane->get_shadow_plane(), nullptr);
  ASSERT_NE(m.plane->get_extra_plane(), nullptr);
  EXPECT_EQ(m.plane->get_extra_plane()->changed, 0);
  // The box around the corners is (-10, 0, 0)..(10, 30, 4): centre (0, 15, 2), and the
  // farthest corner lies sqrt(10^2 + 15^2 + 2^2) away.
  EXPECT_NEAR(m.centre.x, 0.0f, 1e-5f);
  EXPECT_NEAR(m.centre.y, 15.0f, 1e-5f);
  EXPECT_NEAR(m.centre.z, 2.0f, 1e-5f);
  EXPECT_NEAR(m.radius, std::sqrt(100.0f + 225.0f + 4.0f), 1e-4f);
  EXPECT_EQ(log.count(), 0u);
}

TEST_F(ModelTest, AShadowVolumeOfTwoMaterialsIsReportedInABoxAndStillUsed) {
  write_static(at("Hut.SMO"), triangle(3));
  // Six corners make two triangles, each with a material of its own, where a shadow volume should
  // have one.
  write_static(at("Hut#V.SMO"), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 2);
  Model m;
  ASSERT_EQ(m.load(at("Hut.SMO").c_str(), 0, 0), 1);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("does not have exactly 1 material"), std::string::npos);
  ASSERT_NE(m.plane->get_extra_plane(), nullptr);
  // Despite the report, the shadow render mode is applied to both materials, not just the first.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(m.plane->get_extra_plane()->materials[i].render_mode, 19);
}

TEST_F(ModelTest, AdoptedPlanesTakeTheGivenSphereOrComputeOne) {
  Model empty;
  auto* p = new Plane();
  p->init(1, 0);
  empty.init_from_plane(p, nullptr);
  EXPECT_TRUE(empty.loaded);
  EXPECT_EQ(empty.animated, 0);
  // Without a given sphere one is computed, and a plane with no vertices gives radius 0 at the
  // origin.
  EXPECT_EQ(empty.radius, 0.0f);
  EXPECT_EQ(empty.centre.x, 0.0f);

  Model given;
  auto* q = new Plane();
  q->init(1, 0);
  // The order is centre x, y, z and then the radius.
  const float sphere[4] = {1, 2, 3, 4};
  given.init_from_plane(q, sphere);
  EXPECT_EQ(given.centre.z, 3.0f);
  EXPECT_EQ(given.radius, 4.0f);
  // A loaded model ignores another adoption, so the null plane does not replace the one it holds.
  given.init_from_plane(nullptr, nullptr);  // loaded: nothing
  EXPECT_EQ(given.plane, q);
}

TEST_F(ModelTest, BoneTreesAreCopiedOnlyForAMatchingFrameCountAndLinkTheFrames) {
  write_bytes(at("Wolf.AM1"), model_files::skinned(3));
  Model m;
  ASSERT_EQ(m.load(at("Wolf.AM1").c_str(), 1, 0), 1);
  BoneTree four, three;
  four.init(4);
  // Four bones against three frames: the copy is refused and the model is left without a tree.
  EXPECT_EQ(m.copy_bone_tree(four), 0);
  EXPECT_EQ(m.bone_tree, nullptr);
  three.init(3);
  // A chain: bone 0 hangs on the root, 1 on 0 and 2 on 1. After linking, the frames follow the
  // same chain, and frame 0 has no parent.
  three.set_parent(0, BONE_ROOT);
  three.set_parent(1, 0);
  three.set_parent(2, 1);
  ASSERT_EQ(m.copy_bone_tree(three), 1);
  EXPECT_EQ(m.link_frames(), 1);
  EXPECT_EQ(m.plane->get_frame(0)->get_parent(), nullptr);
  EXPECT_EQ(m.plane->get_frame(1)->get_parent(), m.plane->get_frame(0));
  EXPECT_EQ(m.plane->get_frame(2)->get_parent(), m.plane->get_frame(1));

  // A tree of its own with more bones than frames links only the frames there are.
  Model n;
  ASSERT_EQ(n.load(at("Wolf.AM1").c_str(), 1, 0), 1);
  // Each entry lists the bone's children: 0 has 5, and 5 has 1. The highest index is 5, so the
  // tree has six bones although the model has three frames.
  write_bytes(at("Wolf.AM3"), anim_writer::bone_file({{0, "a", {5}}, {5, "b", {1}}}));
  ASSERT_EQ(n.load_bone_tree(at("Wolf.AM3").c_str()), 1);
  EXPECT_EQ(n.bone_tree->bone_count(), 6);
  n.link_frames();
  EXPECT_EQ(n.plane->get_frame(1)->get_parent(), nullptr);  // its parent, bone 5, has no frame
  EXPECT_EQ(n.load_bone_tree(at("None.AM3").c_str()), 0);
}

TEST_F(ModelTest, DamagedFilesAreReportedAndLoseNothing) {
  anim_writer::Bytes cut = model_files::skinned(4);
  // Seven bytes less ends the file inside the offset of the last corner, after all the counts have
  // been read as valid.
  cut.resize(cut.size() - 7);
  write_bytes(at("Cut.AM1"), cut);
  write_bytes(at("Empty.AM1"), {});

  struct Case {
    const char* what;
    const char* file;
    int16_t animated;
  } cases[] = {
      {"a cut skinned section", "Cut.AM1", 1},
      {"an empty file", "Empty.AM1", 1},
      {"a skinned section read as static", "Cut.AM1", 0},
      {"no file at all", "Missing.SMO", 0},
  };
  for (const Case& c : cases) {
    // The captured lines are shared by all cases; clearing them makes each case produce its own
    // error line.
    anim_log_lines().clear();
    Model m;
    EXPECT_EQ(m.load(at(c.file).c_str(), c.animated, 0), 0) << c.what;
    EXPECT_FALSE(m.loaded) << c.what;
    EXPECT_EQ(m.plane, nullptr) << c.what;
    EXPECT_EQ(m.skin, nullptr) << c.what;
    EXPECT_TRUE(log.contains("Error loading 3D Model : ")) << c.what;
  }

  // Variants that cannot be read, or that would share frames they do not have, are left out.
  write_bytes(at("Orc.AM1"), model_files::skinned(4));
  write_bytes(at("Orc#2.AM1"), cut);
  // The main model has 4 frames. Nine here and five in the partner exceed that and are refused, as
  // their bones would point past the shared frames; the two frames of "Orc#4" fit.
  write_bytes(at("Orc#3.AM1"), model_files::skinned(9));
  write_bytes(at("Orc#4.AM1"), model_files::skinned(2));
  write_bytes(at("Orc#S.AM1"), model_files::skinned(5));
  write_bytes(at("Orc#V.SMO"), cut);
  anim_log_lines().clear();
  Model m;
  ASSERT_EQ(m.load(at("Orc.AM1").c_str(), 1, 0), 1);
  // Only "Orc#4" survives, so the count is 1 while the level sits in lods[2].
  EXPECT_EQ(m.plane->lod_count, 1);
  EXPECT_EQ(m.plane->lods[0], nullptr);
  EXPECT_EQ(m.plane->lods[1], nullptr);
  ASSERT_NE(m.plane->lods[2], nullptr);
  EXPECT_EQ(m.skin->get_lod(1), nullptr);
  EXPECT_EQ(m.skin->get_lod(2), nullptr);
  EXPECT_EQ(m.plane->get_shadow_plane(), nullptr);
  EXPECT_EQ(m.skin->get_shadow_skin(), nullptr);
  EXPECT_EQ(m.plane->get_extra_plane(), nullptr);
  EXPECT_TRUE(log.contains("more than the 4 of the main model"));
}

}  // namespace QM_FILE_LOCAL

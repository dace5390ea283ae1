// The animation conversion tool: folder mode (with and without sub-folders, up-to-date copies
// left alone, damaged sets passed over), library mode over a pair of resource libraries, and its
// command line's usage errors. Processed copies are read back with the engine's reader.
#include "tools/animconv/AnimConv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/FileMem.h"
#include "TempFolder.h"
#include "tools/ResArchive/ResArchiveWriter.h"
#include "tools/modeltool/SkinnedModel.h"

namespace QM_FILE_LOCAL {

using modeltool::Matrix;

std::string as_text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }
std::vector<unsigned char> as_bytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

// Two bones, the second a child of the first one unit above it; both move up by `lift` over the
// set. Keys are model-space poses, so the child's key is relative only once the tree is applied.
std::string anim_set(float lift) {
  modeltool::AnimSetOut set;
  set.actions.push_back({"WALK", 0, 1000, {}});
  set.actions.push_back({"IDLE", 1000, 2000, {0x01}});
  for (float joint : {0.0f, 1.0f}) {
    std::vector<modeltool::AnimKeyOut> track;
    track.push_back({0.0f, Matrix::translation({0, 0, joint})});
    track.push_back({2000.0f, Matrix::translation({0, 0, joint + lift})});
    set.tracks.push_back(track);
  }
  set.markers.push_back({300.0f, 1, "dust", 2});
  set.material_tracks.push_back({{{0, 1, 0.5f, 0.25f}}, {{0, 0.75f}}});
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(modeltool::write_anim_set(set, &out, &error)) << error;
  return as_text(out);
}

std::string bone_tree() {
  modeltool::Skeleton s;
  s.push_back({"Bip01 Pelvis", -1, {0, 0, 0}});
  s.push_back({"Bip01 head", 0, {0, 0, 1}});
  return as_text(modeltool::write_bone_tree(s));
}

class AnimConvTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(folder.Path().empty());
    g_bone_names.init(BONE_WELL_KNOWN_NAMES, BONE_WELL_KNOWN_COUNT);
  }
  void TearDown() override {
    g_bone_names.deinit();
    anim_file::log_output = nullptr;
  }
  // Runs the tool's command line; its error output is kept in `err`.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "animconv");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    testing::internal::CaptureStderr();
    const int rc = animation_tool_main(static_cast<int>(argv.size()), argv.data());
    err = testing::internal::GetCapturedStderr();
    return rc;
  }
  // The processed copy read back; false when it is not there or does not read.
  bool read_back(const std::string& relative, AnimDef* set) {
    if (!folder.Exists(relative)) return false;
    const std::string bytes = folder.Read(relative);
    FileMem f;
    if (!f.open_memory(bytes.data(), static_cast<int>(bytes.size()), 0)) return false;
    return set->parse_source(&f) == 1;
  }
  void set_age(const std::string& relative, time_t when) {
    utimbuf t{when, when};
    ASSERT_EQ(utime((folder.Path() + "/" + relative).c_str(), &t), 0);
  }

  TempFolder folder;
  CurrentFolder here{folder.Path()};
  ErrorBoxRecorder boxes;
  std::string err;
};

// The child bone's second key: one unit up in model space, relative to its parent it stays at
// the joint offset (both bones rise together).
float child_rise(const AnimDef& set) { return set.tracks[1].keys[1].translation.z; }

TEST_F(AnimConvTest, WithoutArgumentsEverySetOfTheCurrentFolderGetsItsProcessedCopy) {
  folder.MakeFile("Knight.AM2", anim_set(3.0f));
  folder.MakeFile("Knight.AM3", bone_tree());
  folder.MakeFile("Crate.am2", anim_set(5.0f));  // no bone tree: tracks stay as stored
  folder.MakeFile("Broken.AM2", anim_set(1.0f).substr(0, 40));
  folder.MakeFile("Sub/Deep.AM2", anim_set(1.0f));

  EXPECT_EQ(run({}), 0);
  AnimDef knight, crate, stored;
  ASSERT_TRUE(read_back("Knight.AMT", &knight));
  ASSERT_TRUE(read_back("Crate.AMT", &crate));
  EXPECT_FALSE(folder.Exists("Broken.AMT")) << "a damaged set is passed over";
  EXPECT_NE(err.find("Broken"), std::string::npos) << "and reported: " << err;
  EXPECT_EQ(err.find("cannot write"), std::string::npos) << err;
  EXPECT_FALSE(folder.Exists("Sub/Deep.AMT")) << "no sub-folders without -s";

  // The copy holds the set as loading leaves it: relative tracks, everything else as stored.
  AnimDef loaded;
  ASSERT_TRUE(loaded.load("", "Knight"));
  ASSERT_EQ(knight.tracks.size(), 2u);
  EXPECT_NEAR(child_rise(knight), child_rise(loaded), 1e-5f);
  EXPECT_NEAR(child_rise(knight), 1.0f, 1e-5f);
  EXPECT_NEAR(child_rise(crate), 6.0f, 1e-5f);
  ASSERT_EQ(knight.actions.size(), 2u);
  EXPECT_STREQ(knight.actions[1].action_id, "IDLE");
  EXPECT_EQ(knight.actions[1].start_time, 1000.0f);
  EXPECT_EQ(knight.actions[1].masked, 1);
  EXPECT_EQ(knight.actions[1].bone_mask[0], 0x01);
  EXPECT_EQ(knight.actions[0].masked, 0);
  ASSERT_EQ(knight.markers.size(), 1u);
  EXPECT_STREQ(knight.markers[0].script, "dust");
  EXPECT_EQ(knight.markers[0].track, 1);
  EXPECT_EQ(knight.markers[0].mode, 2);
  ASSERT_EQ(knight.alpha_tracks.size(), 1u);
  EXPECT_EQ(knight.alpha_tracks[0].keys[0].alpha, 0.75f);
  EXPECT_EQ(knight.colour_tracks[0].keys[0].blue, 0.25f);
}

TEST_F(AnimConvTest, ACopyNewerThanItsSourcesIsLeftAndAnOlderOneRebuilt) {
  folder.MakeFile("Knight.AM2", anim_set(3.0f));
  folder.MakeFile("Knight.AM3", bone_tree());
  const time_t now = std::time(nullptr);
  set_age("Knight.AM2", now - 100);
  set_age("Knight.AM3", now - 100);
  folder.MakeFile("Knight.AMT", "kept");
  set_age("Knight.AMT", now - 50);
  EXPECT_EQ(run({"*.AM2"}), 0);
  EXPECT_EQ(folder.Read("Knight.AMT"), "kept");

  set_age("Knight.AM3", now - 10);  // the bone tree changed since
  EXPECT_EQ(run({"*.AM2"}), 0);
  AnimDef copy;
  EXPECT_TRUE(read_back("Knight.AMT", &copy));
}

TEST_F(AnimConvTest, DashSSearchesEverySubFolderOfThePatternsFolderRecursively) {
  for (const char* f : {"Anims/Top.AM2", "Anims/Units/Walker.AM2", "Anims/Units/Heavy/Ogre.AM2", "Other/Not.AM2"})
    folder.MakeFile(f, anim_set(1.0f));
  // The pattern is matched without regard to case, with either separator.
  EXPECT_EQ(run({"-s", "anims\\*.am2", "-d5", "-q1", "-t2"}), 0);
  for (const char* f : {"Anims/Top.AMT", "Anims/Units/Walker.AMT", "Anims/Units/Heavy/Ogre.AMT"})
    EXPECT_TRUE(folder.Exists(f)) << f;
  EXPECT_FALSE(folder.Exists("Other/Not.AMT"));
  EXPECT_EQ(convert_animation_folder("Nothing/*.AM2", 1), 0) << "a folder that is not there is skipped";
}

TEST_F(AnimConvTest, SubFoldersWhosePathWouldPassTheLimitAreLeftOut) {
  // "Top/" + 130 + "/" + 130 + "/*.AM2" is 271 characters; the nearer folder's are 141.
  const std::string a(130, 'a'), b(130, 'b');
  folder.MakeFile("Top/" + a + "/Near.AM2", anim_set(1.0f));
  folder.MakeFile("Top/" + a + "/" + b + "/Far.AM2", anim_set(1.0f));
  EXPECT_EQ(run({"-s", "Top/*.AM2"}), 0);
  EXPECT_TRUE(folder.Exists("Top/" + a + "/Near.AMT"));
  EXPECT_FALSE(folder.Exists("Top/" + a + "/" + b + "/Far.AMT"));
  EXPECT_NE(err.find("path too long"), std::string::npos) << err;
}

TEST_F(AnimConvTest, LibraryModeWritesEveryEntrysCopyBesideTheFirstLibrary) {
  std::string error;
  folder.MakeFolders("Libs");
  folder.MakeFolders("Bones");
  ASSERT_TRUE(res_archive::write_file(res_archive::Format::Reslx,
                                      {{"Knight", as_bytes(anim_set(3.0f))},
                                       {"Crate", as_bytes(anim_set(5.0f))},
                                       {"Broken", as_bytes(anim_set(1.0f).substr(0, 30))}},
                                      folder.Path() + "/Libs/anims.res", &error))
      << error;
  ASSERT_TRUE(res_archive::write_file(res_archive::Format::Reslx, {{"Knight", as_bytes(bone_tree())}},
                                      folder.Path() + "/Bones/bones.res", &error))
      << error;

  EXPECT_EQ(run({"-L", "Libs/anims.res", "-d7", "Bones/bones.res"}), 0) << err;
  AnimDef knight, crate;
  ASSERT_TRUE(read_back("Libs/Knight.AMT", &knight));
  ASSERT_TRUE(read_back("Libs/Crate.AMT", &crate));
  EXPECT_NEAR(child_rise(knight), 1.0f, 1e-5f) << "made relative with the bone library's entry";
  EXPECT_NEAR(child_rise(crate), 6.0f, 1e-5f) << "no bone entry: the tracks as stored";
  EXPECT_FALSE(folder.Exists("Libs/Broken.AMT"));
  EXPECT_NE(err.find("Broken"), std::string::npos) << err;
  const std::string first = folder.Read("Libs/Knight.AMT");
  EXPECT_EQ(run({"-L", "Libs/anims.res", "Bones/bones.res"}), 0);
  EXPECT_EQ(folder.Read("Libs/Knight.AMT"), first) << "-d changes nothing";
}

TEST_F(AnimConvTest, UsageErrorsPrintTheUsageAndGiveOne) {
  const std::string long_path(300, 'x');
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"-L"}, "please specify am2 and am3 resource files"},
      {{"-L", "anims.res"}, "please specify am2 and am3 resource files"},
      {{long_path}, "path too long"},
      {{"-L", "anims.res", long_path}, "path too long"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), 1) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("usage:"), std::string::npos) << err;
  }
  EXPECT_TRUE(boxes.boxes.empty()) << "the tool ends no program through a box";
  // Libraries that are not there: a clear error and a failure, nothing written.
  EXPECT_EQ(run({"-L", "none.res", "nobones.res"}), 1);
  EXPECT_NE(err.find("none.res"), std::string::npos) << err;
}

}  // namespace QM_FILE_LOCAL

// The model tool's animated models read back through the engine: skinned sections with their
// influences, bone trees with the table's names, animation sets with their blocks; and every
// model the demo game data names, static or animated, loads from the tool's game folder without
// a report line.
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/FileMem.h"
#include "TempFolder.h"
#include "tools/modeltool/SkinnedModel.h"
#include "ReaderReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

using modeltool::Figure;

// Writes skinned meshes, bone trees and animation sets with the model tool and reads them back
// through the engine's own readers, comparing both sides. The early tests pass bytes in memory
// through FileMem; later ones generate a game folder once, share it through game_folder(), and
// load from it the models the game data names. The fixture collects reader, texture and error-box
// reports, and this list holds the texture lines. It is a function static, so it outlives each
// test and has to be cleared before the next one starts.
std::vector<std::string>& texture_lines() {
  static std::vector<std::string> l;
  return l;
}

// GoogleTest builds a new fixture for each test, so the members install their recording before
// SetUp and drop it after TearDown. SetUp adds the texture log and the bone name table, which the
// readers need in place before a test body runs.
class SkinnedModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    texture_lines().clear();
    TextureManager::log_output = [](const char* line) { texture_lines().push_back(line); };
    g_bone_names.init(BONE_WELL_KNOWN_NAMES, BONE_WELL_KNOWN_COUNT);
  }
  void TearDown() override {
    g_bone_names.deinit();
    TextureManager::log_output = nullptr;
  }
  ReaderReports reports;
  ErrorBoxRecorder boxes;
};

// Returns the file it was given, so that opening can be nested in the reader's argument while the
// caller still holds f and can ask tell() how far the read went. The callers keep both f and bytes
// alive through the read.
FileMem* open_bytes(FileMem& f, const std::vector<uint8_t>& bytes) {
  f.open_memory(bytes.data(), static_cast<int>(bytes.size()));
  return &f;
}

TEST_F(SkinnedModelTest, SkinnedSectionsReadBackWithTheirInfluencesAndBounds) {
  for (int32_t version : {500, 501}) {
    for (Figure figure : {Figure::Soldier, Figure::Flyer, Figure::Caster}) {
      const modeltool::SkinnedMesh mesh = modeltool::build_figure(figure, {0.5f, 0.4f, 0.3f}, 0, "");
      std::vector<uint8_t> bytes;
      std::string error;
      ASSERT_TRUE(modeltool::write_skinned_section(mesh, version, &bytes, &error)) << error;
      Plane plane;
      plane.init(1, 0);
      SkinMesh skin;
      FileMem f;
      ASSERT_EQ(plane.read_skinned_mesh(open_bytes(f, bytes), &skin, 0, 0), 1) << version;
      EXPECT_EQ(f.tell(), static_cast<int>(bytes.size())) << "the whole section is read";
      EXPECT_EQ(plane.frame_count, 16);
      size_t vertices = 0, triangles = 0, blended = 0;
      for (const modeltool::SkinnedMaterial& m : mesh.materials) {
        for (const modeltool::SkinnedVertex& v : m.vertices) {
          // The reader numbers vertices straight through the section, so the index runs on across
          // materials: if the first material has 10 vertices, the second one's first vertex is
          // number 10.
          const SkinVertex* sv = skin.vertex(static_cast<int32_t>(vertices++));
          ASSERT_NE(sv, nullptr);
          ASSERT_EQ(sv->count, v.count);
          // The comparison adds 1 for a vertex with more than one influence, which proves below
          // that the figure has blended joints to test at all.
          blended += v.count > 1;
          for (int k = 0; k < v.count; ++k) {
            EXPECT_EQ(sv->influence[k].bone, v.influence[k].bone);
            EXPECT_NEAR(sv->influence[k].weight, v.influence[k].weight, 1e-5f);
            EXPECT_FLOAT_EQ(sv->influence[k].position.z, v.influence[k].offset.z);
          }
        }
        // The writer's side lists three indices per triangle, while the section stores strips;
        // equal totals show that no triangle was lost or added on the way.
        triangles += m.triangles.size() / 3;
      }
      EXPECT_GT(blended, 0u) << "joints bend with two bones";
      EXPECT_EQ(skin.vertex_count(), static_cast<int32_t>(vertices));
      EXPECT_EQ(static_cast<size_t>(plane.triangle_count), triangles) << "the strips give back every triangle";
      EXPECT_EQ(skin.bone_count(), 16);
      EXPECT_NEAR(skin.get_radius(), mesh.radius, 1e-3f);
      EXPECT_NEAR(skin.get_centre().z, mesh.centre.z, 1e-3f);
      EXPECT_GT(mesh.radius, 14.0f);
      plane.destroy();
    }
  }
  // GoogleTest evaluates the streamed message only when the check fails, so front() is reached
  // only when there is a line to show.
  EXPECT_TRUE(ReaderReports::Lines().empty()) << ReaderReports::Lines().front();
}

TEST_F(SkinnedModelTest, TheWriterRefusesWhatNoSectionHolds) {
  modeltool::SkinnedMesh mesh = modeltool::build_figure(Figure::Soldier, {1, 1, 1}, 1, "");
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(modeltool::write_skinned_section(mesh, 50, &bytes, &error));
  // With 15 frames the valid bones are 0 to 14, so a vertex tied to bone 15 has nothing to refer
  // to.
  mesh.frame_count = 15;  // the right foot has no frame
  EXPECT_FALSE(modeltool::write_skinned_section(mesh, 500, &bytes, &error));
  EXPECT_NE(error.find("bone"), std::string::npos);
  // The frame count is put back first, so that the next refusal can come only from the vertex that
  // claims five influences.
  mesh.frame_count = 16;
  mesh.materials[0].vertices[0].count = 5;
  EXPECT_FALSE(modeltool::write_skinned_section(mesh, 500, &bytes, &error));
}

TEST_F(SkinnedModelTest, TheFiguresBonesUseTheTablesNamesAndHierarchy) {
  const std::vector<uint8_t> bytes = modeltool::write_bone_tree(modeltool::figure_skeleton());
  BoneTree tree;
  FileMem f;
  ASSERT_EQ(tree.read(open_bytes(f, bytes)), 1);
  EXPECT_EQ(f.tell(), static_cast<int>(bytes.size()));
  ASSERT_EQ(tree.bone_count(), 16);
  // The names differ in letter case on purpose of the check: the lookup has to ignore case. The
  // parents are bone indices within the tree, except for the pelvis, whose parent is the root
  // marker.
  struct Case {
    const char* name;
    int32_t id, parent;
  } cases[] = {{"BIP01 HEAD", BONE_ID_HEAD, 2},
               {"bip01 r hand", BONE_ID_RIGHT_HAND, 8},
               {"Bip01 L Hand", BONE_ID_LEFT_HAND, 5},
               {"Bip01 Pelvis", BONE_ID_PELVIS, BONE_ROOT}};
  for (const Case& c : cases) {
    const int32_t bone = tree.find_bone_by_name(c.name);
    ASSERT_NE(bone, BONE_NONE) << c.name;
    EXPECT_EQ(tree.get_name_id(bone), c.id) << c.name;
    EXPECT_EQ(tree.get_parent(bone), c.parent) << c.name;
  }
  // Everything hangs from the pelvis: one top-level bone.
  int top = 0;
  for (int32_t b = 0; b < tree.bone_count(); ++b) top += tree.get_parent(b) == BONE_ROOT;
  EXPECT_EQ(top, 1);
}

modeltool::Matrix at(float x, float y, float z) { return modeltool::Matrix::translation({x, y, z}); }

TEST_F(SkinnedModelTest, AnimationSetsReadBackActionsKeysMarkersMasksAndMaterialTracks) {
  modeltool::AnimSetOut set;
  // Only the second action carries a mask. Its byte 0x02 has bit 1 set and bit 0 clear, so track 1
  // moves and track 0 does not; an empty mask reads back as an unmasked action.
  set.actions = {{"walk", 0, 400, {}}, {"Attack", 500, 900, {0x02}}, {"idle", 1000, 1500, {}}};
  set.tracks = {{{0, at(1, 2, 3)}, {400, at(4, 5, 6)}},
                {{0, modeltool::Matrix::rotation(0, 0, 1.5707964f) * at(0, 0, 7)}}};
  // One entry per material, each with colour keys first and alpha keys second. The first material
  // has only a colour key and the second only alpha keys, so a reader that mixed up the two lists
  // or the materials would show below.
  set.material_tracks = {{{{0, 1, 0.5f, 0.25f}}, {}}, {{}, {{0, 0.5f}, {100, 1}}}};
  // Track -1 ties a marker to no bone and reads back as BONE_NONE; the second marker belongs to
  // track 1.
  set.markers = {{100, -1, "dust", 1}, {600, 1, "sparks", 0}};
  set.bare_tags = {7};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(modeltool::write_anim_set(set, &bytes, &error)) << error;

  AnimDef def;
  FileMem f;
  ASSERT_EQ(def.parse_source(open_bytes(f, bytes)), 1);
  EXPECT_EQ(f.tell(), static_cast<int>(bytes.size()));
  // A set parsed from a source is sorted here before its first lookup by name; the sets read with
  // load() further down are searched without this step.
  def.sort_actions();
  ASSERT_EQ(def.action_count, 3);
  // The action was written as "Attack" and is found as "ATTACK", so action names match without
  // regard to case.
  const AnimAction* attack = def.get_action(def.find_action("ATTACK"));
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->start_time, 500.0f);
  EXPECT_EQ(attack->end_time, 900.0f);
  EXPECT_TRUE(attack->moves_track(1));
  EXPECT_FALSE(attack->moves_track(0));
  EXPECT_FALSE(def.get_action(def.find_action("walk"))->masked);
  ASSERT_EQ(def.tracks[0].key_count(), 2);
  EXPECT_EQ(def.tracks[0].keys[1].time, 400.0f);
  EXPECT_EQ(def.tracks[0].keys[1].translation.y, 5.0f);
  // A quarter turn about z: the quaternion (0, 0, sin 45, cos 45) up to its sign.
  EXPECT_NEAR(std::fabs(def.tracks[1].keys[0].rotation.z), 0.7071f, 1e-4f);
  EXPECT_NEAR(def.tracks[1].keys[0].translation.z, 7.0f, 1e-5f);
  ASSERT_EQ(def.markers.size(), 2u);
  EXPECT_EQ(def.markers[0].track, BONE_NONE);
  EXPECT_STREQ(def.markers[1].script, "sparks");
  EXPECT_EQ(def.material_track_count, 2);
  // The alpha list has an entry for each material even where it has no keys, which keeps the index
  // equal to the material's number.
  ASSERT_EQ(def.alpha_tracks.size(), 2u);
  EXPECT_EQ(def.alpha_tracks[1].keys.size(), 2u);
  EXPECT_EQ(def.colour_tracks[0].keys[0].green, 0.5f);

  // Each entry breaks one limit and leaves the other lists empty, in the order actions, tracks,
  // material tracks, markers, bare tags. That way a refusal can be put down to the one value named
  // in what.
  struct Bad {
    const char* what;
    modeltool::AnimSetOut set;
  } bad[] = {
      {"mask of five bytes", {{{"walk", 0, 1, {1, 2, 3, 4, 5}}}, {}, {}, {}, {}}},
      {"ACTION_ID of 51 characters", {{{std::string(51, 'a'), 0, 1, {}}}, {}, {}, {}, {}}},
      {"script name of 51 characters", {{}, {}, {}, {{0, -1, std::string(51, 's'), 0}}, {}}},
      {"bare tag 2", {{}, {}, {}, {}, {2}}},
  };
  for (const Bad& b : bad) EXPECT_FALSE(modeltool::write_anim_set(b.set, &bytes, &error)) << b.what;
}

// The keys hold model-space matrices: a key's translation is where the bone's joint stands.
TEST_F(SkinnedModelTest, FigureActionsStartAtRestAndDeathEndsOnTheGround) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(modeltool::write_anim_set(modeltool::animate_figure(Figure::Soldier), &bytes, nullptr));
  AnimDef def;
  FileMem f;
  ASSERT_EQ(def.parse_source(open_bytes(f, bytes)), 1);
  def.sort_actions();
  const modeltool::Skeleton& skeleton = modeltool::figure_skeleton();
  // One track per bone, in the skeleton's order, is what lets the code below use a skeleton index
  // as a track index.
  ASSERT_EQ(def.track_count, static_cast<int32_t>(skeleton.size()));
  // Starting below zero lets the first action begin at time 0 under the strict comparison. The
  // loop also demands that UNIT_ACTIONS lists the actions in the order of their times.
  float previous_end = -1;
  for (const char* id : modeltool::UNIT_ACTIONS) {
    const AnimAction* a = def.get_action(def.find_action(id));
    ASSERT_NE(a, nullptr) << id;
    EXPECT_GT(a->start_time, previous_end) << id << ": actions do not overlap";
    previous_end = a->end_time;
  }
  // Finds a key by exact float equality, so it relies on keys being stored at precisely an
  // action's start or end time. It returns null when there is none, and the callers assert on that
  // before reading the key.
  auto key_at = [&](size_t bone, float time) -> const AnimKey* {
    for (const AnimKey& k : def.tracks[bone].keys)
      if (k.time == time) return &k;
    return nullptr;
  };
  const float idle = def.get_action(def.find_action("idle"))->start_time;
  for (size_t b = 0; b < skeleton.size(); ++b) {
    const AnimKey* k = key_at(b, idle);
    ASSERT_NE(k, nullptr);
    EXPECT_NEAR(k->translation.x, skeleton[b].joint.x, 1e-4f) << skeleton[b].name;
    EXPECT_NEAR(k->translation.z, skeleton[b].joint.z, 1e-4f) << skeleton[b].name;
    // A rotation quaternion with w of 1 or -1 is no rotation at all, since q and -q turn the same
    // way; hence the absolute value.
    EXPECT_NEAR(std::fabs(k->rotation.w), 1.0f, 1e-4f) << skeleton[b].name;
  }
  const AnimAction* death = def.get_action(def.find_action("death"));
  const AnimKey* head = key_at(3, death->end_time);
  ASSERT_NE(head, nullptr);
  EXPECT_LT(head->translation.z, 6.0f) << "the head lies on the ground";
  EXPECT_GT(head->translation.y, 8.0f) << "the figure falls on its back";
}

// Every figure, posed by every key of every action, stays on or above the ground and keeps its
// shape together: its skin offsets and its keys agree on where each joint is.
TEST_F(SkinnedModelTest, EveryPoseOfEveryFigureStaysAboveTheGround) {
  for (Figure figure :
       {Figure::Soldier, Figure::Archer, Figure::Rider, Figure::Flyer, Figure::Brute, Figure::Caster, Figure::Beast}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(modeltool::write_anim_set(modeltool::animate_figure(figure), &bytes, nullptr));
    AnimDef def;
    FileMem f;
    ASSERT_EQ(def.parse_source(open_bytes(f, bytes)), 1);
    const modeltool::SkinnedMesh mesh = modeltool::build_figure(figure, {1, 1, 1}, 0, "");
    // Track 0 sets the number of poses for the whole figure. Every other track must have at least
    // as many keys, with key k at the same moment, because one index picks the key in all of them.
    const size_t keys = def.tracks[0].keys.size();
    for (size_t k = 0; k < keys; ++k) {
      std::vector<D3DMATRIX> pose(static_cast<size_t>(def.track_count));
      // Builds the pose as one matrix per bone, so a vertex can look up its influences by bone
      // index.
      for (size_t b = 0; b < pose.size(); ++b) def.tracks[b].keys[k].to_matrix(pose[b]);
      float low = 1e9f, far = 0;
      int lowbone = -1;
      for (const modeltool::SkinnedMaterial& m : mesh.materials)
        for (const modeltool::SkinnedVertex& v : m.vertices) {
          float p[3] = {0, 0, 0};
          for (int i = 0; i < v.count; ++i) {
            const modeltool::Influence& in = v.influence[i];
            const D3DMATRIX& x = pose[static_cast<size_t>(in.bone)];
            const float o[3] = {in.offset.x, in.offset.y, in.offset.z};
            // Points are row vectors here, with the translation in row 3. An offset of (0, 0, 2)
            // under an unrotated key at (1, 2, 3) lands on (1, 2, 5); with two influences each
            // result counts by its weight.
            for (int c = 0; c < 3; ++c)
              p[c] += in.weight * (o[0] * x.m[0][c] + o[1] * x.m[1][c] + o[2] * x.m[2][c] + x.m[3][c]);
          }
          // The bone has to be noted before low is updated, since afterwards p[2] could no longer
          // be less than low and the failure message would name no bone.
          if (p[2] < low) lowbone = v.influence[0].bone;
          low = std::min(low, p[2]);
          // The distance is taken from a point 14 units above the origin, not from the ground. A
          // vertex at (3, 0, 18) is 5 away, from sqrt(9 + 0 + 16).
          far = std::max(far, std::sqrt(p[0] * p[0] + p[1] * p[1] + (p[2] - 14) * (p[2] - 14)));
        }
      const float time = def.tracks[0].keys[k].time;
      // A vertex may dip up to 1.5 units below zero before the pose counts as sunk. The second
      // check catches a limb thrown far off when skin offsets and keys disagree.
      EXPECT_GT(low, -1.5f) << static_cast<int>(figure) << " at " << time << " bone " << lowbone;
      EXPECT_LT(far, 2 * mesh.radius) << static_cast<int>(figure) << " at " << time;
    }
  }
}

// --- The game folder

struct Named {
  // One display element of the game data. The actions are the values of its filled action slots,
  // not the slot names, so walk="run" contributes "run".
  std::string element, model, anim, dir;
  std::vector<std::string> actions;
};

std::vector<Named> game_data_displays() {
  std::vector<Named> out;
  // Without the variable the list comes back empty, and the caller's assertion turns that into a
  // failure instead of a loop over nothing.
  const char* root = std::getenv("QM_SOURCE_DIR");
  if (!root) return out;
  std::ifstream in(std::string(root) + "/data/Assets/GameData.xml");
  std::stringstream text;
  text << in.rdbuf();
  const std::string xml = text.str();
  const std::regex element(R"re(<(ArmyDisplay|ChestDisplay|BuildingDisplay|FeatureDisplay) ([^>]*)>)re");
  // The raw strings use the delimiter re because this pattern itself contains a closing bracket
  // followed by a quote, which would end a plain raw string early.
  const std::regex attribute(R"re(([a-z_0-9]+)="([^"]*)")re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
    Named n;
    n.element = (*it)[1];
    // The text is copied into a named string because the inner iterator keeps pointing into it; a
    // temporary would be gone after the iterator was made.
    const std::string attributes = (*it)[2];
    std::map<std::string, std::string> a;
    for (auto at = std::sregex_iterator(attributes.begin(), attributes.end(), attribute); at != std::sregex_iterator();
         ++at)
      a[(*at)[1]] = (*at)[2];
    // Indexing the map creates an empty string for an attribute that is not there, so a missing
    // model and an empty one are both skipped.
    if (a["model"].empty()) continue;  // the defaults
    n.model = a["model"];
    n.anim = a["anim"];
    n.dir = a["dir"];
    for (const char* slot : {"idle", "idle2", "walk", "attack", "death", "knockdown", "getup", "activate"})
      if (!a[slot].empty()) n.actions.push_back(a[slot]);
    out.push_back(n);
  }
  return out;
}

// One game folder for the tests below, made once.
const std::string& game_folder() {
  // The folder is declared before the flag because the flag's initialiser writes into it. Being
  // static, it stays until the program ends, so tests can share it in any order.
  static TempFolder folder;
  // A static initialiser runs once, on the first call, so generation happens a single time and its
  // failure is reported in whichever test asked first.
  static bool made = [] {
    std::string error;
    const bool ok = modeltool::generate(folder.Path(), &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }();
  (void)made;
  return folder.Path();
}

TEST_F(SkinnedModelTest, EveryModelTheGameDataNamesLoadsWithoutAReportLine) {
  const std::vector<Named> displays = game_data_displays();
  ASSERT_FALSE(displays.empty()) << "QM_SOURCE_DIR names the source tree";
  const std::string game = game_folder() + "/";
  int armies = 0, staged = 0, statics = 0;
  for (const Named& d : displays) {
    const std::string folder = game + d.dir;  // the data's own separators
    // Armies and chests have one animated model with its own set. A building with an anim
    // attribute has stage models instead, and whatever is left is a static model with no set.
    const bool army = d.element == "ArmyDisplay" || d.element == "ChestDisplay";
    const bool stages = d.element == "BuildingDisplay" && !d.anim.empty();
    std::vector<std::pair<std::string, std::string>> models;  // model, animation set
    if (army) models.push_back({d.model, d.anim});
    // A staged building becomes three models, each paired with a set of the same name: "x" gives
    // x_idle, x_create and x_destroy. Each of the three sets must hold every action the display
    // names.
    if (stages)
      for (const char* stage : {"_idle", "_create", "_destroy"}) models.push_back({d.model + stage, d.model + stage});
    if (!army && !stages) models.push_back({d.model, ""});
    for (const auto& m : models) {
      SCOPED_TRACE(folder + m.first);
      AnimDef set;
      if (!m.second.empty()) {
        ASSERT_EQ(set.load(folder.c_str(), m.second.c_str()), 1);
        EXPECT_TRUE(set.relative) << "the set has its bone tree";
        for (const std::string& action : d.actions) EXPECT_NE(set.find_action(action.c_str()), 0) << action;
      }
      ActorDef def;
      // The set's presence decides both the animated flag and the set pointer, so the two
      // arguments have to change together.
      def.load_from_files(folder.c_str(), m.first.c_str(), 0, m.second.empty() ? 0 : 1,
                          m.second.empty() ? nullptr : &set);
      ASSERT_TRUE(def.loaded && def.model && def.model->plane);
      EXPECT_GT(def.model->plane->triangle_count, 0);
      EXPECT_GT(def.model->radius, 5.0f);
      if (m.second.empty()) {
        EXPECT_EQ(def.model->plane->lod_count, 2);
        EXPECT_NE(def.model->plane->get_extra_plane(), nullptr) << "the shadow volume";
        ++statics;
        // The static model ends here, since the bone and track checks below need a set and a bone
        // tree.
        continue;
      }
      EXPECT_EQ(def.model->animated, 1);
      EXPECT_EQ(def.model->plane->lod_count, 1);
      ASSERT_NE(def.model->bone_tree, nullptr);
      EXPECT_EQ(def.model->bone_tree->bone_count(), set.track_count);
      EXPECT_EQ(def.model->plane->frame_count, set.track_count);
      EXPECT_TRUE(def.bone_map.empty()) << "the model's bones match the set's one for one";
      if (d.element == "ArmyDisplay") {
        EXPECT_NE(def.model->bone_tree->find_bone(BONE_ID_HEAD), BONE_NONE);
        EXPECT_NE(def.model->bone_tree->find_bone(BONE_ID_RIGHT_HAND), BONE_NONE);
        for (const char* id : modeltool::UNIT_ACTIONS) EXPECT_NE(set.find_action(id), 0) << id;
      }
      (army ? armies : staged) += 1;
    }
  }
  // These totals follow the game data and change with it. The staged count is of models, not
  // buildings: 69 is 23 displays with three stages each.
  EXPECT_EQ(armies, 35);
  EXPECT_EQ(staged, 69);
  EXPECT_EQ(statics, 19);
  EXPECT_TRUE(ReaderReports::Lines().empty()) << ReaderReports::Lines().front();
  EXPECT_TRUE(boxes.boxes.empty());
  // The game finds textures under Assets/Ardune of its own folder, not this one, so only the
  // side-colour textures (made by the side-colour writer) and the tints may be reported missing.
  const std::vector<std::string> bases = modeltool::side_colour_bases();
  for (const std::string& b : bases)
    EXPECT_LE(modeltool::side_colour_texture(b).size(), 20u) << b << ": a texture name field holds 20 characters";
  // A texture line passes if it mentions a tint or one of the side-colour names; any other missing
  // texture fails with the line shown.
  for (const std::string& line : texture_lines()) {
    bool side = line.find("tint_") != std::string::npos;
    for (const std::string& b : bases) side = side || line.find(modeltool::side_colour_texture(b)) != std::string::npos;
    EXPECT_TRUE(side) << line;
  }
}

// Every building a side raises (a type with a build time) has a display with stage models, and
// its being-built and ruined models look otherwise than its standing one: the game shows the
// "being built" model until the work is done, so a kind whose parts ignored the stage, or a
// display with one model, would show a finished building from the first moment of its work.
TEST_F(SkinnedModelTest, EveryBuildingASideRaisesHasStagesThatLookTheirOwn) {
  const char* root = std::getenv("QM_SOURCE_DIR");
  ASSERT_NE(root, nullptr) << "QM_SOURCE_DIR names the source tree";
  std::ifstream in(std::string(root) + "/data/Assets/GameData.xml");
  std::stringstream text;
  text << in.rdbuf();
  const std::string xml = text.str();
  std::map<std::string, std::string> animOfDisplay;
  // The space before anim keeps the pattern from matching inside a longer attribute name that ends
  // in the same letters.
  const std::regex display(R"re(<BuildingDisplay ([^>]*)>)re"), named(R"re(name="([^"]*)")re"),
      anim(R"re( anim="([^"]*)")re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), display); it != std::sregex_iterator(); ++it) {
    const std::string attributes = (*it)[1];
    std::smatch n, a;
    if (std::regex_search(attributes, n, named))
      animOfDisplay[n[1]] = std::regex_search(attributes, a, anim) ? a[1].str() : std::string();
  }
  // The pattern relies on the attribute order: name first, then buildingdisplay, then time.
  // Excluding ">" between them keeps a match within one tag.
  const std::regex raised(R"re(<[A-Za-z]+ name="([^"]*)"[^>]* buildingdisplay="([^"]*)"[^>]* time="([0-9]+)")re");
  int types = 0;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), raised); it != std::sregex_iterator(); ++it) {
    if (std::stoi((*it)[3]) <= 0) continue;
    ++types;
    const std::string name = (*it)[1], shown = (*it)[2];
    // The display is counted before it is indexed, because indexing would insert an empty entry
    // and hide that the display does not exist.
    ASSERT_EQ(animOfDisplay.count(shown), 1u) << name << ": no display " << shown;
    EXPECT_FALSE(animOfDisplay[shown].empty()) << name << " is raised, but its display " << shown << " has one model";
  }
  EXPECT_EQ(types, 15) << "the sites and the portals";

  // Collects each vertex height in material order. Two stages compare as different if they have
  // another number of vertices or if a single height has moved.
  const auto heights = [](const modeltool::Mesh& m) {
    std::vector<float> z;
    for (const modeltool::Material& material : m.materials)
      for (const modeltool::Vertex& v : material.vertices) z.push_back(v.pos.z);
    return z;
  };
  for (const modeltool::StagedEntry& b : modeltool::demo_staged_buildings()) {
    SCOPED_TRACE(b.model);
    const std::vector<float> whole = heights(modeltool::build(b.kind, 0, 1, "", modeltool::Stage::Whole));
    const std::vector<float> rising = heights(modeltool::build(b.kind, 0, 1, "", modeltool::Stage::Rising));
    const std::vector<float> ruined = heights(modeltool::build(b.kind, 0, 1, "", modeltool::Stage::Ruined));
    EXPECT_NE(rising, whole);
    EXPECT_NE(ruined, whole);
    // Both builds must yield at least one vertex, as the largest element of an empty list cannot
    // be read.
    EXPECT_LE(*std::max_element(rising.begin(), rising.end()), *std::max_element(whole.begin(), whole.end()))
        << "the scaffolding reaches no higher than the building will";
  }
}

// Skinned sections keep no vertex colours: every material of an animated model names a texture,
// its own tint where it has no other, and every tint named is written in its colour.
TEST_F(SkinnedModelTest, EveryAnimatedMaterialNamesATextureAndEveryTintIsWritten) {
  // Calling game_folder() first makes sure the generation has run before the tint files are looked
  // for.
  const std::filesystem::path tints = std::filesystem::path(game_folder()) / "Assets" / "Ardune" / "Tints";
  ASSERT_FALSE(modeltool::tints_named().empty());
  for (const auto& [name, colour] : modeltool::tints_named())
    EXPECT_TRUE(std::filesystem::exists(tints / (name + ".png"))) << name;

  modeltool::SkinnedMesh figure = modeltool::build_figure(modeltool::Figure::Soldier, {0.9f, 0.8f, 0.2f}, 0, "");
  ASSERT_FALSE(figure.materials.empty());
  modeltool::dress_in_tints(figure);
  for (const modeltool::SkinnedMaterial& m : figure.materials) {
    ASSERT_FALSE(m.texture.empty());
    EXPECT_LE(m.texture.size(), 20u) << m.texture;
  }
  // Each channel becomes two hex digits: 1.0 is ff, 0.5 is 127.5 rounded up to 128 or 80, and 0 is
  // 00.
  EXPECT_EQ(modeltool::tint_texture_name({1.0f, 0.5f, 0.0f}), "tint_ff8000");
  const std::vector<uint8_t> tint = modeltool::draw_tint({1.0f, 0.5f, 0.0f});
  ASSERT_EQ(tint.size(), static_cast<size_t>(modeltool::kTintSize * modeltool::kTintSize * 4));
  // At four bytes per pixel the second pixel starts at byte 4, so bytes 4 to 6 are its red, green
  // and blue.
  EXPECT_EQ(tint[4], 255);  // the second pixel, unshaded
  EXPECT_EQ(tint[5], 128);
  EXPECT_EQ(tint[6], 0);
}

// The build makes the models every time: a second run writes the same files, byte for byte.
TEST_F(SkinnedModelTest, ASecondRunWritesTheSameBytes) {
  TempFolder again;
  std::string error;
  ASSERT_TRUE(modeltool::generate(again.Path(), &error)) << error;
  namespace fs = std::filesystem;
  // Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
  // string, so a missing twin shows up as a difference from any file with content.
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  int files = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(game_folder())) {
    if (!e.is_regular_file()) continue;
    ++files;
    const fs::path twin = fs::path(again.Path()) / fs::relative(e.path(), game_folder());
    EXPECT_EQ(read(e.path()), read(twin)) << twin;
  }
  // Guards against a walk that found next to nothing, in which case the comparisons above would
  // prove little.
  EXPECT_GT(files, 100);
}

// The flags the game names itself: the zone flag and the selection's rally flags.
TEST_F(SkinnedModelTest, TheGameFindsItsFlags) {
  ActorDef zone;
  // The path mixes the folder's own separators with backslashes, so the loader has to accept both.
  // A static model takes no set, hence the null.
  zone.load_from_files((game_folder() + "/Assets\\Ardune\\ZoneFlag\\").c_str(), "zone_flag", 0, 0, nullptr);
  ASSERT_TRUE(zone.model && zone.model->plane);
  EXPECT_GT(zone.model->plane->triangle_count, 0);
  // The folder is spelt in capitals here and as "Assets" elsewhere, so on a case-sensitive file
  // system the lookup has to ignore case.
  const std::string rally = game_folder() + "/ASSETS\\Ardune\\Flag\\";
  for (const char* name : {"Flagh", "Flagd"}) {
    // The set is declared before the actor that is given its address, so it is also destroyed
    // after it.
    AnimDef set;
    ASSERT_EQ(set.load(rally.c_str(), name), 1) << name;
    EXPECT_NE(set.find_action("idle1"), 0) << name;
    ActorDef def;
    def.load_from_files(rally.c_str(), name, 0, 1, &set);
    ASSERT_TRUE(def.model && def.model->plane) << name;
    EXPECT_EQ(def.model->animated, 1) << name;
    EXPECT_GT(def.model->plane->triangle_count, 0) << name;
  }
  EXPECT_TRUE(ReaderReports::Lines().empty()) << ReaderReports::Lines().front();
}

}  // namespace QM_FILE_LOCAL

/*
 * Checks how displays find side-colour textures, load and release their models, and measure radius
 * and footprint. A test either writes small model files into a temporary models folder or gives
 * the display a finished model, then calls the getters, which load on first use. Files must
 * therefore exist before the first getter or LoadModels, and fields that steer loading must be set
 * before it too. The run mode, the scenario singletons and the log of missing side colours are
 * shared state that the tests set up and read.
 */
#include "Game/Displays/cMapObjectDisplay.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/ModelFiles.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/TextureBase.h"
#include "Framework/Base/cFile.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/GameFixture.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Displays/cFeatureDisplay.h"
#include "Game/Displays/cFlagDisplay.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"
#include "DebugLogFile.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

// The displays are given the folder with a backslash, while the tests write the same folder
// through ModelPath with a slash.
const char* const kModels = "models\\";

class DisplayTest : public GameFixture {
protected:
  // The base runs first because home_ is needed below. mkdir must return 0, which it does not for
  // a folder that exists, so each test begins with an empty models folder.
  void SetUp() override {
    GameFixture::SetUp();
    cDirectorySupport::GetInstance()->Init(true);
    ASSERT_EQ(mkdir((home_ + "/models").c_str(), 0755), 0);
  }
  // Sides created by one test live in these singletons. They are destroyed so that the next test
  // starts without them, and before the base takes down what lies beneath.
  void TearDown() override {
    cEditorScenarioData::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    GameFixture::TearDown();
  }
  std::string ModelPath(const std::string& file) const { return home_ + "/models/" + file; }
  // A display whose main model is already there, with that radius, so nothing is loaded.
  template <class Display>
  static void GiveModel(Display& d, float radius) {
    // The plane is built on the heap and handed to the actor definition. The sphere holds the
    // centre in its first three numbers and the radius in the fourth. Setting m_modelsLoaded last
    // makes the getters take the model as it is.
    Plane* plane = new Plane();
    plane->init(1, 0);
    plane->setup(0, 0, 0, 1);
    const float sphere[4] = {0, 0, 0, radius};
    d.m_actorDef.reset(new ActorDef);
    d.m_actorDef->init_from_plane(plane, sphere);
    d.m_modelsLoaded = 1;
  }
  static cString BlockingPath(const char* name) {
    cString path;
    EXPECT_TRUE(GetBlockingFilePath(name, path)) << name;
    return path;
  }
  static std::string ReadFile(const cString& path) {
    cFile f;
    if (!f.Open(path.GetText(), kFileRead)) return "<none>";
    std::string out(static_cast<size_t>(f.GetSize()), '\0');
    if (!out.empty()) f.Read(&out[0], static_cast<int32_t>(out.size()));
    return out;
  }
  static void WriteFile(const cString& path, const std::string& bytes) {
    cFile f;
    ASSERT_TRUE(f.Open(path.GetText(), kFileWrite));
    f.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  // Builds a blocking file: version, width and height as little-endian 32-bit numbers, four zero
  // bytes for the origin, then the cells. The cells are not checked against the size, which lets a
  // test write files that contradict themselves.
  static std::string Blocker(int32_t version, int32_t w, int32_t h, const std::string& cells) {
    std::string s;
    for (int32_t v : {version, w, h}) append_le32(s, static_cast<uint32_t>(v));
    s += std::string(4, '\0');  // origin (0, 0)
    return s + cells;
  }
};

// Names for displays that need no animation. All slots are empty.
cString kNoNames[ANIM_SLOTS];

// An upper-case marker is preferred to a lower-case one before it: "gate-c1-C4" is cut at "-C4"
// and keeps "gate-c1". "-C5" has an empty base but still counts as marked, so the cases use null,
// not an empty string, for no side colour.
TEST(SideColourNames, TheBaseEndsAtTheFirstMarkerAndTheSuffixIsAlwaysUpperCase) {
  const struct {
    const char* texture;
    const char* base;  // null: no side colour
  } cases[] = {{"wall-c2", "wall"}, {"roof-C3-c1", "roof"}, {"gate-c1-C4", "gate-c1"}, {"plain", nullptr},
               {"-C5", ""},         {"", nullptr}};
  for (const auto& c : cases) {
    cString names[SIDE_COLOURS];
    ASSERT_EQ(SideColourNamesOf(c.texture, names), c.base != nullptr) << c.texture;
    if (!c.base) {
      // A name without a marker leaves the caller's array untouched.
      EXPECT_TRUE(names[0].IsEmpty());
      continue;
    }
    for (int i = 0; i < SIDE_COLOURS; ++i)
      EXPECT_EQ(std::string(names[i].GetText()), std::string(c.base) + "-C" + std::to_string(i)) << c.texture;
  }
  cString names[SIDE_COLOURS];
  EXPECT_FALSE(SideColourNamesOf(nullptr, names));
}

TEST_F(DisplayTest, SidesTakeTheirColoursAndEveryIndexStaysInTheTable) {
  cMapObjectDisplay d(1, "wall");
  // The names are filled in directly, so no model has to be loaded to ask for them.
  ASSERT_TRUE(SideColourNamesOf("wall-c2", d.m_sideColourTexture));
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  ASSERT_TRUE(game->CreateSide(3));
  game->GetSide(3)->m_colour = 6;
  ASSERT_TRUE(game->CreateSide(4));
  game->GetSide(4)->m_colour = 42;  // from a damaged scenario
  ASSERT_TRUE(game->CreateSide(5));
  game->GetSide(5)->m_colour = -3;
  const struct {
    int16_t side;
    const char* texture;
  } cases[] = {{8, "wall-C8"}, {3, "wall-C6"},  {4, "wall-C4"}, {5, "wall-C5"},
               {6, "wall-C6"}, {-1, "wall-C8"}, {9, "wall-C8"}, {32767, "wall-C8"}};
  // A side with a valid colour uses it, so side 3 gives C6. Colours 42 and -3 lie outside the
  // table and fall back to the side's own number, as does side 6, which has no record. A side
  // number outside the table, such as -1 or 9, gets the neutral C8.
  for (const auto& c : cases) EXPECT_STREQ(d.GetSideColourTexture(c.side), c.texture) << c.side;

  // Outside a game the editor's side records decide.
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  cEditorScenarioData* editor = cEditorScenarioData::GetInstance();
  ASSERT_TRUE(editor->CreateSide(2));
  editor->GetSide(2)->m_colour = 7;
  EXPECT_STREQ(d.GetSideColourTexture(2), "wall-C7");
  // Side 3 still has colour 6 in the game data, but here the editor's records count. They hold no
  // side 3, so its own number is used.
  EXPECT_STREQ(d.GetSideColourTexture(3), "wall-C3");
}

TEST_F(DisplayTest, ModelsWithoutSideColourAreNotedAndAttachmentsAnswerNull) {
  cString names[ANIM_SLOTS];
  // Only the idle slot is named. The second idle slot must take its name from it.
  names[ANIM_SLOT_IDLE].Assign("wave");
  cMapObjectDisplay d(1, "walker");
  d.AddAttachment(1, 3, "helm", kModels, "", "idle", "swing", 1);
  d.AddActor("banner", "", kModels, names, 1, 2, 3);
  EXPECT_TRUE(d.m_attachments[0].idleAnim.IsEmpty()) << "no animation names without an animation file";
  EXPECT_STREQ(d.m_actors[0].animationName[ANIM_SLOT_SECOND_IDLE].GetText(), "wave");
  d.LoadModels();
  // No model file was written, yet loading still yields an actor definition, so callers get
  // something to draw.
  ASSERT_NE(d.m_attachments[0].actorDef, nullptr);
  EXPECT_EQ(d.m_attachments[0].animDef, nullptr);
  EXPECT_EQ(d.m_attachments[0].sideColourMaterial, NO_SIDE_COLOUR_MATERIAL);
  for (const cString& name : d.m_attachments[0].sideColourTexture) EXPECT_STREQ(name.GetText(), "helm");
  // The stored names are all "helm", but the getter answers null when no side-colour material was
  // found. The index past the only attachment and the index -1 below also give null.
  EXPECT_EQ(d.GetAttachmentSideColourTexture(0, 2), nullptr);
  EXPECT_EQ(d.GetAttachmentSideColourTexture(1, 2), nullptr);
  EXPECT_EQ(d.GetActorSideColourTexture(-1, 2), nullptr);
  // The whole log is compared, which shows that the actor is noted once and the attachment not at
  // all.
  EXPECT_EQ(ReadWholeFile(DebugLogFile(kMissingSideColourFile)), "banner is missing side color\n");
}

TEST_F(DisplayTest, AnimationNamesFallBackToTheFirstSlot) {
  cString names[ANIM_SLOTS];
  names[ANIM_SLOT_IDLE].Assign("stand");
  names[ANIM_SLOT_WALK].Assign("walk");
  // A slot marked as undefined is treated like an empty one when its name is asked for.
  names[ANIM_SLOT_ATTACK].Assign(kUndefinedAnim);
  cArmyDisplay army(1, "walker", "walker", kModels, "walker", names, 100);
  EXPECT_EQ(army.m_kind, DISPLAY_KIND_ARMY);
  EXPECT_STREQ(army.GetAnimationName(ANIM_SLOT_WALK), "walk");
  EXPECT_STREQ(army.GetAnimationName(6), "stand");
  EXPECT_STREQ(army.GetAnimationName(ANIM_SLOT_ATTACK), "stand");
  EXPECT_STREQ(army.m_animationName[ANIM_SLOT_SECOND_IDLE].GetText(), "stand") << "stored copy";
  army.SetSound(1, cString("a"));
  // A second sound for the same slot replaces the first.
  army.SetSound(1, cString("b"));
  army.SetSound(4, cString("c"));
  EXPECT_STREQ(army.m_sound[1].GetText(), "b");
}

TEST_F(DisplayTest, RadiusComesFromTheModelScaledAndArmiesAreCapped) {
  cArmyDisplay army(1, "giant", "giant", kModels, "", kNoNames, 0);
  GiveModel(army, 300.0f);
  // The model's radius is turned into cells of 60 units: 300 / 60 = 5. An army is cut to 2.5,
  // while the building below keeps its 5, and a scale of 2 doubles that to 10.
  EXPECT_EQ(army.GetRadius(), 2.5f);
  cBuildingDisplay building(2, "hall", "hall", kModels, nullptr, nullptr, nullptr, nullptr);
  GiveModel(building, 300.0f);
  EXPECT_EQ(building.GetRadius(), 5.0f);
  building.m_scale = 2.0f;
  EXPECT_EQ(building.GetRadius(), 10.0f);

  cFeatureDisplay open(3, "grass", "grass", kModels, 0, "");
  // The fixed radius itself is left at its default of 0, which is a valid answer and not a sign to
  // measure the model.
  open.m_hasFixedRadius = 1;
  EXPECT_EQ(open.GetRadius(), 0.0f);
  EXPECT_EQ(open.m_modelsLoaded, 0) << "a fixed radius loads nothing";
}

TEST_F(DisplayTest, ASweepReleasesOnlyWhatTheNewLevelDidNotAskFor) {
  cFlagDisplay kept(cFlagDisplay::FLAG_DISPLAY_ID, "FlagDisplay", "zone_flag", kModels);
  cFlagDisplay dropped(2, "other", "zone_flag", kModels);
  for (cFlagDisplay* d : {&kept, &dropped}) {
    // Both displays are loaded first so that the sweep has something to release. Loading also sets
    // m_inUse, which MarkUnused then clears.
    ASSERT_NE(d->GetActorDef(0), nullptr);
    d->MarkUnused();
    EXPECT_EQ(d->m_inUse, 0);
  }
  kept.GetActorDef(0);
  kept.MarkUnused();  // a second mark does not clear the request
  EXPECT_EQ(kept.m_inUse, 1);
  // Release acts only on a display that is marked and still unused, and it takes the mark off so
  // that the next sweep starts afresh.
  kept.ReleaseIfUnused();
  dropped.ReleaseIfUnused();
  EXPECT_EQ(kept.m_modelsLoaded, 1);
  EXPECT_NE(kept.m_actorDef, nullptr);
  EXPECT_EQ(dropped.m_modelsLoaded, 0);
  EXPECT_EQ(dropped.m_actorDef, nullptr);
  EXPECT_EQ(dropped.m_sweepMarked, 0);
  // Outside a sweep nothing is released.
  dropped.GetActorDef(0);
  // The display looks unused, but no mark was set since the last sweep, so its model stays.
  dropped.m_inUse = 0;
  dropped.ReleaseIfUnused();
  EXPECT_EQ(dropped.m_modelsLoaded, 1);
}

// The army's model comes from an .AM1 file, the skinned kind. No animation file is written here,
// and GetAnimDef still answers with an object.
TEST_F(DisplayTest, AnArmysMainModelIsAlwaysAnimatedAndAMissingSideColourIsNoted) {
  model_files::write_bytes(ModelPath("walker.AM1"), model_files::skinned(2));
  cArmyDisplay army(1, "walker", "walker", kModels, "", kNoNames, 0);
  ActorDef* def = army.GetActorDef(0);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->model->animated, 1);
  EXPECT_NE(army.GetAnimDef(0), nullptr);
  EXPECT_EQ(army.m_inUse, 1);
  EXPECT_EQ(ReadWholeFile(DebugLogFile(kMissingSideColourFile)), "walker is missing side color\n");
}

// An animated building is measured as its idle action poses it: the posed model's bones stand
// where the action carries them, and a model without the action is measured at rest.
TEST_F(DisplayTest, AnAnimatedBuildingIsMeasuredPosedInItsIdleAction) {
  for (const char* stage : {"_idle", "_create", "_destroy"})
    model_files::write_bytes(ModelPath(std::string("tower") + stage + ".AM1"), model_files::skinned(2));
  anim_writer::AnimSet set;
  set.actions = {{"stand", 0, 0, 1000}};
  D3DMATRIX out = anim_writer::identity();
  out._41 = 600.0f;
  // The first bone stays at the origin. The second has the same matrix at times 0 and 1000, so at
  // any time between them it stands at x = 600, far from its place at rest.
  set.tracks = {{{0, anim_writer::identity()}}, {{0, out}, {1000, out}}};
  model_files::write_bytes(ModelPath("tower_idle.AM2"), anim_writer::anim_set(set));
  model_files::write_bytes(ModelPath("tower_idle.AM3"), anim_writer::bone_file({{0, "base", {}}, {1, "top", {}}}));
  cBuildingDisplay tower(1, "tower", "tower", kModels, "not_used", "stand", nullptr, nullptr);
  ActorDef* def = tower.GetActorDef(0);
  ASSERT_NE(def, nullptr);
  std::unique_ptr<Actor> posed;
  Plane* mesh = nullptr;
  float radius = 0.0f;
  // The posed actor is returned through the unique_ptr and owns the mesh, so the mesh pointer is
  // good only as long as that actor lives.
  ASSERT_TRUE(PoseActor(def, tower.GetAnimDef(0), "stand", 500, &posed, &mesh, &radius));
  ASSERT_TRUE(posed && mesh && mesh->frame_count == 2);
  EXPECT_EQ(mesh, posed->plane) << "the actor's own mesh, not the model's";
  EXPECT_FLOAT_EQ(mesh->get_frames()[1].get_world_matrix()->_41, 600.0f);
  // The model is shared by all that use the display, so posing must not move its bones.
  EXPECT_FLOAT_EQ(def->model->plane->get_frames()[1].get_world_matrix()->_41, 0.0f) << "the model stays at rest";
  // An action the animation does not contain makes PoseActor return false. Callers then have to
  // measure the model at rest.
  EXPECT_FALSE(PoseActor(def, tower.GetAnimDef(0), "dance", 500, &posed, &mesh, &radius));
}

TEST_F(DisplayTest, StagedBuildingsLoadThreeModelsAndPlainOnesIgnoreTheStage) {
  for (const char* stage : {"hall_idle", "hall_create", "hall_destroy"})
    model_files::write_bytes(ModelPath(std::string(stage) + ".AM1"), model_files::skinned(2));
  // The footprint is measured in the first idle at the game's time, the sink depth at time 0;
  // a model without that action is measured at rest.
  cGameTimer::GetInstance()->m_total = 1234;
  // A non-empty fifth argument makes this a staged building. The models are then looked for under
  // the model name with _idle, _create and _destroy, and the argument's own text names no file
  // written here.
  cBuildingDisplay hall(1, "hall", "hall", kModels, "not_used", "stand", nullptr, nullptr);
  EXPECT_EQ(hall.m_hasStages, 1);
  ActorDef* stages[3];
  for (int i = 0; i < 3; ++i) {
    stages[i] = hall.GetActorDef(i);
    ASSERT_NE(stages[i], nullptr) << i;
    EXPECT_EQ(stages[i]->model->animated, 1) << "loaded from its own file " << i;
    EXPECT_NE(hall.GetAnimDef(i), nullptr) << i;
  }
  EXPECT_NE(stages[0], stages[1]);
  EXPECT_NE(stages[1], stages[2]);
  // A staged building has the stages 0 to 2 only. Numbers outside them answer null instead of
  // falling back to the idle model.
  EXPECT_EQ(hall.GetActorDef(3), nullptr);
  EXPECT_EQ(hall.GetActorDef(-1), nullptr);
  EXPECT_GE(hall.m_footprint.m_width, 2) << "measured at rest";

  // A sweep that finds it unused frees every stage.
  hall.MarkUnused();
  hall.ReleaseIfUnused();
  // One release must clear the main model and the stage models together, or a stage would outlive
  // the sweep.
  EXPECT_EQ(hall.m_actorDef, nullptr);
  EXPECT_EQ(hall.m_stageActorDef[1], nullptr);

  model_files::write_static(ModelPath("tower.SMO"), {{-100, -100, 0}, {100, -100, 0}, {-100, 100, 0}});
  cBuildingDisplay tower(2, "tower", "tower", kModels, "", nullptr, nullptr, nullptr);
  EXPECT_EQ(tower.m_hasStages, 0);
  ActorDef* single = tower.GetActorDef(2);
  ASSERT_NE(single, nullptr);
  // Without stages any stage number leads to the same single model.
  EXPECT_EQ(tower.GetActorDef(0), single);
  EXPECT_EQ(tower.GetAnimDef(1), nullptr);
  EXPECT_EQ(single->model->loaded, 1);
  // The sink depth is the model's full diameter in model units, with the fraction cut off by the
  // cast.
  EXPECT_EQ(tower.m_sinkDepth, static_cast<int16_t>(2.0f * single->model->radius));
  // The width is the diameter in whole cells of 60 units plus 2. A radius of 150 would give 300 /
  // 60 = 5 and a width of 7.
  EXPECT_EQ(tower.m_footprint.m_width, static_cast<int>(2.0f * single->model->radius / 60.0f) + 2);
  // The corners' cells and the edges between them.
  for (GridPos cell : {GridPos(-2, -2), GridPos(0, -2), GridPos(1, -2), GridPos(-2, 0), GridPos(-2, 1)})
    EXPECT_TRUE(tower.m_footprint.IsBlocked(cell)) << cell.x << "," << cell.y;
  // The corners at -100 and 100 fall into cells -2 and 1. The triangle has no corner at (100,
  // 100), so cell (1, 1) lies beyond its long edge and stays free.
  EXPECT_FALSE(tower.m_footprint.IsBlocked(GridPos(1, 1)));
}

TEST_F(DisplayTest, BlockingRadiusIsTheDefinitionsOrTheFootprintsWithinTheModels) {
  const struct {
    int32_t radiusB;
    float fixedRadius;
    int expected;
  } cases[] = {{3, 4.5f, 3}, {-1, 4.5f, 4}, {-1, 9.0f, 8}, {0, 9.0f, 8}};
  for (const auto& c : cases) {
    cBuildingDisplay d(1, "hall", "hall", kModels, nullptr, nullptr, nullptr, nullptr);
    // Set by hand so that GetBlockingRadius does not load a model and replace the footprint below.
    d.m_modelsLoaded = 1;  // the footprint below stands for the model's
    d.m_footprint.m_width = 4;
    d.m_footprint.m_height = 3;
    d.m_footprint.m_mask.assign(12, 1);
    d.m_scale = 1.5f;
    d.m_radiusB = c.radiusB;
    d.m_hasFixedRadius = 1;
    d.m_fixedRadius = c.fixedRadius;
    // A positive radiusB is returned as it is. With 0 or -1 the footprint decides: it yields 8
    // here, and the fixed radius limits that, so 4.5 cuts it to 4 and 9.0 leaves it alone.
    EXPECT_EQ(d.GetBlockingRadius(), c.expected) << c.radiusB << " " << c.fixedRadius;
    // Asking for the blocking radius counts as use, so a sweep will not release the display.
    EXPECT_EQ(d.m_inUse, 1);
  }
}

TEST_F(DisplayTest, AFeatureWritesItsBlockingFileOnceAndRebuildsADamagedOne) {
  model_files::write_static(ModelPath("rock.SMO"), model_files::triangle(150.0f));
  const cString path = BlockingPath("rock");

  cFeatureDisplay first(1, "rock", "rock", kModels, 0, "[ROCK]");
  // The flag must be set before LoadModels, which builds the footprint and writes the file in the
  // same step.
  first.m_useBlocking = 1;
  first.LoadModels();
  ASSERT_GE(first.m_footprint.m_width, 2);
  std::string stored = ReadFile(path);
  ASSERT_NE(stored, "<none>");
  // 0x5B is 91, stored with its lowest byte first. The length is given because the text holds zero
  // bytes.
  EXPECT_EQ(stored.substr(0, 4), std::string("\x5B\0\0\0", 4)) << "version 91";
  cMemoryFile written;
  written.Open("copy", 2);
  // The first four bytes are the version, which Load does not read itself but takes from the
  // scenario argument. The copy therefore starts behind them.
  written.Write(stored.data() + 4, static_cast<int32_t>(stored.size() - 4));
  written.SeekStart();
  cMapBlocker back;
  ASSERT_EQ(back.Load(written, ScenarioAt(91)), kStoredOk);
  EXPECT_EQ(back.m_width, first.m_footprint.m_width);
  // Cells come back from the file as 0 or 1, so the built mask is reduced to the same form before
  // comparing.
  for (size_t i = 0; i < back.m_mask.size(); ++i) EXPECT_EQ(back.m_mask[i], first.m_footprint.m_mask[i] != 0);

  // A later load of the same name reads the file.
  WriteFile(path, Blocker(91, 1, 1, std::string(1, '\xC8')));
  cFeatureDisplay second(2, "rock", "rock", kModels, 0, "[ROCK]");
  second.m_useBlocking = 1;
  second.LoadModels();
  // The model itself measures at least 2 cells, so a width of 1 shows that the file was used. Its
  // cell value 0xC8 is not zero and is read as 1.
  EXPECT_EQ(second.m_footprint.m_width, 1);
  EXPECT_EQ(second.m_footprint.m_mask, std::vector<uint8_t>{1});

  // A damaged file is not trusted: the footprint is built again and the file written whole.
  for (const std::string& damaged : {Blocker(91, 2, 2, "\1"), std::string("\x5B\0", 2), Blocker(91, -4, 9, "")}) {
    WriteFile(path, damaged);
    cFeatureDisplay again(3, "rock", "rock", kModels, 0, "[ROCK]");
    again.m_useBlocking = 1;
    again.LoadModels();
    // The three files have too few cells for their size, a version cut short, and a negative
    // width. Each must lead back to the size measured from the model.
    EXPECT_EQ(again.m_footprint.m_width, first.m_footprint.m_width);
    EXPECT_EQ(ReadFile(path), stored);
  }

  // A feature that does not block never touches the folder.
  cFeatureDisplay tree(4, "tree", "rock", kModels, 0, "[TREE]");
  // This feature uses the same model as the others but leaves m_useBlocking at its default, so it
  // gets neither a footprint nor a file.
  tree.LoadModels();
  EXPECT_EQ(tree.m_footprint.m_width, 0);
  EXPECT_EQ(ReadFile(BlockingPath("tree")), "<none>");
}

TEST_F(DisplayTest, ANameThatCouldLeaveTheBlockingFolderGetsNoFile) {
  model_files::write_static(ModelPath("rock.SMO"), model_files::triangle(150.0f));
  // The names cover both kinds of slash, a parent folder, a drive prefix and an empty name. Each
  // is refused as a whole and not shortened to a usable part.
  for (const char* name : {"../rock", "..", "sub/rock", "sub\\rock", "C:rock", ""}) {
    cString path;
    EXPECT_FALSE(GetBlockingFilePath(name, path)) << name;
    cFeatureDisplay d(1, name, "rock", kModels, 0, "");
    d.m_useBlocking = 1;
    d.LoadModels();
    EXPECT_GE(d.m_footprint.m_width, 2) << "the footprint is still built: " << name;
  }
  struct stat st;
  EXPECT_NE(stat((home_ + "/rock.blocker").c_str(), &st), 0);
  EXPECT_NE(stat((home_ + "/.blocker").c_str(), &st), 0);
  // The file is named after the display and not after its model, so "rock" would appear here only
  // if a name such as "sub/rock" had been cut down to its last part.
  EXPECT_EQ(ReadFile(BlockingPath("rock")), "<none>");
}

TEST(SideColourModel, TheFirstMarkedTextureByMaterialThenStageWinsAndRenderModesAreNormalised) {
  Plane* plane = new Plane();
  plane->init(1, 0);
  ASSERT_TRUE(plane->setup(0, 0, 0, 1));
  ASSERT_EQ(plane->add_materials(3), 0);
  // These textures are locals of the test, so the plane must not be left pointing at them when it
  // is released.
  TextureBase plain, marked, later;
  std::strcpy(plain.name, "stone");
  std::strcpy(marked.name, "banner-c5");
  std::strcpy(later.name, "flag-C1");
  // Textures placed by hand hold no reference: they are taken off again before the plane goes.
  plane->materials[0].textures[0] = &plain;
  plane->materials[1].textures[1] = &plain;
  plane->materials[1].textures[3] = &marked;
  plane->materials[2].textures[0] = &later;
  const int32_t modes[3] = {10, 20, 57};
  for (int i = 0; i < 3; ++i) plane->materials[i].render_mode = modes[i];
  const float sphere[4] = {0, 0, 0, 50};
  ActorDef def;
  def.init_from_plane(plane, sphere);

  SideColourSet found;
  ASSERT_TRUE(FindSideColour(&def, found));
  // The search goes through all textures of one material before the next. Material 1 with its mark
  // in slot 3 therefore wins over material 2, although that one has its mark in slot 0.
  EXPECT_EQ(found.material, 1);
  EXPECT_EQ(found.slot, 3);
  EXPECT_STREQ(found.texture[0].GetText(), "banner-C0");
  EXPECT_STREQ(found.texture[8].GetText(), "banner-C8");
  EXPECT_FALSE(FindSideColour(nullptr, found));

  // In the keeping form, modes 10 and 57 stay and 20 becomes 1. The second call changes only the
  // first of the two settings to full, and then all three become 1.
  NormaliseRenderModes(&def, NORMALISE_KEEPING, NORMALISE_FULL);
  EXPECT_EQ(plane->materials[0].render_mode, 10);
  EXPECT_EQ(plane->materials[1].render_mode, 1);
  EXPECT_EQ(plane->materials[2].render_mode, 57);
  NormaliseRenderModes(&def, NORMALISE_FULL, NORMALISE_FULL);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plane->materials[i].render_mode, 1) << i;

  for (int i = 0; i < 3; ++i)
    for (TextureBase*& t : plane->materials[i].textures) t = nullptr;
  // Releases the plane through the definition that took it over, after the loop above has emptied
  // all its texture slots.
  def.deinit();
}

}  // namespace QM_FILE_LOCAL

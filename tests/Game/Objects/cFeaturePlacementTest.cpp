// A feature on the map: the cells its footprint blocks (its own cell listed twice when the mask
// covers it), everything given back on removal, no place on a cell that holds an army, and its
// actor in the scene where it stands, placed or loaded.
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/ModelFiles.h"
#include "Engine/ar3d/SceneObject.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Displays/cFeatureDisplay.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "InstanceMapFixture.h"

namespace QM_FILE_LOCAL {

// The features of these tests borrow display_ from the fixture and set m_display back to null
// before they go out of scope.
class FeaturePlacementTest : public InstanceMapFixture {
protected:
  FeaturePlacementTest() : display_(1, "rock", "", "", 0, "") {}
  void SetUp() override {
    InstanceMapFixture::SetUp();
    MakeFlat(16, 16);
    // A plus-shaped 3 x 3 footprint around the feature's cell.
    cMapBlocker& f = display_.m_footprint;
    // With the origin at column 1, row 1, the middle entry of the mask falls on the feature's own
    // cell. The four arms are set as well and the corners are clear.
    f.m_width = f.m_height = 3;
    f.m_originX = f.m_originY = 1;
    f.m_mask = {0, 1, 0, 1, 1, 1, 0, 1, 0};
    // A fixed radius: the display has no model to load a footprint from.
    display_.m_hasFixedRadius = 1;
    display_.m_fixedRadius = 2.0f;
  }
  cFeatureDisplay display_;
};

TEST_F(FeaturePlacementTest, AFootprintBlocksItsCellsAndRemovalGivesThemBack) {
  // The centre is listed once for the feature standing there and once more for the mask, so it
  // holds 2 when blocking and 1 when not. Its blocker count still rises only by one.
  const struct {
    uint8_t useBlocking;
    int16_t centreFeatures, armFeatures, cornerFeatures;
  } cases[] = {{1, 2, 1, 0}, {0, 1, 0, 0}};
  // The footprint turned by the feature's heading may spread past the plus by its rounding;
  // the cells two away stay free.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.useBlocking);
    display_.m_useBlocking = c.useBlocking;
    cFeatureInstance feature;
    feature.m_display = &display_;
    // A feature placed by cell in column 5 gets x = 300, so 301 shows that the given position is
    // kept.
    const float at[3] = {301.0f, 299.0f, 100.0f};
    ASSERT_TRUE(feature.PlaceAtPosition(5, 5, at));
    EXPECT_FLOAT_EQ(feature.m_position[0], 301.0f) << "where it was put, not the cell centre";
    EXPECT_EQ(Cell(5, 5)->m_featureCount, c.centreFeatures);
    EXPECT_EQ(Cell(5, 5)->m_features.size(), c.centreFeatures);
    EXPECT_EQ(Cell(5, 5)->m_blockerCount, c.useBlocking);
    EXPECT_EQ(Cell(6, 5)->m_featureCount, c.armFeatures);
    EXPECT_EQ(Cell(5, 4)->m_blockerCount, c.useBlocking);
    EXPECT_EQ(Cell(7, 7)->m_featureCount, c.cornerFeatures);
    EXPECT_EQ(Cell(7, 7)->m_blockerCount, 0);

    feature.RemoveFromMap();
    // All nine cells are checked, corners included, because the turned footprint may have reached
    // them. The centre has to lose both of its entries.
    for (int x = 4; x <= 6; ++x)
      for (int y = 4; y <= 6; ++y) {
        EXPECT_EQ(Cell(x, y)->m_featureCount, 0) << x << "," << y;
        EXPECT_EQ(Cell(x, y)->m_features.size(), 0);
        EXPECT_EQ(Cell(x, y)->m_blockerCount, 0);
      }
    EXPECT_TRUE(feature.m_gridPos.IsNone());
    feature.m_display = nullptr;
  }
}

TEST_F(FeaturePlacementTest, NoFeatureStandsWithAnArmyOrOffTheMap) {
  display_.m_useBlocking = 1;
  cArmyInstance army;
  Cell(3, 3)->m_army = &army;
  cFeatureInstance feature;
  feature.m_display = &display_;
  const float at[3] = {180.0f, 180.0f, 0.0f};
  EXPECT_FALSE(feature.PlaceAtPosition(3, 3, at));
  EXPECT_FALSE(feature.PlaceAtPosition(-1, 3, at));
  // This cell is an arm of the plus around (3, 3). It would hold a blocker if the footprint were
  // laid before the army was noticed.
  EXPECT_EQ(Cell(3, 4)->m_blockerCount, 0) << "a refused feature blocks nothing";
  EXPECT_TRUE(feature.m_gridPos.IsNone());
  // The cell must not keep a pointer to an army that ends with this test.
  Cell(3, 3)->m_army = nullptr;
  feature.m_display = nullptr;
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// Features of the game data's own displays, over a map whose sectors hold scene objects: the
// rock's model is written by the test, the stump's is missing.
class FeatureActorTest : public InstanceMapFixture {
protected:
  // The game data comes first, then the model file its rock display names, then the map with its
  // sectors. The log hook is set last, so s_reports holds only what the test itself causes.
  void SetUp() override {
    InstanceMapFixture::SetUp();
    WriteGameData(std::string(kTwoTerrains) +
                  "  <FeatureDisplay name=\"rock\" id=\"70\" model=\"rock\" dir=\"Assets\\Models\\Features\\\" "
                  "use_blocking=\"no\"/>\n"
                  "  <FeatureDisplay name=\"stump\" id=\"71\" model=\"stump\" dir=\"Assets\\Models\\Features\\\" "
                  "use_blocking=\"no\"/>\n");
    temp_.MakeFolders("Assets/Models/Features");
    model_files::write_static(temp_.Path() + "/Assets/Models/Features/rock.SMO", model_files::triangle(40.0f));
    // The model was written just now, so a path lookup remembered from before must not answer for
    // it.
    win32::ClearPathCache();
    cMapSystem* map = MakeFlat(16, 16);
    // The sectors are built again on the cells' own ground, which gives them their scene objects.
    for (int16_t x = 0; x < 16; ++x)
      for (int16_t y = 0; y < 16; ++y) map->GetGrid(x, y)->m_terrain.ResetToBase();
    map->SetupMapSectors();
    ASSERT_NE(cMapObjectDisplayManager::GetInstance()->FindDisplay("rock"), nullptr);
    s_reports.clear();
    anim_file::log_output = [](const char* line) { s_reports.push_back(line); };
  }
  // The features go first, while the displays they point to and the map cells they stand in still
  // exist. The hook is cleared so that later tests do not write into s_reports.
  void TearDown() override {
    cFeatureInstanceManager::DestroyInstance();
    cMapObjectDisplayManager::DestroyInstance();
    anim_file::log_output = nullptr;
    InstanceMapFixture::TearDown();
  }
  static cFeatureInstanceManager* Features() { return cFeatureInstanceManager::GetInstance(); }
  static SceneObject* SceneOf(int x, int y) {
    const cMapSystem* map = cMapSystem::GetInstance();
    const cMapSector* sector =
        cMapSector::At(map, map->GetSectorIndex(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y))));
    return sector ? sector->m_sceneObject : nullptr;
  }
  // Only addresses are compared and the actor is not read, so this may be asked about an actor
  // that has already been deleted.
  static bool Holds(const SceneObject* scene, const Actor* actor) {
    for (const Actor* a = scene ? scene->first_actor() : nullptr; a; a = a->next_attached)
      if (a == actor) return true;
    return false;
  }
  // A fatal check in here ends only this helper; the calling test goes on.
  static void ExpectStandsAt(const cFeatureInstance& f, int x, int y) {
    ASSERT_NE(f.m_actor, nullptr);
    EXPECT_TRUE(Holds(SceneOf(x, y), f.m_actor)) << "the actor is in its cell's sector";
    D3DVECTOR at;
    f.m_actor->get_position(&at);
    EXPECT_FLOAT_EQ(at.x, f.m_position[0]);
    EXPECT_FLOAT_EQ(at.y, f.m_position[1]);
    EXPECT_FLOAT_EQ(at.z, f.m_position[2]);
  }
  // Static because the log hook is a plain function without access to the fixture object. It
  // therefore lives on between tests, and SetUp clears it.
  static std::vector<std::string> s_reports;
};
std::vector<std::string> FeatureActorTest::s_reports;

TEST_F(FeatureActorTest, PlacedAndLoadedFeaturesStandInTheSceneWithTheirModel) {
  const int32_t id = Features()->CreateFeatureByName("rock", 5, 6, 1.5f, 0.75f);
  ASSERT_GE(id, 0);
  // The list holds just this one feature, so its head is the feature created above.
  cFeatureInstance* placed = Features()->m_head;
  ASSERT_NE(placed, nullptr);
  ASSERT_NE(SceneOf(5, 6), nullptr);
  ExpectStandsAt(*placed, 5, 6);
  EXPECT_EQ(placed->m_actor->def, placed->m_display->GetActorDef(0)) << "made from the display's first model";
  EXPECT_EQ(placed->m_actor->owner, placed);
  EXPECT_FLOAT_EQ(placed->m_actor->get_heading(), 0.75f);
  EXPECT_FLOAT_EQ(placed->m_actor->scale, 1.5f);
  EXPECT_EQ(placed->m_actor->kind, cFeatureInstance::kDrawCategory);
  EXPECT_EQ(placed->m_actor->get_cast_shadow(), 1);
  EXPECT_EQ(placed->m_actor->shadow_cast_level, 2);
  EXPECT_EQ(placed->m_actor->shadow_receive_level, 1);
  EXPECT_FLOAT_EQ(placed->m_position[0], 300.0f);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(s_reports.empty()) << s_reports.front();

  cMemoryFile stream;
  stream.Open("stream", kFileWrite);
  ASSERT_EQ(Features()->Save(stream, ScenarioAt(91)), kStoredOk);
  // Kept for its address only: DestroyAll deletes the feature, and Holds then looks for this
  // pointer in the scene.
  const Actor* before = placed->m_actor;
  Features()->DestroyAll();
  EXPECT_FALSE(Holds(SceneOf(5, 6), before)) << "a deleted feature leaves the scene";
  EXPECT_EQ(Cell(5, 6)->m_featureCount, 0);

  // Saving leaves the stream at its end, so it has to be rewound before the same bytes can be
  // read.
  stream.Seek(0, 0);
  ASSERT_EQ(Features()->Load(stream, ScenarioAt(91)), kStoredOk);
  cFeatureInstance* loaded = Features()->m_head;
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_gridPos, GridPos(5, 6));
  // Load puts the feature back into its cell and its actor into the sector's scene, with no
  // separate placing step.
  ExpectStandsAt(*loaded, 5, 6);
  EXPECT_FLOAT_EQ(loaded->m_actor->get_heading(), 0.75f);
  EXPECT_FLOAT_EQ(loaded->m_actor->scale, 1.5f);
  // The count is 1 again, so neither the destroyed feature nor a second placing left an entry
  // behind.
  EXPECT_EQ(Cell(5, 6)->m_featureCount, 1);
}

TEST_F(FeatureActorTest, AFeatureWhoseModelIsMissingStandsWithAnEmptyActorAndALogLine) {
  // A missing model does not make the creation fail: the feature gets an id and a place like any
  // other.
  ASSERT_GE(Features()->CreateFeatureByName("stump", 3, 3, 1.0f, 0.0f), 0);
  cFeatureInstance* stump = Features()->m_head;
  ASSERT_NE(stump, nullptr);
  ExpectStandsAt(*stump, 3, 3);
  ASSERT_NE(stump->m_actor->def->model, nullptr);
  // The definition still has a model, one without vertices, so code that follows the pointer needs
  // no special case.
  EXPECT_EQ(stump->m_actor->def->model->plane->vertex_count, 0) << "the actor draws nothing";
  ASSERT_EQ(s_reports.size(), 1u);
  EXPECT_NE(s_reports[0].find("stump.SMO"), std::string::npos) << s_reports[0];

  // Off the map the stored position is kept: the actor does not put its own in its place.
  cFeatureInstance* off = Features()->AddFeature(71);
  ASSERT_NE(off, nullptr);
  // AddFeature gave it no cell. The feature and its actor are both set to 77, and that x has to
  // come back through the record.
  off->m_position[0] = 77.0f;
  off->m_actor->set_position(77.0f, 0.0f, 0.0f);
  cMemoryFile stream;
  stream.Open("stream", kFileWrite);
  ASSERT_EQ(off->Save(stream, ScenarioAt(91)), kStoredOk);
  stream.Seek(0, 0);
  cFeatureInstance back;
  ASSERT_EQ(back.Load(stream, ScenarioAt(91)), kStoredOk);
  ASSERT_NE(back.m_actor, nullptr);
  // Loading leaves it off the map, yet it has an actor, which stands at the stored position.
  EXPECT_TRUE(back.m_gridPos.IsNone());
  D3DVECTOR at;
  back.m_actor->get_position(&at);
  EXPECT_FLOAT_EQ(at.x, 77.0f);
}

}  // namespace QM_FILE_LOCAL

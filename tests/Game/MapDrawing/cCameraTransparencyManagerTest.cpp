// The first-person camera's fading of the objects around its target.
#include "Game/MapDrawing/cCameraTransparencyManager.h"

#include "Engine/ar3d/Actor.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Map/MapFixture.h"

namespace QM_FILE_LOCAL {

using Fader = cCameraTransparencyManager;

// Places a building, an army and two features, each with its own stand-alone actor, straight into
// the cells of a 20 x 20 map and checks what the fader's Update writes to those actors. Each
// fading test sets a camera target and mode, calls Update, then reads the fader's entries and the
// actors' transparent and alpha_user fields. The entries live in a singleton and outlast an
// Update, so the tests also follow how they are dropped: by a later Update, by RemoveFromMap or by
// Initialize.
class CameraTransparencyTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    WriteGameData(kTwoTerrains);
    // The fader does nothing outside a game or the editor, so without this run mode no Update
    // below would create an entry.
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    map_ = MakeMap(20, 20);
    for (Actor* a : {&buildingActor, &armyActor, &featureActor, &hiddenFeatureActor}) {
      // Actors start opaque, so an alpha below 255 later can only come from the fade.
      a->alpha_user = a->alpha_fade = a->alpha_distance = 255;
    }
    building.m_actor = &buildingActor;
    army.m_actor = &armyActor;
    feature.m_actor = &featureActor;
    hiddenFeature.m_actor = &hiddenFeatureActor;
  }
  // The cells and the fader hold plain pointers to members of this fixture, and the objects point
  // to its actors. Both links are cut before the singletons and the map go, so that nothing
  // reaches into the fixture's members afterwards.
  void TearDown() override {
    for (cMapObjectInstance* o : std::initializer_list<cMapObjectInstance*>{&building, &army, &feature, &hiddenFeature})
      o->m_actor = nullptr;
    for (int16_t x = 0; x < 20; ++x)
      for (int16_t y = 0; y < 20; ++y) {
        cMapGrid* cell = map_->GetGrid(x, y);
        cell->m_army = nullptr;
        cell->m_building = nullptr;
        cell->m_features.clear();
        // The count goes to 0 along with the list, since a cell's features are read up to this
        // count.
        cell->m_featureCount = 0;
      }
    Fader::DestroyInstance();
    cGameInputHandler::DestroyInstance();
    ORVMain::DestroyInstance();
    MapFixture::TearDown();
  }

  // Writes the camera state directly into the input handler, where the next Update picks it up.
  // Mode 1 is the first-person view and mode 0 is outside it.
  void Target(float x, float y, int32_t mode) {
    cGameInputHandler* handler = cGameInputHandler::GetInstance();
    handler->m_camera.target.x = x;
    handler->m_camera.target.y = y;
    handler->m_cameraMode = mode;
  }

  cMapSystem* map_ = nullptr;
  Actor buildingActor, armyActor, featureActor, hiddenFeatureActor;
  cBuildingInstance building;
  cArmyInstance army;
  cFeatureInstance feature, hiddenFeature;
};

// Between 100 and 160 units alpha rises in a straight line by 231 / 60 = 3.85 a unit and is cut to
// a whole number: at 130 it is 24 + 30 * 3.85 = 139.5, giving 139, and at 159.9 it is 254.6,
// giving 254.
TEST(CameraTransparencyAlpha, FadesFromTwentyFourAtAHundredUnitsToOpaqueAtOneSixty) {
  struct Case {
    float distance;
    int32_t alpha;
  } cases[] = {{0, 24}, {100, 24}, {100.5f, 25}, {130, 139}, {159.9f, 254}, {160, 255}, {900, 255}};
  for (const Case& c : cases) EXPECT_EQ(Fader::AlphaForDistance(c.distance), c.alpha) << c.distance;
}

TEST_F(CameraTransparencyTest, ObjectsInTheDiscFadeByTheirNearestCellAndComeBackWhenTheCameraLeaves) {
  // Target (600, 550): cell (10, 9). The building covers (10, 9) and (10, 10): 10 and 50 units.
  map_->GetGrid(10, 9)->m_building = &building;
  map_->GetGrid(10, 10)->m_building = &building;
  map_->GetGrid(12, 10)->m_army = &army;   // (120, 50): 130 units
  cMapGrid* rocks = map_->GetGrid(13, 9);  // (180, -10): beyond the fade
  rocks->m_features.push_back(&feature);
  rocks->m_features.push_back(&hiddenFeature);
  rocks->m_featureCount = 1;             // the list is longer than the count
  map_->GetGrid(14, 9)->m_army = &army;  // outside the disc

  Fader* fader = Fader::GetInstance();
  Target(600, 550, 1);
  fader->Update();
  EXPECT_EQ(fader->m_targetCellX, 10);
  EXPECT_EQ(fader->m_targetCellY, 9);
  // Building, army and the counted feature: the building's two cells share one entry, which keeps
  // the smaller distance, 10 rather than 50.
  ASSERT_EQ(fader->m_entries.size(), 3);
  EXPECT_EQ(fader->m_entries[0].object, &building);
  EXPECT_FLOAT_EQ(fader->m_entries[0].nearestDistance, 10.0f);
  EXPECT_EQ(buildingActor.transparent, 1);
  EXPECT_EQ(buildingActor.alpha_user, 24);
  EXPECT_EQ(armyActor.alpha_user, 139);
  EXPECT_EQ(featureActor.transparent, 1);
  // 255 is also the starting value, so the transparent flag above is what shows that the fader
  // took this feature on.
  EXPECT_EQ(featureActor.alpha_user, 255);
  EXPECT_EQ(hiddenFeatureActor.transparent, 0) << "beyond the cell's feature count";

  // The camera leaves the first-person view: everything comes back within one update.
  Target(600, 550, 0);
  fader->Update();
  for (const Actor* a : {&buildingActor, &armyActor, &featureActor}) {
    EXPECT_EQ(a->transparent, 0);
    EXPECT_EQ(a->tinted, 0);
  }
  EXPECT_EQ(fader->m_entries.size(), 3) << "the entries go at the next sweep";
  fader->Update();
  EXPECT_EQ(fader->m_entries.size(), 0);
}

TEST_F(CameraTransparencyTest, AnObjectThatLeavesTheMapIsNotTouchedAgain) {
  map_->GetGrid(10, 10)->m_army = &army;
  map_->GetGrid(11, 10)->m_building = &building;
  Fader* fader = Fader::GetInstance();
  Target(600, 600, 1);
  fader->Update();
  ASSERT_EQ(fader->m_entries.size(), 2);
  EXPECT_EQ(armyActor.transparent, 1);

  // The cell is emptied by hand so that the next Update cannot find the army there again.
  // RemoveFromMap then clears the object in the fader's entry, but the entry itself stays until
  // that Update.
  map_->GetGrid(10, 10)->m_army = nullptr;
  army.RemoveFromMap();
  EXPECT_EQ(fader->m_entries[0].object, nullptr);
  armyActor.transparent = 7;  // whatever happens to the actor now is not the fader's
  fader->Update();
  EXPECT_EQ(fader->m_entries.size(), 1);
  EXPECT_EQ(fader->m_entries[0].object, &building);
  // 7 is neither the 1 of a faded actor nor the 0 of a restored one, so a write of either would
  // show here.
  EXPECT_EQ(armyActor.transparent, 7);
}

TEST_F(CameraTransparencyTest, ATargetLeftOfTheMapMeasuresFromItsOwnPosition) {
  map_->GetGrid(0, 0)->m_building = &building;
  Fader* fader = Fader::GetInstance();
  Target(-30, 0, 1);
  fader->Update();
  EXPECT_EQ(fader->m_targetCellX, 0);
  ASSERT_EQ(fader->m_entries.size(), 1);
  // The cell index is 0, yet the distance runs from the real target: 0 - (-30) = 30. Measured from
  // the cell's own position it would be 0.
  EXPECT_FLOAT_EQ(fader->m_entries[0].nearestDistance, 30.0f);

  // Outside a game or the editor the fader does nothing at all.
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
  // In a running game, leaving mode 1 would set the building's actor back to 0, so the 1 checked
  // at the end shows that this Update did not touch it either.
  Target(600, 600, 0);
  fader->Update();
  EXPECT_EQ(fader->m_entries.size(), 1);
  fader->Initialize();
  EXPECT_EQ(fader->m_entries.size(), 0);
  EXPECT_EQ(buildingActor.transparent, 1) << "a new map forgets without touching actors";
}

}  // namespace QM_FILE_LOCAL

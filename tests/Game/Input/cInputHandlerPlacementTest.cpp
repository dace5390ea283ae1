// The placement test and the ghost's colour: the reference distance of portals and sites, the
// footprint test's height spread, and the ghost leaving over the HUD or off the map.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/LineSegment.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Displays/cFeatureDisplay.h"
#include "Game/Objects/cListManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "PickingFixture.h"

namespace QM_FILE_LOCAL {

constexpr int16_t kDisplayId = 4242;

class cInputHandlerPlacementTest : public PickingFixture {
protected:
  void SetUp() override {
    PickingFixture::SetUp();
    map_ = FlatMap(40);
    // A building display without a building type, with a 2 by 2 footprint.
    cMapObjectDisplayManager* displays = cMapObjectDisplayManager::GetInstance();
    auto* display = new cBuildingDisplay(kDisplayId, "test_house", "", "", "", "", "", "");
    display->m_footprint.m_width = 2;
    display->m_footprint.m_height = 2;
    display->m_footprint.m_mask.assign(4, 1);
    displays->m_idToIndex[kDisplayId] = static_cast<int16_t>(displays->m_displays.size());
    displays->m_displays.push_back(display);

    PlaceTheHouse(handler_->m_placement);
  }
  // A placement of the house: active, a building of kind 1 without a type.
  static void PlaceTheHouse(cBuildingPlacement& p) {
    p.m_active = 1;
    p.m_class = PLACEMENT_BUILDING;
    p.m_displayId = kDisplayId;
    p.m_typeIndex = -1;
    p.m_buildingKind = 1;
  }
  void TearDown() override {
    cInputHandler::DestroyHandlers();
    cMapObjectDisplayManager::DestroyInstance();
    PickingFixture::TearDown();
  }
  cMapSystem* map_ = nullptr;
};

constexpr uint32_t kGreen = 0x9600FF00u, kRed = 0x96FF0000u;

TEST_F(cInputHandlerPlacementTest, AHeightSpreadOf400UnderTheFootprintIsRed) {
  handler_->ColourGhost(20, 20);
  EXPECT_EQ(handler_->GetGhostColour(), kGreen);
  // The footprint's diagonal is 2 cells: the square reaches (22, 18).
  map_->GetGrid(22, 18)->m_height = 400;
  handler_->ColourGhost(20, 20);
  EXPECT_EQ(handler_->GetGhostColour(), kRed);
  map_->GetGrid(22, 18)->m_height = 399;
  EXPECT_TRUE(handler_->CanPlaceAt(20, 20));
  // Heights all above 1000 and equal: the range starts from the first cell, not from 1000 and 0.
  for (int16_t x = 17; x <= 23; ++x)
    for (int16_t y = 17; y <= 23; ++y) map_->GetGrid(x, y)->m_height = 1500;
  EXPECT_TRUE(handler_->CanPlaceAt(20, 20));
  // Outside the square a height does not count; off the map nothing may stand.
  map_->GetGrid(23, 20)->m_height = 0;
  EXPECT_TRUE(handler_->CanPlaceAt(20, 20));
  EXPECT_FALSE(handler_->CanPlaceAt(40, 5));
  EXPECT_FALSE(handler_->CanPlaceAt(-1, 5));
}

TEST_F(cInputHandlerPlacementTest, APortalMoreThan30CellsFromItsReferenceIsRed) {
  cBuildingPlacement& p = handler_->m_placement;
  p.m_buildingKind = 3;
  cMapObjectActiveInstance* city = cActiveObjectInstanceManager::GetInstance()->CreateBlankLair(77);
  ASSERT_NE(city, nullptr);
  city->m_gridPos = GridPos(5, 5);
  p.m_reference = 77;
  EXPECT_TRUE(handler_->CanPlaceAt(35, 5)) << "30 cells";
  EXPECT_FALSE(handler_->CanPlaceAt(36, 5)) << "31 cells";
  EXPECT_TRUE(handler_->CanPlaceAt(23, 23)) << "18 and 18: 648";
  EXPECT_FALSE(handler_->CanPlaceAt(27, 27)) << "22 and 22: 968";
  city->m_alive = 0;
  EXPECT_FALSE(handler_->CanPlaceAt(10, 5)) << "a dead reference";
  p.m_reference = -1;
  EXPECT_FALSE(handler_->CanPlaceAt(10, 5)) << "no reference";
  p.m_reference = 123456;
  EXPECT_FALSE(handler_->CanPlaceAt(10, 5)) << "an id outside the table";
}

TEST_F(cInputHandlerPlacementTest, OnlyBuildingsArePlacedInAGameWhileTheEditorPlacesFeaturesAnywhere) {
  cBuildingPlacement& p = handler_->m_placement;
  for (int32_t c : {PLACEMENT_ARMY, PLACEMENT_FLAG}) {
    p.m_class = c;
    EXPECT_FALSE(handler_->CanPlaceAt(20, 20)) << c;
  }
  SetMode(ORVMain::MODE_EDITOR);
  for (int32_t c : {PLACEMENT_FEATURE, PLACEMENT_FLAG}) {
    p.m_class = c;
    EXPECT_TRUE(handler_->CanPlaceAt(-3, 900)) << c;
  }
  p.m_class = PLACEMENT_ARMY;
  EXPECT_TRUE(handler_->CanPlaceAt(20, 20));
  EXPECT_FALSE(handler_->CanPlaceAt(40, 20));
}

TEST_F(cInputHandlerPlacementTest, AFeatureNeedsItsCellOrItsWholeFootprintFree) {
  constexpr int16_t kFeatureId = 4343;
  cMapObjectDisplayManager* displays = cMapObjectDisplayManager::GetInstance();
  auto* rock = new cFeatureDisplay(kFeatureId, "test_rock", "", "", 0, "");
  rock->m_footprint.m_width = 3;
  rock->m_footprint.m_height = 3;
  rock->m_footprint.m_mask.assign(9, 1);
  rock->m_footprint.m_originX = rock->m_footprint.m_originY = 1;
  displays->m_idToIndex[kFeatureId] = static_cast<int16_t>(displays->m_displays.size());
  displays->m_displays.push_back(rock);
  cBuildingPlacement& p = handler_->m_placement;
  p.m_class = PLACEMENT_FEATURE;
  p.m_displayId = kFeatureId;

  // A feature that does not block needs only its own cell.
  for (int16_t x = 19; x <= 21; ++x)
    for (int16_t y = 19; y <= 21; ++y)
      if (x != 20 || y != 20) map_->GetGrid(x, y)->m_blockerCount = 1;
  EXPECT_TRUE(handler_->CanPlaceAt(20, 20));
  map_->GetGrid(20, 20)->m_blockerCount = 1;
  EXPECT_FALSE(handler_->CanPlaceAt(20, 20));
  map_->GetGrid(20, 20)->m_blockerCount = 0;
  // One that blocks needs every cell its footprint covers.
  rock->m_useBlocking = 1;
  EXPECT_FALSE(handler_->CanPlaceAt(20, 20));
  EXPECT_TRUE(handler_->CanPlaceAt(10, 10));
}

TEST_F(cInputHandlerPlacementTest, TheGhostIsRemovedOverTheHudOffTheMapOrWhenThePlacementEnds) {
  cBuildingPlacement& p = handler_->m_placement;
  auto ghost = [&] {
    p.m_ghost.reset(new Actor());
    p.m_cellX = 20;
    p.m_cellY = 20;
  };
  ghost();
  handler_->m_overHud = 1;
  handler_->UpdatePlacement();
  EXPECT_EQ(p.m_ghost, nullptr);
  EXPECT_EQ(p.m_cellX, -1);
  EXPECT_EQ(p.m_active, 1) << "the placement goes on";

  handler_->m_overHud = 0;
  ghost();
  s_segment = {{-500.0f, -500.0f, 1000.0f}, {-400.0f, -400.0f, 900.0f}};
  handler_->UpdatePlacement();
  EXPECT_EQ(p.m_ghost, nullptr) << "off the map";

  ghost();
  p.m_active = 0;
  handler_->UpdatePlacement();
  EXPECT_EQ(p.m_ghost, nullptr);
  EXPECT_EQ(p.m_cellY, -1);
}

TEST_F(cInputHandlerPlacementTest, TheGhostIsMadeUnderTheCursorFollowsItAndTurnsWhileTheButtonIsHeld) {
  // The display's model, as if loaded: one triangle.
  auto* display = static_cast<cBuildingDisplay*>(cMapObjectDisplayManager::GetInstance()->GetDisplay(kDisplayId));
  ASSERT_NE(display, nullptr);
  Plane* plane = new Plane();
  plane->init(1, 0);
  ASSERT_TRUE(plane->setup(3, 1, 1, 1));
  int stride = 0;
  std::memset(plane->get_vertices(&stride), 0, static_cast<size_t>(3 * stride));
  plane->set_triangle(0, 0, 0, 1, 2);
  display->m_actorDef.reset(new ActorDef());
  display->m_actorDef->init_from_plane(plane, nullptr);
  display->m_modelsLoaded = 1;

  cBuildingPlacement& p = handler_->m_placement;
  s_segment = {{1230.0f, 1230.0f, 1000.0f}, {1230.0f, 1230.0f, 900.0f}};
  handler_->UpdatePlacement();
  ASSERT_NE(p.m_ghost, nullptr);
  EXPECT_EQ(p.m_cellX, 21);
  EXPECT_EQ(p.m_cellY, 21);
  EXPECT_EQ(handler_->GetGhostColour(), kGreen);

  // Over the steep ground the ghost moves to turns red.
  for (int16_t x = 22; x <= 26; ++x) map_->GetGrid(x, 24)->m_height = 500;
  s_segment = {{1470.0f, 1470.0f, 1000.0f}, {1470.0f, 1470.0f, 900.0f}};
  handler_->UpdatePlacement();
  EXPECT_EQ(p.m_cellX, 25);
  EXPECT_EQ(p.m_cellY, 25);
  EXPECT_EQ(handler_->GetGhostColour(), kRed);

  // With the left button held the ghost stays and turns instead.
  handler_->m_buttonState = cInputHandler::kButtonLeft;
  s_segment = {{2000.0f, 2000.0f, 1000.0f}, {2000.0f, 2000.0f, 900.0f}};
  handler_->UpdatePlacement();
  EXPECT_EQ(p.m_cellX, 25);
  handler_->m_buttonState = cInputHandler::kButtonNone;
  cInputHandler::DestroyHandlers();  // the ghost goes with its handler
}

// In the editor a building or an army is placed before it has a side: its ghost wears the
// colours of no side. A game's ghost, and an editor ghost of a feature, keep the model's own.
TEST_F(cInputHandlerPlacementTest, TheEditorsBuildingAndArmyGhostsWearTheColoursOfNoSide) {
  TextureManager::init();
  std::vector<TextureBase*> colours;
  for (int i = 0; i < SIDE_COLOURS; ++i) {
    colours.push_back(TextureManager::create_2d());
    colours.back()->set_name(("house-C" + std::to_string(i)).c_str());
  }
  auto* display = static_cast<cBuildingDisplay*>(cMapObjectDisplayManager::GetInstance()->GetDisplay(kDisplayId));
  ASSERT_NE(display, nullptr);
  // Two materials, the second wearing the side colour.
  Plane* plane = new Plane();
  plane->init(1, 0);
  ASSERT_TRUE(plane->setup(6, 2, 2, 3));
  display->m_actorDef.reset(new ActorDef());
  display->m_actorDef->init_from_plane(plane, nullptr);
  display->m_modelsLoaded = 1;
  display->m_sideColourMaterial = 1;
  display->m_sideColourSlot = 0;
  for (int i = 0; i < SIDE_COLOURS; ++i)
    display->m_sideColourTexture[i].Assign(("house-C" + std::to_string(i)).c_str());

  const struct {
    int32_t mode, tool;
    bool noSide;
  } cases[] = {{ORVMain::MODE_GAME, 0, false},
               {ORVMain::MODE_EDITOR, cEditorInputHandler::kToolBuildings, true},
               {ORVMain::MODE_EDITOR, cEditorInputHandler::kToolCharacters, true},
               {ORVMain::MODE_EDITOR, 5, false}};
  s_segment = {{1230.0f, 1230.0f, 1000.0f}, {1230.0f, 1230.0f, 900.0f}};
  for (const auto& c : cases) {
    SetMode(c.mode);
    cInputHandler* handler = cInputHandler::GetCurrent();
    if (auto* editor = dynamic_cast<cEditorInputHandler*>(handler)) editor->m_tool = c.tool;
    PlaceTheHouse(handler->m_placement);
    handler->UpdatePlacement();
    const Actor* ghost = handler->m_placement.m_ghost.get();
    ASSERT_TRUE(ghost && ghost->plane) << "mode " << c.mode << ", tool " << c.tool;
    EXPECT_EQ(ghost->plane->materials[1].textures[0], c.noSide ? colours[NEUTRAL_SIDE_COLOUR] : nullptr)
        << "mode " << c.mode << ", tool " << c.tool;
    handler->RemoveGhost();
  }
  cInputHandler::DestroyHandlers();
  for (TextureBase* t : colours) TextureManager::release(t);
  TextureManager::free();
}

}  // namespace QM_FILE_LOCAL

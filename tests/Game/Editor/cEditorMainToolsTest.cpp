/*
 * Drives the editor's object tools: what placing and deleting do to the map, which pane they leave
 * open, and what the placement ghost shows. The tools take their orders from state held in the
 * editor, namely the operation, category, type and edited building, so each test sets these before
 * it uses a tool on a cell. Panes are created on demand, and whether one exists is itself a
 * result. Two short tests deal with the army side index and the text line describing a cell.
 */
#include <cstring>

#include "EditorFixture.h"
#include "Game/GameData/cMapObject.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Map/cMapBlocker.h"
#include "Game/Objects/cScenarioObjects.h"

namespace QM_FILE_LOCAL {

class EditorTools : public EditorFixture {
protected:
  enum : int16_t { kTwRift = 2140, kCampfire = 76 };
  // Null where no building covers the cell. The coordinates must be on the map, since the cell is
  // used without a check.
  static cBuildingInstance* BuildingOn(int x, int y) { return At(x, y)->m_building; }
  static int FeaturesOn(int x, int y) { return At(x, y)->m_features.size(); }
};

TEST_F(EditorTools, DeletingLeavesThePortalAndSitePlacementForTheirOwnersKind) {
  BuildScenario();
  // The category set before the delete tool is used, and the one expected after it. A site goes
  // back to the city and a portal to the lair, while a village stays what it was.
  struct Case {
    int32_t category, after;
  };
  for (const Case& c : {Case{cEditorMain::CATEGORY_SITE, cEditorMain::CATEGORY_CITY},
                        Case{cEditorMain::CATEGORY_PORTAL, cEditorMain::CATEGORY_LAIR},
                        Case{cEditorMain::CATEGORY_VILLAGE, cEditorMain::CATEGORY_VILLAGE}}) {
    Editor()->SetBuildingOp(cEditorMain::BUILDING_DELETE);
    Editor()->m_buildingCategory = c.category;
    Editor()->UseBuildingTool(1, 1, nullptr);  // nothing picked: the category changes all the same
    EXPECT_EQ(Editor()->m_buildingCategory, c.after) << c.category;
  }
  ASSERT_NE(BuildingOn(30, 30), nullptr);
  const int32_t before = CountObjects(KIND_BUILDING);
  // The tool is still set to delete from the loop above, with the village category left by its
  // last case. The building passed in is removed, and the count falls by exactly one.
  Editor()->UseBuildingTool(30, 30, BuildingOn(30, 30));
  EXPECT_EQ(BuildingOn(30, 30), nullptr);
  EXPECT_EQ(CountObjects(KIND_BUILDING), before - 1);
}

TEST_F(EditorTools, ABuildingsFootprintClearsExactlyTheFeaturesOnItsMaskEvenWhenItCannotStand) {
  // The town's footprint comes from its model with the first town made.
  cBuildingInstance* first = cScenarioObjects(*Data()).AddCity(kFenTown, 8, GridPos(8, 8));
  ASSERT_NE(first, nullptr);
  // The first town was needed only for its footprint. It is removed so that it neither stands in
  // the way nor counts later.
  cScenarioObjects(*Data()).RemoveBuilding(first->m_id);
  const auto* display =
      dynamic_cast<const cBuildingDisplay*>(cActiveObjectManager::GetInstance()->GetTypeById(kFenTown)->m_display);
  ASSERT_NE(display, nullptr);
  const cMapBlocker mask(display->m_footprint, 0.0f, display->m_scale);
  // Half the longer side, so a square of this radius around the centre covers the mask in both
  // directions.
  const int r = std::max(display->m_footprint.m_width, display->m_footprint.m_height) / 2;
  ASSERT_GT(r, 0);
  const int cx = 24, cy = 24;
  cFeatureInstanceManager* features = cFeatureInstanceManager::GetInstance();
  // Clears the map of features and puts one on each cell of a square one cell wider than the
  // footprint's reach, leaving out the centre. The extra ring shows whether clearing goes too far.
  // A failed ASSERT in here leaves only the lambda, and the test goes on.
  const auto plant = [&] {
    features->DestroyAll();
    for (int x = cx - r - 1; x <= cx + r + 1; ++x)
      for (int y = cy - r - 1; y <= cy + r + 1; ++y)
        if (x != cx || y != cy) {
          // A cell is 60 units wide, so + 30 is its middle: cell 24 runs from 1440 to 1500 and the
          // feature stands at 1470.
          const float at[3] = {x * 60.0f + 30.0f, y * 60.0f + 30.0f, 100.0f};
          cFeatureInstance* f = features->AddFeature(kCampfire);
          ASSERT_NE(f, nullptr);
          ASSERT_TRUE(f->PlaceAtPosition(static_cast<int16_t>(x), static_cast<int16_t>(y), at));
        }
  };
  const auto check = [&](const char* what) {
    for (int x = cx - r - 1; x <= cx + r + 1; ++x)
      for (int y = cy - r - 1; y <= cy + r + 1; ++y) {
        if (x == cx && y == cy) continue;
        // The distance test comes first, so the mask is asked only about offsets within r. A cell
        // in the square but off the mask has to keep its feature, so clearing the whole rectangle
        // would fail.
        const bool under = std::abs(x - cx) <= r && std::abs(y - cy) <= r &&
                           mask.IsBlocked(GridPos(static_cast<int16_t>(x - cx), static_cast<int16_t>(y - cy)));
        EXPECT_EQ(FeaturesOn(x, y), under ? 0 : 1) << what << " at " << x << "," << y;
      }
  };
  Editor()->SetBuildingType(kFenTown);
  Editor()->m_buildingCategory = cEditorMain::CATEGORY_CITY;
  plant();
  Editor()->PlaceBuilding(cx, cy);
  EXPECT_NE(BuildingOn(cx, cy), nullptr);
  check("placed");

  cScenarioObjects(*Data()).RemoveBuilding(BuildingOn(cx, cy)->m_id);
  // With a type that does not fit the category the placement is refused and no building is added,
  // yet the features under the mask are cleared just as before.
  Editor()->m_buildingCategory = cEditorMain::CATEGORY_VILLAGE;  // a town is no village
  plant();
  const int32_t before = CountObjects(KIND_BUILDING);
  Editor()->PlaceBuilding(cx, cy);
  EXPECT_EQ(CountObjects(KIND_BUILDING), before);
  check("refused");
}

TEST_F(EditorTools, PortalsAndSitesReturnToTheirOwnersPane) {
  BuildScenario();
  cBuildingInstance* town = BuildingOn(10, 10);
  ASSERT_NE(town, nullptr);
  cBuildingInstance* lair = cScenarioObjects(*Data()).AddLair(kTwLair, 1, GridPos(38, 20));
  ASSERT_NE(lair, nullptr);

  // A site for a lair: the category stays, no pane opens.
  Editor()->m_editedBuilding = lair->m_id;
  Editor()->m_buildingCategory = cEditorMain::CATEGORY_SITE;
  Editor()->SetBuildingType(kFarm);
  Editor()->PlaceBuilding(38, 26);
  EXPECT_EQ(Editor()->m_buildingCategory, cEditorMain::CATEGORY_SITE);
  EXPECT_EQ(Editor()->m_buildingOp, cEditorMain::BUILDING_EDIT);
  // HasInstance asks without creating. GetInstance would make the pane and so spoil the check.
  EXPECT_FALSE(cCityEditorPane::HasInstance());
  EXPECT_FALSE(cVillageEditorPane::HasInstance());
  EXPECT_FALSE(cLairEditorPane::HasInstance());

  // A portal for a city: the city's kind and its pane, on the city.
  Editor()->m_editedBuilding = town->m_id;
  Editor()->m_buildingCategory = cEditorMain::CATEGORY_PORTAL;
  Editor()->SetBuildingType(kTwRift);
  Editor()->PlaceBuilding(16, 6);
  // The site for a lair above left the category alone, but here the owner is a city, so it moves
  // from portal to city along with the pane.
  EXPECT_EQ(Editor()->m_buildingCategory, cEditorMain::CATEGORY_CITY);
  ASSERT_TRUE(cCityEditorPane::HasInstance());
  EXPECT_EQ(cCityEditorPane::GetInstance()->m_object, town->m_id);

  // Leaving portal placement of a lair: its pane, the category kept.
  Editor()->m_editedBuilding = lair->m_id;
  Editor()->m_buildingCategory = cEditorMain::CATEGORY_PORTAL;
  // Called directly, with nothing placed, as when portal placement is given up. For a lair the
  // pane opens but the category is not set back.
  Editor()->ReturnToEditedBuilding();
  EXPECT_EQ(Editor()->m_buildingCategory, cEditorMain::CATEGORY_PORTAL);
  ASSERT_TRUE(cLairEditorPane::HasInstance());
  EXPECT_EQ(cLairEditorPane::GetInstance()->m_object, lair->m_id);
}

TEST_F(EditorTools, TheGhostFollowsTheToolAndItsOperation) {
  cEditorInputHandler* input = cEditorInputHandler::GetInstance();
  cBuildingPlacement& ghost = input->m_placement;
  Editor()->SetFeatureType(kCampfire);
  // The ghost of a building is known by the id of its type's display, so the expected value is
  // looked up instead of using the type's id.
  const int16_t townDisplay = cActiveObjectManager::GetInstance()->GetTypeById(kFenTown)->m_display->m_id;
  Editor()->SetBuildingType(kFenTown);
  struct Case {
    int32_t tool;
    std::function<void(int32_t)> setOp;
    int32_t op;
    uint8_t shown;
    int32_t placementClass;
    int16_t display;  // -2: as it was
  };
  const auto buildingOp = [](int32_t op) { Editor()->SetBuildingOp(op); };
  const auto featureOp = [](int32_t op) { Editor()->SetFeatureOp(op); };
  const auto flagOp = [](int32_t op) { Editor()->SetFlagOp(op); };
  const auto characterOp = [](int32_t op) { Editor()->SetCharacterOp(op); };
  // The ghost is shown only where the tool matches the operation set and that operation adds.
  // Otherwise the class falls back to building. A matching tool with another operation leaves the
  // display as it was, while tools 0 and 12, which own none of these operations, reset it to -1.
  const std::vector<Case> cases = {
      {cEditorMain::MODE_FEATURES, featureOp, cEditorMain::OP_ADD, 1, PLACEMENT_FEATURE, kCampfire},
      {cEditorMain::MODE_FEATURES, featureOp, cEditorMain::OP_DELETE, 0, PLACEMENT_BUILDING, -2},
      {cEditorMain::MODE_BUILDINGS, buildingOp, cEditorMain::BUILDING_ADD, 1, PLACEMENT_BUILDING, townDisplay},
      {cEditorMain::MODE_BUILDINGS, buildingOp, cEditorMain::BUILDING_EDIT, 0, PLACEMENT_BUILDING, -2},
      {cEditorMain::MODE_FLAGS, flagOp, cEditorMain::OP_ADD, 1, PLACEMENT_FLAG, kFlagDisplayId},
      {cEditorMain::MODE_FLAGS, flagOp, cEditorMain::OP_EDIT, 0, PLACEMENT_BUILDING, -2},
      {cEditorMain::MODE_CHARACTERS, characterOp, cEditorMain::OP_DELETE, 0, PLACEMENT_BUILDING, -2},
      {0, featureOp, cEditorMain::OP_ADD, 0, PLACEMENT_BUILDING, -1},
      {12, buildingOp, cEditorMain::BUILDING_ADD, 0, PLACEMENT_BUILDING, -1},
  };
  for (const Case& c : cases) {
    input->m_tool = c.tool;
    // A marker that no case expects as a real display, so a display left alone can be told from
    // one that was set or reset.
    ghost.m_displayId = 555;
    c.setOp(c.op);
    EXPECT_EQ(ghost.m_active, c.shown) << "tool " << c.tool << " op " << c.op;
    EXPECT_EQ(ghost.m_class, c.placementClass) << "tool " << c.tool << " op " << c.op;
    EXPECT_EQ(ghost.m_displayId, c.display == -2 ? 555 : c.display) << "tool " << c.tool << " op " << c.op;
  }
  // The placement test looks the type up by its place in the type table, not by its id.
  EXPECT_EQ(cActiveObjectManager::GetInstance()->GetTypeAt(ghost.m_typeIndex),
            cActiveObjectManager::GetInstance()->GetTypeById(kFenTown));
}

TEST_F(EditorTools, AnArmySideFromAPaneOutsideTheNineIsRefused) {
  EXPECT_TRUE(Editor()->SetArmySide(0));
  // The nine sides are numbered 0 to 8. Side 0 is stored last, at index 8, and the others one
  // lower than their number, so side 3 becomes index 2.
  EXPECT_EQ(Editor()->ArmySideIndex(), 8) << "neutral";
  EXPECT_TRUE(Editor()->SetArmySide(3));
  EXPECT_EQ(Editor()->ArmySideIndex(), 2);
  EXPECT_FALSE(Editor()->SetArmySide(9));
  EXPECT_FALSE(Editor()->SetArmySide(-1));
  // A refused side leaves the earlier choice in place.
  EXPECT_EQ(Editor()->ArmySideIndex(), 2);
}

TEST_F(EditorTools, TheOverlayLineOfACell) {
  char line[64];
  At(5, 6)->m_height = 345;
  ASSERT_TRUE(cEditorMain::CellLine(5, 6, line, sizeof line));
  EXPECT_STREQ(line, "Height: 345, Non-Walkable: 0");
  At(5, 6)->m_flags |= cMapGrid::FLAG_BLOCKED;
  ASSERT_TRUE(cEditorMain::CellLine(5, 6, line, sizeof line));
  // A blocked cell is written as -1 and not 1; the text is compared as a whole, so the sign
  // counts.
  EXPECT_STREQ(line, "Height: 345, Non-Walkable: -1");
  EXPECT_FALSE(cEditorMain::CellLine(-1, -1, line, sizeof line)) << "off the map";
  // Columns run from 0 to kMapSize - 1, so kMapSize is the first one off the map.
  EXPECT_FALSE(cEditorMain::CellLine(kMapSize, 0, line, sizeof line));
}

TEST_F(EditorTools, EditingABuildingHandsItToThePaneOfItsKind) {
  BuildScenario();
  Editor()->SetBuildingOp(cEditorMain::BUILDING_EDIT);
  struct Case {
    int x, y;
    // A function and not a value: GetInstance would create the pane, so it must run only after the
    // tool has been used.
    std::function<InstanceId()> shown;
  };
  const std::vector<Case> cases = {
      {10, 10, [] { return cCityEditorPane::GetInstance()->m_object; }},
      {30, 12, [] { return cVillageEditorPane::GetInstance()->m_object; }},
      {14, 14, [] { return cSiteEditorPane::GetInstance()->m_object; }},
  };
  for (const Case& c : cases) {
    const cBuildingInstance* building = BuildingOn(c.x, c.y);
    ASSERT_NE(building, nullptr);
    Editor()->UseBuildingTool(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), BuildingOn(c.x, c.y));
    EXPECT_EQ(c.shown(), building->m_id) << c.x << "," << c.y;
  }
  // The three picks went to panes of their own and did not bring up the general one, so its
  // existence after the next call is due to the empty pick.
  EXPECT_FALSE(cBuildingPane::HasInstance());
  Editor()->UseBuildingTool(2, 44, nullptr);
  EXPECT_TRUE(cBuildingPane::HasInstance()) << "nothing picked: the building pane again";
}

}  // namespace QM_FILE_LOCAL

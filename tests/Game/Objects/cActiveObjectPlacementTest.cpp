// The footprint test that scripts run before building, and the armies that step aside while a
// scripted building is created and come back after.
#include <algorithm>

#include "Game/GameData/cBuilding.h"
#include "Game/Map/cMapGrid.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Objects/cFeatureInstance.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

class PlacementAreaTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    ASSERT_TRUE(MakeMap(60, 60));
  }
  static cMapGrid* Cell(int x, int y) {
    return cMapSystem::GetInstance()->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
  static int16_t TypeId(const char* name) { return cActiveObjectManager::GetInstance()->GetTypeId(name); }
  // The name must be a type in the demo data, since the type is dereferenced without a check. The
  // cast gives null for a display that is not a building's.
  static cBuildingDisplay* DisplayOf(const char* name) {
    return dynamic_cast<cBuildingDisplay*>(cActiveObjectManager::GetInstance()->GetType(name)->m_display);
  }
  // A 3 x 3 footprint around the building's cell.
  static void SquareFootprint(cBuildingDisplay* display) {
    // With the origin at 1, 1 a building at cell 20, 20 covers columns and rows 19 to 21. All nine
    // mask entries are set, so each of those cells counts.
    display->m_footprint.m_width = display->m_footprint.m_height = 3;
    display->m_footprint.m_originX = display->m_footprint.m_originY = 1;
    display->m_footprint.m_mask.assign(9, 1);
  }
  static cFeatureInstance* Feature(int x, int y) {
    cFeatureInstance* feature = cFeatureInstanceManager::GetInstance()->AddFeature(70);
    // A cell is 60 world units wide, so cell 21 lies at 1260.
    const float at[3] = {x * 60.0f, y * 60.0f, 0.0f};
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(feature->PlaceAtPosition(static_cast<int16_t>(x), static_cast<int16_t>(y), at));
    return feature;
  }
  // An army standing at the cell, as the sector search finds it.
  cArmyInstance* StandingArmy(InstanceId id, int x, int y) {
    cArmyInstance* army = Army(id, 8);
    // The cell must be set before the sector is looked up from it. Setting the cell alone would
    // not do, as the search goes through the sector's object list.
    army->m_gridPos = GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
    cMapSystem* map = cMapSystem::GetInstance();
    cMapSector::At(map, map->GetSectorIndex(army->m_gridPos))->m_objects.push_back(id);
    return army;
  }
};

TEST_F(PlacementAreaTest, TheEditorKeepsAFixedSquarePerKindScaledByTheType) {
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  cBuildingInstance* other = Table()->CreateBlankBuilding(BK_LAIR, 50);
  // The half size is in cells and grows with the display's scale: 8 x 1.5 = 12 for the stone and 6
  // x 0.5 = 3 for the farm.
  const struct {
    const char* type;
    float scale;
    int32_t half;
  } kCases[] = {{"tw_lair", 1.0f, 12},  {"fen_town", 1.0f, 12},    {"stone_wrath", 1.0f, 8},
                {"site_farm", 1.0f, 6}, {"stone_wrath", 1.5f, 12}, {"site_farm", 0.5f, 3}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(std::string(k.type) + " " + std::to_string(k.scale));
    cBuildingDisplay* display = DisplayOf(k.type);
    const float kept = display->m_scale;
    display->m_scale = k.scale;
    // The edge itself still belongs to the square: for a half size of 12 the blocking building is
    // at column 42. The probe just outside is at row 30 - 12 - 1 = 17.
    Cell(30 + k.half, 30)->m_building = other;
    EXPECT_FALSE(Table()->CanPlaceBuildingAt(TypeId(k.type), 30, 30, 0, -1));
    EXPECT_TRUE(Table()->CanPlaceBuildingAt(TypeId(k.type), 30, 30, 0, 50)) << "the ignored building";
    Cell(30 + k.half, 30)->m_building = nullptr;
    Cell(30, 30 - k.half - 1)->m_building = other;
    EXPECT_TRUE(Table()->CanPlaceBuildingAt(TypeId(k.type), 30, 30, 0, -1)) << "just outside";
    Cell(30, 30 - k.half - 1)->m_building = nullptr;
    // The display belongs to the type, and stone_wrath and site_farm appear twice, so a scale left
    // behind would distort later cases.
    display->m_scale = kept;
  }
  // Armies never block in the editor.
  Cell(30, 30)->m_army = Army(7);
  EXPECT_TRUE(Table()->CanPlaceBuildingAt(TypeId("tw_lair"), 30, 30, 0, -1));
  // The cell is emptied first, so that the refusal below can only come from the type.
  Cell(30, 30)->m_army = nullptr;
  EXPECT_FALSE(Table()->CanPlaceBuildingAt(1, 30, 30, 0, -1)) << "an army type is no building";
}

// A question that is answered with yes also removes the scenery under the footprint. Callers must
// not ask it idly.
TEST_F(PlacementAreaTest, InAGameOnlyTheFootprintCountsAndFeaturesGoOnlyWhenEveryCellIsFree) {
  SquareFootprint(DisplayOf("tw_lair"));
  const int16_t lair = TypeId("tw_lair");
  // This feature is on the footprint's right column, 21; the one at 40, 40 is far outside and must
  // survive both calls.
  cFeatureInstance* under = Feature(21, 20);
  Feature(40, 40);
  ASSERT_EQ(cFeatureInstanceManager::GetInstance()->m_count, 2);

  // An army under the footprint refuses the place, and the scenery stays.
  Cell(19, 21)->m_army = Army(7);
  // The features may go only after every cell has passed. Removing them cell by cell during the
  // check would lose scenery for a building that is then refused.
  EXPECT_FALSE(Table()->CanPlaceBuildingAt(lair, 20, 20, 0, -1));
  EXPECT_EQ(cFeatureInstanceManager::GetInstance()->m_count, 2);
  EXPECT_EQ(Cell(21, 20)->m_features.size(), 1);
  Cell(19, 21)->m_army = nullptr;

  // Outside the footprint neither armies nor buildings count.
  Cell(22, 20)->m_army = Army(8);
  // Column 22 is one past the footprint, which ends at 21.
  EXPECT_TRUE(Table()->CanPlaceBuildingAt(lair, 20, 20, 0, -1));
  EXPECT_EQ(cFeatureInstanceManager::GetInstance()->m_count, 1) << "the feature under the footprint went";
  EXPECT_EQ(Cell(21, 20)->m_features.size(), 0);
  EXPECT_EQ(Cell(40, 40)->m_features.size(), 1);
  (void)under;
}

TEST_F(PlacementAreaTest, ArmiesAroundANewBuildingStepAsideAndComeBackOrGo) {
  const int16_t lair = TypeId("tw_lair");
  // Armies are moved this many cells from the centre, one more than the type's radius.
  const int32_t r = cActiveObjectManager::GetInstance()->GetTypeById(lair)->GetRadius() + 1;
  StandingArmy(3, 30, 30);
  StandingArmy(4, 31, 30);
  cBuildingInstance* building = Table()->CreateBlankBuilding(BK_CITY, 60);
  building->m_gridPos = GridPos(30, 31);
  // The building is put in the sector list like the armies, so the search meets it and has to pass
  // it over by kind.
  cMapSector::At(cMapSystem::GetInstance(), cMapSystem::GetInstance()->GetSectorIndex(GridPos(30, 31)))
      ->m_objects.push_back(60);

  // The lists start with values of their own, to show that a failed call leaves them alone and a
  // successful one replaces them.
  std::vector<InstanceId> ids = {99};
  std::vector<GridPos> cells = {GridPos(1, 1)};
  EXPECT_FALSE(Table()->ClearBuildingArea(-5, GridPos(30, 30), ids, cells)) << "unknown type";
  EXPECT_EQ(ids, (std::vector<InstanceId>{99})) << "nothing changed";

  ASSERT_TRUE(Table()->ClearBuildingArea(lair, GridPos(30, 30), ids, cells));
  // The order in which the search finds armies is not part of the rule, so a copy is sorted. The
  // original keeps its order, as ids[i] belongs to cells[i].
  std::vector<InstanceId> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ(sorted, (std::vector<InstanceId>{3, 4})) << "armies only";
  ASSERT_EQ(cells.size(), 2u);
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(cells[i], GridPos(static_cast<int16_t>(30 + r), 30)) << "on the centre: angle 0; east: angle 0";
  EXPECT_TRUE(Table()->GetObject(3)->m_gridPos.IsNone()) << "off the map while the building goes up";

  // Back near their cells: an army that cannot be put back is not left off the map.
  Table()->ReplaceClearedArmies({3, 4}, {GridPos(36, 30), GridPos(500, 500)});
  ASSERT_NE(Table()->GetObject(3), nullptr);
  EXPECT_FALSE(Table()->GetObject(3)->m_gridPos.IsNone());
  // Cell 500, 500 lies outside the 60 x 60 map, so army 4 cannot return and is deleted.
  EXPECT_EQ(Table()->GetObject(4), nullptr);
}

}  // namespace QM_FILE_LOCAL

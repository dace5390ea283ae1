// Whether a building or a chest may stand at a cell: borders, occupants, the footprint, scenery,
// water and the slope, on a 10 x 10 map of height 100.
#include <memory>

#include "../Objects/InstanceMapFixture.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cChest.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Displays/cBuildingDisplay.h"

namespace QM_FILE_LOCAL {

// Builds one building type and one chest type, both with radius 2, and tries them at the centre of
// a flat map. Building() and Chest() ask whether the place is allowed, so a test only has to
// change cells and compare the answers.
class PlacementTest : public InstanceMapFixture {
protected:
  void SetUp() override {
    InstanceMapFixture::SetUp();
    map_ = MakeFlat(10, 10);
    // Radius 2; the footprint is the centre cell only.
    buildingDisplay_ = std::make_unique<cBuildingDisplay>(1, "b", "", "", "", "", "", "");
    buildingDisplay_->m_radiusB = 2;
    // Loading the (missing) model measures the footprint afresh, so the test's own comes after.
    buildingDisplay_->GetBlockingRadius();
    cMapBlocker& fp = buildingDisplay_->m_footprint;
    // Index 4 is the middle of the 3 x 3 mask, and the origin (1, 1) makes it the cell at offset
    // (0, 0).
    fp.m_mask = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    fp.m_width = fp.m_height = 3;
    fp.m_originX = fp.m_originY = 1;
    // The cells the footprint covers as the test turns it: one inside it and one of the circle
    // that it leaves free.
    const cMapBlocker turned(fp, 0.0f, 1.0f);
    for (int16_t dy = -2; dy <= 2; ++dy)
      for (int16_t dx = -2; dx <= 2; ++dx) {
        // Keeps the cells of the circle: offset (2, 0) gives 4 and stays, (2, 1) gives 5 and is
        // skipped.
        if (dx * dx + dy * dy > 4) continue;
        GridPos& slot = turned.IsBlocked(GridPos(dx, dy)) ? onFootprint_ : offFootprint_;
        // Only the first cell of each kind is kept. An x of -1 means none was found yet, which
        // relies on GridPos starting out that way.
        if (slot.x == -1) slot = GridPos(static_cast<int16_t>(5 + dx), static_cast<int16_t>(5 + dy));
      }
    // Both kinds must exist, or the table of occupants would test cells off the map.
    ASSERT_NE(onFootprint_.x, -1);
    ASSERT_NE(offFootprint_.x, -1);
    cMapObjectBase base;
    base.display = buildingDisplay_.get();
    building_ = std::make_unique<cBuilding>(100, cBuildingValues(), 0, cObjectTypeStats(), base, cPortraitRecord(),
                                            cTypeRequirements());
    chestDisplay_ = std::make_unique<cMapObjectDisplay>(2, "c");
    // A fixed radius of 2 gives the chest the same circle as the building, so both share the
    // border cases.
    chestDisplay_->m_hasFixedRadius = 1;
    chestDisplay_->m_fixedRadius = 2.0f;
    // The same base record serves both types, so its display has to be switched before the chest
    // is made.
    base.display = chestDisplay_.get();
    chest_ = std::make_unique<cChest>(200, cObjectTypeStats(), base, cPortraitRecord(), cTypeRequirements(),
                                      cChestOpenEffect());
  }
  bool Building(int x = 5, int y = 5, bool noFeatures = false) const {
    return building_->canPlaceBuilding(static_cast<int16_t>(x), static_cast<int16_t>(y), 1.0f, 0.0f, noFeatures);
  }
  bool Chest(int x = 5, int y = 5) const {
    return chest_->CanPlace(static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0);
  }

public:
  // Public because the table's lambdas reach these members through a plain PlacementTest pointer,
  // which protected access would not allow from a test's derived class.
  GridPos onFootprint_, offFootprint_;
  cMapSystem* map_ = nullptr;
  // The displays are declared before the building and the chest that were given pointers to them.
  // Members are destroyed in reverse order, so the displays go last.
  std::unique_ptr<cBuildingDisplay> buildingDisplay_;
  std::unique_ptr<cMapObjectDisplay> chestDisplay_;
  std::unique_ptr<cBuilding> building_;
  std::unique_ptr<cChest> chest_;
  cLairInstance otherBuilding_;
  cChestInstance otherChest_;
};

TEST_F(PlacementTest, TheWholeSquareMustLieInsideTheBorders) {
  const struct {
    int x, y;
    // With radius 2 on cells 0 to 9, a centre may lie from 2 to 7: 2 - 2 = 0 and 7 + 2 = 9 are
    // still on the map, while 1 - 2 = -1 and 8 + 2 = 10 are not.
    bool fits;
  } kCases[] = {{1, 5, false}, {2, 5, true}, {7, 5, true}, {8, 5, false}, {5, 1, false}, {5, 8, false}, {2, 7, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(Building(c.x, c.y), c.fits);
    EXPECT_EQ(Chest(c.x, c.y), c.fits);
  }
}

TEST_F(PlacementTest, TheSlopeInsideTheCircleMustStayBelow200) {
  // The ground lies at 100, so these heights make differences of 199, which is allowed, and 200,
  // which is not.
  for (int16_t h : {299, 300}) {
    Cell(5, 7)->m_height = h;  // on the circle's edge
    EXPECT_EQ(Building(), h == 299) << h;
    EXPECT_TRUE(Chest()) << "chests have no slope rule";
  }
  // Levelled again first, so that the corner is the only uneven cell. Its offset (2, 2) gives 8,
  // more than 4, and so it lies outside the circle.
  Cell(5, 7)->m_height = 100;
  Cell(7, 7)->m_height = 900;  // a corner outside the circle
  EXPECT_TRUE(Building());
}

TEST_F(PlacementTest, OccupantsWaterAndScenery) {
  cArmyInstance walker(1, 0, -1, cObjectStats());
  cArmyInstance flyer(2, 0, -1, cObjectStats());
  flyer.m_stats.m_flags = UF_FLYER;
  // x = -1: a cell under the footprint; x = -2: a cell of the circle the footprint leaves free.
  const struct {
    const char* what;
    int x, y;
    // A plain function pointer, so the lambdas cannot capture anything and get the cell, the
    // fixture and both armies as arguments.
    void (*put)(cMapGrid* cell, PlacementTest* t, cArmyInstance* walker, cArmyInstance* flyer);
    // The three expected answers differ because a building checks armies, blocked cells and
    // features on its footprint alone, but other buildings, chests and water in the whole circle.
    // A chest checks all of them in the whole circle. Features stop a building only when
    // noFeatures is set.
    bool building, buildingNoFeatures, chest;
  } kCases[] = {
      {"army on the footprint", -1, -1,
       [](cMapGrid* c, PlacementTest*, cArmyInstance* w, cArmyInstance*) { c->m_army = w; }, false, false, false},
      {"flyer on the footprint", -1, -1,
       [](cMapGrid* c, PlacementTest*, cArmyInstance*, cArmyInstance* f) { c->m_army = f; }, true, true, true},
      {"army beside the footprint", -2, -2,
       [](cMapGrid* c, PlacementTest*, cArmyInstance* w, cArmyInstance*) { c->m_army = w; }, true, true, false},
      {"blocked footprint", -1, -1,
       [](cMapGrid* c, PlacementTest*, cArmyInstance*, cArmyInstance*) { c->m_flags |= cMapGrid::FLAG_BLOCKED; }, false,
       false, false},
      {"blocked beside", -2, -2,
       [](cMapGrid* c, PlacementTest*, cArmyInstance*, cArmyInstance*) { c->m_flags |= cMapGrid::FLAG_BLOCKED; }, true,
       true, false},
      {"feature on the footprint", -1, -1,
       [](cMapGrid* c, PlacementTest*, cArmyInstance*, cArmyInstance*) { c->m_featureCount = 1; }, true, false, false},
      {"building in the circle", 5, 6,
       [](cMapGrid* c, PlacementTest* t, cArmyInstance*, cArmyInstance*) { c->m_building = &t->otherBuilding_; }, false,
       false, false},
      {"building in a corner", 7, 7,
       [](cMapGrid* c, PlacementTest* t, cArmyInstance*, cArmyInstance*) { c->m_building = &t->otherBuilding_; }, true,
       true, false},
      {"third occupant", 4, 5,
       [](cMapGrid* c, PlacementTest* t, cArmyInstance*, cArmyInstance*) { c->m_zoneBuilding = &t->otherBuilding_; },
       false, false, false},
      {"chest in the circle", 6, 6,
       [](cMapGrid* c, PlacementTest* t, cArmyInstance*, cArmyInstance*) { c->m_chest = &t->otherChest_; }, false,
       false, false},
      {"water in the circle", 6, 5,
       [](cMapGrid* c, PlacementTest*, cArmyInstance*, cArmyInstance*) { c->m_height = -100; }, false, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const GridPos at = c.x == -1   ? onFootprint_
                       : c.x == -2 ? offFootprint_
                                   : GridPos(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
    cMapGrid* cell = Cell(at.x, at.y);
    const int16_t sector = map_->GetSectorIndex(at);
    // With the water at 0, the ground at 100 is dry and a cell lowered to -100 is under water.
    // That drop of 200 also reaches the building's slope limit, while the chest, having no slope
    // rule, is refused for the water alone.
    cMapSector::At(map_, sector)->m_waterLevel = 0;
    c.put(cell, this, &walker, &flyer);
    EXPECT_EQ(Building(), c.building);
    EXPECT_EQ(Building(5, 5, true), c.buildingNoFeatures);
    EXPECT_EQ(Chest(), c.chest);
    // Every field a row can change is put back, or the next row would be judged with this one's
    // obstacle too. It also removes the pointers to the two armies, which are local to this test
    // while the map is not. A new row that touches another field needs its reset here.
    cell->m_army = nullptr;
    cell->m_building = cell->m_zoneBuilding = nullptr;
    cell->m_chest = nullptr;
    cell->m_flags = 0;
    cell->m_featureCount = 0;
    cell->m_height = 100;
  }
  // With all obstacles removed both are allowed again, so the refusals came from the rows and not
  // from the place itself.
  EXPECT_TRUE(Building());
  EXPECT_TRUE(Chest());
}

}  // namespace QM_FILE_LOCAL

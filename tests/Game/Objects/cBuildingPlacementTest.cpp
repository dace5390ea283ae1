/*
 * Checks how a lair looks for a free cell near the one asked for, and what it writes into the
 * map's cells. PlaceAt is driven through a probe whose answer for a cell is set by the test, so
 * the order and number of cells asked can be read back. The later tests give the lair a display
 * with a footprint, place it on a flat map, inspect the cells, remove it and inspect them again.
 * The run mode has to be set before PlaceAt where the radius matters, because the search depends
 * on it.
 */
#include <set>
#include <utility>

#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "InstanceMapFixture.h"

namespace QM_FILE_LOCAL {

// A lair that accepts only the cells it is told, and notes every cell asked.
class ProbeLair : public cLairInstance {
public:
  bool CanPlaceAt(int16_t x, int16_t y, uint8_t) override {
    // Noted before the answer is given, so refused cells are listed too.
    asked.emplace_back(x, y);
    return acceptAll || accepted.count({x, y}) != 0;
  }
  std::set<std::pair<int, int>> accepted;
  std::vector<std::pair<int, int>> asked;
  bool acceptAll = false;
};

class BuildingPlacementTest : public InstanceMapFixture {
protected:
  void TearDown() override { InstanceMapFixture::TearDown(); }
  // A 3 x 3 footprint of height class 1 around the building's cell, area radius 2.
  static void GiveFootprint(cBuildingDisplay& display) {
    display.m_footprint.m_width = display.m_footprint.m_height = 3;
    display.m_footprint.m_originX = display.m_footprint.m_originY = 1;
    display.m_footprint.m_mask.assign(9, 1);
    display.m_radiusB = 2;
  }
  struct CellState {
    const void* building;
    const void* zone;
    int16_t roof;
    int8_t shadow;
    bool operator==(const CellState& o) const {
      return building == o.building && zone == o.zone && roof == o.roof && shadow == o.shadow;
    }
  };
  static std::vector<CellState> Snapshot(int16_t w, int16_t h) {
    std::vector<CellState> out;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        const cMapGrid* c = Cell(x, y);
        out.push_back({c->m_building, c->m_zoneBuilding, c->m_buildingHeight, c->m_shadowCount});
      }
    return out;
  }
};

TEST_F(BuildingPlacementTest, TheRingSearchTakesTheTopRowFirstAndPlusBeforeMinus) {
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  ProbeLair lair;
  // Both cells lie on the second ring, so the order within the ring decides: its top row, y = 8,
  // comes before its bottom row, y = 12.
  lair.accepted = {{12, 8}, {8, 12}};
  lair.PlaceAt(10, 10);
  EXPECT_EQ(lair.m_gridPos.x, 12);
  EXPECT_EQ(lair.m_gridPos.y, 8);
  const std::vector<std::pair<int, int>> start = {{10, 10}, {10, 9}, {11, 9}, {9, 9},  {11, 10}, {9, 10}, {10, 11},
                                                  {11, 11}, {9, 11}, {10, 8}, {11, 8}, {9, 8},   {12, 8}};
  EXPECT_EQ(lair.asked, start);
}

TEST_F(BuildingPlacementTest, TheSearchRadiusDependsOnTheMode) {
  const struct {
    int32_t mode;
    // 81 is 9 x 9, a radius of 4 around the start cell, and 33 x 33 is a radius of 16. The probe
    // accepts nothing here, so the whole square is asked.
    size_t asked;
  } cases[] = {{ORVMain::MODE_EDITOR, 81}, {ORVMain::MODE_LOADING_EDITOR, 33 * 33}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    cGameMode::SetRunMode(c.mode);
    ProbeLair lair;
    EXPECT_FALSE(lair.PlaceAt(40, 40));
    EXPECT_EQ(lair.m_gridPos.x, -1) << "no cell: off the map";
    EXPECT_EQ(lair.asked.size(), c.asked);
  }
}

TEST_F(BuildingPlacementTest, StampingThenRemovingLeavesTheCellsAsTheyWere) {
  MakeFlat(16, 16);
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  cBuildingDisplay display(1, "hall", "hall", "", nullptr, nullptr, nullptr, nullptr);
  GiveFootprint(display);
  const std::vector<CellState> before = Snapshot(16, 16);
  ProbeLair lair;
  lair.acceptAll = true;
  lair.m_complete = 1;
  lair.m_display = &display;
  // The mask covers cells 5 to 7 both ways around (6, 6) and the area covers 4 to 8, so (8, 6)
  // lies in the area alone.
  ASSERT_TRUE(lair.PlaceAt(6, 6));
  EXPECT_EQ(Cell(6, 6)->m_building, &lair);
  EXPECT_EQ(Cell(7, 7)->m_building, &lair);
  EXPECT_EQ(Cell(8, 6)->m_building, nullptr) << "outside the mask";
  EXPECT_EQ(Cell(8, 6)->m_zoneBuilding, &lair) << "inside the area";
  // The roof stands on the height the building has after placement, not the one it had.
  EXPECT_EQ(Cell(7, 7)->m_buildingHeight, 8);
  lair.RemoveFromMap();
  EXPECT_TRUE(Snapshot(16, 16) == before);
  // The display is a local of the test, so the lair lets go of it before either is destroyed.
  lair.m_display = nullptr;
}

TEST_F(BuildingPlacementTest, ShadowsAreCastFromThePlacedHeight) {
  MakeFlat(16, 16);
  cEnvironmentSettings* sun = cEnvironmentSettings::GetInstance();
  sun->m_directionalHeading = 0.0f;
  // Pi / 4 in radians, a pitch of 45 degrees.
  sun->m_directionalPitch = 0.7853982f;
  cBuildingDisplay display(1, "hall", "hall", "", nullptr, nullptr, nullptr, nullptr);
  GiveFootprint(display);
  ProbeLair lair;
  lair.acceptAll = true;
  lair.m_complete = 1;
  lair.m_display = &display;
  ASSERT_TRUE(lair.PlaceAt(6, 6));
  EXPECT_EQ(Cell(7, 7)->m_shadowCount, 1) << "a roof 8 high shades its own cell";
  EXPECT_EQ(Cell(9, 7)->m_shadowCount, 0);
  lair.RemoveFromMap();
  EXPECT_EQ(Cell(7, 7)->m_shadowCount, 0) << "the map counts the shadows again without it";
  lair.m_display = nullptr;
  // The settings are a shared instance; dropping it keeps this heading and pitch out of later
  // tests.
  cEnvironmentSettings::DestroyInstance();
}

}  // namespace QM_FILE_LOCAL

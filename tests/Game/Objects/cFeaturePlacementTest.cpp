// A feature on the map: the cells its footprint blocks (its own cell listed twice when the mask
// covers it), everything given back on removal, and no place on a cell that holds an army.
#include "Game/Objects/ObjectsNeeds.h"
#include "Game/Objects/cFeatureDisplay.h"
#include "Game/Objects/cFeatureInstance.h"
#include "InstanceMapFixture.h"

namespace {

class FeaturePlacementTest : public InstanceMapFixture {
protected:
  FeaturePlacementTest() : display_(1, "rock", "", "", 0, "") {}
  void SetUp() override {
    InstanceMapFixture::SetUp();
    MakeFlat(16, 16);
    // A plus-shaped 3 x 3 footprint around the feature's cell.
    cMapBlocker& f = display_.m_footprint;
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
  EXPECT_EQ(Cell(3, 4)->m_blockerCount, 0) << "a refused feature blocks nothing";
  EXPECT_TRUE(feature.m_gridPos.IsNone());
  Cell(3, 3)->m_army = nullptr;
  feature.m_display = nullptr;
}

}  // namespace

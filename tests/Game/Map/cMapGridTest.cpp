#include "Game/Map/cMapGrid.h"

#include "Framework/Base/cMemoryFile.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cMapGridOccupants.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "MapFixture.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

class cMapGridTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    WriteGameData(kTwoTerrains);
    map_ = MakeMap(20, 20);
  }
  cMapGrid* Cell(int16_t x, int16_t y) { return map_->GetGrid(x, y); }
  cMapSystem* map_ = nullptr;
};

// Who may enter a cell: a flyer only needs no other army; a walker, a chest and a building
// are kept out by what the cell already holds.
TEST_F(cMapGridTest, OccupancyFollowsWhatTheCellHolds) {
  cBuildingInstance building, zoneBuilding;
  cChestInstance chest;
  cArmyInstance other;
  enum Holds { NOTHING, BUILDING, CHEST, FOOTPRINT, BLOCKED, ZONE_ONLY, ARMY };
  enum Enters { WALKER, FLYER, NEW_BUILDING, NEW_CHEST };
  const struct {
    Holds holds;
    Enters enters;
    bool taken;
  } cases[] = {
      {NOTHING, WALKER, true},       {BUILDING, WALKER, false},
      {CHEST, WALKER, false},        {FOOTPRINT, WALKER, false},
      {BLOCKED, WALKER, false},      {ZONE_ONLY, WALKER, true},
      {ARMY, WALKER, false},         {BUILDING, FLYER, true},
      {CHEST, FLYER, true},          {BLOCKED, FLYER, true},
      {ARMY, FLYER, false},          {BLOCKED, NEW_BUILDING, false},
      {ARMY, NEW_BUILDING, false},   {FOOTPRINT, NEW_BUILDING, true},
      {FOOTPRINT, NEW_CHEST, false}, {ZONE_ONLY, NEW_CHEST, true},
      {NOTHING, NEW_BUILDING, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "holds " << c.holds << " enters " << c.enters);
    cMapGrid* cell = Cell(12, 5);
    cell->m_army = nullptr;
    cell->m_building = nullptr;
    cell->m_chest = nullptr;
    cell->m_zoneBuilding = nullptr;
    cell->m_blockerCount = 0;
    cell->m_flags = 0;
    switch (c.holds) {
      case BUILDING: cell->m_building = &building; break;
      case CHEST: cell->m_chest = &chest; break;
      case FOOTPRINT: cell->m_blockerCount = 1; break;
      case BLOCKED: cell->m_flags = cMapGrid::FLAG_BLOCKED; break;
      case ZONE_ONLY: cell->m_zoneBuilding = &zoneBuilding; break;
      case ARMY: cell->m_army = &other; break;
      case NOTHING: break;
    }
    cArmyInstance army;
    army.m_stats.m_flags = c.enters == FLYER ? static_cast<uint32_t>(UF_FLYER) : 0u;
    cBuildingInstance newBuilding;
    cChestInstance newChest;
    int16_t result = -1;
    cMapObjectInstance* entering = nullptr;
    switch (c.enters) {
      case WALKER:
      case FLYER:
        result = cMapGridOccupants::SetArmy(*cell, &army);
        entering = &army;
        break;
      case NEW_BUILDING:
        result = cMapGridOccupants::SetBuilding(*cell, &newBuilding);
        entering = &newBuilding;
        break;
      case NEW_CHEST:
        result = cMapGridOccupants::SetChest(*cell, &newChest);
        entering = &newChest;
        break;
    }
    EXPECT_EQ(result, c.taken ? map_->GetSectorIndex(GridPos(12, 5)) : -1);
    if (c.taken) {
      EXPECT_EQ(entering->m_gridPos, GridPos(12, 5));
    }
    const bool inSlot = cell->m_army == entering || cell->m_building == entering || cell->m_chest == entering;
    EXPECT_EQ(inSlot, c.taken);
    cell->m_army = nullptr;
    cell->m_building = nullptr;
    cell->m_chest = nullptr;
  }
}

TEST_F(cMapGridTest, RemovingOccupantsEmptiesTheirSlotsAndTheRowLists) {
  cMapGrid* cell = Cell(3, 4);
  cMapGridOccupants::RemoveArmy(*cell);  // nothing there: nothing happens
  cMapGridOccupants::RemoveBuilding(*cell);

  cArmyInstance army;
  cBuildingInstance building;
  ASSERT_GE(cMapGridOccupants::SetArmy(*cell, &army), 0);
  EXPECT_TRUE(army.m_inRowList);
  EXPECT_EQ(army.m_rowKey, 4);
  cMapGridOccupants::RemoveArmy(*cell);
  EXPECT_EQ(cell->m_army, nullptr);
  EXPECT_FALSE(army.m_inRowList);
  ASSERT_GE(cMapGridOccupants::SetBuilding(*cell, &building), 0);
  cMapGridOccupants::RemoveBuilding(*cell);
  EXPECT_EQ(cell->m_building, nullptr);
}

TEST_F(cMapGridTest, FeaturesStackOnTheirCentreAndAreSharedBetweenCells) {
  cFeatureInstance tree, rock;
  cMapGrid* a = Cell(5, 5);
  cMapGrid* b = Cell(5, 6);
  ASSERT_GE(cMapGridOccupants::AddFeature(*a, &tree), 0);
  ASSERT_GE(cMapGridOccupants::AddFeature(*a, &rock), 0);
  EXPECT_EQ(a->m_featureCount, 2);
  EXPECT_FALSE(a->SharesOccupant(b, nullptr));
  b->m_features.push_back(&rock);  // the rock's footprint covers b too
  EXPECT_TRUE(a->SharesOccupant(b, nullptr));

  // Features the feature table does not list are not its to destroy: the cell gives up instead
  // of asking for ever.
  cFeatureInstanceManager::GetInstance()->DestroyFeaturesOn(*a);
  EXPECT_EQ(a->m_featureCount, 2);

  EXPECT_TRUE(cMapGridOccupants::RemoveFeature(*a, &tree));
  EXPECT_FALSE(cMapGridOccupants::RemoveFeature(*a, &tree));
  EXPECT_EQ(a->m_featureCount, 1);

  cArmyInstance army;
  a->m_army = &army;
  EXPECT_EQ(cMapGridOccupants::AddFeature(*a, &tree), -1);
  cFlagInstance flag;
  EXPECT_EQ(cMapGridOccupants::LinkFlag(*a, &flag), -1);
  a->m_army = nullptr;
  EXPECT_EQ(cMapGridOccupants::LinkFlag(*a, &flag), 1);  // no actor: not linked
}

// The same army in all three cells is no shared occupant unless the cells share something else.
TEST_F(cMapGridTest, SharesOccupantLooksAtArmiesBuildingsAndFeatures) {
  cArmyInstance army;
  cBuildingInstance building;
  cMapGrid* a = Cell(1, 1);
  cMapGrid* b = Cell(1, 2);
  cMapGrid* c = Cell(1, 3);
  a->m_army = b->m_army = &army;
  EXPECT_TRUE(a->SharesOccupant(b, nullptr));
  EXPECT_TRUE(a->SharesOccupant(b, c));
  c->m_army = &army;
  EXPECT_FALSE(a->SharesOccupant(b, c));
  a->m_building = b->m_building = &building;
  EXPECT_TRUE(a->SharesOccupant(b, c));
  a->m_army = b->m_army = c->m_army = nullptr;
  a->m_building = b->m_building = nullptr;
  EXPECT_FALSE(a->SharesOccupant(b, c));
}

// Before the sectors exist a cell cannot link anything; the object still learns its cell.
TEST_F(cMapGridTest, WithoutSectorsLinkingFailsAndLeavesTheCellSet) {
  cMapSystem::DestroyInstance();
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(20, 20));
  cArmyInstance army;
  EXPECT_EQ(cMapGridOccupants::SetArmy(*map->GetGrid(4, 4), &army), -1);
  EXPECT_EQ(army.m_gridPos, GridPos(4, 4));
  EXPECT_EQ(map->GetGrid(4, 4)->m_army, nullptr);
  EXPECT_FALSE(map->GetGrid(4, 4)->IsUnderWater());
}

TEST_F(cMapGridTest, WaterCoversCellsAtOrBelowTheSectorsWaterLevel) {
  Cell(2, 2)->m_height = 200;
  Cell(2, 3)->m_height = 201;
  EXPECT_TRUE(Cell(2, 2)->IsUnderWater());
  EXPECT_FALSE(Cell(2, 3)->IsUnderWater());
}

// The scheme chooses by the largest height difference to the neighbours inside the map; on a
// corner only three neighbours count.
TEST_F(cMapGridTest, TerrainBySlopeTakesTheSteepestNeighbourInsideTheMap) {
  cTerrainSystem::GetInstance()->m_currentScheme = 0;
  const struct {
    GridPos cell;
    GridPos raised;  // the neighbour made higher, or none
    int16_t by;
    int16_t id;
  } cases[] = {
      {{5, 5}, {-1, -1}, 0, 15},  // flat: slope 0
      {{5, 5}, {6, 6}, 34, 15},   // atan(34/60) = 29.5 degrees
      {{5, 5}, {6, 6}, 35, 7},    // 30.2 degrees
      {{5, 5}, {4, 5}, -35, 7},   // lower neighbours count as much
      {{0, 0}, {1, 1}, 60, 7},    // corner: the three neighbours inside
      {{0, 0}, {2, 2}, 60, 15},   // not a neighbour
  };
  for (const auto& c : cases) {
    for (int16_t x = 0; x < 20; ++x)
      for (int16_t y = 0; y < 20; ++y) Cell(x, y)->m_height = 300;
    if (!c.raised.IsNone()) Cell(c.raised.x, c.raised.y)->m_height = static_cast<int16_t>(300 + c.by);
    cMapGrid* cell = Cell(c.cell.x, c.cell.y);
    cell->m_terrain.m_baseTerrain = 99;
    cell->m_terrain.AddLayer(3, 7);
    cell->SetTerrain(-1);
    EXPECT_EQ(cell->m_terrain.m_baseTerrain, c.id) << c.raised.x << "," << c.raised.y << " by " << c.by;
    ASSERT_EQ(cell->m_terrain.m_layerCount, 1);
    EXPECT_EQ(cell->m_terrain.m_layerWeight[0], 255);
    EXPECT_EQ(cell->m_terrain.m_layerTerrain[0], c.id);
  }
  // Without a scheme the base terrain stays; an id is taken as it is.
  cTerrainSystem::GetInstance()->m_currentScheme = -1;
  Cell(5, 5)->m_terrain.m_baseTerrain = 22;
  Cell(5, 5)->SetTerrain(-1);
  EXPECT_EQ(Cell(5, 5)->m_terrain.m_baseTerrain, 22);
  Cell(5, 5)->SetTerrain(42);
  EXPECT_EQ(Cell(5, 5)->m_terrain.m_baseTerrain, 42);
  // The steepest possible difference does not wrap into a gentle one.
  Cell(5, 5)->m_height = -32768;
  Cell(5, 6)->m_height = 32767;
  cTerrainSystem::GetInstance()->m_currentScheme = 0;
  Cell(5, 5)->SetTerrain(-1);
  EXPECT_EQ(Cell(5, 5)->m_terrain.m_baseTerrain, 7);
}

// The cell record: version 21 has no flag byte, 22 on has one (0xFF or 0x01 blocked); a load
// clears what stood on the cell, the terrain-and-height reload keeps it.
TEST_F(cMapGridTest, CellRecordsByVersionAndWhatALoadClears) {
  const struct {
    int32_t version;
    bool blocked;
    uint8_t flagByte;
    int32_t size;
  } cases[] = {{21, true, 0, 4 + 2 + 2 + 2}, {22, true, 0xFF, 4 + 2 + 2 + 2 + 1}, {91, false, 0x00, 4 + 2 + 2 + 2 + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    cMapGrid* cell = Cell(7, 8);
    cell->m_height = -120;
    cell->m_terrain.ResetToBase();
    cell->m_flags = c.blocked ? cMapGrid::FLAG_BLOCKED : 0;
    cMemoryFile file;
    file.Open("cell", kFileReadWrite);
    ASSERT_EQ(cell->Save(file, ScenarioAt(c.version)), kStoredOk);
    ASSERT_EQ(file.GetSize(), c.size);
    if (c.version >= 22) {
      uint8_t flag = 0;
      file.Seek(c.size - 1, 0);
      ASSERT_EQ(file.Read(&flag, 1), 1);
      EXPECT_EQ(flag, c.flagByte);
    }

    cArmyInstance army;
    cMapGrid* target = Cell(9, 9);
    target->m_army = &army;
    target->m_blockerCount = 3;
    target->m_flags = cMapGrid::FLAG_ELEVATED | cMapGrid::FLAG_COVER;
    file.SeekStart();
    ASSERT_EQ(target->Load(file, ScenarioAt(c.version)), kStoredOk);
    EXPECT_EQ(target->m_height, -120);
    EXPECT_EQ(target->m_army, nullptr);
    EXPECT_EQ(target->m_blockerCount, 0);
    // A version-21 record leaves the blocked flag as it was (clear here).
    EXPECT_EQ(target->IsBlocked(), c.version >= 22 && c.blocked);
    EXPECT_EQ(target->m_flags & (cMapGrid::FLAG_ELEVATED | cMapGrid::FLAG_COVER), 0);

    target->m_army = &army;
    target->m_flags = cMapGrid::FLAG_BLOCKED;
    file.SeekStart();
    ASSERT_EQ(target->LoadTerrainAndHeight(file, ScenarioAt(c.version)), kStoredOk);
    EXPECT_EQ(target->m_army, &army);
    EXPECT_EQ(target->IsBlocked(), c.version < 22 || c.blocked);
    EXPECT_FLOAT_EQ(target->m_worldPosition.z, -120.0f);
    target->m_army = nullptr;

    // Cut anywhere, the record is refused.
    for (int32_t cut = 0; cut < c.size; ++cut) {
      cMemoryFile shortFile;
      shortFile.Open("cell", kFileReadWrite);
      std::vector<uint8_t> bytes(static_cast<size_t>(c.size));
      file.SeekStart();
      file.Read(bytes.data(), c.size);
      shortFile.Write(bytes.data(), cut);
      shortFile.SeekStart();
      EXPECT_EQ(Cell(10, 10)->Load(shortFile, ScenarioAt(c.version)), kStoredTruncated) << cut;
    }
  }
  // Bit 0 alone means blocked too.
  cMemoryFile one;
  one.Open("cell", kFileReadWrite);
  const uint8_t record[] = {0, 15, 0, 255, 0x96, 0, 0x2C, 0x01, 0x01};
  one.Write(record, sizeof(record));
  one.SeekStart();
  ASSERT_EQ(Cell(1, 1)->Load(one, ScenarioAt(22)), kStoredOk);
  EXPECT_TRUE(Cell(1, 1)->IsBlocked());
  EXPECT_EQ(Cell(1, 1)->m_height, 300);
}

// The cell record of every layout: before and from the flag byte, blocked or not.
TEST(cMapGridRecordTest, TheRecordRoundTripsAtEveryLayout) {
  for (const bool blocked : {false, true})
    for (const int32_t version : {21, 22, 91}) {
      SCOPED_TRACE(testing::Message() << "version " << version << (blocked ? " blocked" : ""));
      cMapGridRecord record;
      record.terrain.m_baseTerrain = 7;
      record.terrain.AddLayer(7, 255);
      record.terrain.AddLayer(15, 31);
      record.height = -1234;
      record.blocked = blocked;
      EXPECT_TRUE(FieldsRoundTrip(record, cMapGridRecord(), ScenarioAt(version)));
    }
}

}  // namespace QM_FILE_LOCAL

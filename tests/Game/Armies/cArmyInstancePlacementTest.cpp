// An army's claim on the cells of its round footprint as it is placed, moved and removed.
#include "ArmyFixture.h"

namespace QM_FILE_LOCAL {

// Places, moves, forces and deletes armies on the 60 by 60 cell test map, then compares the
// records of where an army stands: its own m_gridPos, the m_army pointers of the cells, and the
// object list of the sector. A step that updates one of them and forgets another fails here.
class ArmyPlacementTest : public ArmyFixture {};

// Radius 2 takes the centre, four cells one step away, four diagonal ones and four two steps away:
// 13 in all.
TEST_F(ArmyPlacementTest, FootprintsClaimTheirCircleAndRemovalLeavesNoCellPointingAtTheArmy) {
  const struct {
    int radius;
    int cells;
  } kCases[] = {{0, 1}, {1, 5}, {2, 13}};
  for (const auto& c : kCases) {
    cArmyInstance* army = PlacedArmy(1, 30, 30, c.radius);
    EXPECT_EQ(Claimed(army), c.cells) << c.radius;
    EXPECT_EQ(army->m_gridPos, GridPos(30, 30));
    EXPECT_EQ(army->m_position[0], 30.0f * 60.0f);
    army->RemoveFromMap();
    EXPECT_EQ(Claimed(army), 0) << c.radius;
    EXPECT_TRUE(army->m_gridPos.IsNone());
    Table()->DeleteObject(army->m_id);
  }
}

// Three ways to fail: a blocker in the cell, a negative column, and column 70 on a map whose last
// column is 59.
TEST_F(ArmyPlacementTest, AFailedPlacementLeavesTheArmyOffTheMap) {
  Cell(12, 12)->m_blockerCount = 1;
  cArmyInstance* army = MakeArmy(1, 1);
  EXPECT_FALSE(army->PlaceAtCell(GridPos(12, 12), 1));
  EXPECT_FALSE(army->PlaceAtCell(GridPos(-1, 5), 1));
  EXPECT_FALSE(army->PlaceAtCell(GridPos(70, 5), 1));
  EXPECT_TRUE(army->m_gridPos.IsNone());
  EXPECT_EQ(Claimed(army), 0);
}

TEST_F(ArmyPlacementTest, MoveModesAgainstANeighboursClaim) {
  // After the step the mover's footprint spans columns 10 to 12 on row 10, and (12, 10) belongs to
  // the other army. Mode 0 refuses the move, mode 1 takes the shared cell over, mode 2 moves but
  // leaves that cell to its holder.
  const struct {
    int mode;
    bool moved;
    bool sharedIsMine;
  } kCases[] = {{0, false, false}, {1, true, true}, {2, true, false}};
  for (const auto& c : kCases) {
    cArmyInstance* mover = PlacedArmy(1, 10, 10, 1);
    cArmyInstance* other = PlacedArmy(2, 13, 10, 1);
    EXPECT_EQ(mover->MoveToCell(11, 10, c.mode), c.moved) << c.mode;
    EXPECT_EQ(mover->m_gridPos, c.moved ? GridPos(11, 10) : GridPos(10, 10)) << c.mode;
    EXPECT_EQ(Cell(12, 10)->m_army, c.sharedIsMine ? mover : other) << c.mode;
    EXPECT_EQ(Cell(13, 10)->m_army, other) << c.mode;
    if (c.moved) EXPECT_EQ(Cell(9, 10)->m_army, nullptr) << "the old footprint is let go";
    Table()->DeleteObject(mover->m_id);
    Table()->DeleteObject(other->m_id);
    EXPECT_EQ(Claimed(mover), 0);
  }
}

TEST_F(ArmyPlacementTest, AFlyerCrossesWaterBuildingsAndSceneryButNeverABlockedCell) {
  cArmyInstance* flyer = PlacedArmy(1, 20, 20, 1);
  cArmyInstance* walker = PlacedArmy(1, 40, 40, 1);
  flyer->m_stats.m_flags |= UF_FLYER;
  Cell(22, 20)->m_blockerCount = 2;
  cMapSystem* map = cMapSystem::GetInstance();
  cMapSector::At(map, map->GetSectorIndex(GridPos(30, 30)))->m_waterLevel = 500;
  // With radius 1 the footprint round (21, 20) reaches the blockers on (22, 20), so the walker is
  // stopped by an edge cell although its centre is free.
  EXPECT_TRUE(flyer->CanOccupy(21, 20, false));
  EXPECT_FALSE(walker->CanOccupy(21, 20, false));
  EXPECT_TRUE(flyer->CanOccupy(30, 30, false));
  EXPECT_FALSE(walker->CanOccupy(30, 30, false));
  Cell(22, 21)->m_flags |= cMapGrid::FLAG_BLOCKED;
  // The footprint round (22, 22) takes in (22, 21), whose flag stops flyers too.
  EXPECT_FALSE(flyer->CanOccupy(22, 22, false));
  EXPECT_FALSE(flyer->MoveToCell(22, 22, 0));
  EXPECT_FALSE(flyer->CanOccupy(40, 41, false)) << "another army's cell";
  // With true as the last argument another army's claim does not count.
  EXPECT_TRUE(flyer->CanOccupy(40, 41, true));
}

TEST_F(ArmyPlacementTest, DeletingAnArmyLeavesNoCellPointingAtIt) {
  cArmyInstance* army = PlacedArmy(1, 15, 15, 2);
  EXPECT_TRUE(army->MoveToCell(16, 15, 1));
  // Claims cells round (17, 15) while m_gridPos still names (16, 15), the case in which cells of
  // either footprint could be left behind.
  army->ForceToCell(17, 15);
  EXPECT_EQ(army->m_gridPos, GridPos(16, 15)) << "a forced claim leaves the cell field";
  EXPECT_EQ(Cell(17, 15)->m_army, army);
  EXPECT_TRUE(army->MoveToCell(17, 15, 0));
  Table()->DeleteObject(army->m_id);
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 60; ++y) ASSERT_EQ(Cell(x, y)->m_army, nullptr) << x << "," << y;
}

TEST_F(ArmyPlacementTest, TheArmyIsListedOnceInTheSectorItStandsIn) {
  cMapSystem* map = cMapSystem::GetInstance();
  auto listed = [map](GridPos cell, InstanceId id) {
    const cMapSector* sector = cMapSector::At(map, map->GetSectorIndex(cell));
    int n = 0;
    for (int i = 0; i < sector->m_objects.size(); ++i) n += sector->m_objects[i] == id;
    return n;
  };
  cArmyInstance* army = PlacedArmy(1, 5, 5);
  const InstanceId id = army->m_id;
  EXPECT_EQ(listed(GridPos(5, 5), id), 1);
  // Both cells lie in one sector, so a placement that kept the old listing would count 2.
  ASSERT_TRUE(army->PlaceAtCell(GridPos(6, 5), 1));
  EXPECT_EQ(listed(GridPos(5, 5), id), 1) << "placed anew, not listed twice";
  ASSERT_TRUE(army->MoveToCell(25, 5, 1));
  EXPECT_EQ(listed(GridPos(5, 5), id), 0);
  EXPECT_EQ(listed(GridPos(25, 5), id), 1);
  army->RemoveFromMap();
  EXPECT_EQ(listed(GridPos(25, 5), id), 0);
}

}  // namespace QM_FILE_LOCAL

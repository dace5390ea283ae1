// An army walking its path cell by cell on the flat test map: the pace and the turn, the walk to
// the goal under a move order, and what it does when something stands in the next cell. Where a
// way round would settle the matter, the armies stand in a corridor one cell wide along row 10.
#include <memory>

#include "ArmyFixture.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cGuardAreaOrder.h"
#include "Game/Armies/cMoveOrder.h"

namespace QM_FILE_LOCAL {

class ArmyMovementTest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    cGameMode::SetLocalSide(1);
  }
  // A side-1 army on the cell at speed step 5.
  static cArmyInstance* Walker(int x, int y, int16_t side = 1) {
    cArmyInstance* army = PlacedArmy(side, x, y);
    army->m_stats.m_moveSpeed[cObjectStats::FINAL] = 5;
    return army;
  }
  // Rows 9 and 11 walled off: no way round anything on row 10.
  static void Corridor() {
    for (int x = 0; x < 60; ++x) Cell(x, 9)->m_blockerCount = Cell(x, 11)->m_blockerCount = 1;
    PathFinder::GetInstance()->InitPathfinder(*cMapSystem::GetInstance());
  }
  static void Order(cArmyInstance* army, int x, int y) {
    army->m_orders.Append(std::make_unique<cMoveOrder>(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y))));
    army->ProcessAction();
  }
  // Ticks of 50 ms from the clock's time until the army is idle with no orders, or the time is up.
  static int32_t RunUntilIdle(cArmyInstance* army, int32_t from, int32_t limit) {
    int32_t now = from;
    while (now < from + limit && (army->m_orders.GetCount() > 0 || army->m_action.action != ACTION_IDLE)) {
      now += 50;
      Tick(now);
    }
    return now;
  }
};

TEST_F(ArmyMovementTest, TheSpeedStepSetsTheTimePerCellAndTheTurnStep) {
  cArmyInstance* army = Walker(10, 10);
  const struct {
    int16_t stat;
    int32_t msPerCell;
  } kCases[] = {{5, 500}, {0, 1249}, {14, 250}, {22, 250}, {-1, 250}, {400, 250}};
  for (const auto& c : kCases) {
    army->m_stats.m_moveSpeed[cObjectStats::FINAL] = c.stat;
    EXPECT_EQ(army->GetMsPerCell(), c.msPerCell) << c.stat;
  }
  const struct {
    int16_t stat;
    int16_t degrees;
  } kTurns[] = {{0, 6}, {5, 15}, {8, 20}, {14, 30}};
  for (const auto& c : kTurns) {
    army->m_stats.m_moveSpeed[cObjectStats::FINAL] = c.stat;
    army->m_headingDegrees = 0;
    army->m_targetHeading = 90;
    army->TurnStep();
    EXPECT_EQ(army->m_headingDegrees, c.degrees) << c.stat;
  }
  army->m_stats.m_moveSpeed[cObjectStats::FINAL] = 5;
  army->m_headingDegrees = 350;
  army->m_targetHeading = 10;
  army->TurnStep();
  EXPECT_EQ(army->m_headingDegrees, 5) << "upwards through 0, one step of 15";
  army->TurnStep();
  EXPECT_EQ(army->m_headingDegrees, 10) << "never past the target";
  army->m_targetHeading = 300;
  army->TurnStep();
  EXPECT_EQ(army->m_headingDegrees, 355) << "the short way round is downwards";
}

TEST_F(ArmyMovementTest, AStraightSegmentOfThreeCellsTakesThreeTimesTheTimePerCell) {
  const struct {
    int16_t stat;
    int32_t ms;
  } kCases[] = {{5, 1500}, {14, 750}};
  for (const auto& c : kCases) {
    cArmyInstance* army = Walker(10, 10 + c.stat);
    army->m_stats.m_moveSpeed[cObjectStats::FINAL] = c.stat;
    Clock(2000);
    army->StartSegment(13, static_cast<int16_t>(10 + c.stat));
    army->UpdateMove(2000 + c.ms - 1);
    EXPECT_LT(army->m_position[0], 13 * 60.0f) << c.stat;
    EXPECT_GT(army->m_position[0], 12 * 60.0f) << c.stat;
    army->UpdateMove(2000 + c.ms);
    EXPECT_EQ(army->m_position[0], 13 * 60.0f) << c.stat;
  }
}

TEST_F(ArmyMovementTest, AMoveOrderWalksTheArmyToItsGoalCellByCell) {
  cArmyInstance* army = Walker(5, 5);
  Cell(12, 8)->m_blockerCount = 1;  // the way bends round it
  Order(army, 20, 12);
  EXPECT_EQ(army->m_action.action, ACTION_MOVE);
  EXPECT_GT(army->m_path.GetCount(), 0);
  RunUntilIdle(army, 1000, 30000);
  EXPECT_EQ(army->m_gridPos, GridPos(20, 12));
  EXPECT_EQ(army->m_position[0], 20 * 60.0f);
  EXPECT_EQ(army->m_position[1], 12 * 60.0f);
  EXPECT_EQ(army->m_orders.GetCount(), 0);
  EXPECT_EQ(Claimed(army), 1);
  EXPECT_EQ(Cell(5, 5)->m_army, nullptr);
}

TEST_F(ArmyMovementTest, AFixedObstacleIsWaitedForOnceThenTheMoveIsGivenUp) {
  cArmyInstance* army = Walker(10, 10);
  Order(army, 14, 10);
  for (int y = 0; y < 60; ++y) Cell(12, y)->m_blockerCount = 1;  // a wall with no way round
  const int32_t end = RunUntilIdle(army, 1000, 10000);
  EXPECT_LT(end, 11000) << "the move ends instead of waiting on";
  EXPECT_EQ(army->m_gridPos, GridPos(11, 10));
  EXPECT_EQ(army->m_path.GetCount(), 0);
  EXPECT_EQ(army->m_waitCount, 0);
  EXPECT_EQ(army->m_orders.GetCount(), 0) << "the order with no way left is over";
}

TEST_F(ArmyMovementTest, ARequestToTheArmysOwnCellOrNowhereChangesNothing) {
  cArmyInstance* army = Walker(10, 10);
  army->m_path.Append(GridPos(11, 10), 0);
  army->m_waitCount = 3;
  for (GridPos goal : {GridPos(10, 10), GridPos(-1, -1)}) {
    EXPECT_FALSE(army->RequestPath(goal, true, false));
    EXPECT_EQ(army->m_path.GetCount(), 1);
    EXPECT_EQ(army->m_waitCount, 3);
  }
  cArmyInstance* foreign = Walker(20, 20, 2);
  EXPECT_FALSE(foreign->RequestPath(GridPos(25, 20), false, false)) << "not this machine's army";
  EXPECT_TRUE(foreign->RequestPath(GridPos(25, 20), false, true));
  EXPECT_TRUE(foreign->m_path.EndsAtGoal());
}

// The cell the army heads into: the next one as soon as it leaves its cell's centre, along the
// line to its next waypoint; its own while it stands or has no move to make.
TEST_F(ArmyMovementTest, TheHeadingCellIsTheNextOneOnceTheArmyLeavesItsCentre) {
  cArmyInstance* army = Walker(10, 10);
  const struct {
    int16_t toX, toY;
    float dx, dy;  // from the centre of (10, 10)
    GridPos heading;
  } kCases[] = {
      {13, 10, 0.0f, 0.0f, {10, 10}},   {13, 10, 1.0f, 0.0f, {11, 10}}, {13, 10, 35.0f, 0.0f, {11, 10}},
      {10, 7, 0.0f, -1.0f, {10, 9}},    {13, 13, 1.0f, 1.0f, {11, 11}}, {13, 11, 20.0f, 6.0f, {11, 10}},
      {13, 11, 50.0f, 17.0f, {11, 10}},
  };
  for (const auto& c : kCases) {
    army->m_path.Clear();
    army->m_path.Append(GridPos(c.toX, c.toY), 0);
    army->SetAction(ACTION_MOVE, c.toX, c.toY, nullptr);
    army->StartSegment(c.toX, c.toY);
    EXPECT_EQ(army->GetHeadingCell(600.0f + c.dx, 600.0f + c.dy), c.heading) << c.toX << "," << c.toY << " " << c.dx;
  }
  army->SetAction(ACTION_IDLE, -1, -1, nullptr);
  EXPECT_EQ(army->GetHeadingCell(640.0f, 600.0f), GridPos(10, 10)) << "no move to make";
}

// Two armies meeting: the mover is at (10, 10) heading for (11, 10) where the other stands.
TEST_F(ArmyMovementTest, AnotherArmyInTheNextCell) {
  const struct {
    const char* name;
    bool otherFlyer;
    bool otherMoving;
    bool otherWaiting;
    bool otherHeadsBack;
    bool entered;
    int32_t waitFrom;  // the wait the mover takes, 0 none
  } kCases[] = {
      {"a flyer passes an allied walker", true, true, false, false, true, 0},
      {"head to head with the other waiting they swap", false, true, true, true, true, 0},
      {"an idle friend is waited for", false, false, false, false, false, 600},
  };
  Corridor();
  for (const auto& c : kCases) {
    cArmyInstance* mover = Walker(10, 10);
    cArmyInstance* other = Walker(11, 10);
    if (c.otherFlyer) mover->m_stats.m_flags |= UF_FLYER;
    mover->SetAction(ACTION_MOVE, 15, 10, nullptr);
    mover->m_path.Append(GridPos(15, 10), 0);
    mover->m_path.Append(GridPos(12, 10), 0);
    if (c.otherMoving) {
      other->SetAction(ACTION_MOVE, 5, 10, nullptr);
      other->m_path.Append(GridPos(5, 10), 0);
    }
    if (c.otherWaiting) other->m_waitCount = 1;
    if (c.otherHeadsBack) {
      other->StartSegment(5, 10);
      other->m_movePosition[0] = 11 * 60.0f - 40.0f;
    }
    bool started = false, giveUp = false;
    EXPECT_EQ(mover->TryEnterCell(11, 10, started, giveUp), c.entered) << c.name;
    EXPECT_EQ(mover->m_gridPos, c.entered ? GridPos(11, 10) : GridPos(10, 10)) << c.name;
    if (c.otherHeadsBack) EXPECT_EQ(other->m_gridPos, GridPos(10, 10)) << c.name;
    if (c.waitFrom) EXPECT_EQ(mover->m_waitUntil, 1000 + c.waitFrom) << c.name;
    EXPECT_FALSE(started) << c.name << ": no way round the other";
    EXPECT_FALSE(giveUp) << c.name;
    Table()->DeleteObject(mover->m_id);
    Table()->DeleteObject(other->m_id);
  }
}

TEST_F(ArmyMovementTest, OfTwoAlliedMoversOnlyTheLaterOneWaits) {
  Corridor();
  cArmyInstance* first = Walker(10, 10);
  cArmyInstance* second = Walker(11, 10);
  for (cArmyInstance* army : {first, second}) army->SetAction(ACTION_MOVE, 30, 30, nullptr);
  first->m_path.Append(GridPos(10, 20), 0);
  second->m_path.Append(GridPos(11, 20), 0);
  bool started = false, giveUp = false;
  EXPECT_FALSE(second->TryEnterCell(10, 10, started, giveUp));
  EXPECT_EQ(second->m_waitUntil, 1100) << "the later army waits 100 ms";
  EXPECT_EQ(second->m_path.GetCount(), 1);
  EXPECT_FALSE(first->TryEnterCell(11, 10, started, giveUp));
  EXPECT_EQ(first->m_path.GetCount(), 0) << "the earlier one gives up its way and asks again";
  EXPECT_TRUE(first->m_path.request.dst.IsNone());
}

// An idle friend that never moves: ten waits of 600 ms, then the eleventh ends the move.
TEST_F(ArmyMovementTest, TheEleventhWaitEndsTheMove) {
  Corridor();
  cArmyInstance* army = Walker(11, 10);
  Walker(12, 10);
  army->SetAction(ACTION_MOVE, 20, 10, nullptr);
  army->m_action.changed = 0;
  army->m_path.Append(GridPos(20, 10), 0);
  army->StartSegment(20, 10);
  army->m_movePosition[0] = 11 * 60.0f + 40.0f;
  int32_t now = 1000, waits = 0;
  while (army->m_action.action == ACTION_MOVE && waits < 20) {
    Clock(now);
    army->m_position[0] = 11 * 60.0f;  // held at its cell, facing the friend
    army->m_movePosition[0] = 11 * 60.0f + 40.0f;
    army->FollowPath();
    if (army->m_waitUntil > now) ++waits;
    now = std::max(now, army->m_waitUntil) + 1;
  }
  EXPECT_EQ(army->m_action.action, ACTION_IDLE);
  EXPECT_EQ(waits, 10);
  EXPECT_EQ(army->m_path.GetCount(), 0);
  EXPECT_EQ(army->m_gridPos, GridPos(11, 10));
}

// A friend stands in the way to a move's target close by. With another move queued behind, the
// way there is dropped and the next move takes over; otherwise the army creeps on.
TEST_F(ArmyMovementTest, ABlockedWayNearAMoveTargetIsDroppedWhenAnotherMoveFollows) {
  Corridor();
  const int32_t kEdge = -1, kBeyond = -2;  // the army's reach, one cell more
  const struct {
    const char* name;
    int32_t offset;  // cells from the army to the first move's target
    int32_t second;  // the second order's kind, -1 none
    bool dropped;
  } kCases[] = {
      {"two moves, the first one's target two cells off", 2, ORDER_MOVE, true},
      {"two moves, the first one's target at the edge of the reach", kEdge, ORDER_MOVE, true},
      {"two moves, the first one's target just beyond the reach", kBeyond, ORDER_MOVE, false},
      {"one move", 2, -1, false},
      {"a move, then a guard", 2, ORDER_GUARD_AREA, false},
  };
  int16_t x = 2;  // each case on cells of its own along the corridor
  for (const auto& c : kCases) {
    x = static_cast<int16_t>(x + 10);
    cArmyInstance* army = Walker(x, 10);
    cArmyInstance* other = Walker(x + 1, 10);
    const int32_t reach = army->GetRadius() + 3;
    const int32_t offset = c.offset == kEdge ? reach : c.offset == kBeyond ? reach + 1 : c.offset;
    const GridPos target(static_cast<int16_t>(x + offset), 10);
    army->m_orders.Append(std::make_unique<cMoveOrder>(target));
    const GridPos back(static_cast<int16_t>(x - 5), 10);
    if (c.second == ORDER_MOVE) army->m_orders.Append(std::make_unique<cMoveOrder>(back));
    if (c.second == ORDER_GUARD_AREA) army->m_orders.Append(std::make_unique<cGuardAreaOrder>(back));
    army->SetAction(ACTION_MOVE, target.x, target.y, nullptr);
    army->m_action.changed = 0;
    army->m_path.Append(target, 0);
    Clock(1000);
    army->FollowPath();
    ASSERT_EQ(army->m_gridPos, GridPos(x, 10)) << c.name;
    EXPECT_EQ(army->m_path.GetCount() == 0, c.dropped) << c.name;
    EXPECT_EQ(army->m_animAction == ACTION_CAUTIOUS_MOVE, !c.dropped) << c.name;
    Table()->DeleteObject(army->m_id);
    Table()->DeleteObject(other->m_id);
  }
}

// An idle friend in the way on open ground: the army goes round it, the goal of the whole move
// kept, and asks for its real path again at the end of the way round.
TEST_F(ArmyMovementTest, AWayRoundIsTakenWhenItEndsNearer) {
  cArmyInstance* army = Walker(10, 10);
  Walker(11, 10);
  army->SetAction(ACTION_MOVE, 15, 10, nullptr);
  army->m_path.request = army->MakePathRequest(false);
  army->m_path.request.dst = GridPos(15, 10);
  for (int x = 15; x >= 11; --x) army->m_path.Append(GridPos(static_cast<int16_t>(x), 10), 0);
  bool started = false, giveUp = false;
  EXPECT_FALSE(army->TryEnterCell(11, 10, started, giveUp));
  EXPECT_TRUE(started);
  EXPECT_EQ(army->m_waitCount, 0) << "no wait";
  ASSERT_GT(army->m_path.GetCount(), 0);
  EXPECT_NE(army->m_path.PeekNext(), GridPos(11, 10));
  const PathWaypoint& end = army->m_path.At(army->m_path.GetCount() - 1);
  EXPECT_EQ(end.recalc, 1);
  EXPECT_LT(std::abs(end.cell.x - 15), 5) << "the way round ends nearer the goal than (10, 10)";
  EXPECT_EQ(army->m_path.request.dst, GridPos(15, 10));
}

// A second army going the same way takes the first one's path shifted to where it stands.
TEST_F(ArmyMovementTest, AnArmyNearAFriendGoingTheSameWayFollowsItsPath) {
  cArmyInstance* leader = Walker(10, 10);
  cArmyInstance* follower = Walker(10, 12);
  leader->SetAction(ACTION_MOVE, 30, 10, nullptr);
  ASSERT_TRUE(leader->RequestPath(GridPos(30, 10), false, false));
  ASSERT_TRUE(follower->RequestPath(GridPos(30, 12), true, false));
  EXPECT_TRUE(follower->m_path.IsValid());
  EXPECT_EQ(follower->m_path.request.dst, GridPos(30, 12));
  EXPECT_EQ(follower->m_path.At(follower->m_path.GetCount() - 1).cell.y, 12) << "the leader's way, two rows down";
  // A search's result counts the expansions it made; a shared path keeps the request's limit.
  EXPECT_EQ(follower->m_path.request.maxIterations, 1000u) << "no search of its own";
  cArmyInstance* stranger = Walker(10, 14, 2);
  ASSERT_TRUE(stranger->RequestPath(GridPos(30, 14), true, true));
  EXPECT_LT(stranger->m_path.request.maxIterations, 1000u) << "another side's army searches its own";
}

}  // namespace QM_FILE_LOCAL

// Every kind of order deciding its army's task: move, guard-area, guard and ungarrison, and the
// orders that act on another object (attack, garrison, activate, spell-cast).
#include <memory>

#include "ArmyFixture.h"
#include "Game/Armies/cActivateOrder.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/Armies/cGarrisonOrder.h"
#include "Game/Armies/cSpellCastOrder.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cLairInstance.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Armies/cGuardAreaOrder.h"
#include "Game/Armies/cGuardOrder.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/Armies/cUngarrisonOrder.h"

namespace QM_FILE_LOCAL {

// Tests call CheckState by hand and read the task it leaves in the army's m_action. No tick runs
// between two checks, so an army stands still unless the test moves it. CheckState returns true
// when the order is over and false while it goes on.
class OrderTest : public ArmyFixture {
protected:
  // Hands the order to the army's list and returns a plain pointer to it. The pointer is taken
  // before the move, which empties the unique_ptr, and it is good only while the list keeps the
  // order.
  template <class T>
  static T* Give(cArmyInstance* army, std::unique_ptr<T> order) {
    T* raw = order.get();
    army->m_orders.Append(std::move(order));
    return raw;
  }
  // A lair of the side whose cells cover the square of that half-width about (x, y).
  static cBuildingInstance* Building(int16_t side, int x, int y, int half) {
    cBuildingInstance* lair = Table()->CreateLair(2000, side, 1);
    EXPECT_NE(lair, nullptr);
    lair->m_gridPos = GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
    // The cells are marked by hand, without placing the lair. With half 1 about (30, 30) the
    // columns and rows 29 to 31 point at it, nine cells in all.
    for (int dx = -half; dx <= half; ++dx)
      for (int dy = -half; dy <= half; ++dy) Cell(x + dx, y + dy)->m_building = lair;
    return lair;
  }
  // Scans the whole 60 by 60 map and clears each cell that points at the building, so that no mark
  // made by Building outlasts the test.
  static void TearOff(cBuildingInstance* building) {
    for (int x = 0; x < 60; ++x)
      for (int y = 0; y < 60; ++y)
        if (Cell(x, y)->m_building == building) Cell(x, y)->m_building = nullptr;
  }
};

// The constructor clamps each axis by itself: 150 becomes 59 and -3 becomes 0, while a cell on the
// map is kept as asked.
TEST_F(OrderTest, AMoveOrderOffTheMapTargetsTheNearestBorderCell) {
  const struct {
    GridPos asked, kept;
  } kCases[] = {{GridPos(150, -3), GridPos(59, 0)}, {GridPos(-5, 70), GridPos(0, 59)}, {GridPos(7, 8), GridPos(7, 8)}};
  for (const auto& c : kCases) EXPECT_EQ(cMoveOrder(c.asked).m_cell, c.kept);
}

TEST_F(OrderTest, AMoveOrderMovesFinishesOnItsCellAndEndsWhenNoWayIsFound) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  cMoveOrder* order = Give(army, std::make_unique<cMoveOrder>(GridPos(20, 10)));
  EXPECT_FALSE(order->CheckState());
  EXPECT_EQ(army->m_action.action, ACTION_MOVE);
  EXPECT_EQ(army->m_action.targetCell, GridPos(20, 10));
  // A request that already names the order's cell, with no path beside it, is how the order sees
  // that the search failed.
  army->m_path.request.dst = GridPos(20, 10);  // searched, nothing found
  EXPECT_TRUE(order->CheckState()) << "a dead path ends the order";
  // The request is cleared so that the next true comes from arriving and not from the dead path.
  army->m_path.request.dst = GridPos();
  army->MoveToCell(20, 10, 0);
  EXPECT_TRUE(order->CheckState());
}

TEST_F(OrderTest, AGarrisonedArmyLeavesItsBuildingBeforeAnyMove) {
  cArmyInstance* army = MakeArmy(2);
  // The test creates no building 77. The order has the army leave on the strength of the id alone.
  army->m_garrisonBuildingId = 77;
  cMoveOrder* move = Give(army, std::make_unique<cMoveOrder>(GridPos(20, 10)));
  EXPECT_FALSE(move->CheckState());
  EXPECT_EQ(army->m_action.action, ACTION_LEAVE_BUILDING);
  cUngarrisonOrder leave;
  // This order was never put in the army's list, so its owner has to be set by hand before the
  // check.
  leave.m_owner = army;
  EXPECT_FALSE(leave.CheckState());
  EXPECT_EQ(leave.GetTargetId(), 77);
  army->m_garrisonBuildingId = kNoInstance;
  EXPECT_TRUE(move->CheckState()) << "an army in no building and off the map has nothing to move";
  EXPECT_TRUE(leave.CheckState());
}

// On its cell the order leaves the army idle yet still returns false, so it stays in force. Three
// cells away it sends the army back, again without ending.
TEST_F(OrderTest, AGuardAreaOrderHoldsItsCellAndNeverFinishesThere) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  cGuardAreaOrder* order = Give(army, std::make_unique<cGuardAreaOrder>(GridPos(10, 10)));
  EXPECT_FALSE(order->CheckState());
  EXPECT_EQ(army->m_action.action, ACTION_IDLE);
  army->MoveToCell(13, 10, 0);
  EXPECT_FALSE(order->CheckState());
  EXPECT_EQ(army->m_action.action, ACTION_MOVE);
}

TEST_F(OrderTest, AGuardOrderFollowsCloserWhenBusyAndEndsWithItsTarget) {
  cArmyInstance* target = PlacedArmy(1, 30, 30);
  const struct {
    int y;
    int32_t task;
    int32_t next;
  } kCases[] = {
      // The target counts a guard within the distance and one cell more.
      {37, ACTION_IDLE, ACTION_IDLE},  // 7 cells: half the vision of 12, plus one
      {38, ACTION_IDLE, ACTION_MOVE},
      {36, ACTION_MOVE, ACTION_MOVE},  // a busy guard keeps within 4
      {35, ACTION_MOVE, ACTION_IDLE},
  };
  for (const auto& c : kCases) {
    cArmyInstance* guard = PlacedArmy(2, 30, c.y);
    // The idle limit comes from this value: 12 / 2 + 1 = 7, so row 37 is near enough to row 30 and
    // row 38 is not. A busy guard has 4 + 1 = 5, so row 35 passes and row 36 does not.
    guard->m_stats.m_vision[cObjectStats::FINAL] = 12;
    guard->SetAction(c.task, 30, static_cast<int16_t>(c.y), nullptr);
    cGuardOrder* order = Give(guard, std::make_unique<cGuardOrder>(target->m_id));
    EXPECT_FALSE(order->CheckState()) << c.y;
    EXPECT_EQ(guard->m_action.action, c.next) << c.y << " " << c.task;
    if (c.next == ACTION_MOVE) EXPECT_EQ(guard->m_action.targetCell, GridPos(30, 30));
    // Each case gets a guard of its own, and the old one goes before the next is placed.
    Table()->DeleteObject(guard->m_id);
  }
  cArmyInstance* guard = PlacedArmy(2, 30, 40);
  cGuardOrder* order = Give(guard, std::make_unique<cGuardOrder>(target->m_id));
  target->RemoveFromMap();
  // At 10 cells the guard would have to walk, but the missing target is noticed first and ends the
  // order.
  EXPECT_TRUE(order->CheckState());
  EXPECT_TRUE(cGuardOrder(-1).CheckState());
}

TEST_F(OrderTest, AnAttackOnABuildingGoesToTheFirstFreeCellOnTheLineTowardsTheArmy) {
  cBuildingInstance* lair = Building(1, 30, 30, 1);
  const struct {
    GridPos from, approach;
  } kCases[] = {
      {GridPos(40, 34), GridPos(32, 31)},  // along x, stepping aside once on the way
      {GridPos(30, 20), GridPos(30, 28)},  // straight along y
      {GridPos(31, 31), GridPos(30, 30)},  // every cell walked is the building's
  };
  // The walk starts at the building's centre and goes towards the army. From (40, 34) the line
  // climbs 4 rows in 10 columns: at column 31 it is still in row 30 and inside, at column 32 it is
  // 0.8 up, which rounds to row 31 and is free. When no free cell is met, the centre is the
  // answer.
  for (const auto& c : kCases) EXPECT_EQ(cAttackOrder::ApproachCell(*lair, c.from), c.approach);

  cArmyInstance* army = PlacedArmy(2, 40, 34);
  cAttackOrder* order = Give(army, cAttackOrder::For(*army, lair->m_id));
  ASSERT_NE(order, nullptr);
  EXPECT_FALSE(order->CheckState());
  EXPECT_EQ(army->m_action.action, ACTION_MOVE);
  EXPECT_EQ(army->m_action.targetCell, GridPos(32, 31)) << "never into the building";
  // Each check that has to send the army closer counts as one try. The one-shot limit is measured
  // against this number.
  EXPECT_EQ(order->m_tries, 1);
  EXPECT_EQ(order->m_deadline, 1000 + 15000) << "set at the first check";
  TearOff(lair);
}

TEST_F(OrderTest, AnAttackInReachStartsAndGivesTheOrderFiveSecondsMore) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  cArmyInstance* target = PlacedArmy(1, 11, 10);
  cAttackOrder* order = Give(army, cAttackOrder::For(*army, target->m_id));
  ASSERT_NE(order, nullptr);
  // The clock is moved before the first check, so the 15 seconds run from 20000 and not from the
  // time the order was made.
  Clock(20000);
  EXPECT_FALSE(order->CheckState());
  EXPECT_EQ(army->m_action.action, ACTION_ATTACK);
  EXPECT_EQ(army->m_action.targetId, target->m_id);
  // The attack itself asks only for 20000 + 5000. A deadline is never pulled forward by it, so
  // 35000 stays.
  EXPECT_EQ(order->m_deadline, 20000 + 15000) << "the first check's deadline is the later";
  // With the deadline at zero and the army back to a state before any attack, the second check
  // shows the attack's share alone. The 15 seconds are not granted again, since this is no longer
  // the first check.
  order->m_deadline = 0;
  army->m_lastAttackTime = -1;
  army->SetAction(ACTION_IDLE, -1, -1, nullptr);
  EXPECT_FALSE(order->CheckState());
  EXPECT_EQ(order->m_deadline, 20000 + 5000);
}

// For returns null when the attack is not possible, so callers must test the result. An order
// already made repeats these tests at each check and ends when one of them fails.
TEST_F(OrderTest, AnAttackOrderIsMadeOnlyOnATargetThatCanBeHarmed) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  cArmyInstance* target = PlacedArmy(1, 20, 20);
  EXPECT_EQ(cAttackOrder::For(*army, 9999), nullptr) << "an id naming nothing";
  EXPECT_EQ(cAttackOrder::For(*army, -1), nullptr);
  std::unique_ptr<cAttackOrder> made = cAttackOrder::For(*army, target->m_id);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_targetSide, 1);
  cAttackOrder* order = Give(army, std::move(made));
  target->m_invincible = 1;
  EXPECT_EQ(cAttackOrder::For(*army, target->m_id), nullptr);
  EXPECT_TRUE(order->CheckState()) << "an invincible target ends the order at once";
  // Invincibility is taken back first, so that the disabled attack is the only reason left for the
  // refusals below.
  target->m_invincible = 0;
  army->m_status.m_attackDisabled = 1;
  EXPECT_EQ(cAttackOrder::For(*army, target->m_id), nullptr);
  EXPECT_TRUE(order->CheckState());
}

TEST_F(OrderTest, AnAttackBehindAGuardAreaOrderEndsWhenTheTargetLeavesTheLeash) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  army->m_stats.m_vision[cObjectStats::FINAL] = 5;
  cArmyInstance* target = PlacedArmy(1, 14, 10);
  // The leash is the army's vision plus the target's own attack range and radius, counted from the
  // guarded cell.
  const int32_t leash = 5 + target->GetAttackRange() + target->GetRadius();
  cAttackOrder* order = Give(army, cAttackOrder::For(*army, target->m_id));
  // The guard-area order must stand behind the attack in the same list, because the attack looks
  // there for the cell it is tied to.
  Give(army, std::make_unique<cGuardAreaOrder>(GridPos(10, 10)));
  EXPECT_FALSE(order->CheckState());
  target->MoveToCell(static_cast<int16_t>(10 + leash), 10, 0);
  EXPECT_FALSE(order->CheckState()) << "at the leash the army may still go";
  target->MoveToCell(static_cast<int16_t>(11 + leash), 10, 0);
  EXPECT_TRUE(order->CheckState());
  // The target stands at leash + 1. With 8 in place of the vision of 5 the leash grows by 3, so
  // the same spot is within it again.
  army->m_guardRadius = 8;  // a guard radius stands in for the vision
  EXPECT_FALSE(order->CheckState());
}

TEST_F(OrderTest, AOneShotAttackGivesUpAtItsTwentyFirstApproachALastingOneNever) {
  cArmyInstance* target = PlacedArmy(1, 50, 50);
  for (const uint8_t oneShot : {1, 0}) {
    cArmyInstance* army = PlacedArmy(2, 10, 10);
    cAttackOrder* order = Give(army, cAttackOrder::For(*army, target->m_id));
    order->m_oneShot = oneShot;
    // The army never gets nearer, so every check is one more approach. The clock stands still as
    // well, which keeps the deadline out of the count.
    for (int check = 1; check <= 20; ++check) ASSERT_FALSE(order->CheckState()) << check;
    EXPECT_EQ(army->m_action.action, ACTION_MOVE);
    if (oneShot) {
      EXPECT_TRUE(order->CheckState());
      // Giving up also takes back the move task, so the army does not go on walking to a target it
      // has dropped.
      EXPECT_EQ(army->m_action.action, ACTION_IDLE);
    } else {
      // The same count of tries passes 20 here and is ignored.
      for (int check = 21; check <= 100; ++check) ASSERT_FALSE(order->CheckState()) << check;
    }
    Table()->DeleteObject(army->m_id);
  }
}

TEST_F(OrderTest, AGarrisonOrderOnABuildingThatRefusesWalksUpThenEnds) {
  cBuildingInstance* lair = Building(2, 30, 30, 1);
  cArmyInstance* army = PlacedArmy(2, 40, 30);
  // With this flag the army can never enter, so the test sees the walk and the end of the order
  // without a garrison taking place.
  army->m_stats.m_flags |= UF_CANT_GARRISON;
  cGarrisonOrder* order = Give(army, std::make_unique<cGarrisonOrder>(lair->m_id));
  EXPECT_FALSE(order->CheckState());
  EXPECT_EQ(army->m_action.action, ACTION_MOVE);
  // Unlike an attack, this order aims at the building's own centre cell and not at a free cell
  // beside it.
  EXPECT_EQ(army->m_action.targetCell, GridPos(30, 30));
  // The building's last column is 31, so column 33 leaves one empty cell between and column 32
  // touches it.
  army->MoveToCell(33, 30, 0);
  EXPECT_FALSE(order->CheckState()) << "a cell short of the building";
  army->MoveToCell(32, 30, 0);
  EXPECT_TRUE(order->CheckState()) << "beside the building it cannot enter";
  // Another side's building is no place to go into.
  lair->m_side = 1;
  cGarrisonOrder other(lair->m_id);
  other.m_owner = army;
  EXPECT_TRUE(other.CheckState());
  TearOff(lair);
}

TEST_F(OrderTest, ASpellCastOrderWithAnUnknownSpellStaysAndDoesNothing) {
  // Emptying the manager makes sure the order's spell has no entry, whatever was loaded before.
  SpellManager::GetInstance()->Clear();
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  cArmyInstance* target = PlacedArmy(1, 12, 10);
  cSpellCastOrder* order = Give(army, std::make_unique<cSpellCastOrder>(target->m_id, int16_t(5), int16_t(3)));
  for (int check = 0; check < 3; ++check) EXPECT_FALSE(order->CheckState());
  EXPECT_EQ(army->m_action.action, ACTION_IDLE);
  // With the target two cells away the order neither prepares a cast nor ends. It stays in the
  // list and does nothing.
  EXPECT_FALSE(army->m_pendingSpell);
  target->MoveToCell(40, 10, 0);
  EXPECT_FALSE(order->CheckState());
  EXPECT_EQ(army->m_action.action, ACTION_MOVE) << "out of range it walks on";
  army->SetAction(ACTION_CASTING, -1, -1, nullptr);
  EXPECT_TRUE(order->CheckState()) << "a cast under way ends it";
}

// The first check only sends the army to the chest's cell. Once the army stands on a neighbouring
// cell the next check makes the request and ends the order, without waiting for the chest to be
// opened.
TEST_F(OrderTest, AnActivateOrderWalksUpAndAsksForTheChestUnlessAnotherArmyHasIt) {
  cChestInstance* chest = Table()->CreateChest(2090, 8, 0);
  ASSERT_NE(chest, nullptr);
  ASSERT_TRUE(chest->PlaceAt(30, 30));
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  cActivateOrder* order = Give(army, std::make_unique<cActivateOrder>(chest->m_id));
  EXPECT_FALSE(order->CheckState());
  EXPECT_EQ(army->m_action.targetCell, GridPos(30, 30));
  army->MoveToCell(29, 30, 0);
  EXPECT_TRUE(order->CheckState()) << "beside the chest it asks and is done";
  EXPECT_EQ(chest->m_opener, army->m_id) << "a game of one player decides at once";
  // This army is already beside the chest, so its order ends at the first check because an opener
  // is set and not because of distance.
  cArmyInstance* late = PlacedArmy(2, 31, 30);
  cActivateOrder* second = Give(late, std::make_unique<cActivateOrder>(chest->m_id));
  EXPECT_TRUE(second->CheckState()) << "the chest is taken";
}

}  // namespace QM_FILE_LOCAL

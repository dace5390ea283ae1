// The move, guard-area, guard and ungarrison orders deciding their army's task.
#include <memory>

#include "ArmyFixture.h"
#include "Game/Armies/cGuardAreaOrder.h"
#include "Game/Armies/cGuardOrder.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/Armies/cUngarrisonOrder.h"

namespace {

class OrderTest : public ArmyFixture {
protected:
  template <class T>
  static T* Give(cArmyInstance* army, std::unique_ptr<T> order) {
    T* raw = order.get();
    army->m_orders.Append(std::move(order));
    return raw;
  }
};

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
  army->m_path.request.dst = GridPos(20, 10);  // searched, nothing found
  EXPECT_TRUE(order->CheckState()) << "a dead path ends the order";
  army->m_path.request.dst = GridPos();
  army->MoveToCell(20, 10, 0);
  EXPECT_TRUE(order->CheckState());
}

TEST_F(OrderTest, AGarrisonedArmyLeavesItsBuildingBeforeAnyMove) {
  cArmyInstance* army = MakeArmy(2);
  army->m_garrisonBuildingId = 77;
  cMoveOrder* move = Give(army, std::make_unique<cMoveOrder>(GridPos(20, 10)));
  EXPECT_FALSE(move->CheckState());
  EXPECT_EQ(army->m_action.action, ACTION_LEAVE_BUILDING);
  cUngarrisonOrder leave;
  leave.m_owner = army;
  EXPECT_FALSE(leave.CheckState());
  EXPECT_EQ(leave.GetTargetId(), 77);
  army->m_garrisonBuildingId = kNoInstance;
  EXPECT_TRUE(move->CheckState()) << "an army in no building and off the map has nothing to move";
  EXPECT_TRUE(leave.CheckState());
}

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
    guard->m_stats.m_vision[cObjectStats::FINAL] = 12;
    guard->SetAction(c.task, 30, static_cast<int16_t>(c.y), nullptr);
    cGuardOrder* order = Give(guard, std::make_unique<cGuardOrder>(target->m_id));
    EXPECT_FALSE(order->CheckState()) << c.y;
    EXPECT_EQ(guard->m_action.action, c.next) << c.y << " " << c.task;
    if (c.next == ACTION_MOVE) EXPECT_EQ(guard->m_action.targetCell, GridPos(30, 30));
    Table()->DeleteObject(guard->m_id);
  }
  cArmyInstance* guard = PlacedArmy(2, 30, 40);
  cGuardOrder* order = Give(guard, std::make_unique<cGuardOrder>(target->m_id));
  target->RemoveFromMap();
  EXPECT_TRUE(order->CheckState());
  EXPECT_TRUE(cGuardOrder(-1).CheckState());
}

}  // namespace

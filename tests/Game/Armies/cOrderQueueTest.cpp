// Where a new order goes in an army's queue, and which orders a step of the queue consumes.
#include <memory>

#include "ArmyFixture.h"
#include "Game/Armies/cGuardOrder.h"
#include "Game/Armies/cMoveOrder.h"

namespace {

class OrderQueueTest : public ArmyFixture {
protected:
  static std::unique_ptr<cMoveOrder> Move(int x, int y, bool oneShot = true) {
    auto order = std::make_unique<cMoveOrder>(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    order->m_oneShot = oneShot ? 1 : 0;
    return order;
  }
  // Appends move orders to the cells given, one-shot or not.
  static void AppendMoves(cArmyInstance* army, std::initializer_list<std::pair<int, bool>> orders) {
    for (const auto& o : orders) army->m_orders.AddOrder(Move(o.first, 10, o.second), cOrderQueue::ADD_APPEND, false);
  }
  static GridPos FrontCell(const cArmyInstance* army) {
    const auto* order = static_cast<const cMoveOrder*>(army->m_orders.Front());
    return order ? order->m_cell : GridPos();
  }
};

TEST_F(OrderQueueTest, WhereANewOrderGoes) {
  const struct {
    const char* name;
    bool firstOneShot;
    int mode;
    bool restricted;
    int16_t count;
    GridPos front;
  } kCases[] = {
      {"one-shot over one-shot in front replaces", true, 0, true, 1, GridPos(30, 10)},
      {"unrestricted in front never replaces", true, 0, false, 2, GridPos(30, 10)},
      {"over an order that is not one-shot goes in front", false, 0, true, 2, GridPos(30, 10)},
      {"appended leaves the current order", true, 2, true, 2, GridPos(20, 10)},
      {"replace leaves only the new order", false, 1, true, 1, GridPos(30, 10)},
  };
  for (const auto& c : kCases) {
    cArmyInstance* army = PlacedArmy(2, 10, 10);
    army->m_orders.AddOrder(Move(20, 10, c.firstOneShot), cOrderQueue::ADD_APPEND, true);
    army->m_orders.m_repeat = 1;
    army->m_orders.AddOrder(Move(30, 10), c.mode, c.restricted);
    EXPECT_EQ(army->m_orders.GetCount(), c.count) << c.name;
    EXPECT_EQ(FrontCell(army), c.front) << c.name;
    EXPECT_EQ(army->m_orders.m_repeat, c.mode == 1 ? 0 : 1) << c.name;
    Table()->DeleteObject(army->m_id);
  }
}

TEST_F(OrderQueueTest, AnOrderOnAnEmptyQueueStartsAtOnce) {
  cGameMode::SetLocalSide(2);
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  army->m_orders.AddOrder(Move(20, 10), cOrderQueue::ADD_REPLACE, true);
  EXPECT_EQ(army->m_action.action, ACTION_MOVE);
  EXPECT_EQ(army->m_action.targetCell, GridPos(20, 10));
}

TEST_F(OrderQueueTest, LockedOrdersRefuseOnlyRestrictedOnes) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  army->m_status.m_ordersLocked = 1;
  army->m_orders.AddOrder(Move(20, 10), cOrderQueue::ADD_APPEND, true);
  EXPECT_EQ(army->m_orders.GetCount(), 0);
  army->m_orders.AddOrder(Move(20, 10), cOrderQueue::ADD_APPEND, false);
  EXPECT_EQ(army->m_orders.GetCount(), 1);
}

TEST_F(OrderQueueTest, AStepConsumesFinishedOrdersAndCyclesOneRepeatingOrder) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  army->m_status.m_ordersLocked = 1;  // keeps the orders from starting as they come
  AppendMoves(army, {{10, true}, {10, true}, {20, true}});
  army->m_orders.Update();
  EXPECT_EQ(army->m_orders.GetCount(), 1) << "two finished orders go in one step";
  EXPECT_EQ(FrontCell(army), GridPos(20, 10));

  army->m_orders.Clear();
  army->m_orders.m_repeat = 1;
  AppendMoves(army, {{10, false}, {10, true}, {20, false}});
  army->m_orders.Update();
  EXPECT_EQ(army->m_orders.GetCount(), 3) << "a repeating order goes round, and only one per step";
  army->m_orders.Update();
  EXPECT_EQ(army->m_orders.GetCount(), 2) << "a one-shot order is dropped";
  EXPECT_EQ(FrontCell(army), GridPos(20, 10));
}

TEST_F(OrderQueueTest, OrdersAimedAtAnObjectGoWithIt) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  army->m_status.m_ordersLocked = 1;
  army->m_orders.AddOrder(std::make_unique<cGuardOrder>(40), 2, false);
  army->m_orders.AddOrder(Move(20, 10), 2, false);
  army->m_orders.AddOrder(std::make_unique<cGuardOrder>(40), 2, false);
  EXPECT_EQ(army->m_orders.RemoveOrdersWithTarget(41), 0);
  EXPECT_EQ(army->m_orders.RemoveOrdersWithTarget(40), 2);
  EXPECT_EQ(army->m_orders.GetCount(), 1);
  army->m_orders.RemoveOrder(army->m_orders.Front());
  EXPECT_EQ(army->m_orders.GetCount(), 0);
}

}  // namespace

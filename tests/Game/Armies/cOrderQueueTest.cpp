// Where a new order goes in an army's queue, which orders a step of the queue consumes, and the
// queue's record in a saved game.
#include <memory>

#include "../Scenario/EditorScenarioFixture.h"
#include "../StoredRoundTrip.h"
#include "ArmyFixture.h"
#include "Game/Armies/cActivateOrder.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/Armies/cGarrisonOrder.h"
#include "Game/Armies/cGuardAreaOrder.h"
#include "Game/Armies/cGuardOrder.h"
#include "Game/Armies/cMoveOrder.h"
#include "Framework/Core/RootWindow.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cSpellCastOrder.h"
#include "Game/Armies/cUngarrisonOrder.h"

namespace QM_FILE_LOCAL {

// AddOrder goes through the queue's rules: the mode, the restricted flag, the lock, and whether
// the order starts. Append takes no mode or flag and is used where just the contents matter.
// Update then runs one step of the queue.
class OrderQueueTest : public ArmyFixture {
protected:
  static std::unique_ptr<cMoveOrder> Move(int x, int y, bool oneShot = true) {
    auto order = std::make_unique<cMoveOrder>(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    // Set explicitly because it decides what happens to a finished order in repeat mode: a
    // one-shot order is dropped, any other goes to the back of the queue.
    order->m_oneShot = oneShot ? 1 : 0;
    return order;
  }
  // Appends move orders to the cells given, one-shot or not.
  static void AppendMoves(cArmyInstance* army, std::initializer_list<std::pair<int, bool>> orders) {
    // The first number is the column; the row is always 10, the row on which the tests place their
    // army, so a column of 10 means an order that is already fulfilled. The orders are
    // unrestricted, so locked orders do not keep them out.
    for (const auto& o : orders) army->m_orders.AddOrder(Move(o.first, 10, o.second), cOrderQueue::ADD_APPEND, false);
  }
  static GridPos FrontCell(const cArmyInstance* army) {
    // The cast is unchecked, so this may be called only while a move order is in front. An empty
    // queue gives the default cell.
    const auto* order = static_cast<const cMoveOrder*>(army->m_orders.Front());
    return order ? order->m_cell : GridPos();
  }
};

// The queue holds one order to (20, 10) when the order to (30, 10) arrives, so the count and the
// front cell together tell what happened. Modes 0, 1 and 2 put it in front, replace the queue and
// append. In front, a restricted one-shot order drops a one-shot order standing there and leaves
// 1; in the other two front cases both stay.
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
    // Set after the first order, so the check below sees what the second one did to it: replacing
    // ends the repeat mode, the other modes leave it on.
    army->m_orders.m_repeat = 1;
    army->m_orders.AddOrder(Move(30, 10), c.mode, c.restricted);
    EXPECT_EQ(army->m_orders.GetCount(), c.count) << c.name;
    EXPECT_EQ(FrontCell(army), c.front) << c.name;
    EXPECT_EQ(army->m_orders.m_repeat, c.mode == 1 ? 0 : 1) << c.name;
    // The next case places its army on the same cell.
    Table()->DeleteObject(army->m_id);
  }
}

TEST_F(OrderQueueTest, AnOrderOnAnEmptyQueueStartsAtOnce) {
  cGameMode::SetLocalSide(2);
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  // Update is not called: adding the order is enough to set the army's action and its target cell.
  army->m_orders.AddOrder(Move(20, 10), cOrderQueue::ADD_REPLACE, true);
  EXPECT_EQ(army->m_action.action, ACTION_MOVE);
  EXPECT_EQ(army->m_action.targetCell, GridPos(20, 10));
}

TEST_F(OrderQueueTest, AnAppendedOrderStartsOnlyOnAnEmptyQueue) {
  cGameMode::SetLocalSide(2);
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  army->m_orders.AddOrder(Move(20, 10), cOrderQueue::ADD_APPEND, true);
  EXPECT_EQ(army->m_action.targetCell, GridPos(20, 10));
  army->m_orders.AddOrder(Move(30, 10), cOrderQueue::ADD_APPEND, true);
  EXPECT_EQ(army->m_action.targetCell, GridPos(20, 10)) << "the current order goes on";
  // A dead army takes no order.
  army->m_alive = 0;
  // Replacing would have left one order. The count of 2 shows that the refusal comes before the
  // queue is emptied.
  army->m_orders.AddOrder(Move(40, 10), cOrderQueue::ADD_REPLACE, false);
  EXPECT_EQ(army->m_orders.GetCount(), 2);
}

TEST_F(OrderQueueTest, TheSeventeenthOrderIsNotedAndKept) {
  StartupLogCapture log;
  PathFinder::GetInstance()->m_debugLines = true;
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  const std::string line = "DEBUG: unit" + std::to_string(army->m_id) + "'s order queue has grown to ";
  for (int i = 0; i < 16; ++i) army->m_orders.AddOrder(Move(20, 10), cOrderQueue::ADD_APPEND, false);
  // The text searched for stops before the number, so growth to any size up to 16 would be found
  // here.
  EXPECT_EQ(log.Text().find(line), std::string::npos);
  army->m_orders.AddOrder(Move(20, 10), cOrderQueue::ADD_APPEND, false);
  EXPECT_NE(log.Text().find(line + "17"), std::string::npos);
  EXPECT_EQ(army->m_orders.GetCount(), 17);
}

TEST_F(OrderQueueTest, AQueueHoldsNoMoreOrdersThanItsCountCanName) {
  cArmyInstance* army = MakeArmy(2);
  // One more than 32767, the largest count a signed 16-bit number can hold; Append drops the
  // surplus order.
  for (int i = 0; i < 32768; ++i) army->m_orders.Append(Move(20, 10));
  army->m_orders.AddOrder(Move(30, 10), cOrderQueue::ADD_APPEND, false);
  army->m_orders.AddOrder(Move(40, 10), cOrderQueue::ADD_FRONT, false);
  EXPECT_EQ(army->m_orders.GetCount(), 32767);
  // Both ends are checked because either addition could have pushed an order out while the count
  // stayed the same: the front shows that the order to (40, 10) was refused, and the last index,
  // 32766, shows the same for the one to (30, 10).
  EXPECT_EQ(FrontCell(army), GridPos(20, 10));
  EXPECT_EQ(static_cast<const cMoveOrder*>(army->m_orders.At(32766))->m_cell, GridPos(20, 10));
}

TEST_F(OrderQueueTest, LockedOrdersRefuseOnlyRestrictedOnes) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  // The lock is tested when an order is added, and the restricted flag alone decides: the same
  // order is refused with it and accepted without it.
  army->m_status.m_ordersLocked = 1;
  army->m_orders.AddOrder(Move(20, 10), cOrderQueue::ADD_APPEND, true);
  EXPECT_EQ(army->m_orders.GetCount(), 0);
  army->m_orders.AddOrder(Move(20, 10), cOrderQueue::ADD_APPEND, false);
  EXPECT_EQ(army->m_orders.GetCount(), 1);
}

TEST_F(OrderQueueTest, AStepConsumesFinishedOrdersAndCyclesOneRepeatingOrder) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  army->m_status.m_ordersLocked = 1;  // keeps the orders from starting as they come
  // The army stands at (10, 10), so the first two orders are already fulfilled. The step drops
  // both and stops at (20, 10), which has not been reached.
  AppendMoves(army, {{10, true}, {10, true}, {20, true}});
  army->m_orders.Update();
  EXPECT_EQ(army->m_orders.GetCount(), 1) << "two finished orders go in one step";
  EXPECT_EQ(FrontCell(army), GridPos(20, 10));

  army->m_orders.Clear();
  army->m_orders.m_repeat = 1;
  AppendMoves(army, {{10, false}, {10, true}, {20, false}});
  // The finished order in front is not one-shot and goes to the back, giving 10 one-shot, 20, 10.
  // The step ends there, although the order now in front is finished as well.
  army->m_orders.Update();
  EXPECT_EQ(army->m_orders.GetCount(), 3) << "a repeating order goes round, and only one per step";
  // Now the one-shot order is dropped, which leaves 20 and then 10.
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
  // The result is the number of orders removed. Those aimed at 40 stand on both sides of a move
  // order, so the removal must carry on past an order that does not match.
  EXPECT_EQ(army->m_orders.RemoveOrdersWithTarget(41), 0);
  EXPECT_EQ(army->m_orders.RemoveOrdersWithTarget(40), 2);
  EXPECT_EQ(army->m_orders.GetCount(), 1);
  army->m_orders.RemoveOrder(army->m_orders.Front());
  EXPECT_EQ(army->m_orders.GetCount(), 0);
}

// What is written depends on the context: its version, and whether it is a saved game or a
// scenario. Bytes must therefore be loaded with the same context they were saved with.
class OrderQueueRecordTest : public OrderQueueTest {
protected:
  static StoredBytes Saved(const cOrderQueue& queue, const StoredContext& at) {
    int16_t status = kStoredOk;
    StoredBytes bytes = BytesWrittenBy([&](cFile& f) { return queue.Save(f, at); }, &status);
    EXPECT_EQ(status, kStoredOk);
    return bytes;
  }
  // Hands back the status unchecked, unlike Saved, because some tests expect a refusal.
  static int16_t Loaded(cOrderQueue& queue, const StoredBytes& bytes, const StoredContext& at) {
    return ReadFromBytes(bytes, [&](cFile& f) { return queue.Load(f, at); });
  }
  // One order of every kind, each away from its defaults, in repeat mode.
  static void FillEveryKind(cOrderQueue& queue) {
    // The tests find orders here by position: the attack at 1, the activation at 6, eight in all.
    // An order inserted before these would shift them.
    auto move = Move(7, 8, false);
    queue.Append(std::move(move));
    auto attack = std::make_unique<cAttackOrder>(300, int16_t(1));
    // Neither value is the one an attack has when its record lacks them (-1 and 0), so a field
    // lost in saving would show.
    attack->m_tries = 4;
    attack->m_deadline = 9000;
    queue.Append(std::move(attack));
    queue.Append(std::make_unique<cGuardOrder>(12));
    queue.Append(std::make_unique<cGuardAreaOrder>(GridPos(3, 4)));
    queue.Append(std::make_unique<cGarrisonOrder>(44));
    queue.Append(std::make_unique<cUngarrisonOrder>());
    auto activate = std::make_unique<cActivateOrder>(55);
    activate->m_tries = 2;
    activate->m_deadline = 100;
    queue.Append(std::move(activate));
    auto cast = std::make_unique<cSpellCastOrder>(66, int16_t(5), int16_t(3));
    cast->m_tries = 1;
    cast->m_deadline = 7;
    queue.Append(std::move(cast));
    queue.m_repeat = 1;
    queue.m_linesShown = 1;
  }
};

TEST_F(OrderQueueRecordTest, AQueueOfEveryKindOfOrderRoundTripsByteForByte) {
  cArmyInstance* army = MakeArmy(2);
  cArmyInstance* fresh = MakeArmy(2);
  FillEveryKind(army->m_orders);
  const auto save = [](cOrderQueue& q, cFile& f) { return q.Save(f, SavedGameAt(91)); };
  const auto load = [](cOrderQueue& q, cFile& f) { return q.Load(f, SavedGameAt(91)); };
  EXPECT_TRUE(SaveLoadRoundTrip(army->m_orders, fresh->m_orders, save, load));
  ASSERT_EQ(fresh->m_orders.GetCount(), 8);
  EXPECT_EQ(fresh->m_orders.m_repeat, 1);
  // The checked cast proves that the type code in the record brought back the right class, not
  // just an order with similar fields.
  const auto* attack = dynamic_cast<const cAttackOrder*>(fresh->m_orders.At(1));
  ASSERT_NE(attack, nullptr);
  // The owner is the army that loads the queue, not the one that saved it.
  EXPECT_EQ(attack->m_owner, fresh);
  EXPECT_EQ(attack->m_targetId, 300);
  EXPECT_EQ(attack->m_deadline, 9000);
  EXPECT_EQ(fresh->m_orders.Front()->m_oneShot, 0);
}

TEST_F(OrderQueueRecordTest, OlderSavedGamesLoadWithoutQueuesOrApproachCounts) {
  cArmyInstance* army = MakeArmy(2);
  FillEveryKind(army->m_orders);
  // Before version 31 the attack and activate records end after their targets.
  cArmyInstance* old = MakeArmy(2);
  // The queue saved here has 4 tries and a deadline of 9000 on its attack, but at version 30
  // neither is written, so the loaded order falls back to -1 and 0.
  ASSERT_EQ(Loaded(old->m_orders, Saved(army->m_orders, SavedGameAt(30)), SavedGameAt(30)), kStoredOk);
  const auto* attack = dynamic_cast<const cAttackOrder*>(old->m_orders.At(1));
  // Finding the activation at index 6 also shows that reading stayed in step after the shorter
  // attack record at index 1.
  const auto* activate = dynamic_cast<const cActivateOrder*>(old->m_orders.At(6));
  ASSERT_TRUE(attack && activate);
  EXPECT_EQ(attack->m_targetId, 300);
  EXPECT_EQ(attack->m_tries, -1);
  EXPECT_EQ(attack->m_deadline, 0);
  EXPECT_EQ(activate->m_tries, -1);
  // Version 13 holds no queue at all: nothing is read.
  cArmyInstance* older = MakeArmy(2);
  EXPECT_TRUE(Saved(army->m_orders, SavedGameAt(13)).empty());
  // These bytes would begin a queue with a count of 1. Loading succeeds and leaves the queue empty
  // because at this version they are not looked at.
  EXPECT_EQ(Loaded(older->m_orders, StoredBytes{1, 0, 0, 0}, SavedGameAt(13)), kStoredOk);
  EXPECT_EQ(older->m_orders.GetCount(), 0);
}

TEST_F(OrderQueueRecordTest, ADamagedRecordIsRefusedAndTheQueueKeepsWhatItHeld) {
  StartupLogCapture log;
  cArmyInstance* army = MakeArmy(2);
  army->m_orders.Append(Move(20, 10));
  army->m_orders.Append(std::make_unique<cAttackOrder>(300, int16_t(1)));
  const StoredBytes good = Saved(army->m_orders, SavedGameAt(91));
  // The offsets below depend on this layout: the count at 0, the first order's type code at 4 and
  // again in its own record at 8, the second order's code at 17, and its target at 26. If the
  // format changes, this fails first, before the wrong fields are damaged.
  ASSERT_EQ(good.size(), 38u);
  std::vector<DamagedRecord> cases = {
      {"type code 2", WithValueAt(good, 4, 2), kStoredBadValue},
      {"type code 3", WithValueAt(good, 4, 3), kStoredBadValue},
      {"type code 10", WithValueAt(good, 17, 10), kStoredBadValue},
      {"type code -1", WithValueAt(good, 4, -1), kStoredBadValue},
      {"a record of another type than its tag", WithValueAt(good, 8, ORDER_ATTACK), kStoredBadValue},
      {"a negative count", With16At(good, 0, -1), kStoredBadValue},
      {"a target below -1", With16At(good, 26, -2), kStoredBadValue},
  };
  AddEveryCut(&cases, good);
  cArmyInstance* loaded = MakeArmy(2);
  for (const DamagedRecord& c : cases) {
    loaded->m_orders.Clear();
    // A known order, unlike any in the saved bytes. Had a damaged load put in even its first order
    // before failing, the count or the front cell would show it.
    loaded->m_orders.Append(Move(5, 5));
    EXPECT_EQ(Loaded(loaded->m_orders, c.data, SavedGameAt(91)), c.status) << c.what;
    ASSERT_EQ(loaded->m_orders.GetCount(), 1) << c.what;
    EXPECT_EQ(FrontCell(loaded), GridPos(5, 5)) << c.what;
  }
  EXPECT_NE(log.Text().find("ERROR: unit" + std::to_string(loaded->m_id) + "'s order queue is damaged at offset"),
            std::string::npos);
}

TEST_F(OrderQueueRecordTest, AnAttackOnAnIdBeyondSixteenBitsSavesAsNoneAndEndsAtItsFirstCheck) {
  StartupLogCapture log;
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  // 40000 is above 32767, the largest id that the signed 16-bit target field can hold, so the
  // order is saved with -1 and the loss is logged.
  army->m_orders.Append(std::make_unique<cAttackOrder>(40000, int16_t(1)));
  const StoredBytes bytes = Saved(army->m_orders, SavedGameAt(91));
  EXPECT_NE(log.Text().find("unit" + std::to_string(army->m_id) + "'s order on object 40000 cannot be saved"),
            std::string::npos);
  cArmyInstance* loaded = PlacedArmy(2, 20, 20);
  ASSERT_EQ(Loaded(loaded->m_orders, bytes, SavedGameAt(91)), kStoredOk);
  const auto* attack = dynamic_cast<const cAttackOrder*>(loaded->m_orders.Front());
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->m_targetId, -1);
  // An attack with no target counts as finished, so one step drops it. This is why -1 is accepted
  // on loading, while -2 is refused as damage.
  loaded->m_orders.Update();
  EXPECT_EQ(loaded->m_orders.GetCount(), 0);
}

TEST_F(OrderQueueRecordTest, ASavedGameArmyCarriesItsQueueAScenarioArmyNone) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  const InstanceId id = army->m_id;
  army->m_orders.Append(Move(20, 10));
  // Both contexts have the same version, so the difference in the result comes from the kind of
  // file alone.
  const StoredContext kinds[] = {SavedGameAt(91), ScenarioAt(91)};
  StoredBytes saved[2];
  for (int i = 0; i < 2; ++i) {
    int16_t status = kStoredOk;
    saved[i] = BytesWrittenBy([&](cFile& f) { return army->Save(f, kinds[i]); }, &status);
    ASSERT_EQ(status, kStoredOk);
  }
  // The loaded armies are created under the original's id, so it has to be free first; the loop
  // frees it again after each one.
  Table()->DeleteObject(id);
  for (int i = 0; i < 2; ++i) {
    cArmyInstance* loaded = Table()->CreateBlankArmy(id);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(ReadFromBytes(saved[i], [&](cFile& f) { return loaded->Load(f, kinds[i]); }), kStoredOk);
    EXPECT_EQ(loaded->m_orders.GetCount(), kinds[i].SavedGame() ? 1 : 0);
    Table()->DeleteObject(id);
  }
  // An army whose queue is cut short is refused whole.
  cArmyInstance* cut = Table()->CreateBlankArmy(id);
  // One byte short is enough: the load reports the cut, and the single move order does not stay
  // behind in the queue.
  const StoredBytes shorter(saved[0].begin(), saved[0].end() - 1);
  EXPECT_EQ(ReadFromBytes(shorter, [&](cFile& f) { return cut->Load(f, kinds[0]); }), kStoredTruncated);
  EXPECT_EQ(cut->m_orders.GetCount(), 0);
}

TEST_F(OrderQueueTest, OrderLinesRunFromTheArmyThroughEachTargetWhileTheyAreShown) {
  StartupLogCapture globals;  // the application's static objects register the HUD's lines
  // The lines are made through a registered maker; without one, the views expected below could not
  // appear.
  ASSERT_NE(cOrderLineMaker::Registered(), nullptr);
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  army->m_status.m_ordersLocked = 1;
  AppendMoves(army, {{20, true}, {30, true}});
  const cOrder* first = army->m_orders.At(0);
  const cOrder* second = army->m_orders.At(1);
  // Nothing has asked for lines yet and the army is not selected, so this first call must leave
  // them hidden.
  army->m_orders.DrawOrderLines(5000);
  EXPECT_EQ(army->m_orders.m_linesShown, 0) << "neither asked for nor selected with Ctrl";
  EXPECT_FALSE(first->m_line.view);

  army->m_orderLinesUntil = 5800;  // a command asked for them for 800 ms
  army->m_orders.DrawOrderLines(5000);
  EXPECT_EQ(army->m_orders.m_linesShown, 1);
  ASSERT_TRUE(first->m_line.view && second->m_line.view);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first->m_line.start[i], army->m_position[i]) << i;
    // The lines form a chain: the first starts at the army, and the next starts where the one
    // before it ends.
    EXPECT_EQ(second->m_line.start[i], first->m_line.end[i]) << i;
  }
  EXPECT_EQ(first->m_line.end[0], 20.0f * kCellSize);
  EXPECT_EQ(second->m_line.end[0], 30.0f * kCellSize);
  // The end time itself is excluded: the lines asked for until 5800 are already gone at 5800.
  army->m_orders.DrawOrderLines(5800);
  EXPECT_EQ(army->m_orders.m_linesShown, 0);
  EXPECT_FALSE(first->m_line.view) << "hidden lines go";

  // At 9000 the requested time is long past, so the selection together with the held key is what
  // brings the lines back.
  army->m_selected = 1;
  g_KeyState[KEY_RCTRL] = 1;
  army->m_orders.DrawOrderLines(9000);
  // The key state is global, so it is released right after the call, before a check that could
  // fail.
  g_KeyState[KEY_RCTRL] = 0;
  EXPECT_TRUE(first->m_line.view) << "selected with Ctrl held";
  army->m_selected = 0;
}

}  // namespace QM_FILE_LOCAL

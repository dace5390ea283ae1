// An idle army of the player's on Twin Fords, with no order at all, sees an enemy walk past,
// chases and strikes it down on its own and, once the fight is over, goes back to the cell it
// stood on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// Enough of an army's state to tell a chase that went astray from a fight that never ends.
std::string Describe(const cMapObjectActiveInstance* army) {
  if (!army) return "gone";
  std::string text = "at " + std::to_string(army->m_gridPos.x) + "," + std::to_string(army->m_gridPos.y) + " life " +
                     std::to_string(army->m_stats.m_life) + " action " +
                     std::to_string(static_cast<int>(army->m_action.action));
  if (const auto* unit = dynamic_cast<const cArmyInstance*>(army)) {
    const cOrder* first = unit->m_orders.Front();
    text += " orders " + std::to_string(unit->m_orders.GetCount()) + " first " +
            std::to_string(first ? static_cast<int>(first->m_type) : -1);
  }
  return text;
}

// Twin Fords running, the player's side and the free cell nearest a wanted one at hand.
class WholeGameUnitAI : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
    side = static_cast<int16_t>(game.LocalSide()->m_index);
    table = cActiveObjectInstanceManager::GetInstance();
  }
  void TearDown() override { game.Stop(); }
  // None when no cell within the search is free.
  static GridPos Free(int16_t x, int16_t y, int16_t area = 1, int16_t search = 6) {
    return FreeCellNear(GridPos(x, y), area, search);
  }

  // Whether the army's first order becomes an attack on the target within 2000 frames.
  bool TurnsOn(const cArmyInstance* army, InstanceId target) {
    return game.RunUntil(
        [&] {
          const cOrder* first = army->m_orders.Front();
          return first && first->m_type == ORDER_ATTACK && first->GetTargetId() == target;
        },
        2000);
  }

  // The test places armies and reads their orders, never a frame: nobody watches.
  GameDriver game{GameDriver::kNobodyWatches};
  int16_t side = -1;
  cActiveObjectInstanceManager* table = nullptr;  // the level's, once it runs
};

TEST_F(WholeGameUnitAI, AnIdleArmyAttacksAnEnemyWalkingPastAndThenReturnsToItsCell) {
  // West of the river: the guard a few cells north of a straight walk from west to east.
  const GridPos post = Free(46, 27), from = Free(36, 33), to = Free(56, 33);
  ASSERT_FALSE(post.IsNone() || from.IsNone() || to.IsNone());
  cArmyInstance* guard = table->CreateArmyAt(1, side, post, 0);
  // A neutral creature, decided on this machine like the player's own; its walk is the kind of
  // order that its own AI does not leave for a fight.
  cArmyInstance* walker = table->CreateArmyAt(1, 8, from, 0);
  ASSERT_TRUE(guard && walker);
  const InstanceId guardId = guard->m_id;
  const InstanceId walkerId = walker->m_id;
  auto walk = std::make_unique<cMoveOrder>(to);
  walk->m_oneShot = 0;
  walker->m_orders.AddOrder(std::move(walk), cOrderQueue::ADD_REPLACE, false);
  ASSERT_EQ(guard->m_orders.GetCount(), 0);

  ASSERT_TRUE(TurnsOn(guard, walkerId)) << "the guard never turned on the walker";
  const cOrder* back = guard->m_orders.At(1);
  ASSERT_TRUE(back && back->m_type == ORDER_GUARD_AREA);
  EXPECT_EQ(static_cast<const cCellOrder*>(back)->m_cell, post);

  // The guard catches the walker and strikes until it falls; the attack order is then over and
  // the guard goes back to its post.
  // The walker is looked up each time: once dead, its own update takes it out of the table.
  const float life = walker->m_stats.m_life;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        const cMapObjectActiveInstance* w = table->GetObject(walkerId);
        return !w || w->m_stats.m_life < life;
      },
      2000))
      << "the guard never struck";
  ASSERT_TRUE(game.RunUntil(
      [&] {
        const cMapObjectActiveInstance* w = table->GetObject(walkerId);
        return !w || !w->m_alive;
      },
      3000))
      << "the walker never fell: " << Describe(table->GetObject(guardId)) << "; "
      << Describe(table->GetObject(walkerId));
  ASSERT_TRUE(game.RunUntil(
      [&] {
        const cOrder* first = guard->m_orders.Front();
        return first && first->m_type == ORDER_GUARD_AREA && guard->m_gridPos == post &&
               guard->m_action.action != ACTION_MOVE;
      },
      3000))
      << "the guard did not come back to " << post.x << "," << post.y << " (stands at " << guard->m_gridPos.x << ","
      << guard->m_gridPos.y << ")";
  EXPECT_EQ(guard->m_orders.GetCount(), 1);
}

// At the start of a game each neutral creature on the map guards the cell it stands on, and one
// garrisoned in a neutral building takes the building as its home; a creature already under an
// order and the players' armies are left as they are. The guard then turns on an intruder.
TEST_F(WholeGameUnitAI, NeutralsStartGuardingTheirCellsAndTheirBuildings) {
  const GridPos post = Free(46, 27), walkFrom = Free(40, 45), walkTo = Free(50, 45), ownCell = Free(36, 20);
  ASSERT_FALSE(post.IsNone() || walkFrom.IsNone() || walkTo.IsNone() || ownCell.IsNone());
  cArmyInstance* guard = table->CreateArmyAt(1, 8, post, 0);
  cArmyInstance* walker = table->CreateArmyAt(1, 8, walkFrom, 0);
  cArmyInstance* mine = table->CreateArmyAt(1, side, ownCell, 0);
  ASSERT_TRUE(guard && walker && mine);
  guard->m_guardRadius = 3;
  walker->QueueMoveOrder(walkTo.x, walkTo.y, cOrderQueue::ADD_REPLACE, false, false);
  mine->m_orders.Clear();
  cBuildingInstance* village = FindObject<cBuildingInstance>(
      [](cBuildingInstance& b) { return b.m_kind == BK_VILLAGE && b.m_side == 8 && b.GetGarrisonCapacity() > 0; });
  ASSERT_NE(village, nullptr);
  cArmyInstance* inside = table->CreateArmyAt(1, 8, walkTo, 0);
  ASSERT_NE(inside, nullptr);
  village->GarrisonUnit(inside->m_id);
  ASSERT_EQ(inside->m_garrisonBuildingId, village->m_id);

  table->StartNeutrals();
  ASSERT_EQ(guard->m_orders.GetCount(), 1);
  EXPECT_EQ(guard->m_orders.Front()->m_type, ORDER_GUARD_AREA);
  EXPECT_EQ(static_cast<const cCellOrder*>(guard->m_orders.Front())->m_cell, post);
  ASSERT_EQ(walker->m_orders.GetCount(), 1);
  EXPECT_EQ(walker->m_orders.Front()->m_type, ORDER_MOVE) << "a creature under an order keeps it";
  EXPECT_EQ(inside->m_homeBuildingId, village->m_id);
  EXPECT_EQ(inside->m_orders.GetCount(), 0);
  EXPECT_EQ(mine->m_orders.GetCount(), 0) << "a player's army is not the neutrals' business";

  // An army of the player's walks into the guarded ground and the guard turns on it.
  const GridPos near = Free(static_cast<int16_t>(post.x + 3), post.y, 0, 4);
  ASSERT_FALSE(near.IsNone());
  cArmyInstance* intruder = table->CreateArmyAt(1, side, near, 0);
  ASSERT_NE(intruder, nullptr);
  intruder->m_unitAI.m_attitude = ubsMANUAL;
  const InstanceId intruderId = intruder->m_id;
  EXPECT_TRUE(TurnsOn(guard, intruderId)) << "the guard never turned on the intruder";
}

}  // namespace QM_FILE_LOCAL

#endif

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
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace {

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

TEST(WholeGameUnitAI, AnIdleArmyAttacksAnEnemyWalkingPastAndThenReturnsToItsCell) {
  GameDriver game;
  ASSERT_TRUE(game.Start()) << game.Error();
  ASSERT_TRUE(game.StartSkirmish(GameDriver::Skirmish{})) << game.Error();
  const int16_t side = static_cast<int16_t>(game.LocalSide()->m_index);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const cMapSystem* map = cMapSystem::GetInstance();

  // West of the river: the guard a few cells north of a straight walk from west to east.
  GridPos post, from, to;
  map->FindFreeGrid(&post, GridPos(46, 27), 1, 6, nullptr, GridPos());
  map->FindFreeGrid(&from, GridPos(36, 33), 1, 6, nullptr, GridPos());
  map->FindFreeGrid(&to, GridPos(56, 33), 1, 6, nullptr, GridPos());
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

  ASSERT_TRUE(game.RunUntil(
      [&] {
        const cOrder* first = guard->m_orders.Front();
        return first && first->m_type == ORDER_ATTACK && first->GetTargetId() == walkerId;
      },
      2000))
      << "the guard never turned on the walker";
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
  game.Stop();
}

}  // namespace

#endif

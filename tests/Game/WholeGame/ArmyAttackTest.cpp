// Two armies ordered to attack each other on Twin Fords in the running game: they close in,
// start their attacks on each other, a blow as their attack scripts deal it kills one, and the
// other's order ends with its target gone.
//
// The orders go in through the army's attack command, as the input and the scripts give them;
// the blows are dealt here through combat as the demo's attack scripts deal them, since the
// host functions those scripts call may not strike yet. Everything else is the running game's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/cCombat.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

int Gap(const cArmyInstance* a, const cArmyInstance* b) {
  return std::max(std::abs(a->m_gridPos.x - b->m_gridPos.x), std::abs(a->m_gridPos.y - b->m_gridPos.y));
}

bool Attacking(const cArmyInstance* army, const cArmyInstance* target) {
  return army->m_action.action == ACTION_ATTACK && army->m_action.targetId == target->m_id;
}

TEST(WholeGameArmies, TwoArmiesOrderedToAttackCloseInStrikeAndTheSurvivorsOrderEnds) {
  GameDriver game;
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  const int16_t side = static_cast<int16_t>(game.LocalSide()->m_index);
  const int16_t enemy = side == 0 ? 1 : 0;
  const int16_t fighter = FindTypeId<cArmy>(
      [](const cArmy& type) { return !(type.m_stats.m_flags & UF_FLYER) && !type.m_attacks.attacks.empty(); });
  ASSERT_GE(fighter, 0);

  // Both on the western bank, a dozen cells apart.
  cArmyInstance* ours = ArmyNear(fighter, side, GridPos(36, 32), 1, 6);
  cArmyInstance* theirs = ArmyNear(fighter, enemy, GridPos(48, 32), 1, 6);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  ASSERT_TRUE(ours && theirs);
  const int start = Gap(ours, theirs);
  ASSERT_GE(start, 8);
  ours->QueueAttackOrder(theirs->m_id, cOrderQueue::ADD_REPLACE, true, false);
  theirs->QueueAttackOrder(ours->m_id, cOrderQueue::ADD_REPLACE, true, false);
  ASSERT_EQ(ours->m_orders.GetCount(), 1);
  ASSERT_EQ(theirs->m_orders.GetCount(), 1);

  ASSERT_TRUE(game.RunUntil([&] { return Attacking(ours, theirs) || Attacking(theirs, ours); }, 3000))
      << game.Error() << " gap " << Gap(ours, theirs);
  EXPECT_LT(Gap(ours, theirs), start) << "they closed in";
  EXPECT_LE(Gap(ours, theirs), std::max(ours->GetAttackRange(), theirs->GetAttackRange()) + 1);

  // Each strike as the attack script deals it, one a frame, until one falls.
  const InstanceId ourId = ours->m_id, theirId = theirs->m_id;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        cMapObjectActiveInstance* a = table->GetObject(ourId);
        cMapObjectActiveInstance* b = table->GetObject(theirId);
        if (!a || !b || !a->m_alive || !b->m_alive) return true;
        cCombat::GetInstance()->DoCombat(ourId, theirId, 0, 0, 0, 0, 1.0f);
        cCombat::GetInstance()->DoCombat(theirId, ourId, 0, 0, 0, 0, 1.0f);
        return false;
      },
      3000))
      << game.Error();
  const cMapObjectActiveInstance* a = table->GetObject(ourId);
  const cMapObjectActiveInstance* b = table->GetObject(theirId);
  const bool oursFell = !a || !a->m_alive;
  EXPECT_NE(oursFell, !b || !b->m_alive) << "one falls, the other stands";
  cArmyInstance* survivor = static_cast<cArmyInstance*>(table->GetObject(oursFell ? theirId : ourId));
  ASSERT_TRUE(survivor);
  EXPECT_NE(survivor->m_lastCombatTime, -1);
  EXPECT_TRUE(game.RunUntil([&] { return survivor->m_orders.GetCount() == 0; }, 500))
      << "the attack ends with its target gone";
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif

// The demo's attack scripts in the running game on Twin Fords: given an attack order, a
// spearman's blow lands through its attack's strike script and the combat host function, and a
// bowman's strike looses its arrow, whose target callback resolves the hit; each takes life from
// the enemy.
#include <gtest/gtest.h>

#include <memory>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

TEST(WholeGameAttacks, ASpearmansBlowAndABowmansArrowTakeLifeThroughTheDemoScripts) {
  GameDriver game;
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  const cBuildingInstance* city = game.StartBuilding();
  ASSERT_NE(city, nullptr);
  const int16_t side = static_cast<int16_t>(game.LocalSide()->m_index);
  const int16_t enemySide = side == 0 ? 1 : 0;
  const GridPos home = city->m_gridPos;
  const GridPos away(static_cast<int16_t>(home.x + 8), home.y);

  struct Fight {
    const char* label;
    int16_t type;  // the demo's spearman and bowman
    int16_t gap;   // cells between the two
  };
  for (const Fight& fight : {Fight{"blow", 1, 1}, Fight{"arrow", 2, 4}}) {
    SCOPED_TRACE(fight.label);
    cArmyInstance* attacker = ArmyNear(fight.type, side, away, 0, 40);
    ASSERT_NE(attacker, nullptr);
    cArmyInstance* enemy = ArmyNear(
        1, enemySide, GridPos(static_cast<int16_t>(attacker->m_gridPos.x + fight.gap), attacker->m_gridPos.y), 0, 40);
    ASSERT_NE(enemy, nullptr);
    // The guards of the start cities would shoot on their own: only the test's armies fight.
    game.HoldAllArmies();
    ASSERT_TRUE(game.RunFrames(3)) << game.Error();
    const float life = enemy->m_stats.m_life;
    std::unique_ptr<cAttackOrder> order = cAttackOrder::For(*attacker, enemy->m_id);
    ASSERT_NE(order, nullptr);
    attacker->m_orders.Append(std::move(order));
    bool flew = false;
    ASSERT_TRUE(game.RunUntil(
        [&] {
          flew = flew || cMissileInstanceManager::GetInstance()->GetCount() > 0;
          return enemy->m_stats.m_life < life || !enemy->m_alive;
        },
        400))
        << "no damage reached the enemy";
    EXPECT_EQ(flew, fight.type == 2) << "only the bowman shoots";
    attacker->m_remove = 1;
    enemy->m_remove = 1;
    ASSERT_TRUE(game.RunFrames(3)) << game.Error();
  }
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif

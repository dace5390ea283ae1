// Promotion in the running game on Twin Fords: a spearman is raised level by level from his side's
// stock (or for free), his type's promotion script may refuse, and at level 5 he takes the taller
// look his type names for veterans, staying on his cell and in the selection.
#include <gtest/gtest.h>

#include <cstring>

#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

void SetStock(cGameSide* side, float gold, float reputation) {
  side->m_resources.m_amount[cResourceAmounts::GOLD] = gold;
  side->m_resources.m_amount[cResourceAmounts::REPUTATION] = reputation;
}

TEST(WholeGamePromotion, ASpearmanRisesByPriceOrForFreeAndTakesTheVeteransLookAtLevelFive) {
  GameDriver game;
  ASSERT_TRUE(game.StartHeldSkirmish(0)) << game.Error();
  cGameSide* side = game.LocalSide();
  const int16_t sideIndex = static_cast<int16_t>(side->m_index);
  cArmyInstance* spearman = ArmyNear(1, sideIndex, GridPos(46, 27), 1, 10);
  ASSERT_NE(spearman, nullptr);
  const GridPos at = spearman->m_gridPos;
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
  const int16_t plainLook = spearman->m_display->m_id;
  const int16_t first = spearman->m_stats.m_level;

  SetStock(side, 0.0f, 0.0f);
  EXPECT_FALSE(spearman->Promote(0)) << "an empty stock pays for nothing";
  EXPECT_EQ(spearman->m_stats.m_level, first);
  EXPECT_TRUE(spearman->Promote(1)) << "a free promotion needs no stock";
  EXPECT_EQ(spearman->m_stats.m_level, first + 1);

  // The type's script refuses: nothing changes, the stock included.
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  const char* refuse = "KeptLevelUp = OnStandardLevelUp function OnStandardLevelUp(army, level) return 0 end";
  ASSERT_EQ(lua_dobuffer(L, refuse, std::strlen(refuse), "test"), 0);
  SetStock(side, 1000.0f, 100.0f);
  EXPECT_FALSE(spearman->Promote(0));
  EXPECT_EQ(spearman->m_stats.m_level, first + 1);
  EXPECT_EQ(side->m_resources.m_amount[cResourceAmounts::GOLD], 1000.0f);
  const char* restore = "OnStandardLevelUp = KeptLevelUp";
  ASSERT_EQ(lua_dobuffer(L, restore, std::strlen(restore), "test"), 0);

  cResourceAmounts price;
  ASSERT_TRUE(spearman->GetPromotionCost(&price));
  EXPECT_TRUE(spearman->Promote(0));
  EXPECT_EQ(side->m_resources.m_amount[cResourceAmounts::GOLD], 1000.0f - price.m_amount[cResourceAmounts::GOLD]);
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
  EXPECT_EQ(spearman->m_display->m_id, plainLook) << "below level 5 the look stays";

  spearman->Select();
  while (spearman->m_stats.m_level < 5) ASSERT_TRUE(spearman->Promote(1)) << spearman->m_stats.m_level;
  EXPECT_FALSE(spearman->Promote(1)) << "the set names no price past level 4";
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
  EXPECT_NE(spearman->m_display->m_id, plainLook) << "a veteran takes his type's look for level 5";
  EXPECT_EQ(spearman->m_gridPos, at) << "and stays where he stood";
  EXPECT_NE(spearman->m_actor, nullptr);
  EXPECT_EQ(spearman->m_selected, 1);
  ASSERT_TRUE(game.RunFrames(5)) << game.Error();

  // Of the pairs a type names, the one starting nearest below the level wins, the first on
  // ties; below them all the type's own look.
  cArmy* type = dynamic_cast<cArmy*>(cActiveObjectManager::GetInstance()->GetTypeById(2));
  ASSERT_TRUE(type && type->m_display);
  const VectorDynArray<int32_t> kept = type->m_levelDisplays;
  type->m_levelDisplays.clear();
  for (const int32_t pair : {20 << 16 | 1, 21 << 16 | 3, 22 << 16 | 3}) type->m_levelDisplays.push_back(pair);
  EXPECT_EQ(cArmyInstance::ChooseLevelDisplay(*type, 4), 21);
  EXPECT_EQ(cArmyInstance::ChooseLevelDisplay(*type, 2), 20);
  EXPECT_EQ(cArmyInstance::ChooseLevelDisplay(*type, 0), type->m_display->m_id);
  type->m_levelDisplays = kept;
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif

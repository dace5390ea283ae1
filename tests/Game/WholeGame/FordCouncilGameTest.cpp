// Twin Fords' council in the running game: it convenes once the player's armies have been at
// both fords, and only then, and only once.
#include <gtest/gtest.h>

#include <string>

#include "Game/Armies/cArmyInstance.h"
#include "Game/InGame/cConversationMenu.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/Scripting/ScriptGlobals.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

using script_globals::LogText;

// The fords' flags; an army within 4 cells of one stands in its zone.
const GridPos kNorthFord(61, 32), kSouthFord(59, 88);

// An army of the side on the first cell near the ford where one may stand; null when none may.
cArmyInstance* ArmyAt(GridPos ford, int16_t side, int16_t type) {
  for (int16_t dy = -4; dy <= 4; ++dy)
    for (int16_t dx = -4; dx <= 4; ++dx)
      if (dx * dx + dy * dy <= 16)
        if (cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(
                type, side, GridPos(static_cast<int16_t>(ford.x + dx), static_cast<int16_t>(ford.y + dy)), 0))
          return army;
  return nullptr;
}

bool CouncilShown() { return cConversationMenu::HasInstance() && cConversationMenu::GetInstance()->m_Open; }

TEST(FordCouncilGame, ThePlayersArmiesAtBothFordsConveneTheCouncilOnceAndTheEnemysDoNot) {
  GameDriver game;
  ASSERT_TRUE(game.StartHeldSkirmish()) << game.Error();
  const int16_t side = static_cast<int16_t>(game.LocalSide()->m_index);
  int16_t enemy = -1;
  for (int16_t s = 0; s < 8 && enemy < 0; ++s)
    if (s != side && cGameScenarioData::GetInstance()->GetGameSide(s)) enemy = s;
  ASSERT_GE(enemy, 0);
  const int16_t spearman = 1, sleepwalker = 1101;

  // The enemy's armies at both fords are announced, and no council convenes for them.
  ASSERT_NE(ArmyAt(kNorthFord, enemy, sleepwalker), nullptr);
  ASSERT_NE(ArmyAt(kSouthFord, enemy, sleepwalker), nullptr);
  ASSERT_TRUE(game.RunFrames(5)) << game.Error();
  ASSERT_NE(LogText().find("Twin Fords: an army has reached the north ford."), std::string::npos) << LogText();
  ASSERT_NE(LogText().find("Twin Fords: an army has reached the south ford."), std::string::npos) << LogText();
  EXPECT_FALSE(CouncilShown()) << "the council convened for the enemy's armies";

  // The player's army at one ford: not yet.
  ASSERT_NE(ArmyAt(kNorthFord, side, spearman), nullptr);
  ASSERT_TRUE(game.RunFrames(5)) << game.Error();
  EXPECT_FALSE(CouncilShown()) << "the council convened with one ford known";

  // At the other too, though not the first army there: the council convenes.
  ASSERT_NE(ArmyAt(kSouthFord, side, spearman), nullptr);
  ASSERT_TRUE(game.RunFrames(5)) << game.Error();
  ASSERT_TRUE(CouncilShown()) << LogText();
  cConversationMenu* council = cConversationMenu::GetInstance();
  EXPECT_EQ(council->Stages().size(), 3u);

  // Put aside, it does not come again for more of the player's armies at the fords.
  council->Close();
  ASSERT_NE(ArmyAt(kNorthFord, side, spearman), nullptr);
  ASSERT_NE(ArmyAt(kSouthFord, side, spearman), nullptr);
  ASSERT_TRUE(game.RunFrames(5)) << game.Error();
  EXPECT_FALSE(CouncilShown()) << "the council convened twice";
  EXPECT_EQ(cConversationMenu::GetInstance(), council) << "a second conversation replaced the first";
}

}  // namespace QM_FILE_LOCAL

#endif

// The tutorial choice from the main menu: the mortal tutorial runs as a one-player game of the
// tutorial folder, the player on side 0 named "Tutorial", fog of war off, the map hidden and each
// side in its own colour.
#include <gtest/gtest.h>

#include "Game/FrontEnd/cChooseTutorialMenu.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

TEST(TutorialStart, TheMortalButtonStartsTheMortalTutorialWithTheHumanOnSideZero) {
  GameDriver game;
  ASSERT_TRUE(game.Start()) << game.Error();
  ASSERT_TRUE(game.ClickWidget(cMainMenu::GetInstance(), "butt_tutorial"));
  ASSERT_TRUE(game.RunUntil(
      [] { return cChooseTutorialMenu::HasInstance() && cChooseTutorialMenu::GetInstance()->m_Open; }, 20));
  EXPECT_FALSE(cMainMenu::GetInstance()->m_Open);
  ASSERT_TRUE(game.ClickWidget(cChooseTutorialMenu::GetInstance(), "butt_mortal"));
  ASSERT_TRUE(game.RunUntil([] { return cGameMode::Get().IsRunningGame(); }, 300)) << "the tutorial did not load";

  EXPECT_NE(cScenarioTransfer::GetInstance()->GetLevelPath().find("MortalTutorial"), std::string::npos);
  const cGameScenarioData* data = cGameScenarioData::GetInstance();
  EXPECT_EQ(data->m_fogOfWar, 0);
  EXPECT_EQ(data->m_hiddenMap, 1);
  const cGameSide* player = game.LocalSide();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->m_index, 0);
  EXPECT_STREQ(player->m_name.GetText(), "Tutorial");
  EXPECT_EQ(player->m_controller, cSide::kHuman);
  EXPECT_EQ(player->m_race, cSide::kMortal);
  int sides = 0;
  for (int16_t i = 0; i < cScenarioData::kSideSlots; ++i) {
    const cGameSide* side = data->GetGameSide(i);
    if (!side) continue;
    ++sides;
    EXPECT_EQ(side->m_colour, i + 1) << "side " << i;
    if (i != 0) {
      EXPECT_EQ(side->m_controller, cSide::kComputer) << "side " << i;
      EXPECT_STREQ(side->m_name.GetText(), "AI");
    }
  }
  EXPECT_EQ(sides, 2);
  ASSERT_NE(game.StartBuilding(), nullptr) << "the player's start city stands";
  EXPECT_TRUE(game.RunFrames(20)) << game.Error();
}

}  // namespace QM_FILE_LOCAL

#endif

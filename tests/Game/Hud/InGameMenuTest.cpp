// The in-game menu over the demo's own screen description in a running game, worked through its
// handlers as the framework calls them: the pause it takes only in a single-player game and gives
// back once, the buttons by kind of game, the commands that stay and those that leave, the quit
// question and the pad beside the box.
#include "tests/Game/InGame/InGameFixture.h"

#include "Framework/Core/RootWindow.h"
#include "Framework/Widgets/cButton.h"
#include "Framework/Widgets/cPad.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/Hud/cInGameMenu.h"
#include "Game/InGame/cDiplomaticSettingsMenu.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace QM_FILE_LOCAL {

class InGameMenuTest : public InGameFixture {
protected:
  void SetUp() override {
    InGameFixture::SetUp();
    cGameTimer::GetInstance()->SetSpeed(5);
  }
  void TearDown() override {
    cDiplomaticSettingsMenu::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    cInGameMenu::DestroyInstance();
    cYesNoMenu::DestroyInstance();
    cPauseMenu::DestroyInstance();
    InGameFixture::TearDown();
  }
  static cInGameMenu* Opened() {
    cInGameMenu::Toggle();
    EXPECT_TRUE(cInGameMenu::IsOpen());
    return cInGameMenu::GetInstance();
  }
  static bool Enabled(const char* name) {
    cButton* button = dynamic_cast<cButton*>(cInGameMenu::GetInstance()->FindWidget(name));
    EXPECT_NE(button, nullptr) << name;
    return button && button->m_Input && button->m_State == kButtonActive;
  }
};

TEST_F(InGameMenuTest, ASinglePlayerGameStopsWhileTheMenuIsOpenAndANetworkGameRunsOn) {
  cInGameMenu* menu = Opened();
  EXPECT_EQ(Speed(), 0);
  EXPECT_EQ(menu->OnKey(cInGameMenu::kEscape), 1);
  EXPECT_FALSE(cInGameMenu::IsOpen());
  EXPECT_EQ(Speed(), 5);
  EXPECT_EQ(menu->OnKey('a'), 0) << "other keys are not the menu's";

  // The machines of a network game share one clock: the menu takes no pause there, and gives
  // back none when it closes.
  cGameMode::SetRole(cGameMode::ROLE_HOST);
  Opened();
  EXPECT_EQ(Speed(), 5);
  menu->OnKey(cInGameMenu::kEscape);
  EXPECT_FALSE(cInGameMenu::IsOpen());
  EXPECT_EQ(Speed(), 5);
}

TEST_F(InGameMenuTest, TheGameButtonsFollowTheKindOfGame) {
  const struct {
    cGameMode::Role role;
    bool gameButtons, diplomacy;
  } cases[] = {{cGameMode::ROLE_SINGLE, true, false},
               {cGameMode::ROLE_HOST, false, true},
               {cGameMode::ROLE_CLIENT, false, true}};
  for (const auto& c : cases) {
    cGameMode::SetRole(c.role);
    Opened();
    for (const char* name : {"butt_load", "butt_save", "butt_restart"}) EXPECT_EQ(Enabled(name), c.gameButtons) << name;
    EXPECT_EQ(Enabled("butt_dip"), c.diplomacy) << c.role;
    cInGameMenu::Toggle();
    EXPECT_FALSE(cInGameMenu::IsOpen());
  }
}

TEST_F(InGameMenuTest, ThePauseCommandActsOnlyInASinglePlayerGameAndDiplomacyKeepsTheMenu) {
  cGameMode::SetRole(cGameMode::ROLE_HOST);
  cInGameMenu* menu = Opened();
  menu->OnClick(cInGameMenu::kPause, 0, 0);
  EXPECT_TRUE(menu->m_Open) << "a network game cannot be paused from the menu";
  EXPECT_FALSE(cPauseMenu::GetInstance()->m_Open);
  // The diplomatic settings open above the menu and read the running game's sides.
  cGameScenarioData::GetInstance();
  menu->OnClick(cInGameMenu::kDiplomacy, 0, 0);
  EXPECT_TRUE(menu->m_Open);
  ASSERT_TRUE(cDiplomaticSettingsMenu::HasInstance());
  EXPECT_TRUE(cDiplomaticSettingsMenu::GetInstance()->m_Open);
  cDiplomaticSettingsMenu::GetInstance()->Close();
  menu->OnClick(999, 0, 0);
  EXPECT_TRUE(menu->m_Open);

  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  menu->Close();
  menu = Opened();
  menu->OnClick(cInGameMenu::kPause, 0, 0);
  EXPECT_FALSE(menu->m_Open);
  EXPECT_TRUE(cPauseMenu::GetInstance()->m_Open);
  EXPECT_EQ(Speed(), 0) << "the pause box holds the game the menu let go";
  cPauseMenu::GetInstance()->Close();
  EXPECT_EQ(Speed(), 5);
}

TEST_F(InGameMenuTest, NoToQuitResumesTheGameAndAPressBesideTheBoxClosesTheMenu) {
  cInGameMenu* menu = Opened();
  menu->OnClick(cInGameMenu::kQuit, 0, 0);
  EXPECT_FALSE(menu->m_Open);
  cYesNoMenu* question = cYesNoMenu::GetInstance();
  ASSERT_TRUE(question->m_Open);
  question->OnClick(0, 0, 0);
  EXPECT_FALSE(question->m_Open);
  EXPECT_EQ(Speed(), 5);
  EXPECT_TRUE(cGameMode::Get().IsRunningGame());

  menu = Opened();
  cWindow* pad = menu->FindWidget("menu_pad");
  ASSERT_NE(pad, nullptr);
  WidgetEvent move;
  move.Set(kEventPad, 1, kPadMove, 10, 10, -1, -1, 0);
  EXPECT_EQ(pad->m_Handler(&move), 0);
  EXPECT_TRUE(menu->m_Open);
  WidgetEvent press;
  press.Set(kEventPad, 1, kPadLeftDown, 10, 10, -1, -1, 0);
  EXPECT_TRUE(pad->SendEvent(&press));
  EXPECT_FALSE(menu->m_Open);
  EXPECT_EQ(Speed(), 5);
}

}  // namespace QM_FILE_LOCAL

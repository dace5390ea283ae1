// The end of a game and the screens around it as a player reaches them in Twin Fords: the
// space bar (typed text, as the keyboard layout gives it) pauses and resumes, the save screen
// writes a saved game through its popup, and a victory shows the notice over the turning
// camera, whose continue leads to the statistics screen and from there back to the main menu.
#include <gtest/gtest.h>

#include <fstream>

#include "Engine/ar3d/View.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/InGame/cPopupInfo.h"
#include "Game/InGame/cSaveGameMenu.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictoryDefeatMenu.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/WholeGame/GameDriver.h"
#include "Platform/win32/Win32Input.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

class EndOfGameFlow : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
    ASSERT_TRUE(game.RunFrames(5)) << game.Error();
  }
  void TearDown() override { game.Stop(); }

  GameDriver game;
};

TEST_F(EndOfGameFlow, TheSpaceKeyPausesAndResumesTheGame) {
  cGameTimer::GetInstance()->SetSpeed(5);
  game.Type(" ");
  ASSERT_TRUE(game.RunUntil([] { return cPauseMenu::HasInstance() && cPauseMenu::GetInstance()->m_Open; }, 20));
  const int32_t total = cGameTimer::GetInstance()->m_total;
  ASSERT_TRUE(game.RunFrames(10));
  EXPECT_EQ(cGameTimer::GetInstance()->m_total, total) << "the game stands";
  game.Type(" ");
  ASSERT_TRUE(game.RunUntil([] { return !cPauseMenu::GetInstance()->m_Open; }, 20));
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, 5);
}

TEST_F(EndOfGameFlow, TheSaveScreenWritesTheGameThroughItsPopup) {
  cSaveGameMenu* screen = cSaveGameMenu::GetInstance();
  screen->Open(-1, -1);
  ASSERT_TRUE(screen->m_Open);
  game.Type("Ford");
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_TRUE(game.ClickWidget(screen, "butt_save"));
  ASSERT_TRUE(game.RunUntil([] { return cPopupInfo::HasInstance(); }, 20));
  ASSERT_TRUE(game.RunUntil([] { return !cPopupInfo::HasInstance(); }, 20));
  EXPECT_FALSE(screen->m_Open);
  EXPECT_STREQ(cSaveGameFiles::GetInstance()->GetLastName(), "Ford");
  EXPECT_TRUE(cSaveGameFiles::GetInstance()->Exists("Ford"));
  EXPECT_NE(cGameTimer::GetInstance()->m_speed, 0) << "the game runs on";
}

TEST_F(EndOfGameFlow, CtrlEQuickSavesAndTheSaveScreenLeavesTheQuickSaveOut) {
  game.Post(WM_KEYDOWN, VK_CONTROL, 1);
  game.Key('E');
  game.Post(WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC0000001u));
  ASSERT_TRUE(game.RunUntil([] { return cPopupInfo::HasInstance(); }, 20));
  ASSERT_TRUE(game.RunUntil([] { return !cPopupInfo::HasInstance(); }, 20));
  const char* quick = cTextLibrary::GetInstance()->GetText("[QUICK_SAVE]");
  ASSERT_NE(quick, nullptr);
  EXPECT_TRUE(cSaveGameFiles::GetInstance()->Exists(quick));
  cSaveGameMenu* screen = cSaveGameMenu::GetInstance();
  screen->Open(-1, -1);
  cListBox* list = dynamic_cast<cListBox*>(screen->FindWidget("gamelist"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->FindLine(quick), -1);
  screen->Close();
}

TEST_F(EndOfGameFlow, AVictoryShowsTheNoticeOverTheTurningCameraThenTheStatisticsAndTheMainMenu) {
  // What the victory conditions do when the game is decided.
  cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
  notice->Open(true, 0, nullptr);
  cVictorySceneManager::GetInstance()->BeginVictory("");
  CameraParams before;
  main_view.get_camera(&before);
  ASSERT_TRUE(game.RunFrames(20));
  CameraParams during;
  main_view.get_camera(&during);
  EXPECT_NE(during.heading, before.heading) << "the camera turns";
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, 0);
  ASSERT_TRUE(notice->m_Open);
  // A skirmish's two ways on stand side by side on one row.
  const cWindow* next = notice->FindWidget("butt_continue");
  const cWindow* playOn = notice->FindWidget("butt_playon");
  ASSERT_TRUE(next && playOn);
  EXPECT_TRUE(next->m_Visible && playOn->m_Visible);
  EXPECT_EQ(next->m_Y, playOn->m_Y);
  for (const char* hidden : {"butt_load", "butt_restart", "butt_quit"})
    EXPECT_FALSE(notice->FindWidget(hidden)->m_Visible) << hidden;

  ASSERT_TRUE(game.ClickWidget(notice, "butt_continue"));
  cVictoryDefeatMenu* stats = cVictoryDefeatMenu::GetInstance();
  ASSERT_TRUE(game.RunUntil([stats] { return stats->m_Open; }, 50));
  EXPECT_TRUE(cGameMode::Get().IsFrontEnd()) << "the level is closed under the statistics";
  // The player did nothing: what the level placed at its start is no building built or army
  // produced, and nothing was captured.
  for (const char* counter : {"str_buildbuiltnum", "str_buildcapturednum", "str_armyprodnum"}) {
    const cWindow* shown = stats->FindWidget(counter);
    EXPECT_STREQ(shown && shown->m_Text ? shown->m_Text : "", "0") << counter;
  }
  ASSERT_TRUE(game.ClickWidget(stats, "butt_done"));
  ASSERT_TRUE(game.RunUntil([] { return cMainMenu::HasInstance() && cMainMenu::GetInstance()->m_Open; }, 50));
  EXPECT_FALSE(stats->m_Open);
}

}  // namespace QM_FILE_LOCAL

#endif

// The main loop driven by posted messages, over the null device.
#include <optional>
#include "Game/Level/cLevel.h"
#include "Game/Editor/cLevelEditorMenu.h"
#include "Game/Scenario/LevelScenarioName.h"
#include "Game/GameFixture.h"

#include <limits.h>
#include <sys/stat.h>

#include "Engine/ar3d/RenderDevice.h"
#include "Framework/Core/cWindow.h"
#include "Game/FrontEnd/cChooseTutorialMenu.h"
#include "Game/FrontEnd/cCreditsMenu.h"
#include "Game/FrontEnd/cLoadGameMenu.h"
#include "Game/FrontEnd/cRaceBookMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cMultiplayerProtocol.h"
#include "Game/FrontEnd/cOptionsMenu.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/Scenario/VersionText.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Session/cScenarioLoader.h"
#include "Platform/win32/Win32Sync.h"
#include "TempFolder.h"
#include "tests/Game/BuiltGameFolder.h"
#include "Game/FrontEnd/cPopupMenu.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignManager.h"
#include "Game/FrontEnd/cCampaignSelectMenu.h"
#include "Game/FrontEnd/cScenarioMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cPlayerName.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Sound/cvqrSoundManager.h"

namespace QM_FILE_LOCAL {

// Ends the loop from inside it: a quit message after the given number of passes (a loop that
// would run for ever fails instead of hanging).
// Each pass of the loop begins with the music player's tick.
int s_Passes = 0;
int s_PassLimit = 50;
void NoteMusicTick() {
  if (++s_Passes >= s_PassLimit) PostQuitMessage(0);
}

class MainLoopTest : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    cMusicPlayer::SetTickObserverForTesting(&NoteMusicTick);
    s_Passes = 0;
    s_PassLimit = 50;
    orv = ORVMain::GetInstance();
    sys.is_active = 1;
    // The screens the loop opens, from the demo game folder; opening the main menu starts its
    // background scene.
    ASSERT_TRUE(CopyBuiltScreens());
    WriteFile("Assets/Screens/MainMenu.xml", "<Menu x=\"0\" y=\"0\" width=\"1024\" height=\"768\" draw=\"on\"/>");
    WriteFile("Assets/Screens/PopupMenu.xml",
              "<Menu x=\"-1\" y=\"-1\" width=\"300\" height=\"100\"><String name=\"str_message\"/></Menu>");
  }
  static void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  static std::string PopupMessage() {
    cWindow* w = cPopupMenu::GetInstance()->FindWidget("str_message");
    return w && w->m_Text ? w->m_Text : "";
  }
  static std::string BoxText(const char* name) {
    cWindow* w = cMessageBoxMenu::GetInstance()->FindWidget(name);
    return w && w->m_Text ? w->m_Text : "";
  }
  static bool MenuOpen() { return cMainMenu::HasInstance() && cMainMenu::GetInstance()->m_Open; }
  static bool BoxOpen() { return cMessageBoxMenu::HasInstance() && cMessageBoxMenu::GetInstance()->m_Open; }
  // Runs the loop for that many passes from a clean queue.
  void RunPasses(int passes) {
    MSG drain;
    while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
    }
    s_Passes = 0;
    s_PassLimit = passes;
    orv->m_quit = 0;
    orv->MainLoop();
  }
  // A running game, with the managers its level is made with.
  void EnterGame() {
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    if (!level_) level_ = cScenarioLoader::MakeLevel();
    entered_ = true;
  }
  void TearDown() override {
    // The level the test entered closes as the program closes it.
    if (entered_) {
      cGameMode::SetRunMode(ORVMain::MODE_CLOSING_GAME);
      cScenarioLoader::GetInstance()->UnloadAll();
      level_.reset();
      cGameScenarioData::DestroyInstance();
      cVictoryConditions::DestroyInstance();
      cScenarioLoader::DestroyInstance();
    }
    cMusicPlayer::SetTickObserverForTesting(nullptr);
    ORVMain::SetFramesSeen(true);
    // The frames made the game's sound player, which the program keeps to its end; a later
    // test's scripts would play through it.
    cvqrSoundManager::DestroyInstance();
    cVorlMenu::CloseAll();
    cMessageBoxMenu::DestroyInstance();
    cOptionsMenu::DestroyInstance();
    GameFixture::TearDown();
  }
  ORVMain* orv = nullptr;
  bool entered_ = false;
  std::unique_ptr<cLevel> level_;
};

TEST_F(MainLoopTest, RequestsAreCarriedOutOnePerPassEndGameFirst) {
  cGameMode::SetRunMode(ORVMain::MODE_CLOSING_GAME);  // the closing popup has been drawn
  orv->m_levelActive = 1;
  orv->m_endGameRequest = 1;
  orv->m_startGameRequest = 1;
  orv->m_launchRequest = 1;

  RunPasses(1);
  EXPECT_EQ(orv->m_endGameRequest, 0);
  EXPECT_EQ(orv->m_startGameRequest, 1);
  EXPECT_EQ(orv->m_launchRequest, 1);
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_FRONT_END) << "the game closed";
  EXPECT_EQ(orv->m_levelActive, 0);
  EXPECT_TRUE(MenuOpen()) << "back at the main menu";

  // A new start of the same game launches at once, which takes the pending launch with it.
  RunPasses(1);
  EXPECT_EQ(orv->m_startGameRequest, 0);
  EXPECT_EQ(orv->m_launchRequest, 0);
  EXPECT_TRUE(BoxOpen()) << "the launched level cannot load yet";
  EXPECT_EQ(sleeps, std::vector<DWORD>()) << "no frame ran and no pass idled";
}

TEST_F(MainLoopTest, AQuitMessageEndsTheLoopAtOnce) {
  EnterGame();
  orv->m_endGameRequest = 1;
  PostQuitMessage(0);
  orv->MainLoop();
  EXPECT_EQ(orv->m_quit, 1);
  EXPECT_EQ(orv->m_endGameRequest, 1) << "no end-game processing in the loop";
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
  EXPECT_FALSE(cPopupMenu::HasInstance()) << "no closing popup";
  EXPECT_EQ(sleeps, std::vector<DWORD>()) << "no frame";
}

TEST_F(MainLoopTest, AnEndGamePostedByQuitIsCarriedOutBeforeTheLoopEnds) {
  EnterGame();
  EXPECT_EQ(orv->Quit(), 0);
  EXPECT_EQ(orv->m_quit, 1);
  orv->MainLoop();
  // The closing popup was shown and drawn by one frame, then the game closed to the menu.
  EXPECT_EQ(PopupMessage(), "[QUITING_GAME]");
  EXPECT_FALSE(cPopupMenu::GetInstance()->m_Open);
  EXPECT_EQ(sleeps, std::vector<DWORD>{0});
  EXPECT_TRUE(cMainMenu::GetInstance()->m_Open);
  EXPECT_EQ(cMainMenu::GetInstance()->m_Callback, &ORVMain::OnMainMenuEvent);
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_FRONT_END);
  EXPECT_EQ(orv->m_endGameRequest, 0);
}

TEST_F(MainLoopTest, EndGameVariants) {
  // With the result: the statistics screen instead of the main menu. Silent: no popup.
  EnterGame();
  orv->RequestEndGame(1, 0);
  // The HUD hides at the request; the level's end then closes it with its panels.
  EXPECT_TRUE(cFloatingManager::GetInstance()->m_hidden);
  RunPasses(1);
  EXPECT_EQ(orv->m_endGameRequest, 0);
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_FRONT_END);
  EXPECT_FALSE(MenuOpen()) << "the result screen comes instead of the main menu";

  EnterGame();
  orv->RequestEndGame(0, 1);
  RunPasses(50);
  EXPECT_FALSE(cPopupMenu::HasInstance() && cPopupMenu::GetInstance()->m_Open) << "a silent end shows no popup";
  EXPECT_EQ(orv->m_endSilent, 0);
}

TEST_F(MainLoopTest, AnInactiveSinglePlayerGameIdles) {
  EnterGame();
  orv->m_windowActive = 0;
  s_PassLimit = 3;
  orv->MainLoop();
  EXPECT_EQ(sleeps, (std::vector<DWORD>{300, 300, 300})) << "no frame while inactive";

  // The engine's application inactive idles as well; a multiplayer game keeps running.
  for (bool multiplayer : {false, true}) {
    MSG drain;
    while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
    }
    sleeps.clear();
    s_Passes = 0;
    orv->m_quit = 0;
    orv->m_windowActive = 1;
    sys.is_active = 0;
    cGameMode::SetRole(multiplayer ? cGameMode::ROLE_HOST : cGameMode::ROLE_SINGLE);
    orv->MainLoop();
    EXPECT_EQ(sleeps, multiplayer ? (std::vector<DWORD>{0, 0, 0}) : (std::vector<DWORD>{300, 300, 300}));
  }
}

TEST_F(MainLoopTest, AMinimisedWindowDrawsNoFrameUntilItIsRestored) {
  g_Vorl->m_Resolution = 2;
  ASSERT_TRUE(InitEngine(nullptr));
  EnterGame();
  // The window's messages (a restored window's paint among them) are handled, then a frame runs.
  s_PassLimit = 1000;
  const auto frame = [this] {
    for (int pass = 0; pass < 100; ++pass)
      if (orv->MainLoopPass() == ORVMain::PASS_FRAME) return true;
    return false;
  };
  // A network game plays on while its window is minimised.
  cGameMode::SetRole(cGameMode::ROLE_HOST);
  ShowWindow(sys.window, SW_MINIMIZE);
  ASSERT_TRUE(frame());
  EXPECT_FALSE(ORVMain::FramesSeen());
  ShowWindow(sys.window, SW_RESTORE);
  ASSERT_TRUE(frame());
  EXPECT_TRUE(ORVMain::FramesSeen());

  // A run that said nobody sees its frames keeps them unseen whatever its window does.
  ORVMain::SetFramesSeen(false);
  ShowWindow(sys.window, SW_MINIMIZE);
  ShowWindow(sys.window, SW_RESTORE);
  ASSERT_TRUE(frame());
  EXPECT_FALSE(ORVMain::FramesSeen());
  ORVMain::SetFramesSeen(true);
  EXPECT_TRUE(ORVMain::FramesSeen());
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

DWORD s_Now = 0;
DWORD FakeClock() { return s_Now; }

TEST_F(MainLoopTest, TheGameClockSkipsTheInactiveTime) {
  cGameTimer::SetClock(&FakeClock);
  EnterGame();
  cGameTimer* clock = cGameTimer::GetInstance();
  s_Now = 10000;
  clock->HouseKeep();
  s_Now = 10100;
  clock->HouseKeep();
  orv->OnDeactivate();
  EXPECT_EQ(orv->m_windowActive, 0);
  s_Now = 70100;
  orv->OnActivate();
  EXPECT_EQ(orv->m_windowActive, 1);
  s_Now = 70130;
  clock->HouseKeep();
  EXPECT_EQ(clock->m_total, 130);
}

TEST_F(MainLoopTest, EveryModeRunsOneFrameAndTheGamesSoundsPerPass) {
  cGameTimer::SetClock(&FakeClock);
  for (int32_t mode : {ORVMain::MODE_GAME, ORVMain::MODE_FRONT_END, ORVMain::MODE_EDITOR}) {
    cGameMode::SetRunMode(mode);
    // A game's frame steps the level's managers.
    if (mode == ORVMain::MODE_GAME) EnterGame();
    s_Now = 5000;
    sleeps.clear();
    cvqrSoundManager::GetInstance()->m_lastUpdateTime = 0;
    RunPasses(1);
    EXPECT_EQ(sleeps, std::vector<DWORD>{0}) << "one frame, " << mode;
    EXPECT_NE(cvqrSoundManager::GetInstance()->m_lastUpdateTime, 0u) << "the game's sounds in every mode, " << mode;
  }
  EXPECT_EQ(cGameTimer::GetInstance()->m_total, 0) << "the clock's first frame only takes its reference";
}

TEST_F(MainLoopTest, ClosingTheWindowQuitsThroughTheFramework) {
  g_Vorl->m_Resolution = 2;
  ASSERT_TRUE(InitEngine(nullptr));
  sys.is_active = 1;
  PostMessageA(sys.window, WM_CLOSE, 0, 0);
  orv->MainLoop();
  EXPECT_EQ(orv->m_quit, 1);
  EXPECT_LT(s_Passes, 50) << "the close ended the loop";
  EXPECT_NE(sys.window, nullptr) << "the window stays until the engine shuts down";
}

// A display change from the options: a window never outgrows the desktop, full screen keeps the
// asked mode, and in a running game the panels and the strategic map follow the new mode.
TEST_F(MainLoopTest, AResolutionChangeFitsAWindowToTheDesktop) {
  d3d9null::adapter_profile().desktop.Width = 1024;
  d3d9null::adapter_profile().desktop.Height = 768;
  g_Vorl->m_Resolution = 2;
  RenderDevice::mode_change_pause_ms = 0;
  ASSERT_TRUE(InitEngine(nullptr));
  auto* device = static_cast<d3d9null::NullDevice*>(RenderDevice::device);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(RenderDevice::mode_limit, 2);
  const int resets = device->counters().resets;

  orv->ChangeResolution(g_Vorl->m_Windowed, g_Vorl->m_Resolution, false);
  EXPECT_EQ(device->counters().resets, resets) << "nothing to change";

  const struct {
    bool windowed;
    int16_t asked, resolution;
    UINT width;
  } cases[] = {{true, 4, 2, 1024}, {false, 4, 4, 1280}, {true, 1, 1, 800}, {false, 5, 5, 1600}};
  for (const auto& c : cases) {
    orv->ChangeResolution(c.windowed, c.asked, false);
    EXPECT_EQ(g_Vorl->m_Resolution, c.resolution) << c.asked;
    EXPECT_EQ(RenderDevice::present.BackBufferWidth, c.width) << c.asked;
    EXPECT_EQ(RenderDevice::windowed, c.windowed) << c.asked;
  }

  EnterGame();
  orv->ChangeResolution(g_Vorl->m_Windowed, g_Vorl->m_Resolution, true);
  // The mini-map's screen is rebuilt for the game, hidden with the panels and shown again.
  ASSERT_TRUE(cStratMapMenu::HasInstance());
  cStratMapMenu* strat = cStratMapMenu::GetInstance();
  EXPECT_STREQ(strat->m_ScreenFile.GetText(), "Assets\\Screens\\StratMapMenu.xml");
  EXPECT_TRUE(strat->m_Open);
  ASSERT_NE(strat->FindWidget("strat_pad"), nullptr);
  for (cVorlMenu::WidgetNode* n = strat->m_Widgets; n; n = n->next)
    EXPECT_TRUE(n->widget->m_Visible) << n->widget->m_Name;
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
  RenderDevice::mode_change_pause_ms = 1000;
}

TEST_F(MainLoopTest, WaitingCursorComesBackToThePreviousCursor) {
  cVorlCursor* main = GameCursor(ORVMain::CURSOR_MAIN);
  cVorlCursor* move = GameCursor(1);
  move->Activate(true);
  orv->SetWaitingCursor(true);
  orv->SetWaitingCursor(true);
  EXPECT_EQ(cVorlCursor::GetCurrent(), GameCursor(ORVMain::CURSOR_WAITING));
  orv->SetWaitingCursor(false);
  EXPECT_EQ(cVorlCursor::GetCurrent(), move);
  // With the waiting cursor current before, the main cursor comes back.
  GameCursor(ORVMain::CURSOR_WAITING)->Activate(true);
  orv->SetWaitingCursor(true);
  orv->SetWaitingCursor(false);
  EXPECT_EQ(cVorlCursor::GetCurrent(), main);
}

TEST_F(MainLoopTest, MainMenuEvents) {
  // The load game screen and the race book open over the main menu; the tutorial choice takes
  // its place. Codes 8..14 are the ages' pages, 15..21 the realms'.
  const struct {
    int event;
    bool closesMenu;
    int page, mortal;  // -1: no race book page
  } cases[] = {{3, false, -1, 0}, {4, true, -1, 0},  {8, false, 0, 1},
               {14, false, 6, 1}, {15, false, 0, 0}, {21, false, 6, 0}};
  for (const auto& c : cases) {
    cMainMenu::GetInstance()->OpenWithCallback(&ORVMain::OnMainMenuEvent);
    ORVMain::OnMainMenuEvent(c.event);
    EXPECT_FALSE(BoxOpen()) << c.event;
    EXPECT_EQ(MenuOpen(), !c.closesMenu) << c.event;
    if (c.event == 3) EXPECT_TRUE(cLoadGameMenu::GetInstance()->m_Open);
    if (c.event == 4) EXPECT_TRUE(cChooseTutorialMenu::GetInstance()->m_Open);
    if (c.page >= 0) {
      cRaceBookMenu* book = cRaceBookMenu::GetInstance();
      EXPECT_TRUE(book->m_Open) << c.event;
      EXPECT_EQ(book->m_page, c.page) << c.event;
      EXPECT_EQ(book->m_mortal, c.mortal) << c.event;
    }
    cVorlMenu::CloseAll();
  }

  // The campaign button leads to the choice of the campaigns and the series in place of the main
  // menu; without a series in the game folder the series' screen opens empty.
  cMainMenu::GetInstance()->OpenWithCallback(&ORVMain::OnMainMenuEvent);
  ORVMain::OnMainMenuEvent(0);
  EXPECT_FALSE(MenuOpen());
  EXPECT_FALSE(BoxOpen());
  ASSERT_TRUE(cCampaignSelectMenu::GetInstance()->m_Open);
  cCampaignSelectMenu::GetInstance()->OnClick(cCampaignSelectMenu::kSeriesId, 0, 0);
  EXPECT_FALSE(cCampaignSelectMenu::GetInstance()->m_Open);
  EXPECT_TRUE(cScenarioMenu::GetInstance()->m_Open);
  EXPECT_EQ(cScenarioMenu::GetInstance()->m_chapterCount, 0);
  cVorlMenu::CloseAll();
  // The catalogue of this test's folder goes with it.
  cCampaignManager::DestroyInstance();
  cCampaignData::DestroyInstance();

  // The multiplayer button leads to the protocol screen in place of the main menu.
  cMainMenu::GetInstance()->OpenWithCallback(&ORVMain::OnMainMenuEvent);
  ORVMain::OnMainMenuEvent(2);
  EXPECT_FALSE(MenuOpen());
  EXPECT_FALSE(BoxOpen());
  EXPECT_TRUE(cMultiplayerProtocol::GetInstance()->m_Open);
  cVorlMenu::CloseAll();

  // The editor's button opens the editor's file menu over the main menu, which stays beneath.
  cMainMenu::GetInstance()->OpenWithCallback(&ORVMain::OnMainMenuEvent);
  ORVMain::OnMainMenuEvent(6);
  EXPECT_TRUE(MenuOpen());
  EXPECT_FALSE(BoxOpen());
  EXPECT_TRUE(cLevelEditorMenu::GetInstance()->m_Open);
  EXPECT_TRUE(cLevelEditorMenu::GetInstance()->m_backdrop);
  cVorlMenu::CloseAll();
  // The options hub and the credits open over the main menu.
  ORVMain::OnMainMenuEvent(5);
  ORVMain::OnMainMenuEvent(22);
  EXPECT_TRUE(cOptionsMenu::GetInstance()->m_Open);
  EXPECT_TRUE(cCreditsMenu::GetInstance()->m_Open);
  cVorlMenu::CloseAll();
  cOptionsMenu::DestroyInstance();
  cCreditsMenu::DestroyInstance();
  ORVMain::OnMainMenuEvent(23);
  ORVMain::OnMainMenuEvent(-1);
  EXPECT_FALSE(BoxOpen());
  ORVMain::OnQuitAnswer(false);
  EXPECT_EQ(orv->m_quit, 0);
  ORVMain::OnQuitAnswer(true);
  EXPECT_EQ(orv->m_quit, 1);
}

// A level whose file is missing: the skirmish and the editor end in a box that says so, and its
// button brings the player back to a main menu that works.
TEST_F(MainLoopTest, SkirmishAndEditorLoadsFailWithABoxAndTheMenuStaysUsable) {
  const auto expectFailureShown = [this](const char* what, const char* message = "[LEVELFILEBAD]") {
    ASSERT_TRUE(BoxOpen()) << what;
    EXPECT_EQ(BoxText("str_heading"), "[LEVELNOTLOADED]") << what;
    EXPECT_EQ(BoxText("str_message"), message) << what;
    EXPECT_EQ(cMessageBoxMenu::GetInstance()->m_ButtonMode, cMessageBoxMenu::kOneButton) << what;
    EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_FRONT_END) << what;
    EXPECT_EQ(orv->m_levelActive, 0) << what;
    EXPECT_EQ(orv->m_waitingCursor, 0) << what;
  };
  const auto confirmAndUseTheMenu = [](const char* what) {
    cMessageBoxMenu::GetInstance()->OnClick(1, 0, 0);
    EXPECT_FALSE(BoxOpen()) << what;
    ASSERT_TRUE(MenuOpen()) << what;
    EXPECT_EQ(cMainMenu::GetInstance()->m_Callback, &ORVMain::OnMainMenuEvent) << what;
    ORVMain::OnMainMenuEvent(5);
    EXPECT_TRUE(cOptionsMenu::GetInstance()->m_Open) << "the settings open: " << what;
    cOptionsMenu::GetInstance()->Close();
  };

  // The skirmish button: the player's name, then the map selection; nothing is launched until
  // the side selection starts the game.
  ORVMain::OnMainMenuEvent(1);
  cPlayerName* name = cPlayerName::GetInstance();
  ASSERT_TRUE(name->m_Open);
  name->OnClick(cPlayerName::kContinueId, 0, 0);
  ASSERT_NE(cMapSelection::GetScreen(), nullptr);
  EXPECT_EQ(orv->m_launchRequest, 0);
  cMapSelection::GetInstance()->OnClick(cMapSelection::kBackId, 0, 0);
  EXPECT_EQ(cMapSelection::GetScreen(), nullptr);
  ASSERT_TRUE(MenuOpen()) << "back leads to the main menu";
  // A launch of a scenario that does not exist ends in the box, and the menu stays usable.
  orv->m_launchRequest = 1;
  RunPasses(1);
  EXPECT_EQ(orv->m_launchRequest, 0);
  expectFailureShown("skirmish", "no scenario was chosen");
  confirmAndUseTheMenu("skirmish");
  sleeps.clear();
  RunPasses(1);
  EXPECT_EQ(sleeps, std::vector<DWORD>{0}) << "the front end's frames run again";

  // A load asked for directly reports its failure too.
  EXPECT_EQ(orv->LoadMainGame("Scenario\\Nowhere.qsc", StoredFile::kScenario), -1);
  EXPECT_EQ(orv->LoadEditor("Nowhere"), -1);
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_FRONT_END);
}

TEST_F(MainLoopTest, CinematicOverlaysChangeOnlyWhatDiffers) {
  orv->SetCinematicOverlays(1, 0, 500);
  orv->SetCinematicOverlays(0, 1, 500);
  EXPECT_TRUE(cFloatingManager::GetInstance()->m_hidden);
  // The mini-map goes with the HUD.
  cStratMapMenu* strat = cStratMapMenu::GetInstance();
  ASSERT_NE(strat->FindWidget("strat_pad"), nullptr);
  EXPECT_FALSE(strat->FindWidget("strat_pad")->m_Visible);
  orv->SetCinematicOverlays(1, 1, 500);
  EXPECT_TRUE(strat->FindWidget("strat_pad")->m_Visible);
}

TEST(VersionTextTest, FirstLineOrTheDefault) {
  TempFolder temp;
  const char* folder = temp.Path().c_str();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  ASSERT_EQ(chdir(folder), 0);
  win32::ClearPathCache();
  const std::string longLine(300, '7');
  const struct {
    const char* content;  // null: no file
    std::string expected;
  } cases[] = {{nullptr, "0.90"},        {"", "0.90"},   {"\r\nlater", "0.90"},
               {"1.02\r\nrest", "1.02"}, {"2.5", "2.5"}, {longLine.c_str(), std::string(255, '7')}};
  for (const auto& c : cases) {
    std::remove("version.txt");
    win32::ClearPathCache();
    if (c.content) {
      std::ofstream out("version.txt", std::ios::binary);
      out << c.content;
    }
    char text[ORVMain::VERSION_SIZE];
    ReadVersionText(text, sizeof(text));
    EXPECT_EQ(std::string(text), c.expected) << (c.content ? c.content : "(none)");
  }
  ASSERT_EQ(chdir(cwd), 0);
  win32::ClearPathCache();
}

// A skirmish start stages its scenario through the transfer of a one-player session: the level
// loader is asked for the copy in "temp", and the transfer's seed is in the dice.
TEST_F(MainLoopTest, ASkirmishStagesItsScenarioInTempThenReachesTheLevelLoader) {
  ASSERT_TRUE(cDirectorySupport::GetInstance()->Init(true));
  ASSERT_EQ(std::system("mkdir -p Scenario/Marsh"), 0);
  WriteFile("Scenario/Marsh/Marsh.qsc", "the marsh");
  WriteFile("Scenario/Marsh/Marsh.lua", "-- the marsh's script");
  win32::ClearPathCache();
  orv->m_scenarioName.Assign("Marsh");
  orv->m_launchRequest = 1;
  RunPasses(1);

  std::string temp = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kTemp)->GetText();
  EXPECT_EQ(std::string(LevelScenarioName().GetText()), temp + "Marsh.qsc");
  EXPECT_EQ(ReadWholeFile(win32::ResolvePath((temp + "Marsh.qsc").c_str())), "the marsh");
  EXPECT_EQ(ReadWholeFile(win32::ResolvePath((temp + "Marsh.lua").c_str())), "-- the marsh's script");
  ASSERT_TRUE(BoxOpen());
  EXPECT_EQ(BoxText("str_message"), "[LEVELFILEBAD]") << "the loader refuses the damaged file, not the transfer";
  EXPECT_EQ(cGameMode::Get().IsMultiplayer(), 0);
}

}  // namespace QM_FILE_LOCAL

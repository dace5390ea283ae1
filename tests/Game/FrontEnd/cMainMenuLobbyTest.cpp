#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cVorl.h"
#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/FrontEnd/GameSetup.h"
#include "Game/Session/cCommandLine.h"
#include "Game/VQRMain/VorlSystemNeeds.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"

namespace {

// Waits pass on a clock of the test's own: a sleep or a step moves timeGetTime on at once.
DWORD s_ClockOffset = 0;
std::vector<DWORD> s_Sleeps;
std::vector<std::string> s_BoxAtSleep;
void AdvanceClock(DWORD milliseconds) {
  s_ClockOffset += milliseconds;
  win32::SetTimeGetTimeOffset(s_ClockOffset);
}
std::string BoxText(const char* name) {
  if (!cMessageBoxMenu::HasInstance() || !cMessageBoxMenu::GetInstance()->m_Open) return "";
  cWindow* w = cMessageBoxMenu::GetInstance()->FindWidget(name);
  return w && w->m_Text ? w->m_Text : "";
}
void OnSleep(DWORD milliseconds) {
  s_Sleeps.push_back(milliseconds);
  s_BoxAtSleep.push_back(BoxText("str_heading") + "|" + BoxText("str_message"));
  AdvanceClock(milliseconds);
}

// What a test does when a stand-in notes a call.
std::function<void(const std::string&)> s_OnCall;
void Observe(const std::string& name) {
  if (s_OnCall) s_OnCall(name);
}

void DrainMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

bool QuitPosted() {
  MSG msg;
  return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
}

void OnEvent(int) {}

EnumGameRecord Game(const char* name, uint8_t firstByte) {
  EnumGameRecord record;
  std::strncpy(record.name, name, sizeof(record.name) - 1);
  for (int i = 0; i < 16; ++i) record.instance.bytes[i] = uint8_t(firstByte + i);
  return record;
}

class MainMenuLobbyTest : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    for (const char* tag : {"[CREATINGGAME]", "[JOININGGAME]", "[PLEASEWAIT]", "[FAILEDTOJOINGAME]", "[GAMETIMEDOUT]",
                            "[GAMEMAYBESTARTED]", "[MISMATCH]"})
      cTextLibrary::GetInstance()->SetText(tag, (std::string("text of ") + tag).c_str());
    s_ClockOffset = 0;
    s_Sleeps.clear();
    s_BoxAtSleep.clear();
    win32::SetSleepHook(&OnSleep);
    s_OnCall = nullptr;
    needs_call_observer = &Observe;
    DrainMessages();
    menu = cMainMenu::GetInstance();
  }
  void TearDown() override {
    needs_call_observer = nullptr;
    s_OnCall = nullptr;
    win32::SetSleepHook(nullptr);
    win32::SetTimeGetTimeOffset(0);
    DrainMessages();
    if (g_Vorl) g_Vorl->m_Closing = false;
    FrontEndTest::TearDown();
  }

  // Opens the main menu as a lobby start with these options, from a closed menu.
  void StartWith(const std::string& options) {
    cVorlMenu::CloseAll();
    needs_calls_clear();
    cCommandLine* line = cCommandLine::GetInstance();
    line->Reset();
    line->Parse(options.c_str());
    menu->OpenWithCallback(&OnEvent);
  }
  static void MakeFile(const std::string& path) {
    ASSERT_EQ(std::system(("mkdir -p \"$(dirname '" + path + "')\" && printf 'scenario' > '" + path + "'").c_str()), 0);
  }
  static size_t IndexOf(const std::string& call) {
    const std::vector<std::string>& calls = needs_calls();
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == call) return i;
    return calls.size();
  }
  static int Count(const std::string& call) {
    int n = 0;
    for (const std::string& c : needs_calls()) n += c == call;
    return n;
  }

  cMainMenu* menu = nullptr;
};

// --- Hosting ----------------------------------------------------------------------------------

class LobbyHostTest : public MainMenuLobbyTest {
protected:
  void SetUp() override {
    MainMenuLobbyTest::SetUp();
    cScenarioFiles::GetInstance()->m_folders["Misty Vale"] = "MistyVale";
    cEditorScenarioData* info = cEditorScenarioData::GetInstance();
    info->m_mapWidth = 96;
    info->m_mapHeight = 64;
    info->m_playerCount = 4;
    cAgeManager::GetInstance()->m_ageCount = 3;
  }
  const char* kHost =
      "-LOBBY -HOST -NUMPLAYERS:6 -LEVEL:\"Misty Vale\" -PNAME:\"Ysolde\" -VICTORY:3 -AIRESIGNS:0 -HIDDENMAP:3 "
      "-NEUTRALS:1 -RESOURCE:2 -PLOBBYID:77";
};

TEST_F(LobbyHostTest, FillsTheSetUpFromTheCommandLineAndOpensTheSideSelectionAsHost) {
  MakeFile(home_ + "/Scenario/MistyVale/MistyVale.qsc");
  std::string boxWhileHosting;
  s_OnCall = [&](const std::string& name) {
    if (name.rfind("cMultiplayerManager::Host", 0) == 0)
      boxWhileHosting = BoxText("str_heading") + "|" + BoxText("str_message") + "|" +
                        std::to_string(cMessageBoxMenu::GetInstance()->m_ButtonMode);
  };
  StartWith(kHost);

  const GameSetup& setup = cSideSelection::GetKeptSetup();
  EXPECT_STREQ(setup.mapName, "Misty Vale");
  EXPECT_STREQ(setup.folderName, "MistyVale");
  EXPECT_EQ(setup.mapHeight, 64);
  EXPECT_EQ(setup.mapWidth, 96);
  EXPECT_EQ(setup.maxPlayers, 4) << "the scenario's players, not -NUMPLAYERS:";
  EXPECT_EQ(setup.age, 3) << "all ages";
  EXPECT_EQ(setup.hiddenMap, 1);
  EXPECT_EQ(setup.fogOfWar, 1);
  EXPECT_EQ(setup.aiResigns, 0);
  EXPECT_EQ(setup.victoryType, 3);
  EXPECT_EQ(setup.neutralStrength, 1);
  EXPECT_EQ(setup.resourceSetup, 2);
  EXPECT_EQ(setup.ruleFlag1, 1);
  EXPECT_EQ(setup.ruleFlag2, 1);
  EXPECT_EQ(setup.shareVisibility, 1);
  EXPECT_EQ(setup.ruleValue, 5);
  EXPECT_EQ(setup.timeLimit, 1800000);
  EXPECT_EQ(setup.pointTarget, 10000);
  for (int i = 0; i < GameSetup::kFixedFlagCount; ++i) EXPECT_EQ(setup.fixed[i], 1) << i;

  // The session is hosted under the player's game name, inside a wait box, before the side
  // selection opens as the host of a network game.
  EXPECT_EQ(boxWhileHosting, "text of [CREATINGGAME]|text of [PLEASEWAIT]|0");
  EXPECT_FALSE(cMessageBoxMenu::GetInstance()->m_Open);
  const std::vector<std::string> order = {"cScenarioLoader::ReadScenarioInfo Scenario\\MistyVale\\MistyVale.qsc",
                                          "GetFileChecksum Scenario\\MistyVale\\MistyVale.qsc",
                                          "cMultiplayerManager::Initialize 3 0  0",
                                          "cMultiplayerManager::SetPlayerName Ysolde",
                                          "cMultiplayerManager::SetLobbyId 77",
                                          "cMultiplayerManager::Host YsoldeLobbyGame 6",
                                          "cVictoryConditions::SetVictoryType 3",
                                          "cSideSelection::OpenScreen 1 0"};
  for (size_t i = 0; i < order.size(); ++i) {
    ASSERT_LT(IndexOf(order[i]), needs_calls().size()) << order[i];
    if (i) {
      EXPECT_LT(IndexOf(order[i - 1]), IndexOf(order[i])) << order[i];
    }
  }

  // The running game takes the rules, without the fixed flags.
  const cGameScenarioData* game = cGameScenarioData::GetInstance();
  EXPECT_EQ(game->m_victoryType, 3);
  EXPECT_EQ(game->m_age, 3);
  EXPECT_EQ(game->m_ruleValue, 5);
  EXPECT_EQ(game->m_neutralStrength, 1);
  EXPECT_EQ(game->m_resourceLevel, 2);
  EXPECT_EQ(game->m_hiddenMap, 1);
  EXPECT_EQ(game->m_fogOfWar, 1);
  EXPECT_EQ(game->m_shareVisibility, 1);
  EXPECT_EQ(game->m_aiResigns, 0);
  EXPECT_EQ(game->m_ruleFlag1, 1);
  EXPECT_EQ(game->m_ruleFlag2, 1);

  // The lobby's name is the player's, kept for the next run.
  cGameSettings::DestroyInstance();
  cGameSettings* settings = cGameSettings::GetInstance();
  settings->Load();
  EXPECT_STREQ(settings->GetPlayerName().GetText(), "Ysolde");
  EXPECT_STREQ(settings->GetPreviousPlayerName().GetText(), "Ysolde");
}

TEST_F(LobbyHostTest, HiddenMapOptionSplitsIntoHiddenMapAndFog) {
  MakeFile(home_ + "/Scenario/MistyVale/MistyVale.qsc");
  const struct {
    int option;
    uint8_t hidden, fog;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 0}};
  for (const auto& c : cases) {
    StartWith("-LOBBY -HOST -LEVEL:\"Misty Vale\" -PNAME:\"Y\" -HIDDENMAP:" + std::to_string(c.option));
    EXPECT_EQ(cSideSelection::GetKeptSetup().hiddenMap, c.hidden) << c.option;
    EXPECT_EQ(cSideSelection::GetKeptSetup().fogOfWar, c.fog) << c.option;
  }
}

TEST_F(LobbyHostTest, TheUserScenarioFolderIsTheFallback) {
  const std::string user = home_ + "/User Scenarios/";
  cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kScenario)->Assign(user.c_str());
  MakeFile(user + "MistyVale/MistyVale.qsc");
  StartWith(kHost);
  const std::string path = user + "MistyVale\\MistyVale.qsc";
  EXPECT_TRUE(Noted("cScenarioLoader::ReadScenarioInfo Scenario\\MistyVale\\MistyVale.qsc"));
  EXPECT_TRUE(Noted("cScenarioLoader::ReadScenarioInfo " + path));
  EXPECT_TRUE(Noted("GetFileChecksum " + path)) << "the checksum is of the file that was read";
  EXPECT_TRUE(Noted("cSideSelection::OpenScreen 1 0"));
}

TEST_F(LobbyHostTest, AnUnreadableScenarioLeavesTheMenuWithoutButtonsAndWithoutABox) {
  // Neither folder has it; an unknown map name has no folder at all.
  for (const char* options : {kHost, "-LOBBY -HOST -LEVEL:\"Nowhere\" -PNAME:\"Ysolde\""}) {
    StartWith(options);
    EXPECT_TRUE(menu->m_Open) << options;
    EXPECT_FALSE(menu->FindWidget("butt_quit")->m_Visible) << options;
    EXPECT_FALSE(cMessageBoxMenu::HasInstance() && cMessageBoxMenu::GetInstance()->m_Open) << options;
    EXPECT_EQ(Count("cMultiplayerManager::Host YsoldeLobbyGame 6"), 0) << options;
    for (const std::string& call : needs_calls())
      EXPECT_NE(call.rfind("cSideSelection::OpenScreen", 0), 0u) << options;
  }
}

// --- Joining ----------------------------------------------------------------------------------

class LobbyJoinTest : public MainMenuLobbyTest {
protected:
  void SetUp() override {
    MainMenuLobbyTest::SetUp();
    ArrangeSession();
  }
  // A session that finds the host's game among others and admits us on the second pump.
  void ArrangeSession() {
    cMultiplayerManager::DestroyInstance();
    cMultiplayerManager* session = cMultiplayerManager::GetInstance();
    session->m_reportedGames = {{Game("YsoldeLobbyGameX", 0x10), 0},
                                {Game("ysoldelobbygame", 0x20), 0},
                                {Game("YsoldeLobbyGame", 0x30), 0},
                                {Game("YsoldeLobbyGame", 0x40), 1}};
    session->m_localPlayerId = 0x0A0B0C0D;
    pumps = 0;
    s_OnCall = [this](const std::string& name) {
      if (name != "cMultiplayerManager::Update") return;
      if (++pumps == 2) {
        cMultiplayerManager::GetInstance()->m_localPlayerIndex = 1;
        cMultiplayerManager::GetInstance()->m_hasPlayerList = true;
      }
    };
  }
  const char* kJoin = "-LOBBY -IP:10.0.0.5 -PNAME:\"Brannoc\" -HNAME:\"Ysolde\" -PLOBBYID:12";

public:
  int pumps = 0;
};

TEST_F(LobbyJoinTest, FindsTheHostsGameConnectsAndAsksToJoinWithItsId) {
  StartWith(kJoin);
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();

  EXPECT_EQ(s_Sleeps, std::vector<DWORD>{5000});
  EXPECT_EQ(s_BoxAtSleep, std::vector<std::string>{"text of [JOININGGAME]|text of [PLEASEWAIT]"});
  EXPECT_TRUE(Noted("cMultiplayerManager::Initialize 3 256 10.0.0.5 0"));
  const std::vector<std::string> order = {"cMultiplayerManager::EnumerateGames", "cSideSelection::SetHostFlag 0",
                                          "cMultiplayerManager::SetPlayerName Brannoc",
                                          "cMultiplayerManager::SetLobbyId 12",
                                          "cMultiplayerManager::Connect YsoldeLobbyGame",
                                          "cMultiplayerManager::Send 1 201"};
  for (size_t i = 0; i < order.size(); ++i) {
    ASSERT_LT(IndexOf(order[i]), needs_calls().size()) << order[i];
    if (i) {
      EXPECT_LT(IndexOf(order[i - 1]), IndexOf(order[i])) << order[i];
    }
  }
  // Only the exact name counts, and only its first report.
  EXPECT_EQ(session->m_connectedGuid.bytes[0], 0x30);
  EXPECT_EQ(session->m_connectedGuid.bytes[15], 0x3f);
  EXPECT_EQ(pumps, 2) << "the network is pumped until the player list is complete";

  ASSERT_EQ(session->m_sent.size(), 1u);
  const cMultiplayerManager::SentMessage& sent = session->m_sent[0];
  EXPECT_EQ(sent.target, 1);
  EXPECT_EQ(sent.id, 201);
  EXPECT_EQ(sent.data, (std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}));
  EXPECT_EQ(sent.guaranteed, 1);
  EXPECT_EQ(sent.flush, 1);
  EXPECT_EQ(sent.loopback, 1);
  EXPECT_FALSE(cMessageBoxMenu::GetInstance()->m_Open);
  EXPECT_STREQ(cGameSettings::GetInstance()->GetPlayerName().GetText(), "Brannoc");
  EXPECT_FALSE(QuitPosted()) << "a join that works does not quit";
}

TEST_F(LobbyJoinTest, EachFailureEndsInItsBoxWithoutAskingToJoin) {
  const struct {
    const char* what;
    std::function<void(LobbyJoinTest*)> arrange;
    const char* heading;
    const char* message;
    bool connects;
  } cases[] = {
      {"the game is never found",
       [](LobbyJoinTest*) {
         cMultiplayerManager::GetInstance()->m_reportedGames.clear();
         s_OnCall = [](const std::string& name) {
           if (name == "cMultiplayerManager::EnumerateGames") AdvanceClock(kLobbyFindTimeout + 1);
         };
       },
       "[FAILEDTOJOINGAME]", "[GAMETIMEDOUT]", false},
      {"the connection fails", [](LobbyJoinTest*) { cMultiplayerManager::GetInstance()->m_connectResult = 0; },
       "[FAILEDTOJOINGAME]", "[GAMEMAYBESTARTED]", true},
      {"the game has started",
       [](LobbyJoinTest*) {
         s_OnCall = [](const std::string& name) {
           if (name == "cMultiplayerManager::Update") cMultiplayerManager::GetInstance()->m_gameAlreadyStarted = 1;
         };
       },
       "[FAILEDTOJOINGAME]", "[GAMEMAYBESTARTED]", true},
      {"the versions differ", [](LobbyJoinTest*) { cMultiplayerManager::GetInstance()->m_versionMismatch = 1; },
       "[MISMATCH]", "[MISMATCH]", true},
      {"the player list never completes",
       [](LobbyJoinTest* test) {
         cMultiplayerManager::GetInstance()->m_localPlayerIndex = 1;
         s_OnCall = [test](const std::string& name) {
           if (name != "cMultiplayerManager::Update") return;
           ++test->pumps;
           AdvanceClock(1000);
         };
       },
       "[FAILEDTOJOINGAME]", "[GAMEMAYBESTARTED]", true},
  };
  for (const auto& c : cases) {
    ArrangeSession();
    c.arrange(this);
    StartWith(kJoin);
    EXPECT_EQ(BoxText("str_heading"), std::string("text of ") + c.heading) << c.what;
    EXPECT_EQ(BoxText("str_message"), std::string("text of ") + c.message) << c.what;
    cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
    EXPECT_EQ(box->m_ButtonMode, cMessageBoxMenu::kOneButton) << c.what;
    EXPECT_EQ(BoxText("butt_center"), "text of [OK]") << c.what;
    EXPECT_EQ(box->m_Callback, &LobbyErrorQuit) << c.what;
    EXPECT_EQ(Noted("cMultiplayerManager::Connect YsoldeLobbyGame"), c.connects) << c.what;
    EXPECT_TRUE(cMultiplayerManager::GetInstance()->m_sent.empty()) << c.what;
  }
  // The last case waited its 5 seconds after the connection, pumping all the while.
  EXPECT_GE(pumps, 5);
  EXPECT_LE(pumps, 6);
}

TEST_F(LobbyJoinTest, TheErrorBoxsOkClosesEverythingAndQuitsWithCodeZero) {
  cMultiplayerManager::GetInstance()->m_connectResult = 0;
  StartWith(kJoin);
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  ASSERT_TRUE(box->m_Open);
  EXPECT_FALSE(QuitPosted()) << "nothing quits before the OK";

  box->OnClick(1, 0, 0);
  EXPECT_TRUE(Noted("cMultiplayerManager::RequestClose"));
  EXPECT_EQ(cMultiplayerManager::GetInstance()->m_closeRequested, 1);
  EXPECT_FALSE(box->m_Open);
  EXPECT_FALSE(menu->m_Open);
  ASSERT_NE(g_Vorl, nullptr);
  EXPECT_TRUE(g_Vorl->m_Closing);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 0u) << "exit code";
}

}  // namespace

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/cVorl.h"
#include "Game/Level/cLevel.h"
#include "Game/Scenario/LevelScenarioName.h"
#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/FrontEnd/GameSetup.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cListManager.h"
#include "Game/Session/cCommandLine.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/ScenarioFile/cScenarioFile.h"
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"
#include "tests/Game/Scenario/ScenarioRecordFile.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/FrontEnd/cMultiplayerEnumGames.h"
#include "Framework/Widgets/cListBox.h"

namespace QM_FILE_LOCAL {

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

// The byte sum of a file.
uint32_t ByteSum(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint32_t sum = 0;
  for (char c; in.get(c);) sum += static_cast<uint8_t>(c);
  return sum;
}

// The program under test is one machine of a loopback network (j); a host of the test's own
// (h) works whenever the program's machine reads its clock, which it does in every poll.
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
    DrainMessages();
    s_Test = this;
    DP8Machine& machine = j.context.Machine();
    machine.clock = [](void*) {
      s_Test->PumpHost();
      return s_Test->j.now;
    };
    j.Use();
    menu = cMainMenu::GetInstance();
  }
  void TearDown() override {
    hostWorks = false;
    g_VorlGameHooks.pollSession = nullptr;
    if (g_Vorl) g_Vorl->m_Opened = false;
    win32::SetSleepHook(nullptr);
    win32::SetTimeGetTimeOffset(0);
    DrainMessages();
    if (g_Vorl) g_Vorl->m_Closing = false;
    cVorlMenu::CloseAll();
    j.Use();
    FrontEndTest::TearDown();
    s_Test = nullptr;
  }

  // Opens the main menu as a lobby start with these options, from a closed menu.
  void StartWith(const std::string& options) {
    cVorlMenu::CloseAll();
    cCommandLine* line = cCommandLine::GetInstance();
    line->Reset();
    line->Parse(options.c_str());
    j.Use();
    menu->OpenWithCallback(&OnEvent);
  }
  // A scenario file of four sides on a map of 96 x 64, as far as its information goes.
  static void MakeFile(const std::string& path) {
    ASSERT_EQ(std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str()), 0);
    {
      // The writer reaches the level's managers.
      cLevel level;
      cEditorScenarioData data;
      data.SetDefaults();
      for (int16_t side = 4; side < 8; ++side) data.DeleteSide(side);
      data.m_mapWidth = 96;
      data.m_mapHeight = 64;
      ASSERT_TRUE(WriteScenarioRecordFile(path, data));
    }
    // What the writer reached.
    cMapSystem::DestroyInstance();
  }
  void PumpHost() {
    if (!hostWorks || pumping) return;
    pumping = true;
    h.Update();
    if (onPump) onPump();
    j.Use();
    pumping = false;
  }

public:
  static MainMenuLobbyTest* s_Test;
  NetMachine h, j;
  bool hostWorks = false, pumping = false;
  std::function<void()> onPump;
  cMainMenu* menu = nullptr;
};
MainMenuLobbyTest* MainMenuLobbyTest::s_Test = nullptr;

// --- Hosting ----------------------------------------------------------------------------------

class LobbyHostTest : public MainMenuLobbyTest {
protected:
  void SetUp() override {
    MainMenuLobbyTest::SetUp();
    cScenarioFiles::GetInstance()->m_folders["Misty Vale"] = "MistyVale";
    // The demo's game data in the test's folder gives the set-up its count of ages.
    ASSERT_EQ(std::system(("mkdir -p '" + home_ + "/Assets'").c_str()), 0);
    std::ofstream(home_ + "/Assets/GameData.xml")
        << "<GameData><Age name=\"a\" text=\"A\"/><Age name=\"b\" text=\"B\"/><Age name=\"c\" text=\"C\"/></GameData>";
    cAgeManager::DestroyInstance();
  }
  // What a search by another machine finds of the program's game, or nothing.
  std::vector<cFoundSessionRecord> Search() {
    NetMachine searcher;
    cConnectionSettings s = TcpTo("127.0.0.1");
    searcher.context.SetPort(j.context.Machine().listenPort);
    searcher.Use()->Initialize(&s, false);
    searcher.Use()->Enumerate(&NetMachine::OnFound);
    PumpUntil([&] { return !searcher.found.empty(); }, [&] { UpdateAll({&searcher, &j}); });
    j.Use();
    return searcher.found;
  }
  const char* kHost =
      "-LOBBY -HOST -NUMPLAYERS:6 -LEVEL:\"Misty Vale\" -PNAME:\"Ysolde\" -VICTORY:3 -AIRESIGNS:0 -HIDDENMAP:3 "
      "-NEUTRALS:1 -RESOURCE:2 -PLOBBYID:77";
};
TEST_F(LobbyHostTest, FillsTheSetUpFromTheCommandLineAndOpensTheSideSelectionAsHost) {
  MakeFile(home_ + "/Scenario/MistyVale/MistyVale.qsc");
  StartWith(kHost);
  EXPECT_STREQ(LevelScenarioName().GetText(), "Scenario\\MistyVale\\MistyVale.qsc");

  const GameSetup& setup = cSideSelection::GetKeptSetup();
  EXPECT_STREQ(setup.mapName, "Misty Vale");
  EXPECT_STREQ(setup.folderName, "MistyVale");
  EXPECT_EQ(setup.mapHeight, 64);
  EXPECT_EQ(setup.mapWidth, 96);
  EXPECT_EQ(setup.maxPlayers, 4) << "the scenario's players, not -NUMPLAYERS:";
  EXPECT_EQ(setup.checksum, ByteSum(home_ + "/Scenario/MistyVale/MistyVale.qsc"));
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

  // The session is set up for TCP/IP with the lobby's player and id, and hosted under the
  // player's game name; the wait box is gone when the side selection opens as host.
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  EXPECT_EQ(session->GetSettings().protocol, 3);
  EXPECT_EQ(session->GetSettings().addressLength, 0);
  EXPECT_STREQ(session->GetPlayerName().GetText(), "Ysolde");
  EXPECT_EQ(session->GetPlayerLobbyId(), 77);
  EXPECT_TRUE(cDirectPlayPeer::GetInstance()->IsHost());
  EXPECT_FALSE(cDirectPlayPeer::GetInstance()->IsLocalSession());
  std::vector<cFoundSessionRecord> found = Search();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_STREQ(found[0].name, "YsoldeLobbyGame");
  EXPECT_EQ(found[0].maxPlayers, 6);
  EXPECT_FALSE(cMessageBoxMenu::GetInstance()->m_Open);
  ASSERT_NE(cSideSelection::GetScreen(), nullptr) << "the side selection is open";
  EXPECT_EQ(cSideSelection::GetInstance()->m_Host, 1);
  EXPECT_EQ(cSideSelection::GetInstance()->m_SinglePlayer, 0);

  // The running game takes the rules, without the fixed flags.
  const cGameScenarioData* game = cGameScenarioData::GetInstance();
  EXPECT_EQ(game->m_victoryType, 3);
  EXPECT_EQ(game->m_age, 3);
  EXPECT_EQ(game->m_reserved1, 5);
  EXPECT_EQ(game->m_neutralStrength, 1);
  EXPECT_EQ(game->m_resourceSetup, 2);
  EXPECT_EQ(game->m_hiddenMap, 1);
  EXPECT_EQ(game->m_fogOfWar, 1);
  EXPECT_EQ(game->m_alliedVisionShared, 1);
  EXPECT_EQ(game->m_aiResigns, 0);
  EXPECT_EQ(game->m_reserved2, 1);
  EXPECT_EQ(game->m_reserved3, 1);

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
  EXPECT_STREQ(LevelScenarioName().GetText(), path.c_str()) << "read last";
  EXPECT_EQ(cSideSelection::GetKeptSetup().checksum, ByteSum(user + "MistyVale/MistyVale.qsc"))
      << "the checksum is of the file that was read";
  EXPECT_NE(cSideSelection::GetScreen(), nullptr) << "the side selection is open";
}

TEST_F(LobbyHostTest, AnUnreadableScenarioLeavesTheMenuWithoutButtonsAndWithoutABox) {
  // Neither folder has it; an unknown map name has no folder at all.
  for (const char* options : {kHost, "-LOBBY -HOST -LEVEL:\"Nowhere\" -PNAME:\"Ysolde\""}) {
    StartWith(options);
    EXPECT_TRUE(menu->m_Open) << options;
    EXPECT_FALSE(menu->FindWidget("butt_quit")->m_Visible) << options;
    EXPECT_FALSE(cMessageBoxMenu::HasInstance() && cMessageBoxMenu::GetInstance()->m_Open) << options;
    EXPECT_FALSE(cDirectPlayPeer::GetInstance()->IsHost()) << options << ": nothing hosted";
    EXPECT_EQ(cSideSelection::GetScreen(), nullptr) << options << ": no side selection";
  }
}

// --- Joining ----------------------------------------------------------------------------------

class LobbyJoinTest : public MainMenuLobbyTest {
public:
  void SetUp() override {
    MainMenuLobbyTest::SetUp();
    // The program's passes through the framework's frame poll the session, as in the game.
    g_Vorl->m_Opened = true;
    g_VorlGameHooks.pollSession = [] { cDirectPlayPeer::GetInstance()->Poll(false); };
  }
  // The lobby's host: "Ysolde" hosts the game the program looks for.
  void HostTheGame(const char* player = "Ysolde", int maxPlayers = 4) {
    HostGame(h, player, maxPlayers, (std::string(player) + "LobbyGame").c_str());
    Serve();
  }
  // The program finds the host at its port, and the host works from now on.
  void Serve() {
    j.context.SetPort(h.context.Machine().listenPort);
    hostWorks = true;
    j.Use();
  }
  const char* kJoin = "-LOBBY -IP:127.0.0.1 -PNAME:\"Brannoc\" -HNAME:\"Ysolde\" -PLOBBYID:12";

  // Each case of a table on a network of its own, the program with its usual version.
  void FreshNetwork() {
    hostWorks = false;
    onPump = nullptr;
    h.Use();
    h.context.DestroyManager();
    h.context.DestroyPeer();
    h.got.clear();
    j.Use();
    j.context.DestroyManager();
    j.context.DestroyPeer();
    std::remove("version.txt");
    win32::ClearPathCache();
  }
  // The host hosts its game, and the program runs version 9.9 (it reads its version anew).
  void HostAnotherVersion() {
    HostTheGame();
    FILE* f = std::fopen("version.txt", "wb");
    std::fputs("9.9", f);
    std::fclose(f);
    win32::ClearPathCache();
    j.context.DestroyManager();
    j.Use();
  }
};

TEST_F(LobbyJoinTest, FindsTheHostsGameConnectsAndAsksToJoinWithItsId) {
  HostTheGame();
  StartWith(kJoin);
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();

  EXPECT_EQ(s_Sleeps, std::vector<DWORD>{5000});
  EXPECT_EQ(s_BoxAtSleep, std::vector<std::string>{"text of [JOININGGAME]|text of [PLEASEWAIT]"});
  EXPECT_EQ(session->GetSettings().protocol, 3);
  EXPECT_EQ(session->GetSettings().addressLength, 256);
  EXPECT_STREQ(session->GetSettings().address, "127.0.0.1");
  EXPECT_STREQ(session->GetPlayerName().GetText(), "Brannoc");
  EXPECT_EQ(session->GetPlayerLobbyId(), 12);
  EXPECT_EQ(cSideSelection::GetInstance()->m_Host, 0) << "a client";
  EXPECT_EQ(session->GetLocalIndex(), 1) << "admitted after the host";
  EXPECT_TRUE(session->AllPlayersKnown());

  // The host hears the request to join, with the joiner's id, from the joiner.
  const uint32_t id = session->GetLocalPlayerId();
  ASSERT_TRUE(PumpUntil([&] { return h.Received(201) == 1; }, [&] { UpdateAll({&h, &j}); }));
  for (const NetMachine::Got& got : h.got)
    if (got.id == 201) {
      EXPECT_EQ(got.sender, id);
      EXPECT_EQ(got.bytes,
                (std::vector<uint8_t>{201, 0, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)}));
    }
  j.Use();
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
  } cases[] = {
      {"only another player's game is found",
       [](LobbyJoinTest* t) {
         t->HostTheGame("Ysoldea");
         t->onPump = [] { AdvanceClock(1000); };
       },
       "[FAILEDTOJOINGAME]", "[GAMETIMEDOUT]"},
      {"the game is full", [](LobbyJoinTest* t) { t->HostTheGame("Ysolde", 1); }, "[FAILEDTOJOINGAME]",
       "[GAMEMAYBESTARTED]"},
      {"the game starts while the program joins",
       [](LobbyJoinTest* t) {
         t->HostTheGame();
         t->onPump = [t] {
           t->h.now += 50;  // the host's refusal waits in its bundle for up to 200 ms
           if (t->h.Use()->GetPlayerCount() == 2 && !t->h.Use()->IsGameStarted()) t->h.Use()->MarkGameStarted();
         };
       },
       "[FAILEDTOJOINGAME]", "[GAMEMAYBESTARTED]"},
      {"the versions differ", [](LobbyJoinTest* t) { t->HostAnotherVersion(); }, "[MISMATCH]", "[MISMATCH]"},
      {"the host never admits anyone",
       [](LobbyJoinTest* t) {
         ASSERT_EQ(0, t->h.Peer()->Host(cDirectPlayPeer::SP_TCPIP, "YsoldeLobbyGame", cString("Ysolde"),
                                        cString("Ysolde"), 4));
         t->Serve();
         // The join's wait runs on the session's clock.
         t->onPump = [t] { t->j.now += 100; };
       },
       "[FAILEDTOJOINGAME]", "[GAMEMAYBESTARTED]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshNetwork();
    c.arrange(this);
    // What the host's session delivers is seen before its manager takes it, whether or not
    // the case's host has a manager over it.
    h.SpyOnReceives();
    j.Use();
    StartWith(kJoin);
    EXPECT_EQ(BoxText("str_heading"), std::string("text of ") + c.heading);
    EXPECT_EQ(BoxText("str_message"), std::string("text of ") + c.message);
    cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
    EXPECT_EQ(box->m_ButtonMode, cMessageBoxMenu::kOneButton);
    EXPECT_EQ(BoxText("butt_center"), "text of [OK]");
    EXPECT_EQ(box->m_Callback, &LobbyErrorQuit);
    // Whatever the program sent the host is there once a marker sent behind it is; when the
    // host counts no one but itself, nothing of the program's is on its way.
    j.Use()->Send(cMultiplayerManager::TARGET_HOST, kMarkerId, nullptr, 0, nullptr, true, true, false);
    auto arrived = [&](int16_t id) {
      return std::count_if(h.raw.begin(), h.raw.end(), [&](const NetMachine::Got& g) { return g.id == id; });
    };
    ASSERT_TRUE(PumpUntil([&] { return arrived(kMarkerId) > 0 || h.Peer()->GetPlayerCount() <= 1; },
                          [&] {
                            UpdateAll({&h, &j});
                          }));
    j.Use();
    EXPECT_EQ(arrived(201), 0);
    EXPECT_EQ(h.Received(201), 0);
  }
}

TEST_F(LobbyJoinTest, TheErrorBoxsOkClosesEverythingAndQuitsWithCodeZero) {
  HostTheGame("Ysolde", 1);
  StartWith(kJoin);
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  ASSERT_TRUE(box->m_Open);
  EXPECT_FALSE(QuitPosted()) << "nothing quits before the OK";

  box->OnClick(1, 0, 0);
  EXPECT_TRUE(cMultiplayerManager::GetInstance()->IsCloseRequested());
  EXPECT_FALSE(box->m_Open);
  EXPECT_FALSE(menu->m_Open);
  ASSERT_NE(g_Vorl, nullptr);
  EXPECT_TRUE(g_Vorl->m_Closing);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 0u) << "exit code";
}

// --- The game search joins as the lobby start does -------------------------------------------

class GameSearchTest : public LobbyJoinTest {
public:
  // The search screen opened on the host's address, with the first line it shows once the host
  // has answered.
  std::string SearchUntilFound() {
    cGameSettings::GetInstance()->SetPreviousPlayerName(cString("Brannoc"));
    cConnectionSettings tcp = TcpTo("127.0.0.1");
    EXPECT_EQ(0, j.Use()->Initialize(&tcp, false));
    cMultiplayerEnumGames::OpenForConnection(3);
    EXPECT_TRUE(PumpUntil([&] { return !FirstLine().empty(); }, [&] { j.Update(); }));
    return FirstLine();
  }
  static std::string FirstLine() {
    auto* list = dynamic_cast<cListBox*>(cMultiplayerEnumGames::GetInstance()->FindWidget("list_games"));
    return list != nullptr && list->GetLineCount() > 0 ? list->LineText(0) : "";
  }
  static void Continue() { cMultiplayerEnumGames::GetInstance()->OnClick(cMultiplayerEnumGames::kContinueId, 0, 0); }
};

TEST_F(GameSearchTest, FollowsTheFoundGamesPlayersAndJoinsIt) {
  HostTheGame();
  EXPECT_EQ(SearchUntilFound(), "YsoldeLobbyGame (1/4)");
  NetMachine k;
  ASSERT_TRUE(JoinGame(k, h, "Kest"));
  j.Use();
  ASSERT_TRUE(PumpUntil([&] { return FirstLine() == "YsoldeLobbyGame (2/4)"; },
                        [&] {
                          k.Update();
                          j.now += 100;  // the search asks again every second
                          j.Update();
                        }))
      << FirstLine();

  Continue();
  EXPECT_FALSE(cMultiplayerEnumGames::GetInstance()->m_Open);
  EXPECT_FALSE(cMessageBoxMenu::GetInstance()->m_Open);
  EXPECT_STREQ(j.Use()->GetPlayerName().GetText(), "Brannoc");
  const uint32_t id = j.Id();
  ASSERT_TRUE(PumpUntil([&] { return h.Received(201) == 1; }, [&] { UpdateAll({&h, &j, &k}); }));
  for (const NetMachine::Got& got : h.got)
    if (got.id == 201) EXPECT_EQ(got.sender, id);
}

TEST_F(GameSearchTest, AHostOfAnotherVersionOrOneThatNeverAdmitsEndsInABoxAndTheBoxLeaves) {
  cTextLibrary::GetInstance()->SetText("[MISMATCH_DESC]", "host %s, you %s");
  struct Case {
    const char* what;
    std::function<void(GameSearchTest*)> arrange;
    const char* heading;
    const char* message;
  } cases[] = {
      {"the versions differ", [](GameSearchTest* t) { t->HostAnotherVersion(); }, "text of [MISMATCH]",
       "host 0.90, you 9.9"},
      {"the host never admits anyone",
       [](GameSearchTest* t) {
         ASSERT_EQ(0, t->h.Peer()->Host(cDirectPlayPeer::SP_TCPIP, "Silent", cString("Ysolde"), cString("Ysolde"), 4));
         t->Serve();
         // The join's wait runs on the session's clock.
         t->onPump = [t] { t->j.now += 100; };
       },
       "text of [FAILEDTOJOINGAME]", "text of [GAMEMAYBESTARTED]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshNetwork();
    c.arrange(this);
    ASSERT_FALSE(SearchUntilFound().empty());
    Continue();
    EXPECT_EQ(BoxText("str_heading"), c.heading);
    EXPECT_EQ(BoxText("str_message"), c.message);
    cMessageBoxMenu::GetInstance()->OnClick(1, 0, 0);
    EXPECT_TRUE(j.Use()->IsCloseRequested()) << "the session goes";
    EXPECT_FALSE(cMultiplayerEnumGames::GetInstance()->m_Open);
    cVorlMenu::CloseAll();
  }
}

}  // namespace QM_FILE_LOCAL

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cVorl.h"
#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/FrontEnd/GameSetup.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/Session/cCommandLine.h"
#include "Game/VQRMain/VorlSystemNeeds.h"
#include "Platform/win32/Win32File.h"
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

// The network's part and the level loader's, played by the test through the stand-ins' hooks.
struct SentMessage {
  int32_t target;
  int16_t id;
  std::vector<uint8_t> data;
  int guaranteed, flush, loopback;
};
struct FakeNetwork {
  std::vector<std::pair<EnumGameRecord, int>> games;  // each report with its status
  int connectResult = 1;
  int connects = 0;
  SessionGuid connectedGuid;
  std::vector<SentMessage> sent;
  std::vector<std::string> hosted;  // "name players|box heading|box message|box buttons"
  std::function<void()> onEnumerate;
  std::function<void()> onUpdate;
};
FakeNetwork s_Net;
std::vector<std::string> s_InfoRead;

int FakeHost(const cString& name, int players);
int FakeEnumerate(EnumGamesCallback callback) {
  const std::vector<std::pair<EnumGameRecord, int>> games = s_Net.games;
  for (const auto& game : games) callback(&game.first, game.second);
  if (s_Net.onEnumerate) s_Net.onEnumerate();
  return 0;
}
int FakeConnect(const cString&, const SessionGuid& instance) {
  ++s_Net.connects;
  s_Net.connectedGuid = instance;
  return s_Net.connectResult;
}
int FakeSend(int32_t target, int16_t id, const void* data, int size, int guaranteed, int flush, int loopback) {
  SentMessage sent{target, id, {}, guaranteed, flush, loopback};
  if (data && size > 0) sent.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  s_Net.sent.push_back(sent);
  return 0;
}
void FakeUpdate() {
  if (s_Net.onUpdate) s_Net.onUpdate();
}
// The level loader reads a scenario that opens.
int FakeReadScenarioInfo(const char* path) {
  s_InfoRead.push_back(path);
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  CloseHandle(file);
  return 0;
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

int FakeHost(const cString& name, int players) {
  s_Net.hosted.push_back(std::string(name.GetText()) + " " + std::to_string(players) + "|" + BoxText("str_heading") +
                         "|" + BoxText("str_message") + "|" +
                         std::to_string(cMessageBoxMenu::GetInstance()->m_ButtonMode));
  return 1;
}

// The byte sum of the scenario file MakeFile writes.
constexpr uint32_t kScenarioChecksum = 's' + 'c' + 'e' + 'n' + 'a' + 'r' + 'i' + 'o';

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
    s_Net = FakeNetwork();
    s_InfoRead.clear();
    g_NetworkSessionNeeds.host = &FakeHost;
    g_NetworkSessionNeeds.enumerateGames = &FakeEnumerate;
    g_NetworkSessionNeeds.connect = &FakeConnect;
    g_NetworkSessionNeeds.send = &FakeSend;
    g_NetworkSessionNeeds.update = &FakeUpdate;
    g_ScenarioLoaderNeeds.readScenarioInfo = &FakeReadScenarioInfo;
    DrainMessages();
    menu = cMainMenu::GetInstance();
  }
  void TearDown() override {
    s_Net = FakeNetwork();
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
    // The demo's game data in the test's folder gives the set-up its count of ages.
    ASSERT_EQ(std::system(("mkdir -p '" + home_ + "/Assets'").c_str()), 0);
    std::ofstream(home_ + "/Assets/GameData.xml")
        << "<GameData><Age name=\"a\" text=\"A\"/><Age name=\"b\" text=\"B\"/><Age name=\"c\" text=\"C\"/></GameData>";
    cAgeManager::DestroyInstance();
  }
  const char* kHost =
      "-LOBBY -HOST -NUMPLAYERS:6 -LEVEL:\"Misty Vale\" -PNAME:\"Ysolde\" -VICTORY:3 -AIRESIGNS:0 -HIDDENMAP:3 "
      "-NEUTRALS:1 -RESOURCE:2 -PLOBBYID:77";
};

TEST_F(LobbyHostTest, FillsTheSetUpFromTheCommandLineAndOpensTheSideSelectionAsHost) {
  MakeFile(home_ + "/Scenario/MistyVale/MistyVale.qsc");
  StartWith(kHost);
  EXPECT_EQ(s_InfoRead, std::vector<std::string>{"Scenario\\MistyVale\\MistyVale.qsc"});

  const GameSetup& setup = cSideSelection::GetKeptSetup();
  EXPECT_STREQ(setup.mapName, "Misty Vale");
  EXPECT_STREQ(setup.folderName, "MistyVale");
  EXPECT_EQ(setup.mapHeight, 64);
  EXPECT_EQ(setup.mapWidth, 96);
  EXPECT_EQ(setup.maxPlayers, 4) << "the scenario's players, not -NUMPLAYERS:";
  EXPECT_EQ(setup.checksum, kScenarioChecksum);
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
  // player's game name inside a wait box that is gone when the side selection opens as host.
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  EXPECT_EQ(session->m_settings.protocol, 3);
  EXPECT_EQ(session->m_settings.addressLength, 0);
  EXPECT_STREQ(session->m_playerName.GetText(), "Ysolde");
  EXPECT_EQ(session->m_lobbyId, 77);
  EXPECT_EQ(s_Net.hosted, std::vector<std::string>{"YsoldeLobbyGame 6|text of [CREATINGGAME]|text of [PLEASEWAIT]|0"});
  EXPECT_FALSE(cMessageBoxMenu::GetInstance()->m_Open);
  EXPECT_TRUE(Noted("cVictoryConditions::SetVictoryType 3"));
  EXPECT_TRUE(Noted("cSideSelection::OpenScreen 1 0"));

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
  EXPECT_EQ(s_InfoRead, (std::vector<std::string>{"Scenario\\MistyVale\\MistyVale.qsc", path}));
  EXPECT_EQ(cSideSelection::GetKeptSetup().checksum, kScenarioChecksum) << "the checksum is of the file that was read";
  EXPECT_TRUE(Noted("cSideSelection::OpenScreen 1 0"));
}

TEST_F(LobbyHostTest, AnUnreadableScenarioLeavesTheMenuWithoutButtonsAndWithoutABox) {
  // Neither folder has it; an unknown map name has no folder at all.
  for (const char* options : {kHost, "-LOBBY -HOST -LEVEL:\"Nowhere\" -PNAME:\"Ysolde\""}) {
    StartWith(options);
    EXPECT_TRUE(menu->m_Open) << options;
    EXPECT_FALSE(menu->FindWidget("butt_quit")->m_Visible) << options;
    EXPECT_FALSE(cMessageBoxMenu::HasInstance() && cMessageBoxMenu::GetInstance()->m_Open) << options;
    EXPECT_TRUE(s_Net.hosted.empty()) << options;
    for (const std::string& call : needs_calls()) EXPECT_NE(call.rfind("cSideSelection::OpenScreen", 0), 0u) << options;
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
    s_Net = FakeNetwork();
    s_Net.games = {{Game("YsoldeLobbyGameX", 0x10), 0},
                   {Game("ysoldelobbygame", 0x20), 0},
                   {Game("YsoldeLobbyGame", 0x30), 0},
                   {Game("YsoldeLobbyGame", 0x40), 1}};
    session->m_localPlayerId = 0x0A0B0C0D;
    pumps = 0;
    s_Net.onUpdate = [this] {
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
  EXPECT_EQ(session->m_settings.protocol, 3);
  EXPECT_EQ(session->m_settings.addressLength, 256);
  EXPECT_STREQ(session->m_settings.address, "10.0.0.5");
  EXPECT_STREQ(session->m_playerName.GetText(), "Brannoc");
  EXPECT_EQ(session->m_lobbyId, 12);
  EXPECT_TRUE(Noted("cSideSelection::SetHostFlag 0"));
  // Only the exact name counts, and only its first report.
  EXPECT_EQ(s_Net.connects, 1);
  EXPECT_EQ(s_Net.connectedGuid.bytes[0], 0x30);
  EXPECT_EQ(s_Net.connectedGuid.bytes[15], 0x3f);
  EXPECT_EQ(pumps, 2) << "the network is pumped until the player list is complete";

  ASSERT_EQ(s_Net.sent.size(), 1u);
  const SentMessage& sent = s_Net.sent[0];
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
         s_Net.games.clear();
         s_Net.onEnumerate = [] { AdvanceClock(kLobbyFindTimeout + 1); };
       },
       "[FAILEDTOJOINGAME]", "[GAMETIMEDOUT]", false},
      {"the connection fails", [](LobbyJoinTest*) { s_Net.connectResult = 0; }, "[FAILEDTOJOINGAME]",
       "[GAMEMAYBESTARTED]", true},
      {"the game has started",
       [](LobbyJoinTest*) { s_Net.onUpdate = [] { cMultiplayerManager::GetInstance()->m_gameAlreadyStarted = 1; }; },
       "[FAILEDTOJOINGAME]", "[GAMEMAYBESTARTED]", true},
      {"the versions differ", [](LobbyJoinTest*) { cMultiplayerManager::GetInstance()->m_versionMismatch = 1; },
       "[MISMATCH]", "[MISMATCH]", true},
      {"the player list never completes",
       [](LobbyJoinTest* test) {
         cMultiplayerManager::GetInstance()->m_localPlayerIndex = 1;
         s_Net.onUpdate = [test] {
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
    EXPECT_EQ(s_Net.connects, c.connects ? 1 : 0) << c.what;
    EXPECT_TRUE(s_Net.sent.empty()) << c.what;
  }
  // The last case waited its 5 seconds after the connection, pumping all the while.
  EXPECT_GE(pumps, 5);
  EXPECT_LE(pumps, 6);
}

TEST_F(LobbyJoinTest, TheErrorBoxsOkClosesEverythingAndQuitsWithCodeZero) {
  s_Net.connectResult = 0;
  StartWith(kJoin);
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  ASSERT_TRUE(box->m_Open);
  EXPECT_FALSE(QuitPosted()) << "nothing quits before the OK";

  box->OnClick(1, 0, 0);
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

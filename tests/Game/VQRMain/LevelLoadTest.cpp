// Loading a level end to end: a scenario file written by the scenario writer is loaded into a
// game and the editor; missing and damaged files end in the error and leave nothing behind.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../Session/EditorScenarioFixture.h"
#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/GameData/GameDataNeeds.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Map/StratMapNeeds.h"
#include "Game/Map/StratMap.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Session/LevelLoaderNeeds.h"
#include "Game/Session/cGameSide.h"
#include "Game/Session/cGameTimer.h"
#include "Game/Session/cScenarioLoader.h"
#include "Engine/ar3d/Sysar.h"
#include "Platform/win32/Win32Window.h"
#include "tests/Game/VQRMain/LevelTeardown.h"

namespace {

// The Lua globals that the scripting engine's double knows, with the calls made to them.
std::map<std::string, int> s_defined;
std::vector<std::string> s_called;

// A clock that moves 20 ms at every reading; the main loop's game clock reads it once a frame,
// and after the frames asked for a quit message ends the loop (a loop that would never end
// fails instead of hanging).
DWORD s_clockNow = 5000;
int s_clockReads = 0;
int s_clockReadLimit = 0;
DWORD SteppingClock() {
  s_clockNow += 20;
  if (++s_clockReads == s_clockReadLimit) PostQuitMessage(0);
  return s_clockNow;
}
std::vector<DWORD> s_sleeps;
void NoteSleep(DWORD ms) { s_sleeps.push_back(ms); }

class LevelLoadTest : public EditorScenarioFixture {
protected:
  void SetUp() override {
    EditorScenarioFixture::SetUp();
    // Above the water every loaded map's sectors start with.
    for (int16_t x = 0; x < kMapSize; ++x)
      for (int16_t y = 0; y < kMapSize; ++y) cMapSystem::GetInstance()->GetGrid(x, y)->m_height = 400;
    BuildScenario();
    ASSERT_EQ(cScenarioFile::SaveScenario("Vale.qsc"), kStoredOk);
    // Nothing of the level that wrote the file stays: the load builds its own.
    cEditorScenarioData::DestroyInstance();
    DestroyObjects();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    home = cwd;
    setenv("QUELMARCH_HOME", cwd, 1);
    orv = ORVMain::GetInstance();
    orv->m_runMode = ORVMain::MODE_FRONT_END;
    s_defined.clear();
    s_called.clear();
    g_LevelLoaderNeeds.isFunctionDefined = [](const char* name) { return s_defined.count(name) != 0; };
    g_LevelLoaderNeeds.callFunction = [](const char* name) { s_called.push_back(name); };
    g_LevelLoaderNeeds.clearGlobal = [](const char* name) { s_defined.erase(name); };
    hidden = cVorlCursor::GetHideCount();
    needs_trace(true);
  }
  void TearDown() override {
    needs_trace(false);
    g_LevelLoaderNeeds = LevelLoaderNeeds();
    cGameTimer::SetClock(nullptr);
    ORVMain::SetSleepForTesting(nullptr);
    CloseLevelAndItsScreens(orv);
    cDirectorySupport::DestroyInstance();
    unsetenv("QUELMARCH_HOME");
    EditorScenarioFixture::TearDown();
  }
  static size_t IndexOf(const std::string& call) {
    const std::vector<std::string>& calls = needs_calls();
    return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
  }
  static bool Called(const std::string& call) { return IndexOf(call) < needs_calls().size(); }
  // No level state: no map, no scenario data, no objects, run mode and flag reset.
  void ExpectNoLevel(const char* what) {
    EXPECT_EQ(orv->m_runMode, ORVMain::MODE_FRONT_END) << what;
    EXPECT_EQ(orv->m_levelActive, 0) << what;
    EXPECT_FALSE(cMapSystem::HasInstance() && cMapSystem::GetInstance()->m_initialised) << what;
    EXPECT_FALSE(cEditorScenarioData::HasInstance()) << what;
    EXPECT_FALSE(cActiveObjectInstanceManager::HasInstance() && CountObjects(KIND_BUILDING) != 0) << what;
    EXPECT_EQ(cVorlCursor::GetHideCount(), hidden) << what;
  }
  // The scenario where a skirmish start finds it, and the user folders the start stages it in.
  void StageForLaunch(const char* folder) {
    ASSERT_TRUE(cDirectorySupport::GetInstance()->Init(true));
    ASSERT_EQ(system(("mkdir -p '" + std::string(folder) + "/Vale' && cp Vale.qsc '" + folder + "/Vale/Vale.qsc'").c_str()), 0);
    win32::ClearPathCache();
  }
  // The failure box was asked for, with its way back to the menu (no framework draws it here).
  static bool BoxShown() {
    return cMessageBoxMenu::HasInstance() && cMessageBoxMenu::GetInstance()->m_Callback != nullptr &&
           cMessageBoxMenu::GetInstance()->m_ButtonMode == cMessageBoxMenu::kOneButton;
  }
  ORVMain* orv = nullptr;
  int16_t hidden = 0;
  std::string home;
};

TEST_F(LevelLoadTest, AScenarioLoadsInStepOrderIntoAPlayableGameAndStartsOnce) {
  s_defined = {{"OnLevelLoad", 1}, {"OnLevelStart", 1}};
  ASSERT_EQ(system("mkdir -p Assets/Scripts/Zones && echo '-- gate' > Assets/Scripts/Zones/gate.lua"), 0);
  win32::ClearPathCache();
  ASSERT_EQ(orv->LoadMainGame("Vale.qsc", 0), 0);
  EXPECT_EQ(orv->m_runMode, ORVMain::MODE_GAME);
  EXPECT_EQ(orv->m_levelActive, 1);
  EXPECT_TRUE(cMapSystem::GetInstance()->m_initialised);
  EXPECT_EQ(cMapSystem::GetInstance()->m_width, kMapSize);
  EXPECT_GT(CountObjects(KIND_BUILDING), 0) << "the buildings were made from their options";
  EXPECT_TRUE(cEditorScenarioData::HasInstance());
  EXPECT_TRUE(StratMap::GetInstance()->IsInitialized()) << "the mini-map is up for the game";
  EXPECT_EQ(cVorlCursor::GetHideCount(), hidden) << "the cursor is shown as often as it was hidden";
  EXPECT_EQ(s_called, (std::vector<std::string>{"OnLevelLoad", "OnLevelStart"}));
  EXPECT_TRUE(s_defined.empty()) << "both hooks are cleared after their one call";

  // Unload, pre-load, the file's set-up, post-load, then the scenario's own start-up.
  const size_t unload = IndexOf("cUnitDuelMatrix::DestroyInstance");
  const size_t preload = IndexOf("ScriptingEngine::Initialize");
  const size_t postload = IndexOf("cUnitDuelMatrix::Initialize");
  const size_t ai = IndexOf("SideManager::CreateAIPlayers");
  const size_t startup = IndexOf("SideManager::StartDemonSides");
  EXPECT_LT(unload, preload);
  EXPECT_LT(preload, postload);
  EXPECT_LT(postload, ai);
  EXPECT_LT(ai, startup);
  EXPECT_LT(startup, needs_calls().size());
  // The statistics start empty before anything of the level is read and their clocks start with
  // the level; the missile types are read with the particles, ahead of the loader; the selection
  // manager is set up once the level stands.
  const size_t statistics = IndexOf("cStatisticsManager::Reset");
  EXPECT_LT(unload, statistics);
  EXPECT_LT(statistics, preload);
  EXPECT_LT(startup, IndexOf("cStatisticsManager::RestartClocks"));
  EXPECT_LT(startup, IndexOf("cStatisticsManager::RefreshRaceFlags"));
  EXPECT_LT(IndexOf("cStatisticsManager::RefreshRaceFlags"), needs_calls().size());
  EXPECT_LT(IndexOf("cMissileManager::LoadAll"), IndexOf("cParticleRenderer::Preload SwirlingSparkle.xml"));
  EXPECT_LT(ai, IndexOf("cSelectionManager::StartLevel"));
  EXPECT_LT(IndexOf("cSelectionManager::StartLevel"), startup);
  // The zone scripts are read at the end of the pre-load, once the scripting engine is up.
  size_t zone = needs_calls().size();
  for (size_t i = 0; i < needs_calls().size(); ++i)
    if (needs_calls()[i].rfind("ScriptingEngine::LoadScript ", 0) == 0 &&
        needs_calls()[i].find("gate.lua") != std::string::npos)
      zone = i;
  EXPECT_LT(preload, zone);
  EXPECT_LT(zone, postload);

  // The level's particle files are read ahead, in their order, before the loader runs.
  std::vector<std::string> preloaded;
  for (const std::string& call : needs_calls())
    if (call.rfind("cParticleRenderer::Preload ", 0) == 0) preloaded.push_back(call.substr(27));
  ASSERT_EQ(preloaded.size(), 16u);
  EXPECT_EQ(preloaded.front(), "SwirlingSparkle.xml");
  EXPECT_EQ(preloaded[2], "Blood1.xml");
  EXPECT_EQ(preloaded.back(), "Demonised.xml");
  EXPECT_LT(IndexOf("cParticleRenderer::Preload Demonised.xml"), unload);
  // The post-load diagnostic starts with the machine's header.
  EXPECT_FALSE(ReadWholeFile((home + "/data/Debug Logs/mirl1.txt").c_str()).empty());

  // The game closes to nothing.
  orv->ActualCloseMainGame(false);
  ExpectNoLevel("closed game");
}

TEST_F(LevelLoadTest, TheLoadedLevelRunsMainLoopFramesInGameMode) {
  ASSERT_EQ(orv->LoadMainGame("Vale.qsc", 0), 0);
  const int buildings = CountObjects(KIND_BUILDING);
  cGameTimer::SetClock(&SteppingClock);
  cGameTimer::GetInstance()->Resync();
  cGameTimer::GetInstance()->HouseKeep();
  const int32_t startTime = cGameTimer::GetInstance()->m_total;
  const uint32_t startFrames = sys.frame_count;
  MSG drain;
  while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
  }
  orv->m_windowActive = 1;
  sys.is_active = 1;
  s_sleeps.clear();
  ORVMain::SetSleepForTesting(&NoteSleep);
  s_clockReads = 0;
  s_clockReadLimit = 30;
  orv->MainLoop();

  EXPECT_EQ(orv->m_runMode, ORVMain::MODE_GAME) << "no request left the game";
  EXPECT_EQ(orv->m_levelActive, 1);
  EXPECT_GE(s_sleeps.size(), 29u) << "every pass ran a frame and ended in the zero sleep";
  EXPECT_TRUE(std::all_of(s_sleeps.begin(), s_sleeps.end(), [](DWORD ms) { return ms == 0; }));
  EXPECT_GT(sys.frame_count, startFrames + 28) << "the engine drew the level's frames";
  // 29 frames of 20 ms at normal speed.
  EXPECT_GE(cGameTimer::GetInstance()->m_total - startTime, 29 * 20);
  EXPECT_TRUE(cMapSystem::GetInstance()->m_initialised);
  EXPECT_EQ(CountObjects(KIND_BUILDING), buildings) << "the frames kept the level as it was";
}

TEST_F(LevelLoadTest, ASavedGameNeverRunsTheStartHook) {
  s_defined = {{"OnLevelStart", 1}};
  cScenarioLoader::GetInstance()->m_loadKind = 1;
  orv->LoadMainGame("Vale.sav", 0);
  EXPECT_TRUE(s_called.empty());
  EXPECT_EQ(s_defined.count("OnLevelStart"), 1u);
}

TEST_F(LevelLoadTest, MissingOrDamagedFilesGiveTheErrorAndLeaveNoLevel) {
  {
    std::ifstream in("Vale.qsc", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream("Cut.qsc", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream("Junk.qsc", std::ios::binary) << "not a scenario at all";
  }
  {
    // A well-formed stream whose body stops inside the map.
    cCompressedFile file;
    ASSERT_TRUE(file.Open("Short.qsc", kFileWrite));
    const uint8_t body[] = {91, 0, 0, 0, 1, 2, 3};
    file.Write(body, sizeof body);
    ASSERT_TRUE(file.Close());
  }
  win32::ClearPathCache();
  for (const char* path : {"Nowhere.qsc", "Cut.qsc", "Junk.qsc", "Short.qsc"}) {
    s_defined = {{"OnLevelStart", 1}};
    EXPECT_NE(orv->LoadMainGame(path, 0), 0) << path;
    ExpectNoLevel(path);
    EXPECT_TRUE(s_called.empty()) << path;
  }
  // The editor too, and by a name that would leave the scenario folders.
  for (const char* name : {"Nowhere", "..\\Vale", "/tmp/Vale"}) {
    EXPECT_NE(orv->LoadEditor(name), 0) << name;
    ExpectNoLevel(name);
  }
}

TEST_F(LevelLoadTest, TransferredScriptsRunOnlyInTheSandbox) {
  ASSERT_TRUE(cDirectorySupport::GetInstance()->Init(true));
  const std::string temp = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kTemp)->GetText();
  std::ofstream(win32::ResolvePath((temp + "Host.lua").c_str()).c_str()) << "os.execute('x')";
  win32::ClearPathCache();
  ASSERT_EQ(orv->LoadMainGame("Vale.qsc", 0), 0);
  EXPECT_TRUE(Called("ScriptingEngine::LoadSandboxedScript " + temp + "Host.lua"));
  for (const std::string& call : needs_calls()) EXPECT_NE(call.rfind("ScriptingEngine::LoadScript " + temp, 0), 0u) << call;
}

// The session does no network work inside the loader's frames; it works again once the load
// has ended, however it ended.
bool s_suspendedInLoad = false;
void NoteSuspended(const std::string& call) {
  if (call == "ScriptingEngine::Initialize") s_suspendedInLoad = cDirectPlayPeer::GetInstance()->IsNetworkWorkSuspended();
}

TEST_F(LevelLoadTest, NetworkWorkWaitsWhileALevelLoads) {
  cConnectionSettings local;
  local.protocol = 2;
  ASSERT_EQ(cMultiplayerManager::GetInstance()->Initialize(&local, true), 0);
  ASSERT_TRUE(cMultiplayerManager::GetInstance()->Host("Single", 1));
  needs_call_observer = &NoteSuspended;
  for (const char* path : {"Vale.qsc", "Nowhere.qsc"}) {
    s_suspendedInLoad = false;
    orv->LoadMainGame(path, 0);
    EXPECT_TRUE(s_suspendedInLoad) << path;
    EXPECT_FALSE(cDirectPlayPeer::GetInstance()->IsNetworkWorkSuspended()) << path;
    if (orv->m_runMode == ORVMain::MODE_GAME) orv->ActualCloseMainGame(false);
  }
  needs_call_observer = nullptr;
  cMultiplayerManager::DestroyInstance();
  cDirectPlayPeer::DestroyInstance();
}

TEST_F(LevelLoadTest, ClosingLeavesTheSessionOnlyForANetworkGame) {
  for (const uint8_t network : {0, 1}) {
    cMultiplayerManager* session = cMultiplayerManager::GetInstance();
    cConnectionSettings local;
    local.protocol = 2;
    ASSERT_EQ(session->Initialize(&local, true), 0);
    ASSERT_TRUE(session->Host("Single", 1));
    ASSERT_EQ(orv->LoadMainGame("Vale.qsc", 0), 0);
    orv->m_multiplayerGame = network;
    orv->ActualCloseMainGame(false);
    EXPECT_EQ(orv->m_multiplayerGame, 0);
    ExpectNoLevel("closed game");
    // The session carries out a disconnect at its next pump.
    cDirectPlayPeer::GetInstance()->Poll(true);
    EXPECT_EQ(cDirectPlayPeer::GetInstance()->IsLocalSession(), network == 0) << int(network);
    cMultiplayerManager::DestroyInstance();
    cDirectPlayPeer::DestroyInstance();
  }
}

TEST_F(LevelLoadTest, ARestartLaunchesTheSameScenarioAgainOrSaysWhyNot) {
  StageForLaunch("Scenario");
  orv->m_scenarioName.Assign("Vale");
  orv->LaunchScenario();
  ASSERT_EQ(orv->m_runMode, ORVMain::MODE_GAME);
  // The end-of-game screen's restart: the game closes keeping the editor data, then starts over.
  orv->ActualCloseMainGame(true);
  EXPECT_TRUE(cEditorScenarioData::HasInstance());
  needs_calls_clear();
  orv->RestartScenario();
  EXPECT_EQ(orv->m_runMode, ORVMain::MODE_GAME);
  EXPECT_EQ(orv->m_levelActive, 1);
  EXPECT_GT(CountObjects(KIND_BUILDING), 0);
  EXPECT_FALSE(BoxShown());
  orv->ActualCloseMainGame(false);
  cMessageBoxMenu::DestroyInstance();

  // A scenario that has gone since: the player is told, and no level is left.
  orv->m_scenarioName.Assign("Gone");
  orv->RestartScenario();
  EXPECT_TRUE(BoxShown());
  ExpectNoLevel("restart of a missing scenario");
}

// A skirmish start writes the side selection's rows into the game's sides; the launch and the
// load keep them as they were chosen.
TEST_F(LevelLoadTest, TheSidesChosenBeforeALaunchAreTheLevelsSides) {
  StageForLaunch("Scenario");
  cSideSelection* screen = cSideSelection::GetInstance();
  for (int side = 0; side < cSideSelection::kRows; ++side) {
    SideRow& row = screen->m_Rows[side];
    row.side = int16_t(side);
    row.controller = SideRow::kClosed;
    row.race = SideRow::kNoRace;
  }
  SideRow& player = screen->m_Rows[0];
  player.controller = SideRow::kHuman;
  player.race = SideRow::kMortal;
  player.colour = 2;
  player.team = 0;
  SetSideRowName(&player, "Ysolde");
  SideRow& computer = screen->m_Rows[1];
  computer.controller = SideRow::kComputer;
  computer.race = SideRow::kDemon;
  computer.computerLevel = 3;
  computer.colour = 6;
  computer.team = 1;
  screen->ApplySidesToScenario();

  orv->m_scenarioName.Assign("Vale");
  orv->LaunchScenario();
  ASSERT_EQ(orv->m_runMode, ORVMain::MODE_GAME);
  const cGameScenarioData* game = cGameScenarioData::GetInstance();
  const cGameSide* human = game->GetGameSide(0);
  const cGameSide* ai = game->GetGameSide(1);
  ASSERT_TRUE(human && ai);
  EXPECT_EQ(human->m_controller, cSide::kHuman);
  EXPECT_EQ(human->m_colour, 2);
  EXPECT_STREQ(human->m_name.GetText(), "Ysolde");
  EXPECT_EQ(ai->m_controller, cSide::kComputer);
  EXPECT_EQ(ai->m_race, cSide::kDemon);
  EXPECT_EQ(ai->m_aiLevel, 3);
  EXPECT_EQ(ai->m_colour, 6);
  EXPECT_EQ(ai->m_team, 1);
  for (int16_t closed = 2; closed < cSideSelection::kRows; ++closed) EXPECT_EQ(game->GetGameSide(closed), nullptr) << closed;
}

// The game input handler knows whether the player leads a mortal side, from the side chosen.
TEST_F(LevelLoadTest, TheInputHandlerKnowsWhetherThePlayerIsMortal) {
  StageForLaunch("Scenario");
  // A machine that plays no side (-1) has no mortal side either.
  const struct {
    int16_t race, localSide;
    uint8_t mortal;
  } cases[] = {{SideRow::kMortal, 0, 1}, {SideRow::kDemon, 0, 0}, {SideRow::kMortal, -1, 0}};
  for (const auto& c : cases) {
    cSideSelection* screen = cSideSelection::GetInstance();
    for (int side = 0; side < cSideSelection::kRows; ++side) {
      SideRow& row = screen->m_Rows[side];
      row.side = int16_t(side);
      row.controller = SideRow::kClosed;
      row.race = SideRow::kNoRace;
    }
    screen->m_Rows[0].controller = SideRow::kHuman;
    screen->m_Rows[0].race = c.race;
    screen->m_Rows[1].controller = SideRow::kComputer;
    screen->m_Rows[1].race = c.race == SideRow::kMortal ? SideRow::kDemon : SideRow::kMortal;
    screen->ApplySidesToScenario();
    cGameScenarioData::GetInstance()->m_localSide = c.localSide;
    orv->m_scenarioName.Assign("Vale");
    orv->LaunchScenario();
    ASSERT_EQ(orv->m_runMode, ORVMain::MODE_GAME) << c.race << " " << c.localSide;
    EXPECT_EQ(cGameInputHandler::GetInstance()->m_mortalSide, c.mortal) << c.race << " " << c.localSide;
    orv->ActualCloseMainGame(false);
  }
}

TEST_F(LevelLoadTest, ACampaignEpisodeSeatsThePlayerOnSideZeroAndTheComputerElsewhere) {
  StageForLaunch("Assets/Campaign");
  g_LevelLoaderNeeds.campaignEpisodePath = [] { return std::string("Assets\\Campaign\\Vale\\Vale.qsc"); };
  orv->StartCampaignGame();
  ASSERT_EQ(orv->m_runMode, ORVMain::MODE_GAME);
  EXPECT_FALSE(BoxShown());
  EXPECT_GT(CountObjects(KIND_BUILDING), 0);
  const cGameScenarioData* game = cGameScenarioData::GetInstance();
  EXPECT_EQ(game->m_localSide, 0);
  EXPECT_EQ(game->m_startSideCount, game->m_sideCount);
  const cGameSide* player = game->GetGameSide(0);
  const cGameSide* computer = game->GetGameSide(1);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(computer, nullptr);
  EXPECT_STREQ(player->m_name.GetText(), "Campaign");
  EXPECT_EQ(player->m_controller, cSide::kHuman);
  EXPECT_STREQ(computer->m_name.GetText(), "AI");
  EXPECT_EQ(computer->m_controller, cSide::kComputer);
  EXPECT_EQ(computer->m_playerId, -1);
  EXPECT_EQ(computer->m_race, cSide::kDemon) << "the race comes from the episode's own side";
  EXPECT_TRUE(cDirectPlayPeer::GetInstance()->IsLocalSession()) << "a one-player session of its own";
  orv->ActualCloseMainGame(false);

  // No episode known, or one whose name would leave its folder: told, and nothing loads.
  for (const char* path : {"", "Assets\\Campaign\\..\\Vale.qsc"}) {
    static std::string s_path;
    s_path = path;
    g_LevelLoaderNeeds.campaignEpisodePath = [] { return s_path; };
    cMessageBoxMenu::DestroyInstance();
    orv->StartCampaignGame();
    EXPECT_TRUE(BoxShown()) << path;
    ExpectNoLevel(path);
  }
}

TEST_F(LevelLoadTest, ScenarioStemsStayInTheirFolder) {
  for (const char* stem : {"Vale", "Two Rivers", "v1.2"}) EXPECT_TRUE(cScenarioLoader::IsSafeScenarioStem(stem)) << stem;
  for (const char* stem : {"", "..", "../x", "a\\b", "a/b", "/etc/x", "C:x", "..\\..\\x"})
    EXPECT_FALSE(cScenarioLoader::IsSafeScenarioStem(stem)) << stem;
  EXPECT_FALSE(cScenarioLoader::IsSafeScenarioStem(nullptr));
}

TEST_F(LevelLoadTest, TheEditorLoadsTheSameFileWithEditorBuildings) {
  ASSERT_EQ(system("mkdir -p Scenario/Vale && cp Vale.qsc Scenario/Vale/Vale.qsc"), 0);
  win32::ClearPathCache();
  ASSERT_EQ(orv->LoadEditor("Vale"), 0);
  EXPECT_EQ(orv->m_runMode, ORVMain::MODE_EDITOR);
  EXPECT_TRUE(cMapSystem::GetInstance()->m_initialised);
  EXPECT_GT(CountObjects(KIND_BUILDING), 0);
  EXPECT_FALSE(Called("cUnitDuelMatrix::Initialize")) << "no game steps in the editor";
  EXPECT_TRUE(s_called.empty());
  // The editor's own particle files.
  EXPECT_TRUE(Called("cParticleRenderer::Preload Blood1.xml"));
  EXPECT_FALSE(Called("cParticleRenderer::Preload Sandstorm.xml"));
  orv->CloseEditor();
  ExpectNoLevel("closed editor");
}

}  // namespace

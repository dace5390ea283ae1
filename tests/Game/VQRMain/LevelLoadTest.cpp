// Loading a level end to end: a scenario file written by the scenario writer is loaded into a
// game and the editor; missing and damaged files end in the error and leave nothing behind.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/Game/Scenario/EditorScenarioFixture.h"
#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cKeyManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/Globals.h"
#include "Engine/LightSys.h"
#include "Engine/ar3d/DayClock.h"
#include "Engine/ar3d/Sysar.h"
#include "Platform/win32/Win32Window.h"
#include "tests/Game/VQRMain/LevelTeardown.h"
#include "tests/Game/VQRMain/SteppingClock.h"

namespace QM_FILE_LOCAL {

// Every row of the side selection closed, ready for the case's own sides.
void CloseEveryRow(cSideSelection* screen) {
  for (int side = 0; side < cSideSelection::kRows; ++side) {
    SideRow& row = screen->m_Rows[side];
    row.side = int16_t(side);
    row.controller = SideRow::kClosed;
    row.race = SideRow::kNoRace;
  }
}

std::vector<DWORD> s_sleeps;
void NoteSleep(DWORD ms) { s_sleeps.push_back(ms); }

class LevelLoadTest : public EditorScenarioFixture {
protected:
  void SetUp() override {
    EditorScenarioFixture::SetUp();
    SaveValeForLoading();
    if (HasFatalFailure()) return;
    orv = FrontEndHere(&home);
    ASSERT_NE(orv, nullptr);
    hidden = cVorlCursor::GetHideCount();
  }
  void TearDown() override {
    cGameTimer::SetClock(nullptr);
    ORVMain::SetSleepForTesting(nullptr);
    CloseLevelAndItsScreens(orv);
    cDirectorySupport::DestroyInstance();
    unsetenv("QUELMARCH_HOME");
    EditorScenarioFixture::TearDown();
  }
  // No level state: no map, no scenario data, no objects, run mode and flag reset.
  void ExpectNoLevel(const char* what) {
    EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_FRONT_END) << what;
    EXPECT_EQ(orv->m_levelActive, 0) << what;
    EXPECT_FALSE(cMapSystem::HasInstance() && cMapSystem::GetInstance()->m_initialised) << what;
    EXPECT_FALSE(cEditorScenarioData::HasInstance()) << what;
    EXPECT_FALSE(cActiveObjectInstanceManager::HasInstance() && CountObjects(KIND_BUILDING) != 0) << what;
    EXPECT_EQ(cVorlCursor::GetHideCount(), hidden) << what;
  }
  // The scenario where a skirmish start finds it, and the user folders the start stages it in.
  void StageForLaunch(const char* folder) {
    ASSERT_TRUE(cDirectorySupport::GetInstance()->Init(true));
    ASSERT_EQ(
        system(("mkdir -p '" + std::string(folder) + "/Vale' && cp Vale.qsc '" + folder + "/Vale/Vale.qsc'").c_str()),
        0);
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

// Each text found after the one before it; the first one missing or out of order, else empty.
std::string FirstMissing(const std::string& text, const std::vector<std::string>& wanted) {
  size_t at = 0;
  for (const std::string& line : wanted) {
    const size_t found = text.find(line, at);
    if (found == std::string::npos) return line;
    at = found + line.size();
  }
  return "";
}

TEST_F(LevelLoadTest, AScenarioLoadsIntoAPlayableGame) {
  ASSERT_EQ(orv->LoadMainGame("Vale.qsc", StoredFile::kScenario), 0);
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
  EXPECT_EQ(orv->m_levelActive, 1);
  EXPECT_TRUE(cMapSystem::GetInstance()->m_initialised);
  EXPECT_EQ(cMapSystem::GetInstance()->m_width, kMapSize);
  EXPECT_GT(CountObjects(KIND_BUILDING), 0) << "the buildings were made from their options";
  EXPECT_TRUE(cEditorScenarioData::HasInstance());
  EXPECT_TRUE(StratMap::GetInstance()->IsInitialized()) << "the mini-map is up for the game";
  EXPECT_EQ(cVorlCursor::GetHideCount(), hidden) << "the cursor is shown as often as it was hidden";
  // The post-load diagnostic starts with the machine's header.
  EXPECT_FALSE(ReadWholeFile((home + "/data/Debug Logs/mirl1.txt").c_str()).empty());
  // Each step of the load timed, the file's sections among them.
  const std::string level = ReadWholeFile((home + "/data/Debug Logs/time_stamp.txt").c_str());
  EXPECT_EQ(FirstMissing(level, {"Completed PreLoadSetup - Time: ", "Completed LoadScenarioInfo - Time: ",
                                 "Completed LoadArmies - Time: ", "Completed Load - Time: ",
                                 "Completed LoadMap - Time: ", "Completed PostLoadSetup - Time: "}),
            "")
      << level;
  const std::string map = ReadWholeFile((home + "/data/Debug Logs/load_map_time_stamp.txt").c_str());
  EXPECT_EQ(FirstMissing(map, {"Completed Load - Time: ", "Completed cFeatureInstanceManager::Load - Time: ",
                               "Completed cTerrainParticleInstanceManager::Initialize - Time: ",
                               "Completed cTerrainParticleInstanceManager::Load - Time: ",
                               "Completed cFlagInstanceManager::Load - Time: ", "Completed SetupGameBuildings - Time: ",
                               "Completed PreProcessCoverAndElevation::Load - Time: ",
                               "Completed cCameraTransparencyManager::Initialize - Time: "}),
            "")
      << map;

  // The game closes to nothing.
  orv->ActualCloseMainGame(false);
  ExpectNoLevel("closed game");
}

TEST_F(LevelLoadTest, TheLoadedLevelRunsMainLoopFramesInGameMode) {
  ASSERT_EQ(orv->LoadMainGame("Vale.qsc", StoredFile::kScenario), 0);
  const int buildings = CountObjects(KIND_BUILDING);
  cGameTimer::SetClock(&SteppingClock::Read);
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
  SteppingClock::EndAfter(30);
  orv->MainLoop();

  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME) << "no request left the game";
  // The day goes on with the frames: 10 more frames of 20 ms of game time move it by at least
  // 10 x 20 x 24 / 60000 minutes (the first also takes the game time since the engine's last
  // reading), and the sky's light follows the clock.
  // The engine's clock follows the game's through the globals' hooks, at the speed its start-up
  // sets.
  cGameGlobals::Create();
  const float scale = sys.time_scale;
  sys.time_scale = 1.0f;
  const float dayBefore = day_clock.time;
  orv->m_quit = 0;
  SteppingClock::EndAfter(11);
  orv->MainLoop();
  EXPECT_GE(day_clock.time - dayBefore, 10 * 20 * 24 / 60000.0f - 1e-4f);
  EXPECT_FLOAT_EQ(light_sys.last_time, day_clock.time);
  sys.time_scale = scale;
  cGameGlobals::Destroy();
  EXPECT_EQ(orv->m_levelActive, 1);
  EXPECT_GE(s_sleeps.size(), 29u) << "every pass ran a frame and ended in the zero sleep";
  EXPECT_TRUE(std::all_of(s_sleeps.begin(), s_sleeps.end(), [](DWORD ms) { return ms == 0; }));
  EXPECT_GT(sys.frame_count, startFrames + 28) << "the engine drew the level's frames";
  // 29 frames of 20 ms at normal speed.
  EXPECT_GE(cGameTimer::GetInstance()->m_total - startTime, 29 * 20);
  EXPECT_TRUE(cMapSystem::GetInstance()->m_initialised);
  EXPECT_EQ(CountObjects(KIND_BUILDING), buildings) << "the frames kept the level as it was";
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
    EXPECT_NE(orv->LoadMainGame(path, StoredFile::kScenario), 0) << path;
    ExpectNoLevel(path);
  }
  // The editor too, and by a name that would leave the scenario folders.
  for (const char* name : {"Nowhere", "..\\Vale", "/tmp/Vale"}) {
    EXPECT_NE(orv->LoadEditor(name), 0) << name;
    ExpectNoLevel(name);
  }
}

// The session does no network work inside the loader's frames; it works again once the load
// has ended, however it ended. The game clock is read inside the load; each reading notes
// whether the work was held then.
bool s_suspendedInLoad = false;
DWORD NoteSuspendedClock() {
  if (cDirectPlayPeer::GetInstance()->IsNetworkWorkSuspended()) s_suspendedInLoad = true;
  return 5000;
}

TEST_F(LevelLoadTest, NetworkWorkWaitsWhileALevelLoads) {
  cConnectionSettings local;
  local.protocol = 2;
  ASSERT_EQ(cMultiplayerManager::GetInstance()->Initialize(&local, true), 0);
  ASSERT_TRUE(cMultiplayerManager::GetInstance()->Host("Single", 1));
  cGameTimer::SetClock(&NoteSuspendedClock);
  for (const char* path : {"Vale.qsc", "Nowhere.qsc"}) {
    s_suspendedInLoad = false;
    orv->LoadMainGame(path, StoredFile::kScenario);
    EXPECT_TRUE(s_suspendedInLoad) << path;
    EXPECT_FALSE(cDirectPlayPeer::GetInstance()->IsNetworkWorkSuspended()) << path;
    if (cGameMode::Get().GetRunMode() == ORVMain::MODE_GAME) orv->ActualCloseMainGame(false);
  }
  cGameTimer::SetClock(nullptr);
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
    ASSERT_EQ(orv->LoadMainGame("Vale.qsc", StoredFile::kScenario), 0);
    cGameMode::SetRole(network ? cGameMode::ROLE_HOST : cGameMode::ROLE_SINGLE);
    orv->ActualCloseMainGame(false);
    EXPECT_FALSE(cGameMode::Get().IsMultiplayer());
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
  ASSERT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
  // The end-of-game screen's restart: the game closes keeping the editor data, then starts over.
  orv->ActualCloseMainGame(true);
  EXPECT_TRUE(cEditorScenarioData::HasInstance());
  orv->RestartScenario();
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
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
  ASSERT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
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
  for (int16_t closed = 2; closed < cSideSelection::kRows; ++closed)
    EXPECT_EQ(game->GetGameSide(closed), nullptr) << closed;
}

// A launch leaves the mode the game reads: a running single-player game played from the side
// chosen. The simulation takes the local side from it: the player's objects are run on this
// machine, another player's are not. The close returns to the front end.
TEST_F(LevelLoadTest, ALaunchSetsTheGameModeTheSimulationReads) {
  StageForLaunch("Scenario");
  cSideSelection* screen = cSideSelection::GetInstance();
  CloseEveryRow(screen);
  for (int row : {0, 1}) {
    screen->m_Rows[row].controller = SideRow::kHuman;
    screen->m_Rows[row].race = SideRow::kMortal;
  }
  screen->ApplySidesToScenario();
  cGameScenarioData::GetInstance()->m_localSide = 1;
  orv->m_scenarioName.Assign("Vale");
  orv->LaunchScenario();
  const cGameMode& mode = cGameMode::Get();
  ASSERT_TRUE(mode.IsRunningGame());
  EXPECT_EQ(mode.GetRole(), cGameMode::ROLE_SINGLE);
  EXPECT_EQ(mode.GetLocalSide(), 1);
  cMapObjectActiveInstance* building = FirstObject(KIND_BUILDING);
  ASSERT_NE(building, nullptr);
  const struct {
    int16_t side;
    bool here;
  } cases[] = {{1, true}, {0, false}};
  for (const auto& c : cases) {
    building->m_side = c.side;
    EXPECT_EQ(building->IsLocallyControlled(), c.here) << c.side;
  }
  orv->ActualCloseMainGame(false);
  EXPECT_TRUE(mode.IsFrontEnd());
  EXPECT_EQ(mode.GetLocalSide(), -1);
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
    CloseEveryRow(screen);
    screen->m_Rows[0].controller = SideRow::kHuman;
    screen->m_Rows[0].race = c.race;
    screen->m_Rows[1].controller = SideRow::kComputer;
    screen->m_Rows[1].race = c.race == SideRow::kMortal ? SideRow::kDemon : SideRow::kMortal;
    screen->ApplySidesToScenario();
    cGameScenarioData::GetInstance()->m_localSide = c.localSide;
    orv->m_scenarioName.Assign("Vale");
    orv->LaunchScenario();
    ASSERT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME) << c.race << " " << c.localSide;
    EXPECT_EQ(cGameInputHandler::GetInstance()->m_mortalSide, c.mortal) << c.race << " " << c.localSide;
    orv->ActualCloseMainGame(false);
  }
}

// A player who leads the demon realm plays it everywhere the side's race counts: the statistics'
// demon flag from the side's race, the key bindings read for the game, and the resources the
// side pays with.
TEST_F(LevelLoadTest, ADemonPlayerGetsTheDemonBindingsAndPaysAsADemon) {
  StageForLaunch("Scenario");
  ASSERT_EQ(system("mkdir -p Assets"), 0);
  std::ofstream("Assets/Keys.xml") << "<Keys>\n"
                                      "  <Key char=\"F5\" type=\"army\" name=\"mortal\" race=\"0\"/>\n"
                                      "  <Key char=\"F5\" type=\"army\" name=\"demon\" race=\"1\"/>\n"
                                      "</Keys>\n";
  win32::ClearPathCache();
  for (const int16_t race : {SideRow::kDemon, SideRow::kMortal}) {
    const bool demon = race == SideRow::kDemon;
    SCOPED_TRACE(demon ? "demon" : "mortal");
    cSideSelection* screen = cSideSelection::GetInstance();
    CloseEveryRow(screen);
    screen->m_Rows[0].controller = SideRow::kHuman;
    screen->m_Rows[0].race = race;
    screen->m_Rows[1].controller = SideRow::kComputer;
    screen->m_Rows[1].race = demon ? SideRow::kMortal : SideRow::kDemon;
    screen->ApplySidesToScenario();
    cGameScenarioData::GetInstance()->m_localSide = 0;
    orv->m_scenarioName.Assign("Vale");
    orv->LaunchScenario();
    ASSERT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
    EXPECT_EQ(cStatisticsManager::IsDemonSide(0), demon);
    EXPECT_EQ(cStatisticsManager::IsDemonSide(1), !demon);
    cKeyManager::DestroyInstance();
    EXPECT_STREQ(cKeyManager::GetInstance()->GetBindingName(314), demon ? "demon" : "mortal");
    // Blood is a demon's money: a demon side without it cannot pay, a mortal side never pays it.
    EXPECT_EQ(cGameScenarioData::GetInstance()->GetGameSide(0)->m_resources.CanAfford(
                  cResourceAmounts(0, 0, 0, 1000000.0f, 0, 0)),
              !demon);
    cKeyManager::DestroyInstance();
    orv->ActualCloseMainGame(false);
  }
}

TEST_F(LevelLoadTest, ACampaignGameWithoutAKnownEpisodeSaysSoAndLoadsNothing) {
  StageForLaunch("Assets/Campaign");
  cMessageBoxMenu::DestroyInstance();
  orv->StartCampaignGame();
  EXPECT_TRUE(BoxShown());
  ExpectNoLevel("no episode");
}

TEST_F(LevelLoadTest, ScenarioStemsStayInTheirFolder) {
  for (const char* stem : {"Vale", "Two Rivers", "v1.2"})
    EXPECT_TRUE(cScenarioLoader::IsSafeScenarioStem(stem)) << stem;
  for (const char* stem : {"", "..", "../x", "a\\b", "a/b", "/etc/x", "C:x", "..\\..\\x"})
    EXPECT_FALSE(cScenarioLoader::IsSafeScenarioStem(stem)) << stem;
  EXPECT_FALSE(cScenarioLoader::IsSafeScenarioStem(nullptr));
}

TEST_F(LevelLoadTest, TheEditorLoadsTheSameFileWithEditorBuildings) {
  ASSERT_EQ(system("mkdir -p Scenario/Vale && cp Vale.qsc Scenario/Vale/Vale.qsc"), 0);
  win32::ClearPathCache();
  ASSERT_EQ(orv->LoadEditor("Vale"), 0);
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_EDITOR);
  EXPECT_TRUE(cMapSystem::GetInstance()->m_initialised);
  EXPECT_GT(CountObjects(KIND_BUILDING), 0);
  orv->CloseEditor();
  ExpectNoLevel("closed editor");
}

}  // namespace QM_FILE_LOCAL

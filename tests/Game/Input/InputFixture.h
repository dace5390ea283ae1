// The input tests: a scratch folder that is the working and user folder, the program's global
// objects (for the start-up log), the application object in the mode a test gives, a clock the
// test moves by hand, and every singleton the handlers touch gone again after each test.
#pragma once

#include <optional>

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Game/FrontEnd/cMainMenu.h"
#include "Game/TestLevel.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Input/cKeyManager.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cVictoryConditions.h"

class InputFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Enter());
    cGameGlobals::Create();
    s_now = 100000;
    cInputHandler::SetClockForTesting(&Clock);
    CheatLevel = 0;
  }
  void TearDown() override {
    // The level closes as the program closes it: the game is left before its managers go.
    cGameMode::Reset();
    cInputHandler::SetClockForTesting(nullptr);
    cInputHandler::SetSegmentSourceForTesting(nullptr);
    cInputHandler::DestroyHandlers();
    cKeyManager::DestroyInstance();
    cGameSettings::DestroyInstance();
    // The settings hold keys of this test's registry store, which goes with its folder: a later
    // test would find them open on keys that are no more, and its settings stored nowhere.
    cVideoSettings::DestroyInstance();
    level_.reset();
    cUtility::DestroyInstance();
    cScenarioLoader::DestroyInstance();
    ORVMain::DestroyInstance();
    cGameGlobals::Destroy();
    CheatLevel = 0;
    EXPECT_TRUE(temp_.Leave());
  }

  static void SetMode(int32_t mode) { cGameMode::SetRunMode(mode); }
  // The game handler in a running game, with the managers the game's level is made with.
  cInputHandler* GameHandler() {
    SetMode(ORVMain::MODE_GAME);
    if (!level_) level_.emplace();
    return cInputHandler::GetCurrent();
  }
  static DWORD Clock() { return s_now; }
  static inline DWORD s_now = 0;

  std::string StartupLog() const {
    std::ifstream in(temp_.Path() + "/data/Quelmarch/Startup.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempFolder temp_;
  std::optional<TestLevel> level_;
};

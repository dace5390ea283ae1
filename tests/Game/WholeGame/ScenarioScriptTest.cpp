// A scenario's event scripts in the whole game: the transfer carries them into "temp" with the
// scenario, the loader runs them there and calls OnLevelLoad, and the new game calls
// OnLevelStart; a script that never ends is stopped and the level plays all the same.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/WholeGame/GameDriver.h"
#include "WholeFile.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

std::string ScriptLog() { return ReadWholeFile(ScriptingEngine::GetInstance()->GetLogPath()); }

TEST(ScenarioScripts, TwinFordsRunsItsScriptFromTempAndCallsItsLevelFunctions) {
  GameDriver game;
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  const std::string log = ScriptLog();
  // The script ran from the transfer folder, not from the scenario's own.
  const size_t loading = log.find("Loading Script: ");
  const size_t script = log.find("TwinFords.lua\n", loading);
  ASSERT_NE(script, std::string::npos) << log;
  const size_t lineStart = log.rfind("Loading Script: ", script);
  EXPECT_NE(log.substr(lineStart, script - lineStart).find("temp"), std::string::npos) << log;
  const size_t load = log.find("\tTwin Fords: the two fords are open; each side holds one bank.\n");
  const size_t start = log.find("\tTwin Fords: the armies march.\n");
  EXPECT_NE(load, std::string::npos) << log;
  EXPECT_NE(start, std::string::npos) << log;
  EXPECT_LT(load, start);
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
  EXPECT_FALSE(ScriptingEngine::GetInstance()->IsFunctionDefined("OnLevelLoad"));
  EXPECT_TRUE(ScriptingEngine::GetInstance()->IsFunctionDefined("BackupDangerousFunctions"));
  EXPECT_TRUE(game.RunFrames(5));
}

// The fords are zones: an army that comes to one is reported by the game step to the level
// script's function of the ford's name, once.
TEST(ScenarioScripts, AnArmyAtAFordIsReportedToTheFordsFunction) {
  GameDriver game;
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  ASSERT_TRUE(game.RunFrames(3));
  const std::string line = "\tTwin Fords: an army has reached the north ford.\n";
  EXPECT_EQ(ScriptLog().find(line), std::string::npos);
  // The north ford's flag stands at (61, 32) with a radius of 6: the first cell near it where an
  // army may stand.
  cArmyInstance* army = nullptr;
  for (int16_t dy = -4; dy <= 4; ++dy)
    for (int16_t dx = -4; dx <= 4; ++dx)
      if (!army && dx * dx + dy * dy <= 16)
        army = cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(1, 0, GridPos(61 + dx, 32 + dy), 0);
  ASSERT_NE(army, nullptr);
  ASSERT_TRUE(game.RunFrames(5));
  const std::string log = ScriptLog();
  const size_t first = log.find(line);
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "announced once";
}

TEST(ScenarioScripts, AnOnLevelLoadThatNeverEndsIsStoppedAndTheLevelPlays) {
  GameDriver game;
  ASSERT_TRUE(game.Start()) << game.Error();
  {
    std::ofstream script(game.GameFolder() + "/Scenario/TwinFords/TwinFords.lua", std::ios::trunc);
    script << "function OnLevelLoad()\n  while true do end\nend\n"
              "function OnLevelStart() print('started anyway') end\n";
  }
  ASSERT_TRUE(game.StartSkirmish(GameDriver::Skirmish{})) << game.Error();
  EXPECT_EQ(cGameMode::Get().GetRunMode(), cGameMode::MODE_GAME);
  const std::string log = ScriptLog();
  EXPECT_NE(log.find("\tERROR: runtime error when calling function: OnLevelLoad\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\tERROR: script stopped: instruction limit reached at "), std::string::npos) << log;
  EXPECT_NE(log.find("TwinFords.lua:2\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\tstarted anyway\n"), std::string::npos) << log;
  EXPECT_TRUE(game.RunFrames(10));
}

}  // namespace QM_FILE_LOCAL

#endif

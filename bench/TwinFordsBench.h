// Twin Fords loaded as a player's game loads it, for the benchmarks that run on it.
#pragma once

#include "Game/Armies/PathFinder.h"
#include "GameFolderBench.h"
#include "NullDeviceBench.h"

namespace bench {

// Twin Fords loaded as a game: the loader builds the path finder's tables.
class TwinFordsGame {
public:
  static constexpr const char* kTwinFords = "Scenario\\TwinFords\\TwinFords.qsc";
  static constexpr const char* kCrossroads = "Scenario\\Crossroads\\Crossroads.qsc";
  // Another map of the demo folder when one is named.
  explicit TwinFordsGame(const char* scenario = kTwinFords) {
    if (!m_folder.ok() || !win32::PathExists(scenario)) return;
    ORVMain::GetInstance();
    cGameMode::SetRunMode(ORVMain::MODE_LOADING_GAME);
    // Left loading: the frame's budget of a running game would cut the measured searches short.
    m_loaded = cScenarioLoader::GetInstance()->LoadScenario(scenario) == 0 && PathFinder::HasInstance();
  }
  ~TwinFordsGame() { EndTheGame(); }
  bool loaded() const { return m_loaded; }

private:
  NullDeviceScope m_device;
  GameFolderView m_folder;
  bool m_loaded = false;
};

}  // namespace bench

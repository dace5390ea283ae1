// What the benchmarks that load a level share.
#pragma once

#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"

namespace bench {

// The game's objects that live from one load to the next, ended as the program's end does.
inline void EndTheGame() {
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
  cScenarioLoader::GetInstance()->UnloadAll();
  cEditorScenarioData::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  cScenarioLoader::DestroyInstance();
  ORVMain::DestroyInstance();
}

}  // namespace bench

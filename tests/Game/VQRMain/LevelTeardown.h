// Where a level-loading test starts, and what it leaves behind: the level and the editor closed,
// and the screens and the session that a launch, a load or its failure make.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Engine/ar3d/Sysar.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/VQRMain/ORVMain.h"

// The application object on the front end, where a level load starts, with the working folder as
// the user folder (its name in `home`); null, with the failure added, without a working folder.
inline ORVMain* FrontEndHere(std::string* home) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) {
    ADD_FAILURE() << "no working folder";
    return nullptr;
  }
  *home = cwd;
  setenv("QUELMARCH_HOME", cwd, 1);
  ORVMain* orv = ORVMain::GetInstance();
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
  return orv;
}

inline void CloseLevelAndItsScreens(ORVMain* orv) {
  sys.is_active = 0;
  if (cGameMode::Get().GetRunMode() == ORVMain::MODE_GAME) orv->ActualCloseMainGame(false);
  orv->CloseEditor();
  StratMap::DestroyInstance();
  // The failure box and the menu it brings back were made without a framework.
  cMessageBoxMenu::DestroyInstance();
  cMainMenu::DestroyInstance();
  cMapSelection::DestroyInstance();
  cSideSelection::DestroyInstance();
  cScenarioTransfer::DestroyInstance();
  cMultiplayerManager::DestroyInstance();
}

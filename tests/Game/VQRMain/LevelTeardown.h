// What a level-loading test leaves behind: the level and the editor closed, and the screens and
// the session that a launch, a load or its failure make.
#pragma once

#include "Engine/ar3d/Sysar.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/Map/StratMap.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/VQRMain/ORVMain.h"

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

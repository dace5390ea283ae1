// A game's instance table for a benchmark: the run mode of a game while it lives, and the table
// with the managers its armies reach taken down when it goes.
#pragma once

#include "Game/Armies/cUnitCapManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"

class ArmyTableScope {
public:
  ArmyTableScope() { cGameMode::SetRunMode(ORVMain::MODE_GAME); }
  ~ArmyTableScope() {
    cActiveObjectInstanceManager::DestroyInstance();
    cUnitCapManager::DestroyInstance();
    cListManager::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    cGameTimer::DestroyInstance();
    ORVMain::DestroyInstance();
  }
  ArmyTableScope(const ArmyTableScope&) = delete;
  ArmyTableScope& operator=(const ArmyTableScope&) = delete;
};

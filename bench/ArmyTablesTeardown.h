// What a benchmark of live armies leaves behind: the instance table and the lists, caps,
// scenario, clock and application object it made on the way.
#pragma once

#include "Game/Armies/cUnitCapManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"

inline void DestroyArmyTables() {
  cActiveObjectInstanceManager::DestroyInstance();
  cUnitCapManager::DestroyInstance();
  cListManager::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  cGameTimer::DestroyInstance();
  ORVMain::DestroyInstance();
}

// What a benchmark on a bare map leaves behind, taken down in one place: the map and its fog
// grid, the terrain and utility singletons the map made, the program object and the scenario.
#pragma once

#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"

namespace bench {

inline void DestroyMapWorld() {
  cMapSystem::DestroyInstance();
  GlobalVisibilityMap::DestroyInstance();
  cTerrainSystem::DestroyInstance();
  cUtility::DestroyInstance();
  ORVMain::DestroyInstance();
  cGameScenarioData::DestroyInstance();
}

}  // namespace bench

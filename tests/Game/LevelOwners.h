// The level's owners for a test or benchmark that runs part of a level without loading one: made
// as the level loader makes them, and taken down as it ends a level (the objects first, as they
// live on the map's cells and in its lists). The game clock stays with its caller, which often
// keeps it past the level.
#pragma once

#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/LevelObjects.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Session/cScenarioLoader.h"

namespace level_owners {

inline void Make() { cScenarioLoader::CreateLevelManagers(); }

inline void End() {
  DestroyLevelObjects();
  cMapSystem::DestroyInstance();
  UnitGroupManager::DestroyInstance();
  cUnitCapManager::DestroyInstance();
  cListManager::DestroyInstance();
  cModificationManager::DestroyInstance();
  cDemonstoneManager::DestroyInstance();
  cDiplomaticActionManager::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  cVictoryConditions::DestroyInstance();
  cObjectivesManager::DestroyInstance();
}

}  // namespace level_owners

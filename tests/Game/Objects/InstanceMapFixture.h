// A small flat map (heights 100) with the game's run mode, scenario and object lists, for the
// tests of single objects standing on it.
#pragma once

#include <optional>

#include "../Map/MapFixture.h"
#include "Game/TestLevel.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cMapObjectInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Map/cUtility.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Rules/cVictoryConditions.h"

// Wraps each test in a fresh level in game mode with side 0 as the local player. SetUp makes the
// level, the test then calls MakeFlat for ground to stand on and reaches single cells through
// Cell, and TearDown undoes it in dependency order before the base fixture's own.
class InstanceMapFixture : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    WriteGameData(kTwoTerrains);
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    cGameMode::SetLocalSide(0);
    // The inherited level goes before the new one is made, so the two never exist together.
    mapLevel_.reset();
    level_.emplace();
  }
  void TearDown() override {
    // This static pointer outlives the fixture; a test that swapped it would otherwise pass its
    // own function on to the next.
    cMapObjectInstance::s_cellVisibility = &GlobalVisibilityMap::GetVisibility;
    // Its tables point into the map's cells.
    PathFinder::DestroyInstance();
    // Reset by hand because the member's destructor runs only after TearDown, when the timer and
    // ORVMain are already gone.
    level_.reset();
    cGameTimer::DestroyInstance();
    ORVMain::DestroyInstance();
    MapFixture::TearDown();
  }
  cMapSystem* MakeFlat(int16_t width, int16_t height) {
    cMapSystem* map = MakeMap(width, height);
    for (int16_t x = 0; x < width; ++x)
      for (int16_t y = 0; y < height; ++y) map->GetGrid(x, y)->m_height = 100;
    // Water at 0 lies below ground at 100, so every cell is dry.
    for (int16_t i = 0; i < map->m_sectorCount; ++i)
      if (cMapSector* sector = cMapSector::At(map, i)) sector->m_waterLevel = 0;
    // Comes last because the path finder's tables are built from the cells; a test that changes
    // them afterwards must run this again.
    PathFinder::GetInstance()->InitPathfinder(*map);
    return map;
  }
  static cMapGrid* Cell(int x, int y) {
    return cMapSystem::GetInstance()->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
  std::optional<TestLevel> level_;
};

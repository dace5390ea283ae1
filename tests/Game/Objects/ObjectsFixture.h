// The instance table, its lists and the feature table afresh per test, over the demo game data
// when a test asks for it, with the stand-ins' hooks cleared and their calls noted.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/GameData/GameDataLoadFixture.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Objects/ObjectsNeeds.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Session/cGameScenarioData.h"
#include "Game/Session/cGameSide.h"
#include "Game/Session/cVideoSettings.h"
#include "Game/VQRMain/ORVMain.h"

class ObjectsFixture : public GameDataLoadFixture {
protected:
  void SetUp() override {
    GameDataLoadFixture::SetUp();
    DestroyObjects();
    g_ObjectsNeeds = ObjectsNeeds();
    g_BuildingNeeds = BuildingNeedsHooks();
    ORVMain::GetInstance()->m_runMode = ORVMain::MODE_GAME;
    ORVMain::GetInstance()->m_multiplayerGame = 0;
  }
  void TearDown() override {
    DestroyObjects();
    g_ObjectsNeeds = ObjectsNeeds();
    g_BuildingNeeds = BuildingNeedsHooks();
    cGameScenarioData::DestroyInstance();
    cDirectPlayPeer::DestroyInstance();
    ORVMain::DestroyInstance();
    GameDataLoadFixture::TearDown();
  }
  static void DestroyObjects() {
    cActiveObjectInstanceManager::DestroyInstance();
    cModificationManager::DestroyInstance();
    cFeatureInstanceManager::DestroyInstance();
    cMapSystem::DestroyInstance();
    cListManager::DestroyInstance();
    // What a map made on its way up.
    cTerrainSystem::DestroyInstance();
    cUtility::DestroyInstance();
    cVideoSettings::DestroyInstance();
  }
  static cActiveObjectInstanceManager* Table() { return cActiveObjectInstanceManager::GetInstance(); }
  static cActiveObjectManager* LoadDemo() {
    UseDemoGameData();
    return Load();
  }
  // The game side's record, made when missing, of that race.
  static cGameSide* MakeSide(int16_t side, int32_t race) {
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    if (!scenario->GetGameSide(side)) scenario->CreateSide(side);
    cGameSide* record = scenario->GetGameSide(side);
    if (record) record->m_race = race;
    return record;
  }
  // A blank army of that side in the table, listed as attached objects are.
  static cArmyInstance* Army(InstanceId id, int16_t side = 0) {
    cArmyInstance* army = Table()->CreateBlankArmy(id);
    if (army) {
      army->m_side = side;
      army->AttachActors();
    }
    return army;
  }
};

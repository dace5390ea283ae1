// The map's tests: a scratch folder that is the working folder and the user folder, a game
// data file of the test's own terrains in it, and the map's singletons gone again after each
// test. The stand-ins of subsystems not built yet note their calls.
#pragma once

#include <optional>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Game/Level/cLevel.h"
#include "Game/AI/SidesMapListener.h"
#include "Game/DynGrass/DynGrassMapListener.h"
#include "Game/DynGrass/cDynGrassManager.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cEnvSoundManager.h"
#include "Game/MapDrawing/CameraTransparencyObjectListener.h"
#include "Game/MapDrawing/StratMapListener.h"
#include "Game/Map/cMapListener.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cSkyManager.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/LevelObjects.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/VQRMain/LevelSceneMapListener.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"
#include "WholeFile.h"

// The sections every game data file must have, so that a file of the tests' own is taken.
inline const char* kRequiredSections =
    "  <BuildingDisplay name=\"d\"/><ArmyDisplay name=\"d\"/><Army name=\"a\"/><Age name=\"a\"/>\n"
    "  <Realm name=\"r\"/><Civ name=\"c\"/><Lair name=\"l\"/><Portal name=\"p\"/><City name=\"c\"/>\n"
    "  <Village name=\"v\"/><Site name=\"s\"/><Promotion name=\"p\"/>\n";

// Two land terrains (A = id 15, the base grass; B = id 7) and a water terrain, with a scheme
// that puts B on slopes of 30 degrees and more.
inline const char* kTwoTerrains =
    "  <Terrain name=\"Short Grass hi\" file=\"Grass01\" id=\"15\" texturewidth=\"0.25\"/>\n"
    "  <Terrain name=\"Cliff\" file=\"Rock01\" id=\"7\" texturewidth=\"0.5\"/>\n"
    "  <Water name=\"Lake\" file=\"Water01\" id=\"60\"/>\n"
    "  <Terrain_scheme text=\"s\"><terrain name=\"Cliff\" min_height=\"-1\" min_slope=\"30\"/>\n"
    "    <terrain name=\"Short Grass hi\" min_height=\"-1\" min_slope=\"-1\"/></Terrain_scheme>\n";

class MapFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Enter());
    cVideoSettings::GetInstance()->SetDetailedTextures(1);
    // No program left behind by an earlier test: readers that follow the run mode (the game
    // data path among them) start from the front end's.
    ORVMain::DestroyInstance();
    // Nor catalogues read from another test's game data.
    cEnvironmentSettings::DestroyInstance();
    cSkyManager::DestroyInstance();
    cEnvSoundManager::DestroyInstance();
    // The game's scenario data, which a game's level makes before its map (the editor's level
    // has none, and asks for none); no fog of war unless a test sets it.
    cGameScenarioData* game = cGameScenarioData::GetInstance();
    game->m_fogOfWar = game->m_hiddenMap = 0;
    // The grass, the strategic map, the level's sky, the sides' vision and the camera's fading
    // follow the map and its objects as the application registers them.
    cMapListeners::Add(DynGrassMapListener());
    cMapListeners::Add(StratMapListener());
    cMapListeners::Add(LevelSceneMapListener());
    cMapListeners::Add(SidesMapListener());
    cObjectListeners::Add(CameraTransparencyObjectListener());
    mapLevel_.emplace();
  }
  void TearDown() override {
    DestroyLevelObjects();
    cMapSystem::DestroyInstance();
    mapLevel_.reset();
    cGameScenarioData::DestroyInstance();
    cDynGrassManager::DestroyInstance();
    cTerrainSystem::DestroyInstance();
    cUtility::DestroyInstance();
    cVideoSettings::DestroyInstance();
    // The catalogues read from this test's game data (a building's shadow asks for the sun) go
    // with its folder.
    cEnvironmentSettings::DestroyInstance();
    cSkyManager::DestroyInstance();
    cEnvSoundManager::DestroyInstance();
    cObjectListeners::Remove(CameraTransparencyObjectListener());
    cMapListeners::Remove(SidesMapListener());
    cMapListeners::Remove(LevelSceneMapListener());
    cMapListeners::Remove(StratMapListener());
    cMapListeners::Remove(DynGrassMapListener());
    EXPECT_TRUE(temp_.Leave());
  }

  // The game data the map reads when it is set up, under "Assets\GameData.xml".
  void WriteGameData(const std::string& terrainPart) {
    temp_.MakeFile("Assets/GameData.xml",
                   "<GameData>\n" + std::string(kRequiredSections) + terrainPart + "</GameData>\n");
    win32::ClearPathCache();
  }

  // A map of its own each time: a map already set up is let go first, since setting one up over
  // it is refused.
  cMapSystem* MakeMap(int16_t width, int16_t height) {
    cMapSystem* map = cMapSystem::GetInstance();
    map->Uninitialize();
    EXPECT_TRUE(map->Initialize(width, height));
    map->SetupMapSectors();
    return map;
  }

  TempFolder temp_;
  // The level the map and its objects stand in; a fixture that makes the level as the loader does
  // lets this one go first.
  std::optional<cLevel> mapLevel_;
};

// The fixture's scratch folder and singletons held by a test of another kind (a window test), which
// calls its steps by hand.
struct HeldMapFixture : MapFixture {
  void TestBody() override {}
  void SetUpForTest() { SetUp(); }
  void TearDownForTest() { TearDown(); }
  using MapFixture::MakeMap;
  using MapFixture::temp_;
  using MapFixture::WriteGameData;
};

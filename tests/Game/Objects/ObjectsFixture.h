// The instance table, its lists and the feature table afresh per test, over the demo game data
// when a test asks for it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/View.h"
#include "Framework/Base/cMemoryFile.h"
#include "tests/Game/StoredRoundTrip.h"
#include "Game/AI/SideManager.h"
#include "Game/GameData/GameDataLoadFixture.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Objects/LevelObjects.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Level/cLevel.h"

class ObjectsFixture : public GameDataLoadFixture {
protected:
  void SetUp() override {
    GameDataLoadFixture::SetUp();
    DestroyObjects();
    // A single-player game whose player has side 0, as the level loader leaves it.
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    cGameMode::SetRole(cGameMode::ROLE_SINGLE);
    cGameMode::SetLocalSide(0);
    s_level = cScenarioLoader::MakeLevel();
  }
  void TearDown() override {
    // A network game's player who left as the test ended is announced in the message box.
    cMessageBoxMenu::DestroyInstance();
    // The computer players a test made, or a leaving player's side was handed to, end with it.
    SideManager::DestroyInstance();
    DestroyObjects();
    if (m_viewMade) main_view.release();
    cScenarioLoader::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    cDirectPlayPeer::DestroyInstance();
    ORVMain::DestroyInstance();
    GameDataLoadFixture::TearDown();
  }
  static void DestroyObjects() {
    // The level's objects first, as the loader ends them: they live on the map's cells.
    DestroyLevelObjects();
    // A game another test ended stays over until its conditions go: its points would score no
    // more.
    cVictoryConditions::DestroyInstance();
    // The sides' figures: a demon side another test set would stay one.
    cStatisticsManager::DestroyInstance();
    // Its tables point into the map's cells.
    PathFinder::DestroyInstance();
    cMapSystem::DestroyInstance();
    s_level.reset();
    // What a map made on its way up.
    cTerrainSystem::DestroyInstance();
    cUtility::DestroyInstance();
    cVideoSettings::DestroyInstance();
  }
  // The main view on a 1024 x 768 screen, looking down at a point from `distance` away; gives the
  // camera's place in the world.
  D3DVECTOR LookAt(float x, float y, float z, float distance = 2000.0f) {
    if (!main_view.get_camera_frame()) {
      main_view.init();
      m_viewMade = true;
    }
    main_view.set_target(nullptr, nullptr, 0, 0, 1023, 767);
    CameraParams camera;
    camera.init();
    camera.target = {x, y, z};
    camera.distance = distance;
    camera.pitch = 0.8f;
    main_view.set_camera(&camera);
    main_view.update_matrices();
    const D3DMATRIX& at = *main_view.get_camera_frame()->get_world_matrix();
    return {at._41, at._42, at._43};
  }
  // A map of that size with its sectors and its path finder set up (a test that changes the
  // cells builds the path finder again).
  static cMapSystem* MakeMap(int16_t width, int16_t height) {
    cMapSystem* map = cMapSystem::GetInstance();
    if (!map->Initialize(width, height)) return nullptr;
    map->SetupMapSectors();
    PathFinder::GetInstance()->InitPathfinder(*map);
    return map;
  }
  // A fresh level's managers for a test that runs several cases, its objects gone first.
  static void RenewLevel() {
    s_level.reset();
    s_level = std::make_unique<cLevel>();
  }
  // The level a test runs in; static, as the fixture's static steps end it.
  static inline std::unique_ptr<cLevel> s_level;
  bool m_viewMade = false;
  static cActiveObjectInstanceManager* Table() { return cActiveObjectInstanceManager::GetInstance(); }
  static cActiveObjectManager* LoadDemo() {
    UseDemoGameData();
    return Load();
  }
  // A building's stored record in a saved game of that version.
  static std::vector<unsigned char> SaveOf(cBuildingInstance* b, int32_t version) {
    cMemoryFile out;
    Empty(out);
    EXPECT_EQ(b->Save(out, SavedGameAt(version)), kStoredOk);
    return Contents(out);
  }
  // A fresh building of that class loaded from a saved game's record of that version; *ok says
  // whether the record was accepted.
  template <class T>
  static std::unique_ptr<T> LoadOf(const std::vector<unsigned char>& bytes, int32_t version, bool* ok) {
    std::unique_ptr<T> b(new T());
    *ok = LoadInto(b.get(), bytes, version);
    return b;
  }
  // The building saved in a saved game of that version and loaded into a fresh one of its class,
  // once saving the copy has given back the last `blockSize` bytes of the record (its class's own
  // block) byte for byte; null, with the failure added, where it did not.
  template <class T>
  static std::unique_ptr<T> ReloadKeepingBlock(T* b, size_t blockSize, int32_t version = 91) {
    const std::vector<unsigned char> whole = SaveOf(b, version);
    bool ok = false;
    std::unique_ptr<T> back = LoadOf<T>(whole, version, &ok);
    if (!ok) {
      ADD_FAILURE() << "the saved record was refused";
      return nullptr;
    }
    const std::vector<unsigned char> again = SaveOf(back.get(), version);
    if (whole.size() < blockSize || again.size() < blockSize) {
      ADD_FAILURE() << "a record shorter than its block: " << whole.size() << " and " << again.size();
      return nullptr;
    }
    const std::vector<unsigned char> block(whole.end() - blockSize, whole.end());
    if (std::vector<unsigned char>(again.end() - blockSize, again.end()) != block) {
      ADD_FAILURE() << "the block came back changed (every byte counts, the reserved area too)";
      return nullptr;
    }
    return back;
  }
  // A city's or a village's block saved in a scenario of each version whose layout differs (whole
  // from 14, without the side figures before, without the food triple before 11): of its size,
  // loaded into fresh values that round-trip, which `check(loaded, version)` then looks at.
  template <class Values, class Check>
  static void ExpectEachBlockLayoutLoads(const Values& values, Check check) {
    const struct {
      int32_t version;
      size_t size;
    } layouts[] = {{91, Values::kBlockSize},
                   {14, Values::kBlockSize},
                   {13, Values::kBlockSize13},
                   {11, Values::kBlockSize13},
                   {10, Values::kBlockSize10}};
    for (const auto& c : layouts) {
      SCOPED_TRACE(c.version);
      cMemoryFile file;
      Empty(file);
      ASSERT_EQ(values.Save(file, ScenarioAt(c.version)), kStoredOk);
      EXPECT_EQ(Contents(file).size(), c.size);
      Fill(file, Contents(file));
      Values loaded;
      ASSERT_EQ(loaded.Load(file, ScenarioAt(c.version)), kStoredOk);
      EXPECT_TRUE(FieldsRoundTrip(values, Values(), ScenarioAt(c.version)));
      check(loaded, c.version);
    }
  }
  // The lowest and the highest attitude the building rolls to each of sides 0 to 2 over many
  // rolls; side 3, which does not exist, must get none each time.
  static std::vector<std::pair<int32_t, int32_t>> RolledAttitudeRanges(cBuildingInstance* b) {
    std::vector<std::pair<int32_t, int32_t>> ranges(3, {100, -100});
    for (int roll = 0; roll < 200; ++roll) {
      b->m_disposition[3] = 9;
      b->RollAttitudes();
      EXPECT_EQ(b->m_disposition[3], 0) << "a side that does not exist";
      for (int s = 0; s < 3; ++s) {
        ranges[s].first = std::min(ranges[s].first, b->m_disposition[s]);
        ranges[s].second = std::max(ranges[s].second, b->m_disposition[s]);
      }
    }
    return ranges;
  }
  static bool LoadInto(cBuildingInstance* b, const std::vector<unsigned char>& bytes, int32_t version) {
    cMemoryFile in;
    Fill(in, bytes);
    return b->Load(in, SavedGameAt(version)) == kStoredOk;
  }
  // A flat dry map of that size, every cell at height 100, its sectors and its path finder made.
  static void MakeFlatMap(int16_t size) {
    cMapSystem* map = cMapSystem::GetInstance();
    ASSERT_TRUE(map->Initialize(size, size));
    map->SetupMapSectors();
    for (int16_t x = 0; x < size; ++x)
      for (int16_t y = 0; y < size; ++y) map->GetGrid(x, y)->m_height = 100;
    for (int16_t i = 0; i < map->m_sectorCount; ++i)
      if (cMapSector* sector = cMapSector::At(map, i)) sector->m_waterLevel = 0;
    map->m_meanHeight = 100;  // as the level's sectors work it out from the heights
    PathFinder::GetInstance()->InitPathfinder(*map);
  }
  // Game side records 0 to count - 1.
  static void CreateSides(int16_t count) {
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    for (int16_t side = 0; side < count; ++side) ASSERT_TRUE(scenario->CreateSide(side));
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

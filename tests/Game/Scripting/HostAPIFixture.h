// The host API's tests: a small flat map with its object lists and scenario, a fresh scripting
// engine whose state holds the host API, and helpers that run Lua and read its results.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../Objects/InstanceMapFixture.h"
#include "ScriptGlobals.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/InGame/cObjectivesMenu.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Rules/EffectManager.h"
#include "Game/Rules/EventManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/ScriptingApp/cScriptScreenMenu.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "ScriptGlobals.h"

class HostAPIFixture : public InstanceMapFixture {
protected:
  void SetUp() override {
    InstanceMapFixture::SetUp();
    ScriptingEngine::DestroyInstance();
    cDirectorySupport::DestroyInstance();
    MakeFlat(kSize, kSize);
    // The scenario's record, which a level is read into.
    cEditorScenarioData::GetInstance();
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    for (int16_t side = 0; side < 4; ++side)
      if (!scenario->GetGameSide(side)) scenario->CreateSide(side);
    Engine()->Initialize(RegisterHostAPI);
  }
  void TearDown() override {
    // Screens scripts opened give the clock back as they close.
    if (cObjectivesMenu::HasInstance()) cObjectivesMenu::GetInstance()->Close();
    cObjectivesMenu::DestroyInstance();
    cScriptScreenMenu::DestroyInstance();
    // The screens pause through the pause box, made here without the game's screens: left
    // alive, a later test's box would stay unloaded and never open.
    cPauseMenu::DestroyInstance();
    // What scripts registered or scheduled lives with the level.
    SpellManager::DestroyInstance();
    EffectManager::DestroyInstance();
    EventManager::DestroyInstance();
    ScriptingEngine::DestroyInstance();
    cVisibleUnitsPool::DestroyInstance();
    cActiveObjectInstanceManager::DestroyInstance();
    SideManager::DestroyInstance();
    cActiveObjectManager::DestroyInstance();
    cDirectorySupport::DestroyInstance();
    cEditorScenarioData::DestroyInstance();
    // A sound function makes the game's sound player; left alive, a later test's sounds would
    // play through this test's player and its missing files would go unlogged.
    cvqrSoundManager::DestroyInstance();
    InstanceMapFixture::TearDown();
  }
  static ScriptingEngine* Engine() { return ScriptingEngine::GetInstance(); }
  static lua_State* L() { return Engine()->GetState(); }
  static cActiveObjectInstanceManager* Table() { return cActiveObjectInstanceManager::GetInstance(); }

  // Puts the object on the cell as the map's area search finds it: in its cell's sector list.
  static void Stand(cMapObjectActiveInstance* object, int x, int y) {
    object->m_gridPos = GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
    cMapSystem* map = cMapSystem::GetInstance();
    cMapSector::At(map, map->GetSectorIndex(object->m_gridPos))->m_objects.push_back(object->m_id);
  }
  static cMapObjectActiveInstance* Army(InstanceId id, int16_t side, int x, int y) {
    cArmyInstance* army = Table()->CreateBlankArmy(id);
    army->m_side = side;
    army->AttachActors();
    Stand(army, x, y);
    return army;
  }
  static cBuildingInstance* Building(cBuildingInstance* building, int16_t side, int x, int y) {
    building->m_side = side;
    building->AttachActors();
    Stand(building, x, y);
    return building;
  }

  static ::testing::AssertionResult Run(const std::string& chunk) { return script_globals::Run(chunk); }
  static double Number(const char* name) { return script_globals::Number(name); }
  static void ExpectNumbers(std::initializer_list<std::pair<const char*, double>> expected) {
    script_globals::ExpectNumbers(expected);
  }
  static int Tag(const char* name) { return script_globals::Tag(name); }
  static std::string Text(const char* name) { return script_globals::Text(name); }
  // The ids of a list global, through the host functions.
  static std::vector<int32_t> Ids(const char* list) {
    std::vector<int32_t> ids;
    EXPECT_TRUE(Run(std::string("ids_n = HOST_GET_ACTIVE_OBJECT_LIST_SIZE(") + list + ") or -1"));
    const int n = static_cast<int>(Number("ids_n"));
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(
          Run(std::string("ids_v = HOST_GET_ACTIVE_OBJECT_FROM_LIST(") + list + ", " + std::to_string(i) + ")"));
      ids.push_back(static_cast<int32_t>(Number("ids_v")));
    }
    return ids;
  }
  std::string LogText() const {
    Engine()->Log("");
    return ReadWholeFile(Engine()->GetLogPath());
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // What the world keeps of itself: the instance table's saved section and the sides' records.
  static std::vector<unsigned char> World() {
    cMemoryFile out;
    out.Open("world", kFileWrite);
    EXPECT_EQ(Table()->Save(out, SavedGameAt(cActiveObjectInstanceManager::kSectionVersion)), kStoredOk);
    EXPECT_EQ(cGameScenarioData::GetInstance()->SaveSides(out, SavedGameAt(91)), kStoredOk);
    std::vector<unsigned char> bytes(static_cast<size_t>(out.GetSize()));
    out.Seek(0, 0);
    if (!bytes.empty()) out.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
  }

  static constexpr int16_t kSize = 64;
};

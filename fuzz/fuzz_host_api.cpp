// Arbitrary bytes run as a level script against the host API, on a small map with armies of
// three sides and a lair: whatever the script hands the host functions (any values, stale or
// forged pointers, callbacks that edit or delete their lists, endless callbacks), nothing
// crashes, the stack is left empty, the objects stay as they were, and closing the state frees
// every list the script kept.
#include "tests/Game/TestLevel.h"
#include "FuzzSupport.h"

#include <cstdlib>

#include "Game/AI/SideManager.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSectorData.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

constexpr int kObjects = 7;

void Stand(cMapObjectActiveInstance* object, int16_t x, int16_t y) {
  object->m_gridPos = GridPos(x, y);
  cMapSystem* map = cMapSystem::GetInstance();
  map->GetSectorData(map->GetSectorIndex(object->m_gridPos))->m_objects.push_back(object->m_id);
}

// The map and its objects, made once for the process: no host function removes an object.
void MakeWorld() {
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  // The managers every game's level has: the armies' orders ask the clock, the path finder and
  // the unit groups without checking that they are there.
  HeldLevel().reset();
  HeldLevel() = cScenarioLoader::MakeLevel();
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (int16_t side = 0; side < 3; ++side) scenario->CreateSide(side);
  cMapSystem* map = cMapSystem::GetInstance();
  map->Initialize(32, 32);
  map->SetupMapSectors();
  PathFinder::GetInstance()->InitPathfinder(*map);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int i = 0; i < kObjects - 1; ++i) {
    cArmyInstance* army = table->CreateBlankArmy(i);
    army->m_side = static_cast<int16_t>(i % 3);
    army->AttachActors();
    // After attaching, which settles the statistics from the (missing) type.
    army->m_stats.m_vision[cObjectStats::FINAL] = 6;
    Stand(army, static_cast<int16_t>(10 + i), 12);
  }
  cBuildingInstance* lair = table->CreateBlankLair(kObjects - 1);
  lair->m_side = 8;
  lair->AttachActors();
  Stand(lair, 14, 14);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  MakeWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeldLevel();
  fuzz::InFolder inside;
  fuzz::clear_folder();
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  engine->Initialize(RegisterHostAPI);
  lua_State* L = engine->GetState();
  if (!L) std::abort();
  lua_dobuffer(L, reinterpret_cast<const char*>(data), size, "@fuzz.lua");
  if (lua_gettop(L) != 0) std::abort();
  for (int i = 0; i < kObjects; ++i)
    if (!cActiveObjectInstanceManager::GetInstance()->GetObject(i)) std::abort();
  if (cVisibleUnitsPool::GetInstance()->HeapRecordsOut() != 0) std::abort();
  ScriptingEngine::DestroyInstance();
  return 0;
}

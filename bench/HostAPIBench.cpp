// The scripts' area queries and sort: the visible-units search that every unit's think runs,
// the host functions that list the objects and the enemy armies around a cell, and sorting
// 1,000 ids by a Lua order function beside the same sort by a C++ comparison; a spell's
// statistics over 100 armies and a ring of 100 missiles. The map is Twin Fords' size (120 x 120)
// with 1,000 armies of four sides standing in its sectors; the pool's records and lists are
// warm after the first rounds, so the search allocates nothing (the heap-records counter stays 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/Game/TestLevel.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scripting/ScriptOrderLess.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/VQRMain/ORVMain.h"
#include "bench/MapWorldBench.h"
#include "bench/ScratchFolderBench.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

constexpr int16_t kMap = 120;
constexpr int kArmies = 1000;

// The map with its armies, made and taken down around one benchmark.
class ArmyField {
public:
  ArmyField() {
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    for (int16_t side = 0; side < 4; ++side)
      if (!scenario->GetGameSide(side)) scenario->CreateSide(side);
    cMapSystem* map = bench::FreshMap(kMap, kMap);
    map->SetupMapSectors();
    uint32_t seed = 12345;
    for (int i = 0; i < kArmies; ++i) {
      seed = seed * 1103515245u + 12345u;
      cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateBlankArmy(i);
      army->m_side = static_cast<int16_t>(i % 4);
      army->AttachActors();
      // After attaching, which settles the statistics from the (missing) type.
      army->m_stats.m_vision[cObjectStats::FINAL] = 8;
      army->m_gridPos = GridPos(static_cast<int16_t>((seed >> 8) % kMap), static_cast<int16_t>((seed >> 20) % kMap));
      // Where the area search finds it, as a placed army stands.
      cMapSector::At(map, map->GetSectorIndex(army->m_gridPos))->m_objects.push_back(i);
    }
  }
  ~ArmyField() {
    ScriptingEngine::DestroyInstance();
    cVisibleUnitsPool::DestroyInstance();
    cActiveObjectInstanceManager::DestroyInstance();
    RenewHeldLevel();
    SideManager::DestroyInstance();
    bench::DestroyMapWorld();
  }
  bench::ScratchHome home;
};

void BM_FindVisibleUnits(benchmark::State& state) {
  HeldLevel();
  ArmyField field;
  cVisibleUnitsPool* pool = cVisibleUnitsPool::GetInstance();
  int64_t searches = 0, seen = 0;
  InstanceId viewer = 0;
  for (auto _ : state) {
    cVisibleUnitsPool::Lease record;
    pool->FindVisibleUnits(viewer, record.Get(), true);
    seen += record->m_enemies.size() + record->m_friends.size();
    ++searches;
    viewer = (viewer + 1) % kArmies;
  }
  state.counters["searches/s"] = benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate);
  state.counters["seen/search"] = searches ? static_cast<double>(seen) / static_cast<double>(searches) : 0.0;
  state.counters["heap records"] = pool->HeapRecordsOut();
}
BENCHMARK(BM_FindVisibleUnits);

// Runs the chunk in the engine's state; the benchmark stops when it does not run.
bool Define(benchmark::State& state, const std::string& chunk) {
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  if (L && lua_dobuffer(L, chunk.data(), chunk.size(), "bench") == 0) return true;
  state.SkipWithError(L ? lua4_lasterror(L) : "no interpreter");
  return false;
}

// Calls the script function Around (x, 60) across the map, the list it makes deleted each time.
void AroundAcrossTheMap(benchmark::State& state, const char* query) {
  ArmyField field;
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  engine->Initialize(RegisterHostAPI);
  if (!Define(state, std::string("function Around(x, y)\n  local l = ") + query +
                         "\n"
                         "  found = HOST_GET_ACTIVE_OBJECT_LIST_SIZE(l)\n"
                         "  HOST_DELETE_ACTIVE_OBJECT_LIST(l)\n"
                         "end"))
    return;
  int32_t x = 10;
  for (auto _ : state) {
    engine->CallFunction("Around", x, 60, 0, 2);
    x = x >= kMap - 10 ? 10 : x + 3;
  }
  state.counters["queries/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HostGetActiveObjectsWithinRange(benchmark::State& state) {
  HeldLevel();
  AroundAcrossTheMap(state, "HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE(x, y, 10)");
}
BENCHMARK(BM_HostGetActiveObjectsWithinRange);

// The enemy armies of side 0 around the cell: the area search and the alliance filter.
void BM_HostGetEnemyArmyWithinRange(benchmark::State& state) {
  HeldLevel();
  AroundAcrossTheMap(state, "HOST_GET_ENEMY_ARMY_WITHIN_RANGE(x, y, 10, 0)");
}
BENCHMARK(BM_HostGetEnemyArmyWithinRange);

std::vector<int32_t> ShuffledIds() {
  std::vector<int32_t> ids(1000);
  for (int i = 0; i < 1000; ++i) ids[i] = (i * 7919) % 1009;
  return ids;
}

void BM_SortIdsByLuaOrder(benchmark::State& state) {
  HeldLevel();
  bench::ScratchHome home;
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  engine->Initialize(RegisterHostAPI);
  if (!Define(state, "function Order(a, b) return b - a end")) return;
  lua_State* L = engine->GetState();
  const std::vector<int32_t> ids = ShuffledIds();
  std::vector<int32_t> work;
  for (auto _ : state) {
    work = ids;
    lua_getglobal(L, "Order");
    SortByScriptOrder(&work, ScriptOrderLess(L, lua_gettop(L)));
    lua_settop(L, -2);
    benchmark::DoNotOptimize(work.data());
  }
  ScriptingEngine::DestroyInstance();
}
BENCHMARK(BM_SortIdsByLuaOrder)->Unit(benchmark::kMillisecond);

void BM_SortIdsByCppOrder(benchmark::State& state) {
  HeldLevel();
  const std::vector<int32_t> ids = ShuffledIds();
  std::vector<int32_t> work;
  for (auto _ : state) {
    work = ids;
    std::sort(work.begin(), work.end(), [](int32_t a, int32_t b) { return b - a > 0; });
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_SortIdsByCppOrder)->Unit(benchmark::kMillisecond);

// A spell script's round over 100 of the armies, reading and setting their statistics and
// current life through the host functions.
void BM_SpellStatisticsOverArmies(benchmark::State& state) {
  HeldLevel();
  ArmyField field;
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  engine->Initialize(RegisterHostAPI);
  if (!Define(state,
              "function Bless()\n"
              "  for id = 0, 99 do\n"
              "    HOST_SET_BASE_DAMAGE(id, HOST_GET_FINAL_DAMAGE(id) + 1)\n"
              "    HOST_SET_CURRENT_LIFE(id, HOST_GET_CURRENT_LIFE(id) + 5)\n"
              "  end\n"
              "end"))
    return;
  for (auto _ : state) engine->CallFunction("Bless", 0, 0, 0, 0);
  state.counters["calls/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 400, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpellStatisticsOverArmies);

// A ring of 100 missiles launched by one host call; the missiles are freed between rounds,
// outside the timing.
void BM_MissileRingOfHundred(benchmark::State& state) {
  HeldLevel();
  ArmyField field;
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  engine->Initialize(RegisterHostAPI);
  std::unique_ptr<cMissile> type(new cMissile());
  type->m_name.Assign("bolt");
  type->m_speed = 600.0f;
  cMissileManager::GetInstance()->AddMissile(std::move(type));
  cGameTimer::GetInstance()->m_total = 1000;
  if (!Define(state,
              "function Volley()\n"
              "  HOST_CREATE_MISSILE_GROUP_TOWARDS_LOCATION(0, \"bolt\", 600, 600, 100, 1200, 1200, 0, 100, 4, 2,"
              " 20, 20, 10, 0, 1, 1, 0, 0.2)\n"
              "end"))
    return;
  for (auto _ : state) {
    engine->CallFunction("Volley", 0, 0, 0, 0);
    state.PauseTiming();
    if (cMissileInstanceManager::GetInstance()->GetCount() != 100) state.SkipWithError("the ring fell short");
    cMissileInstanceManager::DestroyInstance();
    state.ResumeTiming();
  }
  cMissileManager::DestroyInstance();
  cGameTimer::DestroyInstance();
  state.counters["missiles/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 100, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MissileRingOfHundred);

}  // namespace QM_FILE_LOCAL

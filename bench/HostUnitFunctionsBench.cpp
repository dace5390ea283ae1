// A spell script's round over 100 armies, reading and setting their statistics and current life
// through the host functions, and a ring of 100 missiles launched by one host call. The armies
// are the instance table's blank ones; the ring's missiles are freed between rounds, outside the
// timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/VQRMain/ORVMain.h"
#include "bench/ScratchFolderBench.h"

namespace {

// Times two script workloads: a loop that reads and sets the statistics of 100 armies, and one
// host call that launches 100 missiles. Each benchmark builds a Field, which makes the armies and
// starts the interpreter, then defines a Lua function through it and times calls to that function
// by name. The Field's destructor ends the singletons, so the next benchmark starts with new ones.
constexpr int kArmies = 100;

struct Field {
  bench::ScratchHome home;
  Field() {
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    for (int i = 0; i < kArmies; ++i) {
      cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateBlankArmy(i);
      army->m_side = 0;
      army->AttachActors();
      army->m_stats.m_maxLife[cObjectStats::FINAL] = 200;
    }
    ScriptingEngine::GetInstance()->Initialize();
  }
  // Missiles end before the missile types, and the interpreter before the armies its scripts
  // address by id.
  ~Field() {
    cMissileInstanceManager::DestroyInstance();
    cMissileManager::DestroyInstance();
    ScriptingEngine::DestroyInstance();
    cActiveObjectInstanceManager::DestroyInstance();
    cGameTimer::DestroyInstance();
  }
  bool Define(benchmark::State& state, const std::string& chunk) {
    lua_State* L = ScriptingEngine::GetInstance()->GetState();
    if (L && lua_dobuffer(L, chunk.data(), chunk.size(), "bench") == 0) return true;
    state.SkipWithError(L ? lua4_lasterror(L) : "no interpreter");
    return false;
  }
};

// The script's range 0 to 99 is written out and has to agree with kArmies. Each round starts from
// the values the last one set, since nothing resets the armies in between.
void BM_SpellStatisticsOverArmies(benchmark::State& state) {
  Field field;
  if (!field.Define(state,
                    "function Bless()\n"
                    "  for id = 0, 99 do\n"
                    "    HOST_SET_BASE_DAMAGE(id, HOST_GET_FINAL_DAMAGE(id) + 1)\n"
                    "    HOST_SET_CURRENT_LIFE(id, HOST_GET_CURRENT_LIFE(id) + 5)\n"
                    "  end\n"
                    "end"))
    return;
  for (auto _ : state) ScriptingEngine::GetInstance()->CallFunction("Bless", 0, 0, 0, 0);
  // Each army costs two reads and two writes, so a round counts as 100 * 4 = 400 host calls.
  state.counters["calls/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kArmies * 4, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpellStatisticsOverArmies);

void BM_MissileRingOfHundred(benchmark::State& state) {
  Field field;
  std::unique_ptr<cMissile> type(new cMissile());
  type->m_name.Assign("bolt");
  type->m_speed = 600.0f;
  // The manager takes ownership, leaving the local pointer null. The type has to be registered
  // before the first Volley, which asks for it by the name "bolt".
  cMissileManager::GetInstance()->AddMissile(std::move(type));
  cGameTimer::GetInstance()->m_total = 1000;
  if (!field.Define(state,
                    "function Volley()\n"
                    "  HOST_CREATE_MISSILE_GROUP_TOWARDS_LOCATION(0, \"bolt\", 600, 600, 100, 1200, 1200, 0, 100, 4,"
                    " 2, 20, 20, 10, 0, 1, 1, 0, 0.2)\n"
                    "end"))
    return;
  for (auto _ : state) {
    ScriptingEngine::GetInstance()->CallFunction("Volley", 0, 0, 0, 0);
    state.PauseTiming();
    // Checked with the timing paused, so that a round launching fewer or more than 100 missiles
    // cannot pass as a valid figure.
    if (cMissileInstanceManager::GetInstance()->GetCount() != 100) state.SkipWithError("the ring fell short");
    // Empties the table for the next round; if the missiles stayed, the second count would be 200
    // and fail the check above.
    cMissileInstanceManager::DestroyInstance();
    state.ResumeTiming();
  }
  state.counters["missiles/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 100, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MissileRingOfHundred);

}  // namespace

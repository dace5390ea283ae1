// Scripts' calls that run often: a function object with three bound numbers run from Lua, and
// the effect question a spell's or a unit's script asks of an army while 100 instances live
// (one side's aura among them, each of the others on an army of its own).
#include <benchmark/benchmark.h>

#include <string>

#include "tests/Game/TestLevel.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/EffectManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/VQRMain/ORVMain.h"
#include "bench/MapWorldBench.h"
#include "bench/ScratchFolderBench.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

// Times engine calls into Lua functions that themselves call host functions. A ScriptField
// prepares what the scripts act on: two sides, a fresh map, 100 blank armies and an interpreter
// with the host functions registered. Define then runs a chunk once, so its set-up calls stay
// outside the timing, and CallsPerSecond repeats only the function the chunk defined. The chunk's
// globals, such as f and copper, carry the set-up over to the timed calls.
constexpr int kArmies = 100;

class ScriptField {
public:
  ScriptField() {
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    // The scenario data is a singleton that may already hold these sides, so only an absent one is
    // created.
    for (int16_t side = 0; side < 2; ++side)
      if (!scenario->GetGameSide(side)) scenario->CreateSide(side);
    bench::FreshMap(64, 64);
    for (int i = 0; i < kArmies; ++i) {
      cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateBlankArmy(i);
      // Even ids go to side 0 and odd ids to side 1, so the effect placed on side 1 concerns 50 of
      // the armies.
      army->m_side = static_cast<int16_t>(i % 2);
      army->AttachActors();
      // Fills the map row by row so that no two armies share a cell: army 63 stands at (63, 0),
      // army 64 at (0, 1).
      army->m_gridPos = GridPos(static_cast<int16_t>(i % 64), static_cast<int16_t>(i / 64));
    }
    // Well before the end_time of 100000 that the effect chunk gives its instances.
    cGameTimer::GetInstance()->m_total = 1000;
    ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
  }
  ~ScriptField() {
    EffectManager::DestroyInstance();
    ScriptingEngine::DestroyInstance();
    cActiveObjectInstanceManager::DestroyInstance();
    RenewHeldLevel();
    bench::DestroyMapWorld();
  }
  // As a member it is made before the constructor's body and destroyed after the destructor's, so
  // it outlasts the singletons ended there.
  bench::ScratchHome home;
};

// On false the state is already marked as skipped, so the caller only has to return. A null
// interpreter is tested before it is used, both for the call and for the error text.
bool Define(benchmark::State& state, const std::string& chunk) {
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  if (L && lua_dobuffer(L, chunk.data(), chunk.size(), "bench") == 0) return true;
  state.SkipWithError(L ? lua4_lasterror(L) : "no interpreter");
  return false;
}

// Defines the chunk, then calls its function with one army id after another.
void CallsPerSecond(benchmark::State& state, const std::string& chunk, const char* function) {
  if (!Define(state, chunk)) return;
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  int32_t army = 0;
  for (auto _ : state) {
    engine->CallFunction(function, army, 0, 0, 1);
    // Wraps from 99 to 0, so the id always names an army the field created.
    army = (army + 1) % kArmies;
  }
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HostCallFunctionObject(benchmark::State& state) {
  HeldLevel();
  ScriptField field;
  CallsPerSecond(state,
                 "function Sum(a, b, c) total = a + b + c end\n"
                 "f = HOST_CREATE_FUNCTION_OBJECT('Sum')\n"
                 "HOST_BIND_FUNCTION_OBJECT_ARGUMENT(f, 0, 1) HOST_BIND_FUNCTION_OBJECT_ARGUMENT(f, 1, 2)\n"
                 "HOST_BIND_FUNCTION_OBJECT_ARGUMENT(f, 2, 3)\n"
                 "function Run() HOST_CALL_FUNCTION_OBJECT(f) end",
                 "Run");
}
BENCHMARK(BM_HostCallFunctionObject);

// Army 0 is the odd one out: it is on side 0 and the loop starts at 1, so no instance names it or
// its side. Odd armies come under both the aura and an instance of their own.
void BM_HostObjectHasEffect(benchmark::State& state) {
  HeldLevel();
  ScriptField field;
  CallsPerSecond(state,
                 "HOST_REGISTER_EFFECT({Name = 'Copper', EffectFlag_EffectsSide = 1, EffectFlag_EffectsUnits = 1})\n"
                 "copper = HOST_LOOKUP_EFFECT_ID_FROM_NAME('Copper')\n"
                 "HOST_CREATE_EFFECT_INSTANCE({effect_id = copper, side = 1, end_time = 100000})\n"
                 "for i = 1, 99 do\n"
                 "  HOST_CREATE_EFFECT_INSTANCE({effect_id = copper, target_id = i, end_time = 100000})\n"
                 "end\n"
                 "function Ask(army) has = HOST_OBJECT_HAS_EFFECT(army, copper) end",
                 "Ask");
  state.counters["instances"] = EffectManager::GetInstance()->GetSlotCount();
}
BENCHMARK(BM_HostObjectHasEffect);

}  // namespace QM_FILE_LOCAL

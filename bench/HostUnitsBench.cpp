// The two host functions scripts call most often on units, HOST_GET_SIDE and HOST_IS_ALIVE,
// called from Lua over 100 armies: each round is one script call that asks 1,000 times.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/Game/TestLevel.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "bench/ScratchFolderBench.h"

namespace QM_FILE_LOCAL {

// Times a host function that is asked about one army at a time, from a loop inside Lua, so the
// cost of entering the interpreter is spread over 1,000 calls. AskFromLua builds the Lua function
// around the host function's name, and the two benchmarks differ only in that name.
constexpr int kArmies = 100, kCallsPerRound = 1000;

void AskFromLua(benchmark::State& state, const char* function) {
  bench::ScratchHome home;
  for (int i = 0; i < kArmies; ++i)
    cActiveObjectInstanceManager::GetInstance()->CreateBlankArmy(i)->m_side = static_cast<int16_t>(i % 4);
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  engine->Initialize(RegisterHostAPI);
  // The mod keeps the id within the 100 armies, so a round of 1,000 asks each army ten times. The
  // 100 in the text has to agree with kArmies.
  const std::string chunk = std::string("function Ask(n) local s = 0 for i = 0, n - 1 do if ") + function +
                            "(mod(i, 100)) then s = s + 1 end end return s end";
  lua_State* L = engine->GetState();
  if (!L || lua_dobuffer(L, chunk.data(), chunk.size(), "bench") != 0) {
    state.SkipWithError(L ? lua4_lasterror(L) : "no interpreter");
  } else {
    for (auto _ : state) engine->CallFunction("Ask", kCallsPerRound, 0, 0, 1);
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCallsPerRound, benchmark::Counter::kIsRate);
  }
  // Reached after a failed chunk too, since the error branch does not return early.
  ScriptingEngine::DestroyInstance();
  cActiveObjectInstanceManager::DestroyInstance();
  RenewHeldLevel();
}

void BM_HostGetSideFromLua(benchmark::State& state) { AskFromLua(state, "HOST_GET_SIDE"); }
BENCHMARK(BM_HostGetSideFromLua);

void BM_HostIsAliveFromLua(benchmark::State& state) { AskFromLua(state, "HOST_IS_ALIVE"); }
BENCHMARK(BM_HostIsAliveFromLua);

}  // namespace QM_FILE_LOCAL

// The script boundary: host functions called from Lua through the sandbox, and the game's event
// dispatch (ScriptCall::Call with three numbers and one result), each beside the same work on a
// bare Lua 5.1 state, which shows what the sandbox's hooks and checks cost.

// The bare reference state speaks the interpreter's own interface, kept apart from ours.
#include "Platform/lua4/Lua51Inside.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>

#include "Game/Scripting/ScriptCall.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "ScratchFolderBench.h"

namespace QM_FILE_LOCAL {

// Sums the host function's results over n calls. Both host functions return their argument plus
// one, so a run with n = 1000 gives 500500 + 1000 = 501500 on either interpreter.
const char kLoop[] = "function run(n) local s = 0 for i = 1, n do s = s + host(i) end return s end";
const char kEvent[] = "function ev(a, b, c) return a + b + c end";
constexpr int kCallsPerRun = 1000;

// Reads its one argument from stack slot 1, and the returned 1 tells the interpreter how many
// pushed values are results. BareHostOne repeats the same work through the other interface, so the
// two loops differ only in the path of the call.
int HostOne(lua_State* L) {
  lua_pushnumber(L, lua_tonumber(L, 1) + 1);
  return 1;
}

int BareHostOne(l51::lua_State* L) {
  l51::lua_pushnumber(L, l51::lua_tonumber(L, 1) + 1);
  return 1;
}

// Registers the host function, then runs the chunk once so that its global function exists for the
// timed loop. A failed load skips the run and leaves that global undefined. The caller owns the
// state and closes it with lua_close.
l51::lua_State* BareState(const char* script) {
  l51::lua_State* L = l51::luaL_newstate();
  l51::luaL_openlibs(L);
  l51::lua_pushcfunction(L, BareHostOne);
  l51::lua_setfield(L, LUA_GLOBALSINDEX, "host");
  if (l51::luaL_loadbuffer(L, script, std::strlen(script), "bench") == 0) l51::lua_pcall(L, 0, 0, 0);
  return L;
}

void BM_HostCallsFromLua(benchmark::State& state) {
  LuaStateOwner owner(true, 0, false);
  lua_State* L = owner.GetState();
  lua_register(L, "host", HostOne);
  // The size leaves out the literal's terminating zero, which isn't part of the script.
  lua_dobuffer(L, kLoop, sizeof kLoop - 1, "=bench");
  for (auto _ : state) {
    lua_getglobal(L, "run");
    lua_pushnumber(L, kCallsPerRun);
    if (lua_call(L, 1, 1) != LUA_OK) state.SkipWithError(lua4_lasterror(L));
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    // Drops the result, so the stack starts each iteration empty instead of growing by one value a
    // run.
    lua_settop(L, 0);
  }
  // An item is one host call, not one run: each iteration counts 1000, which spreads the cost of
  // entering run() over them.
  state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_HostCallsFromLua);

void BM_HostCallsFromLua_Bare51(benchmark::State& state) {
  l51::lua_State* L = BareState(kLoop);
  for (auto _ : state) {
    l51::lua_getfield(L, LUA_GLOBALSINDEX, "run");
    l51::lua_pushnumber(L, kCallsPerRun);
    l51::lua_pcall(L, 1, 1, 0);
    benchmark::DoNotOptimize(l51::lua_tonumber(L, -1));
    l51::lua_settop(L, 0);
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerRun);
  l51::lua_close(L);
}
BENCHMARK(BM_HostCallsFromLua_Bare51);

void BM_ScriptCallDispatch(benchmark::State& state) {
  bench::ScratchFolder scratch;
  // Declared after the scratch folder and so destroyed before it: the variable is given back
  // before the folder it names is removed.
  bench::HomeVariable home(scratch.root());
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  engine->Initialize(RegisterHostAPI);
  // Defines ev in the engine's own state, where the call below looks it up by name.
  lua_dobuffer(engine->GetState(), kEvent, sizeof kEvent - 1, "=bench");
  ScriptCall call("ev", 1);
  for (auto _ : state) benchmark::DoNotOptimize(call.Call(1.0, 2.0, 3.0).GetNumber());
  state.SetItemsProcessed(state.iterations());
  ScriptingEngine::DestroyInstance();
}
BENCHMARK(BM_ScriptCallDispatch);

void BM_ScriptCallDispatch_RawPcall(benchmark::State& state) {
  l51::lua_State* L = BareState(kEvent);
  for (auto _ : state) {
    l51::lua_getfield(L, LUA_GLOBALSINDEX, "ev");
    l51::lua_pushnumber(L, 1.0);
    l51::lua_pushnumber(L, 2.0);
    // The arguments go on in order above the function. lua_pcall takes all four values off and
    // leaves the one result, 1 + 2 + 3 = 6.
    l51::lua_pushnumber(L, 3.0);
    l51::lua_pcall(L, 3, 1, 0);
    benchmark::DoNotOptimize(l51::lua_tonumber(L, -1));
    l51::lua_settop(L, 0);
  }
  state.SetItemsProcessed(state.iterations());
  l51::lua_close(L);
}
BENCHMARK(BM_ScriptCallDispatch_RawPcall);

}  // namespace QM_FILE_LOCAL

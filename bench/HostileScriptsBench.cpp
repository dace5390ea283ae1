// Hostile scripts against the sandbox, as a transferred scenario's level script would run them:
// each row of the table is one call from the game into the scripting engine's state (with the
// host functions registered, on a small map). The benchmark gives the processor time of the
// slowest call of the table, the row it was, and the bound it must stay under (the sandbox's
// time limit), beside a reference measured in the same run: a plain loop that spends the whole
// instruction budget, the longest an ordinary script may run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/VQRMain/ORVMain.h"
#include "bench/MapWorldBench.h"
#include "bench/ScratchFolderBench.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

struct Hostile {
  const char* name;
  const char* script;
};

const Hostile kHostile[] = {
    // Pattern bombs: recursion per repetition item, backtracking, long patterns on short subjects.
    {"pattern items", "string.find('', string.rep('a*', 100000))"},
    {"pattern backtracking", "string.find(string.rep('a', 5000), string.rep('a*', 30) .. 'b')"},
    {"pattern lazy captures", "string.gsub(string.rep('a', 20000), '(.-)(.-)(.-)x', '')"},
    {"pattern on empty subjects", "local p = string.rep('a?', 32) while true do string.find('', p) end"},
    {"gmatch", "for w in string.gmatch(string.rep('ab', 100000), '(a*)(b-)') do end"},
    // The library's C loops.
    {"insert at the front", "local t = {} for i = 1, 1e6 do table.insert(t, 1, i) end"},
    {"remove at the front", "local t = {} for i = 1, 5e4 do t[i] = i end while true do table.remove(t, 1) end"},
    {"sort", "local t = {} for i = 1, 5e4 do t[i] = (i * 7919) % 50021 end while true do table.sort(t) end"},
    {"sort of long strings",
     "local t = {} for i = 1, 2000 do t[i] = string.rep(string.rep('y', 1000), 30) end table.sort(t)"},
    {"concat", "local t = {} for i = 1, 5e4 do t[i] = 'x' end while true do table.concat(t, ', ') end"},
    {"maxn", "local t = {} for i = 1, 5e4 do t['k' .. i] = i end while true do table.maxn(t) end"},
    {"foreach with a C function",
     "local t = {} for i = 1, 5e4 do t[i] = i end while true do table.foreach(t, type) end"},
    {"unpack", "local t = {} for i = 1, 7900 do t[i] = i end while true do unpack(t) end"},
    {"select", "local t = {} for i = 1, 7900 do t[i] = i end while true do select(2, unpack(t)) end"},
    {"rep", "while true do string.rep('xy', 1e6) end"},
    {"format with widths",
     "local f = string.rep('%99.50f', 40) while true do string.format(f, 1e300, 1e300, "
     "1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, "
     "1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, "
     "1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, "
     "1e300, 1e300) end"},
    {"sub of a long string",
     "local s = string.rep(string.rep('x', 1000), 1000) while true do string.sub(s, 1, -1) end"},
    {"upper", "local s = string.rep(string.rep('x', 1000), 1000) while true do string.upper(s) end"},
    {"byte", "local s = string.rep('x', 7900) while true do string.byte(s, 1, -1) end"},
    {"tonumber of spaces", "local s = string.rep(string.rep(' ', 1000), 1000) while true do tonumber(s) end"},
    {"print", "local s = string.rep(string.rep('p', 1000), 1000) while true do print(s, s, s) end"},
    {"tostring of deep tables",
     "local t = {} for i = 1, 300 do local inner = t t = setmetatable({}, {__tostring = "
     "function() return tostring(inner) end}) end while true do pcall(tostring, t) end"},
    // Memory bombs.
    {"doubling string", "local s = 'x' while true do s = s .. s end"},
    {"growing table", "local t = {} while true do t[#t + 1] = {} end"},
    {"many strings", "local t = {} for i = 1, 1e7 do t[i] = string.rep('m', 1000) .. i end"},
    // Deep recursion.
    {"recursion", "local function f() return f() + 1 end f()"},
    {"tail calls passing more values each", "local function f(...) return f(1, ...) end f()"},
    {"order comparison of long strings",
     "local a = string.rep(string.rep('a', 1000), 500) local b = a .. 'b' "
     "while true do local c = a < b end"},
    // Loops through metatables.
    {"__index loop", "local t = {} setmetatable(t, {__index = t}) local x = t.x"},
    {"__index functions calling each other",
     "local a, b = {}, {} setmetatable(a, {__index = function(_, k) return b[k] "
     "end}) setmetatable(b, {__index = function(_, k) return a[k] end}) "
     "local x = a.x"},
    {"__index of the globals", "setmetatable(_G, {__index = function(t, k) while true do end end}) local x = nothing"},
    // Error objects whose tostring errors or never ends.
    {"error object", "error(setmetatable({}, {__tostring = function() error('again') end}))"},
    {"tostring of an error object",
     "local ok, e = pcall(error, setmetatable({}, {__tostring = function() "
     "while true do end end})) tostring(e)"},
    {"xpcall handler", "xpcall(function() error('x') end, function(e) while true do end end)"},
    // Host functions with dead handles.
    {"dead list",
     "local l = HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE(5, 5, 3) HOST_DELETE_ACTIVE_OBJECT_LIST(l) "
     "while true do HOST_GET_ACTIVE_OBJECT_LIST_SIZE(l) HOST_DELETE_ACTIVE_OBJECT_LIST(l) end"},
    {"forged handle", "while true do HOST_GET_ACTIVE_OBJECT_FROM_LIST(12345, 0) end"},
};
constexpr int kRows = sizeof kHostile / sizeof kHostile[0];

double ProcessorSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One call into the state; its processor time.
double TimedCall(lua_State* L, const char* script, const char* name) {
  const std::string chunk = script;
  const std::string chunkName = std::string("@") + name;
  const double start = ProcessorSeconds();
  lua_dobuffer(L, chunk.data(), chunk.size(), chunkName.c_str());
  return ProcessorSeconds() - start;
}

void BM_HostileScriptsSlowestCall(benchmark::State& state) {
  bench::ScratchHome home;
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  // A game's map asks for the game's scenario as it sets up its sectors.
  cGameScenarioData::GetInstance();
  bench::FreshMap(32, 32)->SetupMapSectors();
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  engine->Initialize(RegisterHostAPI);
  lua_State* L = engine->GetState();
  if (!L) {
    state.SkipWithError("no interpreter");
    return;
  }
  double slowest = 0, reference = 0;
  int slowestRow = 0;
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row) {
      const double seconds = TimedCall(L, kHostile[row].script, kHostile[row].name);
      std::fprintf(stderr, "  %-40s %7.1f ms  %s\n", kHostile[row].name, seconds * 1e3, lua4_lasterror(L));
      if (seconds > slowest) {
        slowest = seconds;
        slowestRow = row;
      }
    }
    reference = std::max(reference, TimedCall(L, "while true do end", "plain loop"));
  }
  state.counters["slowest_ms"] = slowest * 1e3;
  state.counters["bound_ms"] = LUA4_TIME_LIMIT_IN_FORCE_MS;
  state.counters["ref_whole_budget_ms"] = reference * 1e3;
  state.counters["rows"] = kRows;
  state.SetLabel(std::string("slowest: ") + kHostile[slowestRow].name);
  if (slowest * 1e3 > LUA4_TIME_LIMIT_IN_FORCE_MS * 2) state.SkipWithError("a hostile call ran past the time bound");
  ScriptingEngine::DestroyInstance();
  bench::DestroyMapWorld();
  cGameScenarioData::DestroyInstance();
}
BENCHMARK(BM_HostileScriptsSlowestCall)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace QM_FILE_LOCAL

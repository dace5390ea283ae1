/*
 * Runs small scripts through the older Lua calls of Platform/lua4/Lua4.h and checks their return
 * codes, the values left on the stack and the last error text. The fixture gives each test a fresh
 * state and collects what scripts print. Tests of hostile scripts stay on one state from case to
 * case and run a harmless script after each failure, which shows that the state still works.
 * Others cover the host's own access to globals, nested calls, script files and the call hook.
 */
#include "Platform/lua4/Lua4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"

namespace QM_FILE_LOCAL {

struct Lua : ::testing::Test {
  LuaStateOwner owner{true, 0, false};
  // Members are initialised in the order of their declaration, so this has to stay below owner.
  lua_State* L = owner.GetState();
  std::vector<std::string> printed;

  void SetUp() override {
    ASSERT_NE(L, nullptr);
    lua4_setprinthandler(
        L, [](void* self, const char* line) { static_cast<Lua*>(self)->printed.push_back(line); }, this);
  }
  // The size is passed along because a script may hold zero bytes, as the last escape case does.
  // The @ marks the name as a file name in Lua, and messages then show it without the @, as in
  // "escape.lua:1:".
  int Run(const std::string& text, const char* name = "@escape.lua") {
    return lua_dobuffer(L, text.data(), text.size(), name);
  }
  // Pops the value it pushed, so the checks for an empty stack still hold after it. A global that
  // was never set reads as 0, the same as one set to 0.
  double Number(const char* global) {
    lua_getglobal(L, global);
    const double value = lua_tonumber(L, -1);
    lua_settop(L, -2);
    return value;
  }
  // A failed call leaves no message on the stack, so the text is fetched from the state.
  std::string Error() const { return lua4_lasterror(L); }
};

TEST_F(Lua, CallsGiveTheOlderCodes) {
  EXPECT_EQ(Run("error('x')"), LUA_ERRRUN);
  EXPECT_EQ(lua_dofile(L, "/no/such/folder/x.lua"), LUA_ERRFILE);
  EXPECT_EQ(Run("x = = 1"), LUA_ERRSYNTAX);
  // 2 ^ 30 characters are 1 GiB, more than the state will allocate, and that has a code apart from
  // a script's own errors.
  EXPECT_EQ(Run("local s = string.rep('x', 2 ^ 30)"), LUA_ERRMEM);
  EXPECT_EQ(Run("ok = 1"), LUA_OK);
  EXPECT_EQ(Number("ok"), 1.0);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(Lua, ValuesReadAsTheScriptsExpect) {
  ASSERT_EQ(Run("lt = 3 < 4 gt = 3 > 4 s = sin(90) c = cos(180) a = atan2(1, 1) n = '12' "
                "m = mod(7, 3) g = getn({1, 2, 3}) f = floor(2.5) p = strsub('abc', 2, 2)"),
            LUA_OK);
  // The host sees the result of a comparison as a number, 1 for true and 0 for false, down to its
  // tag.
  lua_getglobal(L, "lt");
  EXPECT_TRUE(lua_isnumber(L, -1));
  EXPECT_EQ(lua_rawtag(L, -1), LUA_TNUMBER);
  EXPECT_EQ(lua_tonumber(L, -1), 1.0);
  lua_settop(L, 0);
  EXPECT_EQ(Number("gt"), 0.0);
  // Angles are in degrees here: sin(90) is 1, cos(180) is -1 and atan2(1, 1) is 45.
  EXPECT_EQ(Number("s"), 1.0);
  EXPECT_EQ(Number("c"), -1.0);
  EXPECT_DOUBLE_EQ(Number("a"), 45.0);
  EXPECT_EQ(Number("n"), 12.0);
  EXPECT_EQ(Number("m"), 1.0);
  EXPECT_EQ(Number("g"), 3.0);
  EXPECT_EQ(Number("f"), 2.0);
  lua_getglobal(L, "p");
  EXPECT_STREQ(lua_tostring(L, -1), "b");
  // A global that is not there can be read without a check: its tag is nil, its number 0 and its
  // string null.
  lua_getglobal(L, "missing");
  EXPECT_EQ(lua_rawtag(L, -1), LUA_TNIL);
  EXPECT_EQ(lua_tonumber(L, -1), 0.0);
  EXPECT_EQ(lua_tostring(L, -1), nullptr);
}

// A pointer keeps its tag and its address when a script assigns it to another global. It does not
// pass for a number, and a number asked for as a pointer gives null.
TEST_F(Lua, PointersAreAKindOfTheirOwn) {
  int object = 0;
  lua_pushpointer(L, &object);
  lua_setglobal(L, "p");
  ASSERT_EQ(Run("q = p t = type(p)"), LUA_OK);
  lua_getglobal(L, "q");
  EXPECT_TRUE(lua_ispointer(L, -1));
  EXPECT_EQ(lua_rawtag(L, -1), LUA_TPOINTER);
  EXPECT_EQ(lua_getpointer(L, -1), &object);
  EXPECT_FALSE(lua_isnumber(L, -1));
  lua_pushnumber(L, 3);
  EXPECT_FALSE(lua_ispointer(L, -1));
  EXPECT_EQ(lua_getpointer(L, -1), nullptr);
}

TEST_F(Lua, AFailedCallLeavesTheStackAsItWas) {
  ASSERT_EQ(Run("function two(a, b) return a + b, 'x' end function bad() error('boom') end"), LUA_OK);
  lua_pushnumber(L, 7);
  lua_getglobal(L, "bad");
  lua_pushnumber(L, 1);
  EXPECT_EQ(lua_call(L, 1, 2), LUA_ERRRUN);
  // The failed call took the function and its argument with it and pushed no results, so of three
  // entries only the 7 is left.
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_NE(Error().find("escape.lua:1: boom"), std::string::npos) << Error();
  lua_getglobal(L, "two");
  lua_pushnumber(L, 1);
  lua_pushnumber(L, 2);
  ASSERT_EQ(lua_call(L, 2, 3), LUA_OK);
  // Three results were asked for and the function returns two, so the third is filled with nil.
  // With the 7 below them that makes four entries, the results at 2 to 4.
  ASSERT_EQ(lua_gettop(L), 4);
  EXPECT_EQ(lua_tonumber(L, 2), 3.0);
  EXPECT_STREQ(lua_tostring(L, 3), "x");
  EXPECT_EQ(lua_rawtag(L, 4), LUA_TNIL);
}

// Each escape fails with a line naming the script, touches nothing, and the next call works.
TEST_F(Lua, EscapesEndInAnErrorAndTheNextCallWorks) {
  TempFolder temp;
  const std::string victim = temp / "victim";
  struct Escape {
    std::string script;
    int code;
    const char* message;
  };
  const Escape escapes[] = {
      {"io.open('" + victim + "', 'w')", LUA_ERRRUN, "escape.lua:1:"},
      {"os.execute('touch " + victim + "')", LUA_ERRRUN, "escape.lua:1:"},
      {"require('socket')", LUA_ERRRUN, "escape.lua:1:"},
      {"loadstring('x = 1')()", LUA_ERRRUN, "escape.lua:1:"},
      {"setfenv(1, {})", LUA_ERRRUN, "escape.lua:1:"},
      {"coroutine.create(print)", LUA_ERRRUN, "escape.lua:1:"},
      {"string.dump(print)", LUA_ERRRUN, "escape.lua:1:"},
      {"collectgarbage('stop')", LUA_ERRRUN, "escape.lua:1:"},
      {"dofile('" + victim + ".lua')", LUA_ERRRUN, "escape.lua:1: dofile"},
      {"dofile('../x.lua')", LUA_ERRRUN, "escape.lua:1: dofile"},
      {"dofile('Scripts/../../x.lua')", LUA_ERRRUN, "escape.lua:1: dofile"},
      {"s = string.rep('x', 1024 * 1024 * 1024)", LUA_ERRMEM, "memory"},
      {"\n\nwhile true do end", LUA_ERRRUN, "limit reached at escape.lua:3"},
      {"local s = 'x' while true do s = 8 .. s end", LUA_ERRRUN, "limit reached at escape.lua:1"},
      {"while true do pcall(function() while true do end end) end", LUA_ERRRUN, "limit reached at escape.lua:1"},
      {"xpcall(function() while true do end end, function() while true do end end)", LUA_ERRRUN,
       "limit reached at escape.lua:1"},
      {"string.find(string.rep('a', 3000), '(.-)(.-)(.-)(.-)b')", LUA_ERRRUN, "limit reached at escape.lua:1"},
      {"for i = 1, 100 do string.gsub(string.rep('a', 400), 'a*a*b', '', 1) end", LUA_ERRRUN,
       "limit reached at escape.lua:1"},
      {"local function f() return f() + 1 end f()", LUA_ERRRUN, "escape.lua:1:"},
      {std::string("\x1bLuaQ\0", 6), LUA_ERRSYNTAX, "escape.lua"},
  };
  for (const Escape& escape : escapes) {
    SCOPED_TRACE(escape.script);
    EXPECT_EQ(Run(escape.script), escape.code);
    EXPECT_NE(Error().find(escape.message), std::string::npos) << Error();
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_FALSE(temp.Exists("victim"));
    // Counts the cases on the same state. A state rebuilt or damaged along the way would lose the
    // count, which has to equal the number of cases at the end.
    EXPECT_EQ(Run("after = (after or 0) + 1"), LUA_OK) << Error();
  }
  EXPECT_EQ(Number("after"), static_cast<double>(sizeof escapes / sizeof escapes[0]));
}

TEST_F(Lua, TheHostReachesGlobalsRaw) {
  // With this metatable, an ordinary read of a missing global would never return and an ordinary
  // write of a new one would raise an error. The host's reads and writes below must therefore
  // bypass both handlers.
  ASSERT_EQ(Run("x = 5 setmetatable(_G, {__index = function() while true do end end, "
                "__newindex = function() error('no') end})"),
            LUA_OK);
  lua_getglobal(L, "missing");
  EXPECT_EQ(lua_rawtag(L, -1), LUA_TNIL);
  lua_pushnumber(L, 9);
  lua_setglobal(L, "y");
  EXPECT_EQ(Number("y"), 9.0);
  EXPECT_EQ(Number("x"), 5.0);
  // Both globals now exist, so the script's own access does not reach the handlers either: 9 + 5
  // gives 14.
  EXPECT_EQ(Run("y = y + x"), LUA_OK);
  EXPECT_EQ(Number("y"), 14.0);
}

// Goes back from a script into the host and from there into another script call. The code returned
// by lua_call is dropped, so a failing inner does not by itself fail the script that called this.
int CallBack(lua_State* L) {
  lua_getglobal(L, "inner");
  lua_call(L, 0, 0);  // its failure is the script's own business
  lua_pushnumber(L, 1);
  return 1;
}

TEST_F(Lua, NestedCallsShareOneBudgetAndDepthIsBounded) {
  lua_register(L, "callback", CallBack);
  ASSERT_EQ(Run("function inner() for i = 1, 400000 do end end"), LUA_OK);
  EXPECT_EQ(Run("callback()"), LUA_OK);
  // Two runs of 400,000 turns fit into the budget and three do not. If each nested call had a
  // budget of its own, this would succeed.
  EXPECT_EQ(Run("callback() callback() callback()"), LUA_ERRRUN);
  EXPECT_NE(Error().find("instruction limit reached"), std::string::npos) << Error();
  // Each call from the game gets a fresh budget.
  EXPECT_EQ(Run("callback() callback()"), LUA_OK);

  ASSERT_EQ(Run("depth = 0 function inner() depth = depth + 1 callback() end"), LUA_OK);
  // inner and CallBack call each other until a call is refused for its depth. CallBack drops that
  // failure, each level then returns normally, and the outermost call succeeds.
  EXPECT_EQ(Run("callback()"), LUA_OK);
  // The outermost call is one of the nested calls.
  EXPECT_EQ(Number("depth"), static_cast<double>(LUA4_MAX_NESTED_CALLS - 1));
  EXPECT_EQ(Run("done = 1"), LUA_OK);
}

TEST_F(Lua, DofileRunsOnlyScriptsBelowAllowedFolders) {
  TempFolder temp;
  temp.MakeFile("scripts/Sub/a.lua", "fromfile = 5");
  temp.MakeFile("scripts/b.txt", "fromfile = 6");
  temp.MakeFile("scripts/c.lua", std::string("\x1bLuaQ\0\1\4", 8));
  lua4_allowfolder(L, "Assets/Scripts", (temp / "scripts").c_str());
  // After both levels of escaping, the script asks for assets\scripts\sub\A.LUA. It finds
  // scripts/Sub/a.lua, so backslashes count as separators and case is ignored, in the allowed name
  // as well as in the folders below it.
  EXPECT_EQ(Run("dofile('assets\\\\scripts\\\\sub\\\\A.LUA')"), LUA_OK) << Error();
  EXPECT_EQ(Number("fromfile"), 5.0);
  // The file exists in an allowed folder, so its extension is what rules it out.
  EXPECT_EQ(Run("dofile('Assets/Scripts/b.txt')"), LUA_ERRRUN);
  EXPECT_EQ(Run("dofile('Assets/Scripts/c.lua')"), LUA_ERRRUN);
  EXPECT_NE(Error().find("precompiled"), std::string::npos) << Error();
  EXPECT_EQ(Run("dofile('Other/a.lua')"), LUA_ERRRUN);
  // The host names a real path here, not one below the allowed name. The syntax code, and not the
  // file code, shows that the file was opened and its content refused.
  EXPECT_EQ(lua_dofile(L, (temp / "scripts/c.lua").c_str()), LUA_ERRSYNTAX);
  // Still the value from a.lua: b.txt would have set 6.
  EXPECT_EQ(Number("fromfile"), 5.0);
}

TEST_F(Lua, PrintGoesToTheHost) {
  // Each print makes one line for the handler, with tabs between the values and no newline at the
  // end. A print without arguments still makes an empty line.
  ASSERT_EQ(Run("print('a', 1, nil, true) print()"), LUA_OK);
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0], "a\t1\tnil\ttrue");
  EXPECT_EQ(printed[1], "");
}

struct Trace {
  std::vector<std::string> lines;
};
// The hook's signature has no context argument, so it finds its Trace through this pointer. It has
// to be set before the hook goes in and cleared only after the hook is out.
Trace* g_trace = nullptr;

void TraceHook(lua_State* L, lua_Debug* ar) {
  lua_getinfo(L, "Sln", ar);
  g_trace->lines.push_back(std::string(ar->event) + " " + (ar->source ? ar->source : "?") + " " +
                           (ar->name ? ar->name : "?"));
}

TEST_F(Lua, TheCallHookSeesCallsAndReturns) {
  Trace trace;
  g_trace = &trace;
  lua_register(L, "host", [](lua_State*) { return 0; });
  ASSERT_EQ(Run("function f() host() end", "@t.lua"), LUA_OK);
  // Returns the hook that was there before, null as none was set. It goes in after the chunk has
  // run, so the chunk's own call is not in the trace.
  EXPECT_EQ(lua_setcallhook(L, TraceHook), nullptr);
  lua_getglobal(L, "f");
  ASSERT_EQ(lua_call(L, 0, 0), LUA_OK);
  lua_setcallhook(L, nullptr);
  g_trace = nullptr;
  // f is called by the host, so no script code gives it a name and it shows as "?". host is called
  // through a global in f, which supplies its name. Its two lines lie between the call and the
  // return of f.
  const std::vector<std::string> expected = {"call @t.lua ?", "call =C host", "return =C host", "return @t.lua ?"};
  EXPECT_EQ(trace.lines, expected);
  lua_Debug ar;
  // No function is running any more, so even level 0 has no entry.
  EXPECT_EQ(lua_getstack(L, 0, &ar), 0);
}

// The library functions the sandbox charges or replaces give what the interpreter's own give.
TEST_F(Lua, ChargedLibraryFunctionsKeepTheirResults) {
  struct Case {
    const char* script;  // sets r
    const char* expected;
  };
  // The same functions are called by their table names and by older global names such as sort,
  // tinsert and strsub. In the insert case {1, 2, 3} becomes 0,1,2,3, then 0,1,2,3,9, and the 5
  // put in at 3 gives 0,1,5,2,3,9. Where a call with several results stands in a concatenation,
  // just the first one counts: select(2, 'a', 'b', 'c') adds "b".
  const Case cases[] = {
      {"local t = {5, 3, 9, 1, 7, 3} table.sort(t) r = table.concat(t, ',')", "1,3,3,5,7,9"},
      {"local t = {'pear', 'apple', 'fig'} sort(t) r = table.concat(t, ' ')", "apple fig pear"},
      {"local t = {1, 4, 2, 8} table.sort(t, function(a, b) return a > b end) r = table.concat(t, ',')", "8,4,2,1"},
      {"local t = {} table.sort(t) table.sort({7}) r = 'ok'", "ok"},
      {"local t = {1, 2, 3} table.insert(t, 1, 0) tinsert(t, 9) table.insert(t, 3, 5) r = table.concat(t, ',')",
       "0,1,5,2,3,9"},
      {"local t = {1, 2, 3, 4} local a = table.remove(t, 1) local b = tremove(t) r = a .. b .. table.concat(t, ',')",
       "142,3"},
      {"local t = {'a', 'b', 'c', 'd'} r = table.concat(t, '-', 2, 3) .. table.concat(t)", "b-cabcd"},
      {"r = table.maxn({1, 2, [10] = 1, x = 3, [2.5] = 1})", "10"},
      {"local n = 0 table.foreach({a = 1, b = 2}, function(k, v) n = n + v end) r = n", "3"},
      {"r = table.foreach({a = 7}, function(k, v) return v * 2 end)", "14"},
      {"local s = '' foreachi({'x', 'y'}, function(i, v) s = s .. i .. v end) r = s", "1x2y"},
      {"r = select('#', unpack({1, 2, 3})) .. select(2, 'a', 'b', 'c') .. unpack({4, 5, 6}, 2, 2)", "3b5"},
      {"r = string.sub('abcdef', 2, -2) .. strsub('abc', -1) .. string.byte('A') .. string.char(66, 67)", "bcdec65BC"},
      {"r = string.format('%5.1f|%s|%q', 2.25, 'x', 'a\"b') .. strupper('q') .. string.reverse('ab')",
       "  2.2|x|\"a\\\"b\"Qba"},
      {"r = gsub('a,b,,c', ',', ';') .. string.match('key = value', '^(%w+)%s*=%s*(%w+)$') .. strfind('x.y', '.', 1, "
       "1)",
       "a;b;;ckey2"},
      {"local n = 0 for w in string.gmatch('one two three', '%a+') do n = n + 1 end r = n .. tonumber('0x10')", "316"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Stops the test at a failure, as r would otherwise still hold the result of an earlier case.
    ASSERT_EQ(Run(c.script), LUA_OK) << Error();
    lua_getglobal(L, "r");
    ASSERT_NE(lua_tostring(L, -1), nullptr);
    EXPECT_STREQ(lua_tostring(L, -1), c.expected);
    lua_settop(L, 0);
  }
}

// Each call does far more work in the library's C loops than its instructions show, or recursed
// in the matcher until the program died: each now ends in an error naming the script, and the
// next call works.
TEST_F(Lua, HostileLibraryCallsStopWithAnError) {
  struct Case {
    std::string script;
    const char* message;
  };
  // The instruction budget, or in a slow build the clock, whichever comes first.
  const char* limit = "limit reached at hostile.lua:1";
  // The work is out of proportion to the script: 200,000 inserts at the front move about 20
  // billion elements in all. The comparison of a with b insists on the clock, because b is a plus
  // one letter and each a < b reads through 500,000 equal characters for very few instructions.
  // The last two cases show that errors raised during a sort still come through with their own
  // text.
  const Case cases[] = {
      {"string.find('', string.rep('a*', 100000))", "too many repetition items"},
      {"string.gsub('', string.rep('x?', 40), '')", "too many repetition items"},
      {"string.match('', string.rep('(', 40))", "too many captures"},
      {"local t = {} for i = 1, 200000 do table.insert(t, 1, i) end", limit},
      {"local t = {} for i = 1, 100000 do t[i] = i end for i = 1, 100000 do table.remove(t, 1) end", limit},
      {"local t = {} for i = 1, 100000 do t[i] = 100000 - i end while true do table.sort(t) end", limit},
      {"local t = {} for i = 1, 50000 do t[i] = 'x' end while true do table.concat(t) end", limit},
      {"local t = {} for i = 1, 100000 do t['k' .. i] = i end while true do table.maxn(t) end", limit},
      {"local t = {} for i = 1, 7000 do t[i] = i end while true do unpack(t) end", limit},
      {"local s = string.rep('xxxxxxxxxx', 100000) while true do string.sub(s, 1, -1) end", limit},
      {"local s = string.rep('x', 7000) while true do string.byte(s, 1, -1) end", limit},
      {"local s = string.rep('          ', 100000) while true do tonumber(s) end", limit},
      {"table.insert({}, -1e9, 1)", limit},
      // A block the budget cannot pay for is refused before it is touched, yet names the script.
      {"local s = string.rep('x', 8000000)", limit},
      {"local t = {} for i = 1, 300000 do t[i] = i end", limit},
      {"local t = {} for i = 1, 1000 do t[i] = string.rep('yyyyyyyyyy', 1000) end table.sort(t)", limit},
      {"local a = string.rep(string.rep('a', 1000), 500) local b = a .. 'b' while true do local c = a < b end",
       "time limit reached at hostile.lua:1"},
      {"table.sort({3, 2, 1}, function(a, b) error('mine') end)", "mine"},
      {"table.sort({1, 'x', 2})", "attempt to compare"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script, "@hostile.lua"), LUA_ERRRUN);
    EXPECT_NE(Error().find(c.message), std::string::npos) << Error();
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(Run("after = (after or 0) + 1"), LUA_OK) << Error();
  }
  // One successful run after each case, all on one state.
  EXPECT_EQ(Number("after"), static_cast<double>(sizeof cases / sizeof cases[0]));
}

}  // namespace QM_FILE_LOCAL

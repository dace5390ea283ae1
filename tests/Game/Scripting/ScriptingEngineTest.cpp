/*
 * Drives the scripting engine with real Lua scripts written into a temporary game folder, and
 * checks its log, its global scripts, calls in both directions and the limits that stop a runaway
 * script. A typical case writes scripts with Global, starts the engine with Initialize, which runs
 * them, and then compares Lua globals or searches the log text. The engine, the settings and the
 * directory support are singletons, so the fixture destroys them after each test to keep state
 * from leaking into the next. The stored form of ScriptValue is checked without the engine,
 * through memory files.
 */
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/Scripting/ScriptCall.h"
#include "Game/Scripting/ScriptValue.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/Settings/cGameSettings.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Registry.h"
#include "TempFolder.h"

namespace QM_FILE_LOCAL {

// A game folder with its global scripts and a user folder for the log.
class Scripting : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here makes the test framework skip the test body, so no test writes into a
    // folder it does not own.
    ASSERT_TRUE(folder_.Ok());
    // An engine an earlier test left behind logs into that test's folder.
    ScriptingEngine::DestroyInstance();
    // The home is set first; dropping the path cache and the directory support afterwards keeps
    // paths found for an earlier home from being used again.
    temp_.SetHome();
    win32::ClearPathCache();
    cDirectorySupport::DestroyInstance();
  }
  // Runs before the fixture's members are destroyed, so the folder still exists while the engine
  // writes its closing lines.
  void TearDown() override {
    ScriptingEngine::DestroyInstance();
    cGameSettings::DestroyInstance();
    cDirectorySupport::DestroyInstance();
    // The settings' store lives in this test's folder, which goes with the test.
    win32::ForgetRegistry();
  }
  // Makes a new engine when there is none, so a pointer taken from here must not be kept across
  // DestroyInstance.
  ScriptingEngine* Engine() { return ScriptingEngine::GetInstance(); }
  // Read takes a path relative to the temporary folder, so the folder and its slash are cut off:
  // with "/tmp/q" and "/tmp/q/data/x.log", seven characters go and "data/x.log" is left. This asks
  // Engine() for the path, so after DestroyInstance it would start another engine.
  std::string LogText() { return temp_.Read(Engine()->GetLogPath().substr(temp_.Path().size() + 1)); }
  // Only writes the file; it has to be called before Initialize to have an effect. The names
  // matter where one script reads what an earlier one set.
  void Global(const std::string& name, const std::string& text) {
    temp_.MakeFile("assets/scripts/global/" + name, text);
  }
  // A missing global reads as 0, the same as a stored zero, so a test for absence has to look at
  // the tag instead. The settop to -2 pops the one value pushed, which keeps the stack level
  // across calls.
  double Number(const char* name) {
    lua_State* L = Engine()->GetState();
    lua_getglobal(L, name);
    const double value = lua_tonumber(L, -1);
    lua_settop(L, -2);
    return value;
  }

  // Declared before folder_, which is built from its path; destruction runs the other way round,
  // so the current folder is given up before the temporary one goes.
  TempFolder temp_;
  CurrentFolder folder_{temp_.Path()};
};

TEST_F(Scripting, TheLogHoldsTimedLinesBetweenRulesBesideTheStartupLog) {
  Engine()->Log("hello");
  // Taken while the engine lives, because asking for it after the destruction below would create a
  // second engine and add to the log.
  const std::string path = Engine()->GetLogPath();
  EXPECT_NE(path.find("Quelmarch"), std::string::npos) << path;
  ScriptingEngine::DestroyInstance();
  const std::string text = temp_.Read(path.substr(temp_.Path().size() + 1));
  const std::string rule(70, '-');
  // The full stamp is 24 characters, as in "Mon Mar  3 15:04:05 2008"; the later lines match it
  // loosely as three letters, a space and 20 more characters.
  const std::regex shape("\n" + rule +
                         "\n\\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\tScriptingEngine Created\n"
                         "\\w{3} .{20}\thello\n"
                         "\\w{3} .{20}\tScriptingEngine Destroyed\n" +
                         rule + "\n");
  // regex_match must cover the whole text, so a stray line before, between or after these fails
  // the test.
  EXPECT_TRUE(std::regex_match(text, shape)) << text;
}

TEST_F(Scripting, GlobalScriptsRunWithTheirInitScriptOnceAndErrorsAreLogged) {
  // InitScript runs right after its own file and is then removed. Had it stayed defined, the files
  // after this one would have run it again and inits would pass 1.
  Global("a.lua", "count = (count or 0) + 1 function InitScript() inits = (inits or 0) + 1 end");
  Global("b.lua", "x = = 2");
  // The assignment before the error stays in force: a failing script is not rolled back.
  Global("c.lua", "partial = 1 error('late')");
  Global("d.lua", "\n\nwhile true do end");
  // Reads inits while loading, so a value of 1 shows that the first file's InitScript had already
  // run by then.
  Global("e.lua", "after = inits");
  Engine()->Initialize(RegisterHostAPI);
  EXPECT_EQ(Number("inits"), 1.0);
  EXPECT_EQ(Number("after"), 1.0);
  EXPECT_FALSE(Engine()->IsFunctionDefined("InitScript"));
  EXPECT_EQ(Number("partial"), 1.0);
  // Read with the engine still running, so each line has to reach the file without waiting for the
  // engine's end.
  const std::string log = LogText();
  // A dot does not match a newline in these patterns, so each "\n.*\t" ties a message to the line
  // directly after it.
  for (const char* expected :
       {R"(\tLoading Script: assets/scripts/global\\b.lua\n)",
        R"(\tERROR: syntax error when loading file: assets/scripts/global\\b.lua\n)"
        R"(\w{3} .{20}\tERROR: .*b.lua:1: .*\n\w{3} .{20}\tDone Loading Script: assets/scripts/global\\b.lua\n)",
        R"(\tERROR: runtime error when loading file: assets/scripts/global\\c.lua\n.*\tERROR: .*c.lua:1: late\n)",
        R"(\tERROR: script stopped: instruction limit reached at .*d.lua:3\n)"}) {
    EXPECT_TRUE(std::regex_search(log, std::regex(expected))) << expected << "\n" << log;
  }
  EXPECT_EQ(log.find(" TRACE: "), std::string::npos);
}

TEST_F(Scripting, NoGlobalSurvivesTheNextLevel) {
  Global("a.lua", "");
  Engine()->Initialize(RegisterHostAPI);
  Engine()->SetGlobalNumber("level_one", 7);
  ASSERT_EQ(Number("level_one"), 7.0);
  ScriptingEngine::DestroyInstance();
  Engine()->Initialize(RegisterHostAPI);
  lua_State* L = Engine()->GetState();
  lua_getglobal(L, "level_one");
  // The tag is compared because Number would give 0 for nil and could not show that the global is
  // gone.
  EXPECT_EQ(lua_rawtag(L, -1), LUA_TNIL);
}

TEST_F(Scripting, TraceLinesOnlyWithTheDebugLevel) {
  Global("a.lua", "function f() print('in f') end");
  Engine()->Initialize(RegisterHostAPI, 1);
  // The form that takes only a name returns a status, where 0 is success.
  EXPECT_EQ(Engine()->CallFunction("f"), 0);
  const std::string log = LogText();
  EXPECT_NE(log.find(" TRACE: assets/scripts/global\\a.lua(1) : (call)\tunknown function (Lua)\n"), std::string::npos)
      << log;
  // A host function has no source: one level deeper than f.
  EXPECT_NE(log.find(" TRACE: \tENGINE(unknown) : (call)\tprint (C)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\tin f\n"), std::string::npos) << log;
}

TEST_F(Scripting, CallFunctionLogsAFailureAndTheGameGoesOn) {
  Engine()->Initialize(RegisterHostAPI);
  EXPECT_EQ(Engine()->CallFunction("Missing"), LUA_ERRRUN);
  EXPECT_NE(LogText().find("\tERROR: runtime error when calling function: Missing\n"), std::string::npos);
  Engine()->SetGlobalNumber("n", 3);
  EXPECT_EQ(Number("n"), 3.0);
}

TEST_F(Scripting, ScriptCallsConvertTheirResults) {
  Global("a.lua",
         "function two() return '12', nil end "
         "function count(...) local a, b, c = ... return select('#', ...), type(a), c end "
         "function echo(p) return p end "
         "function bad() error('deep') end");
  Engine()->Initialize(RegisterHostAPI);
  // The second constructor argument is the number of results wanted. The string '12' comes back as
  // a number because its text is numeric, and nil reads as 0.
  ScriptCall two("two", 2);
  two.Call();
  ASSERT_EQ(two.GetResults().size(), 2u);
  EXPECT_EQ(two.GetResults()[0].GetType(), ScriptValue::TYPE_NUMBER);
  EXPECT_EQ(two.GetResults()[0].GetNumber(), 12.0);
  EXPECT_EQ(two.GetResults()[1].GetNumber(), 0.0);

  ScriptCall count("count", 3);
  // Setting only the third argument fills the two before it with nil: the script sees three
  // arguments, the first of type "nil" and the last "third".
  count.SetArg(2, ScriptValue("third"));
  count.Call();
  EXPECT_EQ(count.GetResults()[0].GetNumber(), 3.0);
  EXPECT_STREQ(count.GetResults()[1].GetString(), "nil");
  EXPECT_STREQ(count.GetResults()[2].GetString(), "third");

  int object = 0;
  ScriptCall echo("echo", 1);
  EXPECT_EQ(echo.Call(ScriptValue(static_cast<void*>(&object))).GetPointer(), &object);

  ScriptCall empty("", 1);
  EXPECT_EQ(empty.Call().GetType(), ScriptValue::TYPE_EMPTY);
  ScriptCall none("count", 0);
  none.Call();
  // The second call replaces the first one's results rather than adding to them, and one entry is
  // kept even though none was asked for.
  none.Call();
  EXPECT_EQ(none.GetResults().size(), 1u);

  const std::string before = LogText();
  EXPECT_EQ(before.find("Couldn't find"), std::string::npos);
  ScriptCall missing("NotThere", 2);
  missing.Call();
  // A failed call still holds as many results as were asked for, so callers may index them without
  // checking first.
  EXPECT_EQ(missing.GetResults().size(), 2u);
  EXPECT_NE(LogText().find("\tWARNING: Couldn't find function: NotThere\n"), std::string::npos);
}

// A failing call three deep: each level's results are empty and the stack is as it was.
TEST_F(Scripting, AFailingNestedCallKeepsTheStack) {
  Global("a.lua", "function bad() error('deep') end");
  Engine()->Initialize(RegisterHostAPI);
  lua_State* L = Engine()->GetState();
  // A value that belongs to neither call; it has to be the only one left at the end.
  lua_pushnumber(L, 1);
  Engine()->BeginCall("bad", 1, 2);
  Engine()->PushNumber(5);
  lua_pushnumber(L, 2);  // a stray value below the next call
  ScriptCall bad("bad", 2);
  bad.Call(ScriptValue(1.0), ScriptValue(2.0));
  EXPECT_EQ(bad.GetResults()[0].GetType(), ScriptValue::TYPE_EMPTY);
  // Four values: the first 1, the one BeginCall left, the argument 5 and the stray 2. The failed
  // inner call has removed all it pushed, its error message included.
  EXPECT_EQ(lua_gettop(L), 4);
  // Drops the stray value so that the outer call's argument is on top again when EndCall makes the
  // call.
  lua_settop(L, 3);
  EXPECT_EQ(Engine()->EndCall(), LUA_ERRRUN);
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_NE(LogText().find("\tERROR: runtime error when calling function: bad\n"), std::string::npos);
}

// Game -> Lua -> host -> Lua -> host -> Lua: the innermost call fails; every level keeps its
// stack and its results, and the outer calls go on.
int g_depthsKept = 0;
// Host function for Lua's nest(name): calls the named script function with 2 and returns its
// number, or 0 when that call fails. It counts a level as kept when the stack height after the
// call equals the one before.
int RunNested(lua_State* L) {
  const int top = lua_gettop(L);
  const char* name = lua_tostring(L, 1);
  ScriptCall call(name ? name : "", 1);
  const double result = call.Call(ScriptValue(2.0)).GetNumber();
  if (lua_gettop(L) == top) ++g_depthsKept;
  lua_pushnumber(L, result);
  // Tells Lua how many of the values on top of the stack are results.
  return 1;
}

TEST_F(Scripting, AFailingCallThreeDeepKeepsEveryStack) {
  Global("a.lua",
         "function outer(x) return x + nest('middle') end "
         "function middle(x) return x + nest('bad') + 100 end "
         "function bad(x) error('three deep') end");
  Engine()->Initialize(RegisterHostAPI);
  // Registering after the scripts have loaded is early enough, since they look nest up only when
  // their functions run.
  lua_register(Engine()->GetState(), "nest", RunNested);
  g_depthsKept = 0;
  ScriptCall outer("outer", 1);
  // bad fails and gives 0, middle gives 2 + 0 + 100 = 102, and outer gives 1 + 102 = 103. nest
  // runs twice on the way, hence the two kept depths.
  EXPECT_EQ(outer.Call(ScriptValue(1.0)).GetNumber(), 1.0 + 2.0 + 0.0 + 100.0);
  EXPECT_EQ(g_depthsKept, 2);
  EXPECT_EQ(lua_gettop(Engine()->GetState()), 0);
  EXPECT_NE(LogText().find("a.lua:1: three deep"), std::string::npos) << LogText();
}

TEST_F(Scripting, TheLogStopsAtItsCapWithOneLineSayingSo) {
  const std::string big(1024 * 1024, 'x');
  // Twenty lines of 1 MiB have to pass the cap; with a cap above that total the closing line would
  // never be written and the checks below would fail.
  for (int i = 0; i < 20; ++i) Engine()->Log(big.c_str());
  Engine()->Log("after the cap");
  const std::string log = LogText();
  EXPECT_LE(static_cast<long>(log.size()), ScriptingEngine::kMaxLogBytes);
  EXPECT_EQ(log.find("after the cap"), std::string::npos);
  const std::string last = "ScriptingEngine.log is full: no further lines are written\n";
  // Stops the test here if the log is too short, as the subtraction below would wrap around.
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

TEST_F(Scripting, AScriptMayRunScriptsOfTheTempFolderOnly) {
  ASSERT_TRUE(cDirectorySupport::GetInstance()->Init(true));
  const std::string temp = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kTemp)->GetText();
  ASSERT_FALSE(temp.empty());
  std::string tempFolder = win32::ResolvePath(temp.c_str());
  temp_.MakeFile(tempFolder.substr(temp_.Path().size() + 1) + "/part.lua", "part = 4");
  temp_.MakeFile("elsewhere/part.lua", "part = 5");
  // pcall turns the refusal into a result, so the script goes on. Had the second file run, part
  // would be 5 instead of 4.
  Global("a.lua", "dofile('temp/part.lua') ok, message = pcall(dofile, 'elsewhere/part.lua')");
  Engine()->Initialize(RegisterHostAPI);
  EXPECT_EQ(Number("part"), 4.0);
  EXPECT_EQ(Number("ok"), 0.0);
}

// A transferred scenario's scripts run through the loader's own step: a hostile one is stopped
// at load and in its event, each failure is a log line naming the script or the function, and
// the other scripts and later calls run on.
TEST_F(Scripting, HostileTransferredScriptsAreStoppedAndLoggedAndTheLevelGoesOn) {
  ASSERT_TRUE(cDirectorySupport::GetInstance()->Init(true));
  const std::string temp = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kTemp)->GetText();
  const std::string tempFolder = win32::ResolvePath(temp.c_str()).substr(temp_.Path().size() + 1);
  temp_.MakeFile(tempFolder + "/bomb.lua", "string.find('', string.rep('a*', 100000))");
  // Each function stands on a line of its own so that the log can tell them apart by number.
  // OnLevelLoad inserts at the front, which shifts the whole table each time, about 5e11 moves in
  // all, so the cost lies in the library call and not in the script's own loop.
  temp_.MakeFile(tempFolder + "/level.lua",
                 "loaded = 1\n"
                 "function OnLevelLoad() local t = {} for i = 1, 1e6 do table.insert(t, 1, i) end end\n"
                 "function OnTimer() local t = {} for i = 1, 1e5 do t[i] = i end while true do table.sort(t) end end");
  Engine()->Initialize(RegisterHostAPI);
  cScenarioLoader::RunTransferredScripts();
  EXPECT_EQ(Number("loaded"), 1.0);
  // The level's load function is removed even though it failed.
  EXPECT_FALSE(Engine()->IsFunctionDefined("OnLevelLoad"));
  ScriptCall timer("OnTimer", 0);
  timer.Call();
  Engine()->SetGlobalNumber("after", 2);
  EXPECT_EQ(Number("after"), 2.0);
  const std::string log = LogText();
  // The word before "limit" is left open, because more than one limit may be the first to stop
  // these loops.
  for (
      const char* expected :
      {R"(\tERROR: runtime error when loading file: .*bomb.lua\n.*\tERROR: .*bomb.lua:1: pattern has too many repetition items\n)",
       R"(\tERROR: runtime error when calling function: OnLevelLoad\n.*\tERROR: script stopped: \w+ limit reached at .*level.lua:2\n)",
       R"(\tERROR: runtime error when calling function: OnTimer\n.*\tERROR: script stopped: \w+ limit reached at .*level.lua:3\n)"}) {
    EXPECT_TRUE(std::regex_search(log, std::regex(expected))) << expected << "\n" << log;
  }
}

TEST_F(Scripting, CallScriptNumberGivesTheFirstResult) {
  Global("a.lua", "function add(a, b) return a + b end");
  Engine()->Initialize(RegisterHostAPI);
  const double args[2] = {2, 5};
  EXPECT_EQ(CallScriptNumber("add", 2, args), 7.0);
  // A missing function gives 0, which a caller cannot tell from a real result of 0.
  EXPECT_EQ(CallScriptNumber("nothing", 2, args), 0.0);
  // With arguments, CallFunction returns true for success, the reverse of the status given by the
  // form that takes only a name.
  EXPECT_TRUE(Engine()->CallFunction("add", 1, 2, 0, 2));
  EXPECT_FALSE(Engine()->CallFunction("nothing", 1, 2, 0, 2));
}

// The stored form of a value, byte for byte.
TEST(ScriptValueStream, GoldenBytesAndDamagedStreams) {
  struct Case {
    ScriptValue value;
    int32_t version;
    std::string bytes;
  };
  const std::string zero8(8, '\0');
  // The lengths are spelled out because a plain literal would end at its first zero byte. Version
  // 15 stores no text for a string, version 16 stores its length and characters, and a pointer is
  // written as zeros because an address means nothing in a later run.
  const Case cases[] = {
      {ScriptValue(1.5), 15, std::string("\1\0\0\0", 4) + std::string("\0\0\0\0\0\0\xf8\x3f", 8)},
      {ScriptValue(), 16, std::string(4, '\0') + zero8},
      {ScriptValue("ab"), 15, std::string("\2\0\0\0", 4) + zero8},
      {ScriptValue("ab"), 16, std::string("\2\0\0\0\2\0\0\0ab", 10)},
      {ScriptValue(static_cast<void*>(const_cast<char*>(zero8.data()))), 16, std::string("\3\0\0\0", 4) + zero8},
  };
  for (const Case& c : cases) {
    cMemoryFile file;
    file.Open("value", 0);
    ASSERT_TRUE(c.value.Save(file, c.version));
    std::string written(static_cast<size_t>(file.GetSize()), '\0');
    file.Seek(0, 0);
    file.Read(&written[0], static_cast<int32_t>(written.size()));
    EXPECT_EQ(written, c.bytes);
    file.Seek(0, 0);
    ScriptValue loaded;
    ASSERT_TRUE(loaded.Load(file, c.version));
    EXPECT_EQ(loaded.GetType(), c.value.GetType());
    EXPECT_EQ(loaded.GetNumber(), c.value.GetNumber());
    EXPECT_EQ(loaded.GetPointer(), nullptr);
    if (c.value.GetType() == ScriptValue::TYPE_STRING)
      EXPECT_EQ(loaded.GetString() ? std::string(loaded.GetString()) : "(none)", c.version >= 16 ? "ab" : "(none)");
  }

  const std::string damaged[] = {
      std::string("\4\0\0\0", 4) + zero8,                    // no such type
      std::string("\xff\xff\xff\xff", 4) + zero8,            // negative type
      std::string("\2\0\0\0\x10\0\0\0ab", 10),               // a length beyond the bytes left
      std::string("\2\0\0\0\xff\xff\xff\xff", 8),            // a negative length
      std::string("\2\0\0\0\0\0\0\x7f", 8) + zero8 + zero8,  // beyond the limit
      std::string("\1\0\0\0\0\0", 6),                        // cut inside the number
      std::string("\1\0", 2),                                // cut inside the type
  };
  for (const std::string& bytes : damaged) {
    cMemoryFile file;
    file.Open("value", 0);
    // Moves the value away from the start of the file, so the error has to report the position
    // where the value begins, 4, and not simply 0.
    file.Write("pad!", 4);
    file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Seek(4, 0);
    // A recognisable value, to show that a failed load leaves the target untouched.
    ScriptValue value(3.0);
    std::string error;
    EXPECT_FALSE(value.Load(file, 16, &error));
    EXPECT_NE(error.find("offset 4"), std::string::npos) << error;
    EXPECT_EQ(value.GetNumber(), 3.0);
  }
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// Every Lua file of the demo data loads without an error line.
TEST_F(Scripting, EveryLuaFileOfTheDataLoadsCleanly) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(source) + "/data")) {
    if (entry.path().extension() != ".lua") continue;
    ++files;
    // A fresh engine for each file, so no script can lean on globals that another one left.
    ScriptingEngine::DestroyInstance();
    Engine()->Initialize(RegisterHostAPI);
    EXPECT_TRUE(Engine()->LoadScript(entry.path().c_str())) << entry.path();
    EXPECT_EQ(LogText().find("ERROR"), std::string::npos) << LogText();
  }
  // Without this the test would pass when the folder holds no scripts at all.
  EXPECT_GE(files, 2);
}

}  // namespace QM_FILE_LOCAL

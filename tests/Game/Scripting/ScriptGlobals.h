// Running Lua in the scripting engine's state and reading its globals back, for the fixtures of
// the host API's tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "Game/Scripting/ScriptingEngine.h"

namespace script_globals {

inline lua_State* State() { return ScriptingEngine::GetInstance()->GetState(); }
// Runs the chunk; false with the error in the failure message when it did not run.
inline ::testing::AssertionResult Run(const std::string& chunk) {
  if (lua_dobuffer(State(), chunk.data(), chunk.size(), "test") == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << lua4_lasterror(State()) << "\n" << chunk;
}
inline double Number(const char* name) {
  lua_getglobal(State(), name);
  const double value = lua_tonumber(State(), -1);
  lua_settop(State(), -2);
  return value;
}
// Each global's number, as a table of cases.
inline void ExpectNumbers(std::initializer_list<std::pair<const char*, double>> expected) {
  for (const auto& e : expected) EXPECT_EQ(Number(e.first), e.second) << e.first;
}
// The global's string; "<not a string>" for anything else.
inline std::string Text(const char* name) {
  lua_getglobal(State(), name);
  const std::string value = lua_rawtag(State(), -1) == LUA_TSTRING ? lua_tostring(State(), -1) : "<not a string>";
  lua_settop(State(), -2);
  return value;
}
// What the scripts have written to their log so far.
inline std::string LogText() {
  std::ifstream in(ScriptingEngine::GetInstance()->GetLogPath(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
inline int Tag(const char* name) {
  lua_getglobal(State(), name);
  const int tag = lua_rawtag(State(), -1);
  lua_settop(State(), -2);
  return tag;
}
// A call with the number it gives.
struct Answer {
  const char* call;
  double expected;
};
// Each call run and its value checked; a case that expects `nil` (a number none of the calls
// gives, -1 unless named) expects the call to give nil.
inline void ExpectAnswers(std::initializer_list<Answer> answers, double nil = -1) {
  for (const Answer& a : answers) {
    ASSERT_TRUE(Run(std::string("r = ") + a.call));
    if (a.expected == nil)
      EXPECT_EQ(Tag("r"), LUA_TNIL) << a.call;
    else
      EXPECT_EQ(Number("r"), a.expected) << a.call;
  }
}

}  // namespace script_globals

// Armies on the flat demo map with a running script state: the rules' scripts are Lua files of
// the test's own, and a script's calls are written into its global "calls".
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "../Armies/ArmyFixture.h"
#include "Game/Rules/EffectManager.h"
#include "Game/Rules/EventManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Platform/win32/Win32Path.h"

class RulesFixture : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    ScriptingEngine::DestroyInstance();
    ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
  }
  void TearDown() override {
    EventManager::DestroyInstance();
    EffectManager::DestroyInstance();
    SpellManager::DestroyInstance();
    ScriptingEngine::DestroyInstance();
    ArmyFixture::TearDown();
  }
  // Writes the file, folders made as needed; the path layer forgets what it knew of them.
  static void WriteFile(const std::string& path, const std::string& text) {
    for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1))
      mkdir(path.substr(0, at).c_str(), 0755);
    std::ofstream(path, std::ios::binary) << text;
    win32::ClearPathCache();
  }
  // Writes the file and runs it in the state.
  static bool Script(const std::string& path, const std::string& text) {
    WriteFile(path, text);
    return ScriptingEngine::GetInstance()->LoadScript(path.c_str());
  }
  // A Lua function that appends its name and arguments to the global "calls".
  static std::string Logger(const char* name, const char* body = "") {
    return std::string("function ") + name + "(a, b, c, d) calls = (calls or '') .. '" + name +
           "(' .. (a or '') .. ',' .. (b or '') .. ')' " + body + " end\n";
  }
  static std::string Log() {
    lua_State* L = ScriptingEngine::GetInstance()->GetState();
    lua_getglobal(L, "calls");
    const char* text = lua_tostring(L, -1);
    const std::string out = text ? text : "";
    lua_settop(L, -2);
    ScriptingEngine::GetInstance()->ClearGlobal("calls");
    return out;
  }
  static ScriptCall Call(const char* name, int results = 0) { return ScriptCall(name, results); }
};

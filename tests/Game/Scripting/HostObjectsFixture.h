// The host functions on real objects: the demo game data, a flat map with sides 0 to 3, the
// game's static objects (their start-up log) and a fresh scripting engine, with helpers that run
// Lua and read its globals.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "../Armies/ArmyFixture.h"
#include "../Map/MapFixture.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/VQRMain/Globals.h"
#include "ScriptGlobals.h"

class HostObjectsFixture : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    cGameGlobals::Create();
    ScriptingEngine::DestroyInstance();
    cDirectorySupport::DestroyInstance();
    ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
  }
  void TearDown() override {
    ScriptingEngine::DestroyInstance();
    cDirectorySupport::DestroyInstance();
    cGameGlobals::Destroy();
    ArmyFixture::TearDown();
  }
  static lua_State* L() { return ScriptingEngine::GetInstance()->GetState(); }
  static ::testing::AssertionResult Run(const std::string& chunk) { return script_globals::Run(chunk); }
  static double Number(const char* name) { return script_globals::Number(name); }
  static int Tag(const char* name) { return script_globals::Tag(name); }
  static std::string Text(const char* name) {
    lua_getglobal(L(), name);
    const char* text = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : nullptr;
    std::string out = text ? text : "<not a text>";
    lua_settop(L(), -2);
    return out;
  }
  // The demo's lair and village types.
  static constexpr int16_t kLair = 2000, kVillage = 2030;

  // Globals naming the test's objects by their ids, so that scripts can reach them.
  static void Names(std::initializer_list<std::pair<const char*, const cMapObjectActiveInstance*>> objects) {
    for (const auto& named : objects) Set(named.first, named.second->m_id);
  }
  // Sets a global to a number, so that scripts can name the test's objects.
  static void Set(const char* name, double value) {
    lua_pushnumber(L(), value);
    lua_setglobal(L(), name);
  }
  // Each call with the value it gives: a number, or -1 for nil.
  static void ExpectAnswers(std::initializer_list<script_globals::Answer> answers) {
    script_globals::ExpectAnswers(answers);
  }
  std::string ScriptLog() const {
    ScriptingEngine::GetInstance()->Log("");
    return ReadWholeFile(ScriptingEngine::GetInstance()->GetLogPath());
  }
  std::string StartupLogText() const { return ReadWholeFile(temp_.Path() + "/data/Quelmarch/Startup.log"); }
};

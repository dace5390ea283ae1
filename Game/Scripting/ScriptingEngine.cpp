#include "Game/Scripting/ScriptingEngine.h"

#include "Game/Scenario/StartupLogLine.h"

ScriptingEngine* ScriptingEngine::GetInstance() {
  static ScriptingEngine engine;
  return &engine;
}
// Not built yet: the Lua engine; no script runs.
bool ScriptingEngine::LoadScript(const char*) { return false; }
// Not built yet: the Lua engine; no global is set.
void ScriptingEngine::SetGlobalNumber(const char*, int32_t) {}
// Not built yet: the script sandbox; the script does not run at all, and the log says so.
bool ScriptingEngine::LoadSandboxedScript(const char* path) {
  StartupLogLine("Scenario script \"%s\" not run: no script sandbox yet\n", path ? path : "");
  return false;
}
// Not built yet: the Lua engine; without a state no function is defined.
bool ScriptingEngine::IsFunctionDefined(const char*) { return false; }
// Not built yet: the Lua engine; nothing is called.
void ScriptingEngine::CallFunction(const char*) {}
// Not built yet: the scripting engine's calls with arguments; nothing runs
bool ScriptingEngine::CallFunction(const char*, int32_t, int32_t, int32_t, int) { return false; }
// Not built yet: the Lua engine; there is no global to clear.
void ScriptingEngine::ClearGlobal(const char*) {}
// Not built yet: the Lua engine; no state is opened.
void ScriptingEngine::Initialize() {}
// Not built yet: the Lua engine.
void ScriptingEngine::DestroyInstance() {}

// Not built yet: the Lua engine; no script runs, so the result is 0.
double CallScriptNumber(const char*, int, const double*) { return 0.0; }

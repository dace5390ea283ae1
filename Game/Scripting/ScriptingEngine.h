// The Lua engine: the game's scripts, the level hooks, and the globals the game sets.
#pragma once

#include <cstdint>

class ScriptingEngine {
public:
  static ScriptingEngine* GetInstance();
  // Runs a Lua file and its "InitScript"; false when the file did not run.
  bool LoadScript(const char* path);
  void SetGlobalNumber(const char* name, int32_t value);
  // A transferred script runs only in the sandbox (no file or process access).
  bool LoadSandboxedScript(const char* path);
  // The level hooks by name.
  bool IsFunctionDefined(const char* name);
  void CallFunction(const char* name);
  // The function with the first argc (1 to 3) of the numbers as its arguments, as the event
  // scripts of objects are called; false when the function did not run.
  bool CallFunction(const char* name, int32_t a, int32_t b, int32_t c, int argc);
  void ClearGlobal(const char* name);
  // A new Lua state with the host interface and the global scripts.
  void Initialize();
  static void DestroyInstance();
};

// Runs the global Lua function with the arguments and gives its first result as a number; 0 when
// no script ran.
double CallScriptNumber(const char* function, int argc, const double* argv);

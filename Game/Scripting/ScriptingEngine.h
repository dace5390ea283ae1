// The Lua engine: one interpreter state per level, the scripting log, the game's calls of script
// functions by name, and the pending calls of ScriptCall.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Scripting/HostObjectRegistry.h"
#include "Platform/lua4/Lua4.h"

class HostRegistrar;

// Created on first use; DestroyInstance closes the state and the log.
class ScriptingEngine : public SingletonBase<ScriptingEngine> {
public:
  // Registers host functions and constants into a fresh state. The families live in the tiers of
  // what they reach, above the engine: the caller hands their registration in (the level loader
  // ScriptingApp's RegisterHostAPI).
  using HostAPIRegistration = void (*)(HostRegistrar& registrar);
  // A fresh state, the host API, the trace hook when the settings' script_debug_level asks
  // (the loader passes it: the engine reads no settings of its own), the global scripts.
  void Initialize(HostAPIRegistration registerHostAPI, int32_t debugLevel = 0);
  // The script_debug_level the state was made with: above 0, calls that go wrong say more.
  int32_t GetDebugLevel() const { return m_debugLevel; }
  // Runs a Lua file and then its "InitScript"; false when the file failed.
  bool LoadScript(const char* path);
  bool IsFunctionDefined(const char* name);
  // Calls the global with no arguments and no results; the interpreter's status (0 success).
  int CallFunction(const char* name);
  // The function with the first argc (1 to 3) of the numbers as its arguments, as the event
  // scripts of objects are called; false when the function did not run.
  bool CallFunction(const char* name, int32_t a, int32_t b, int32_t c, int argc);
  void ClearGlobal(const char* name);
  void SetGlobalNumber(const char* name, int32_t value);
  void Log(const char* message);

  // A call with arguments: BeginCall pushes the function, the pushes give its arguments, EndCall
  // runs it protected. On failure the stack is as it was before BeginCall.
  void BeginCall(const char* name, int32_t argumentCount, int32_t resultCount);
  int EndCall();
  void PushNumber(double value);
  void PushString(const char* text);
  void PushPointer(void* pointer);
  bool IsTopNumber();
  bool IsTopString();
  bool IsTopPointer();
  double TopToNumber();
  const char* TopToString();
  void* TopToPointer();
  void Pop(int count);

  static void TraceHook(lua_State* L, lua_Debug* ar);
  class HostAPI;

  // What the state's scripts were handed (lists, function objects): closed with the state.
  HostObjectRegistry* GetHostObjects() const { return m_state ? &m_state->hostObjects : nullptr; }
  // The global names of the host functions in registration order.
  const std::vector<std::string>& GetHostFunctionNames() const { return m_hostFunctionNames; }
  void AddHostFunctionName(const char* name) { m_hostFunctionNames.emplace_back(name); }

  lua_State* GetState() const;
  const std::string& GetLogPath() const { return m_logPath; }
  // The log stops growing here, with one line saying so.
  static constexpr long kMaxLogBytes = 16L * 1024 * 1024;

private:
  ScriptingEngine();
  ~ScriptingEngine();
  friend class Singleton<ScriptingEngine>;
  void NewState();
  void WriteRaw(const char* text);

  struct PendingCall {
    int32_t arguments;
    int32_t results;
    // The function's name as the caller holds it until EndCall: a failure's log line names it.
    const char* name;
  };
  struct ScriptLuaState {
    LuaStateOwner owner{true, 0, false};
    std::vector<PendingCall> pending;
    HostObjectRegistry hostObjects;
  };
  std::unique_ptr<ScriptLuaState> m_state;
  std::FILE* m_log = nullptr;
  std::string m_logPath;
  long m_logBytes = 0;
  bool m_logFull = false;
  int32_t m_debugLevel = 0;
  std::vector<std::string> m_hostFunctionNames;
};

// Runs the global Lua function with the numbers as its arguments and gives its first result as a
// number; 0 when the function is missing or fails.
double CallScriptNumber(const char* function, int argc, const double* argv);

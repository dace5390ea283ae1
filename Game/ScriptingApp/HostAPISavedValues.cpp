// The campaign scripts' own values in a saved game: written while the loader runs the save hook
// and read back while it runs the load hook, through the loader's counted block, so a hook that
// reads more than was saved gets 0 and nothing after the block is disturbed.
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/Session/cScenarioLoader.h"

int ScriptingEngine::HostAPI::HOST_SAVE_INT(lua_State* L) {
  const HostArgs args(L, "HOST_SAVE_INT");
  int32_t value = 0;
  if (args.Int(1, &value)) cScenarioLoader::GetInstance()->WriteScriptInt(value);
  return args.None();
}

int ScriptingEngine::HostAPI::HOST_LOAD_INT(lua_State* L) {
  return HostArgs(L, "HOST_LOAD_INT").Number(cScenarioLoader::GetInstance()->ReadScriptInt());
}

int ScriptingEngine::HostAPI::HOST_SAVE_FLOAT(lua_State* L) {
  const HostArgs args(L, "HOST_SAVE_FLOAT");
  float value = 0.0f;
  if (args.Float(1, &value)) cScenarioLoader::GetInstance()->WriteScriptFloat(value);
  return args.None();
}

int ScriptingEngine::HostAPI::HOST_LOAD_FLOAT(lua_State* L) {
  return HostArgs(L, "HOST_LOAD_FLOAT").Number(cScenarioLoader::GetInstance()->ReadScriptFloat());
}

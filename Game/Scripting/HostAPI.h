// The host API: the global functions and numeric constants through which scripts read and
// change the game. Every fresh interpreter state gets all of them before its first script runs
// (ScriptingEngine::Initialize, handed ScriptingApp's RegisterHostAPI); each family of functions
// lives in a file of its own, in the tier of what it reaches, and registers its functions in
// order through a HostRegistrar, each name beside its body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Game/Scripting/ScriptingEngine.h"

struct HostFunction {
  const char* name;
  lua_CFunction function;
};

class HostRegistrar {
public:
  HostRegistrar(ScriptingEngine* engine, lua_State* L) : m_engine(engine), m_state(L) {}
  void Function(const char* name, lua_CFunction function);
  void Constant(const char* name, int32_t value);
  // Registers a family's functions in the order given.
  void Family(std::initializer_list<HostFunction> functions);

private:
  ScriptingEngine* m_engine;
  lua_State* m_state;
  std::vector<HostFunction> m_made;
};

// The functions built so far, named as the globals they are registered under.
class ScriptingEngine::HostAPI {
public:
  static int LOG(lua_State* L);

  static int HOST_GET_ACTIVE_OBJECTS_IF(lua_State* L);
  static int HOST_DELETE_ACTIVE_OBJECT_LIST(lua_State* L);
  static int HOST_FOR_EACH_ACTIVE_OBJECT(lua_State* L);
  static int HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE(lua_State* L);
  static int HOST_GET_ENEMY_WITHIN_VIS(lua_State* L);
  static int HOST_GET_ALLY_UNIT_WITHIN_VIS(lua_State* L);
  static int HOST_GET_ACTIVE_OBJECT_FROM_LIST(lua_State* L);
  static int HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(lua_State* L);
  static int HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST(lua_State* L);
  static int HOST_GET_ACTIVE_OBJECT_LIST_SIZE(lua_State* L);
  static int HOST_REMOVE_ACTIVE_OBJECTS_FROM_LIST_IF(lua_State* L);
  static int HOST_SORT_ACTIVE_OBJECT_LIST(lua_State* L);
  static int HOST_LOOKUP_OBJECT_ID_FROM_NAME(lua_State* L);
  static int HOST_GET_ACTIVE_OBJECTS_OF_TYPE_FOR_SIDE(lua_State* L);
  static int HOST_GET_ACTIVE_OBJECT_ID_FROM_LIST_CLOSEST_TO_POINT(lua_State* L);
  static int HOST_GET_ACTIVE_ARMY_FOR_SIDE(lua_State* L);
  static int HOST_COUNT_ENEMY_ARMIES_WITHIN_RANGE(lua_State* L);
  static int HOST_COUNT_ALLY_ARMIES_WITHIN_RANGE(lua_State* L);

  static int HOST_COUNT_COMBAT_THREATS(lua_State* L);

  // The campaign scripts' saved values, which reach the loader that holds the saved game.
  static int HOST_SAVE_INT(lua_State* L);
  static int HOST_LOAD_INT(lua_State* L);
  static int HOST_SAVE_FLOAT(lua_State* L);
  static int HOST_LOAD_FLOAT(lua_State* L);
};

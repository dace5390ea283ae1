/*
 * Publishes C functions and numeric constants as script globals, remembering each function so that
 * a later alias reuses the value already made.
 */
#include "Game/Scripting/HostAPI.h"

#include <algorithm>

void HostRegistrar::Function(const char* name, lua_CFunction function) {
  // A function registered under a second name is the same value under both.
  auto same = std::find_if(m_made.begin(), m_made.end(), [&](const HostFunction& f) { return f.function == function; });
  // Either branch leaves one value on the Lua stack for lua_setglobal to pop. The lookup needs the
  // earlier global to be still unchanged.
  if (same != m_made.end())
    lua_getglobal(m_state, same->name);
  else
    lua_pushcclosure(m_state, function, 0);
  m_made.push_back({name, function});
  lua_setglobal(m_state, name);
  m_engine->AddHostFunctionName(name);
}

void HostRegistrar::Constant(const char* name, int32_t value) { m_engine->SetGlobalNumber(name, value); }

void HostRegistrar::Family(std::initializer_list<HostFunction> functions) {
  for (const HostFunction& f : functions) Function(f.name, f.function);
}

/*
 * Reads the arguments of a host function off the Lua stack and pushes its results back on. Whole
 * numbers, single-precision values and sides all pass through Number first, and numeric table
 * fields through FieldNumber; a reader writes its output only after its tests pass. The result
 * methods return how many values they pushed, which a host function can return to Lua as it
 * stands.
 */
#include "Game/Scripting/HostArgs.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Game/Scripting/ScriptingEngine.h"

// Refuses 0 and the negative positions by which Lua counts from the top, so a table's position
// still holds after a key is pushed.
bool HostArgs::Present(int index) const { return index >= 1 && index <= lua_gettop(m_state); }

bool HostArgs::Number(int index, double* out) const {
  if (!Present(index) || !lua_isnumber(m_state, index)) return false;
  const double value = lua_tonumber(m_state, index);
  if (!std::isfinite(value)) return false;
  *out = value;
  return true;
}

bool HostArgs::Int(int index, int32_t* out) const {
  double value = 0.0;
  if (!Number(index, &value)) return false;
  // Truncating before the range test lets 2147483647.9 through as 2147483647, while 2147483648 is
  // refused. The test must come before the cast, which is undefined for values outside 32 bits.
  const double whole = std::trunc(value);
  if (whole < -2147483648.0 || whole > 2147483647.0) return false;
  *out = static_cast<int32_t>(whole);
  return true;
}

bool HostArgs::Float(int index, float* out) const {
  double value = 0.0;
  // The bound lies just under the largest float, about 3.4028e38, so the narrowing cannot
  // overflow.
  if (!Number(index, &value) || std::fabs(value) > 3.4e38) return false;
  *out = static_cast<float>(value);
  return true;
}

bool HostArgs::Side(int index, bool withNeutral, int16_t* out) const {
  int32_t side = -1;
  if (!Int(index, &side) || side < 0 || side > (withNeutral ? 8 : 7)) return false;
  *out = static_cast<int16_t>(side);
  return true;
}

bool HostArgs::Text(int index, std::string* out) const {
  if (!Present(index) || !lua_isstring(m_state, index)) return false;
  const char* text = lua_tostring(m_state, index);
  if (!text) return false;
  // The length runs to the first zero byte, so a Lua string with one inside is copied only that
  // far.
  const size_t length = std::strlen(text);
  if (length > kMaxText) return false;
  out->assign(text, length);
  return true;
}

bool HostArgs::FieldNumber(int table, const char* key, double* out) const {
  if (!IsTable(table) || !key) return false;
  lua_pushstring(m_state, key);
  // The raw read replaces the key with the field's value, or nil if there is none, so exactly one
  // value is left to remove.
  lua_rawget(m_state, table);
  const bool ok = lua_rawtag(m_state, -1) == LUA_TNUMBER && std::isfinite(lua_tonumber(m_state, -1));
  if (ok) *out = lua_tonumber(m_state, -1);
  lua_settop(m_state, -2);
  return ok;
}

bool HostArgs::FieldInt(int table, const char* key, int32_t* out) const {
  double value = 0.0;
  if (!FieldNumber(table, key, &value)) return false;
  const double whole = std::trunc(value);
  if (whole < -2147483648.0 || whole > 2147483647.0) return false;
  *out = static_cast<int32_t>(whole);
  return true;
}

bool HostArgs::FieldFloat(int table, const char* key, float* out) const {
  double value = 0.0;
  if (!FieldNumber(table, key, &value) || std::fabs(value) > 3.4e38) return false;
  *out = static_cast<float>(value);
  return true;
}

bool HostArgs::FieldText(int table, const char* key, std::string* out) const {
  if (!IsTable(table) || !key) return false;
  lua_pushstring(m_state, key);
  lua_rawget(m_state, table);
  const char* text = lua_isstring(m_state, -1) ? lua_tostring(m_state, -1) : nullptr;
  const bool ok = text && std::strlen(text) <= kMaxText;
  // The copy comes before the pop, because Lua may free a string once the stack no longer holds
  // it.
  if (ok) out->assign(text);
  lua_settop(m_state, -2);
  return ok;
}

bool HostArgs::IsFunction(int index) const { return Present(index) && lua_rawtag(m_state, index) == LUA_TFUNCTION; }
bool HostArgs::IsTable(int index) const { return Present(index) && lua_rawtag(m_state, index) == LUA_TTABLE; }
bool HostArgs::IsPointer(int index) const { return Present(index) && lua_ispointer(m_state, index); }

ActiveObjectList* HostArgs::List(int index) const {
  if (!IsPointer(index)) return nullptr;
  HostObjectRegistry* registry = ScriptingEngine::GetInstance()->GetHostObjects();
  return registry ? registry->FindList(lua_getpointer(m_state, index)) : nullptr;
}

void HostArgs::WarnInvalid() const {
  ScriptingEngine::GetInstance()->Log(
      (std::string("WARNING: invalid parameters to ScriptingEngine::HostAPI::") + m_function).c_str());
}

void HostArgs::WarnIndex() const {
  ScriptingEngine::GetInstance()->Log(
      (std::string("WARNING: index to big in ScriptingEngine::HostAPI::") + m_function).c_str());
}

int HostArgs::Nil() const {
  lua_pushnil(m_state);
  return 1;
}
int HostArgs::Number(double value) const {
  lua_pushnumber(m_state, value);
  return 1;
}
int HostArgs::String(const char* value) const {
  lua_pushstring(m_state, value ? value : "");
  return 1;
}
int HostArgs::Pointer(void* value) const {
  if (!value) return Nil();
  lua_pushpointer(m_state, value);
  return 1;
}

int HostArgs::NewList(const int32_t* ids, int count) const {
  HostObjectRegistry* registry = ScriptingEngine::GetInstance()->GetHostObjects();
  void* handle = nullptr;
  // The whole count is charged before the list exists and given back if no slot is left. Charging
  // 50 and pushing 50 ids matches the 50 that DeleteList later refunds by size.
  if (!registry || !registry->Charge(count)) return Nil();
  ActiveObjectList* list = registry->NewList(&handle);
  if (!list) {
    registry->Refund(count);
    return Nil();
  }
  list->reserve(count);
  for (int i = 0; i < count; ++i) list->push_back(ids[i]);
  return Pointer(handle);
}

// Pushes a copy of the function, because lua_call consumes what it calls; the original stays in
// place for further calls.
double CallNumberFunction(lua_State* L, int function, int32_t argument) {
  const int top = lua_gettop(L);
  lua_pushvalue(L, function);
  lua_pushnumber(L, argument);
  double result = 0.0;
  // A failed call leaves no result: it counts as 0, and the stack is put back either way.
  if (lua_call(L, 1, 1) == 0 && lua_gettop(L) > top && lua_isnumber(L, -1)) result = lua_tonumber(L, -1);
  lua_settop(L, top);
  return result;
}

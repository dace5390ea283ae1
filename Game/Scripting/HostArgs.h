// The one set of argument readers of the host functions. Each says whether the argument at the
// position (1 for the first) passes its test and gives the value only then; nothing converts a
// value it cannot hold (a number outside 32 bits, NaN or an infinity designates nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Game/Scripting/HostObjectRegistry.h"
#include "Platform/lua4/Lua4.h"

class HostArgs {
public:
  // Texts longer than this are refused: scripts pass names and messages, not documents.
  static constexpr size_t kMaxText = 4096;

  HostArgs(lua_State* L, const char* function) : m_state(L), m_function(function) {}

  lua_State* State() const { return m_state; }
  // A number, or a string that reads as one; finite.
  bool Number(int index, double* out) const;
  // A number truncated toward zero, within 32 bits.
  bool Int(int index, int32_t* out) const;
  // A number the function does not test: 0 when it is missing or unreadable.
  int32_t IntOrZero(int index) const {
    int32_t value = 0;
    return Int(index, &value) ? value : 0;
  }
  bool Float(int index, float* out) const;
  // A side 0..7, or 8 (the neutral side) where the function takes it.
  bool Side(int index, bool withNeutral, int16_t* out) const;
  // A string or a number, copied, at most kMaxText characters.
  bool Text(int index, std::string* out) const;
  bool IsFunction(int index) const;
  bool IsTable(int index) const;
  bool IsPointer(int index) const;
  // A field of the table at the position, read raw (no tag methods) and removed from the stack
  // whatever it was: a number only when it is a real number (a numeric string is not), a text
  // when it is a string or a number. False leaves the caller's default.
  bool FieldNumber(int table, const char* key, double* out) const;
  bool FieldText(int table, const char* key, std::string* out) const;
  // A number field as a 32-bit whole number (its integer part) or in single precision; a value
  // it cannot hold leaves the default as a field of the wrong type does.
  bool FieldInt(int table, const char* key, int32_t* out) const;
  bool FieldFloat(int table, const char* key, float* out) const;
  // The live list the pointer value designates; null for anything else.
  ActiveObjectList* List(int index) const;

  // "WARNING: invalid parameters to ScriptingEngine::HostAPI::<function>"
  void WarnInvalid() const;
  // "WARNING: index to big in ScriptingEngine::HostAPI::<function>"
  void WarnIndex() const;

  // Results: each gives the number of values pushed.
  int Nil() const;
  int Number(double value) const;
  // A script's truth: 1 for true, nil for false.
  int Truth(bool value) const { return value ? Number(1) : Nil(); }
  int String(const char* value) const;
  int Pointer(void* value) const;
  // A new list of the scripts holding the ids, as a pointer value; nil when the scripts' lists
  // are at their limit.
  int NewList(const int32_t* ids, int count) const;
  static int None() { return 0; }

private:
  bool Present(int index) const;
  lua_State* m_state;
  const char* m_function;
};

// Calls the script function at `function` with one number and reads one number back (0 for a
// failed call or anything that is not a number); the stack is left as it was.
double CallNumberFunction(lua_State* L, int function, int32_t argument);
// Whether a callback's result selects: a number above 0.00001.
inline bool Selects(double result) { return result > 0.00001; }

// A script function as the order of a sort of object ids: a goes before b when the function
// called with (a, b) answers a number above 0.00001.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/lua4/Lua4.h"

struct ScriptOrderLess {
  // The function stands at `function` on the stack for the whole sort.
  ScriptOrderLess(lua_State* L, int function) : m_state(L), m_function(function) {}
  // A call that fails or answers anything but a number counts as "not before".
  bool operator()(int32_t a, int32_t b) const;

  lua_State* m_state;
  int m_function;
};

// Sorts the ids by the order. A merge sort over a second buffer: whatever the order answers
// (inconsistent, random, failing), every read and write stays inside the two buffers, and the
// result holds the same ids. Once the interpreter's budget is spent the remaining merges keep
// their runs as they stand.
void SortByScriptOrder(std::vector<int32_t>* ids, const ScriptOrderLess& less);

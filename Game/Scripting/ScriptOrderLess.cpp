/*
 * Sorts object ids with a Lua function as the comparison. SortByScriptOrder merges ever longer
 * runs between two buffers and asks ScriptOrderLess for each choice, which calls the function on
 * the interpreter's stack.
 */
#include "Game/Scripting/ScriptOrderLess.h"

#include <algorithm>

bool ScriptOrderLess::operator()(int32_t a, int32_t b) const {
  const int top = lua_gettop(m_state);
  lua_pushvalue(m_state, m_function);
  lua_pushnumber(m_state, a);
  lua_pushnumber(m_state, b);
  double result = 0.0;
  if (lua_call(m_state, 2, 1) == 0 && lua_gettop(m_state) > top && lua_isnumber(m_state, -1))
    result = lua_tonumber(m_state, -1);
  // Restoring the height drops a result or leftovers, so a long sort does not grow the stack.
  lua_settop(m_state, top);
  return result > 0.00001;
}

void SortByScriptOrder(std::vector<int32_t>* ids, const ScriptOrderLess& less) {
  const size_t n = ids->size();
  if (n < 2) return;
  std::vector<int32_t> buffer(n);
  std::vector<int32_t>* from = ids;
  std::vector<int32_t>* to = &buffer;
  // Five ids take three passes, with runs of 1, 2 and 4.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t left = 0; left < n; left += 2 * width) {
      const size_t mid = std::min(left + width, n), right = std::min(left + 2 * width, n);
      size_t i = left, j = mid, k = left;
      // The second run's element moves first only when it truly goes before: equal ones keep
      // their order.
      while (i < mid && j < right) {
        const bool before = !lua4_budgetspent(less.m_state) && less((*from)[j], (*from)[i]);
        (*to)[k++] = before ? (*from)[j++] : (*from)[i++];
      }
      while (i < mid) (*to)[k++] = (*from)[i++];
      while (j < right) (*to)[k++] = (*from)[j++];
    }
    std::swap(from, to);
  }
  // After an odd number of passes the result lies in the buffer: two ids take one pass and are
  // copied back.
  if (from != ids) *ids = *from;
}

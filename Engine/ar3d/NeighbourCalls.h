// A note of the calls the engine makes to its neighbours while no one has filled their hooks
// (an engine run without the game, as in the tests): the engine's own defaults write their
// names here so that the order of the engine's bring-up, tear-down and frame can be checked.
#pragma once

constexpr int NEIGHBOUR_CALLS_MAX = 512;

// Off unless a test switches it on: in the game's frame a call costs one test of this flag.
extern bool neighbour_calls_traced;
void neighbour_calls_trace(bool on);

// While traced, appends a name (a literal: only the pointer is kept). Beyond the limit names
// are dropped.
void neighbour_call_note(const char* name);
inline void neighbour_call(const char* name) {
  if (neighbour_calls_traced) neighbour_call_note(name);
}
// The names noted since the last clear, oldest first.
int neighbour_call_count();
const char* neighbour_call_at(int i);
void neighbour_calls_clear();

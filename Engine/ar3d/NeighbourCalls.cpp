#include "Engine/ar3d/NeighbourCalls.h"

namespace {

// Plain storage without a destructor: the static Sys shuts down at exit and may still note
// calls after other statics are gone.
const char* g_names[NEIGHBOUR_CALLS_MAX];
int g_count = 0;

}  // namespace

bool neighbour_calls_traced = false;

void neighbour_calls_trace(bool on) { neighbour_calls_traced = on; }

void neighbour_call_note(const char* name) {
  if (g_count < NEIGHBOUR_CALLS_MAX) g_names[g_count++] = name;
}

int neighbour_call_count() { return g_count; }

const char* neighbour_call_at(int i) { return i >= 0 && i < g_count ? g_names[i] : nullptr; }

void neighbour_calls_clear() { g_count = 0; }

/*
 * Formats call notes into one shared list behind a flag, and hands each to an optional observer.
 */
#include "Game/VQRMain/NeedsTrace.h"

#include <cstdarg>
#include <cstdio>

namespace {
bool s_Tracing = false;
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace

void (*needs_call_observer)(const std::string& name) = nullptr;

void needs_call(const char* format, ...) {
  if (!s_Tracing || !format) return;
  // Longer text is cut to 511 characters and the terminator.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // Bounded: a long run of the loop must not grow without end.
  if (Calls().size() < 4096) Calls().emplace_back(text);
  // Runs even when the list is full, so the observer still gets notes past the 4096th.
  if (needs_call_observer) needs_call_observer(text);
}

void needs_trace(bool on) {
  s_Tracing = on;
  Calls().clear();
}
bool needs_tracing() { return s_Tracing; }
const std::vector<std::string>& needs_calls() { return Calls(); }
void needs_calls_clear() { Calls().clear(); }

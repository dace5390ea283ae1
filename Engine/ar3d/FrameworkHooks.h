// What the engine asks of the framework above it: the framework's window procedure, which
// sees every window message first, and its display-mode bookkeeping.
// Layers depend downward only (platform <- engine <- framework <- game): a lower layer never
// includes or names a type of a higher one. Where it must call up, it owns a table of hooks
// like this one, which the higher layer fills when it starts and clears when it ends. Here the
// framework's application object fills `framework_hooks` when it is created and clears it when
// it goes. An unset hook means "no framework": messages go to the engine's own handler, there
// is no framework resolution (-1) and a mode change reaches nobody. Tests set their own.
#pragma once

#include "Platform/win32/Win32Types.h"

struct FrameworkHooks {
  // The framework's window procedure; what it does not consume it hands back to the engine.
  LRESULT (*window_proc)(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = nullptr;
  // The framework's current display-mode index.
  int (*resolution)() = nullptr;
  // The framework's display-mode change, whether or not the framework is open.
  void (*set_display_mode)(bool windowed, int index) = nullptr;
  // The engine chose a display mode: an open framework follows it in its own windowed state.
  void (*follow_display_mode)(int index) = nullptr;
};
extern FrameworkHooks framework_hooks;

// The framework's display-mode index; -1 without a framework.
int framework_resolution();

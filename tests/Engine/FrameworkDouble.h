// The framework as the engine sees it through its hooks: a display-mode index, the open and
// windowed flags, and the mode changes the engine asked for. No window procedure: messages go
// to the engine's own handler.
#pragma once

#include "Engine/ar3d/FrameworkHooks.h"

struct FrameworkDouble {
  int resolution = 0;
  bool opened = false;
  bool windowed = false;
  int mode_changes = 0;

  static FrameworkDouble& get() {
    static FrameworkDouble framework;
    return framework;
  }
  // Resets the double and fills the engine's hooks with it.
  static FrameworkDouble& install(int resolution) {
    FrameworkDouble& f = get();
    f = FrameworkDouble();
    f.resolution = resolution;
    framework_hooks = FrameworkHooks();
    framework_hooks.resolution = [] { return get().resolution; };
    framework_hooks.set_display_mode = [](bool windowed, int index) { get().change(windowed, index); };
    framework_hooks.follow_display_mode = [](int index) {
      if (get().opened) get().change(get().windowed, index);
    };
    return f;
  }
  static void remove() {
    framework_hooks = FrameworkHooks();
    get() = FrameworkDouble();
  }

private:
  // As the framework: the index is taken whatever it is; the windowed state follows only while open.
  void change(bool to_windowed, int index) {
    resolution = index;
    if (opened) windowed = to_windowed;
    ++mode_changes;
  }
};

// The scenario editor's core: its tools and their settings.
#pragma once

#include <cstdint>

struct cEditorMain {
  static void DestroyInstance();
  static bool IsInfoDisplayOn();
  // Whether the blocking tool shows the blocked cells.
  static bool GetShowBlocked();
  // The radius (cells) the zone tool gives a new flag (body with the zone flags).
  static int32_t GetZoneRadius();
};

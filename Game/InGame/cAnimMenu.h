// The animation overlay that scripts show over the view.
#pragma once

#include <cstdint>

struct cAnimMenu {
  static void Close();
  // At its default position.
  static void Reopen();
  static void DestroyInstance();
  // Whether the overlay exists to take animations.
  static bool Exists();
  // An animation of the named asset at the screen position for the duration (ms, -1 until
  // removed): its id, or -1 for an unknown asset.
  static int32_t AddAnimation(const char* asset, int32_t x, int32_t y, int32_t duration);
  static void RemoveAnimation(int32_t id);
};

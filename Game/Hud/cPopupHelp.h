// The HUD tooltip.
#pragma once

#include <cstdint>

struct cPopupHelp {
  static void Draw(int x, int y);
  // Body with the input handler's per-frame pass.
  static void Update(uint32_t now);
};

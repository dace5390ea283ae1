// The HUD tooltip.
#pragma once

#include <cstdint>

struct cPopupHelp {
  static void Draw(int x, int y);
  // Body with the input handler's per-frame pass.
  static void Update(uint32_t now);
  // Plain lines without an owner object, anchored at the mouse position with the margin given
  // (the diplomacy screen's option tooltips); HideText takes them down.
  static void ShowText(const char* lines, int x, int y, int margin);
  static void HideText();
};

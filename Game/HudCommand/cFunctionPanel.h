// The function panel of the HUD's command panels.
#pragma once

#include <cstdint>

struct cFunctionPanel {
  static void Reset();
  // The script function a press of button 1..4 runs; other buttons are ignored.
  static void SetButtonFunction(int32_t button, const char* function);
};

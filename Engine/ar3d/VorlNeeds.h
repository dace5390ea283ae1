// What the engine takes from the framework application object `cVorl`, which is not built
// yet: its opened and windowed flags, its resolution index (which display mode 6 stands for),
// its display-mode change and its window procedure, which sees every message of the engine's
// window first. The stand-in bodies in VorlNeeds.cpp keep the fields and pass every message
// on to the engine; the framework's own cVorl replaces this pair of files.
#pragma once

#include "Platform/win32/Win32Types.h"

#include <cstdint>

class cVorl {
 public:
  cVorl();

  bool m_Opened;
  bool m_Windowed;
  int16_t m_Resolution;  // 0 to 5

  // Stores the resolution and the windowed flag; 0.
  int16_t SetDisplayMode(bool windowed, int16_t resolution, int unused);
  // The framework's window procedure: what it does not consume goes to the engine's handler
  // (SysAppBaseAR::window_proc).
  LRESULT WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
};

// Set by the constructor of the one cVorl.
extern cVorl* g_Vorl;

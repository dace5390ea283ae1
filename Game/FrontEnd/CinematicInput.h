// What the cinematics' input filters share: the keys that skip a cinematic and the pointer
// messages a cinematic swallows so that the screen under it sees none.
#pragma once

#include "Platform/win32/Win32Window.h"

// Enter, Escape and Space.
inline bool IsCinematicSkipKey(WPARAM key) { return key == 13 || key == 27 || key == 32; }

inline bool IsSwallowedPointerMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return true;
    default: return false;
  }
}

// What the cinematics' input filters share: the keys that skip a cinematic and the pointer
// messages a cinematic swallows so that the screen under it sees none.
#pragma once

#include "Platform/win32/Win32Window.h"

// Enter, Escape and Space.
inline bool IsCinematicSkipKey(WPARAM key) { return key == 13 || key == 27 || key == 32; }

// The skip key pressed over a cinematic, which ends it at its release: ended at the press, the
// key's character and release went on to the screen beneath, whose own Escape then closed it.
class cSkipKey {
public:
  void Reset() { m_down = 0; }
  void Press(WPARAM key) {
    if (IsCinematicSkipKey(key)) m_down = key;
  }
  // True at the release of the skip key pressed over the cinematic.
  bool Released(WPARAM key) {
    if (m_down == 0 || key != m_down) return false;
    m_down = 0;
    return true;
  }

private:
  WPARAM m_down = 0;
};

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

#include "Engine/ar3d/VorlNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"
#include "Engine/ar3d/Sysar.h"

// Stand-ins until the framework application object is built: it will open the display on the
// engine's window, route input to widgets and screens, and pass only what it does not consume
// on to the engine.

cVorl* g_Vorl = nullptr;

cVorl::cVorl() : m_Opened(false), m_Windowed(false), m_Resolution(0) { g_Vorl = this; }

int16_t cVorl::SetDisplayMode(bool windowed, int16_t resolution, int) {
  neighbour_call("cVorl::SetDisplayMode");
  m_Resolution = resolution;
  m_Windowed = windowed;
  return 0;
}

LRESULT cVorl::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return sys.SysAppBaseAR::window_proc(window, message, wparam, lparam);
}

namespace {
cVorl g_vorl_object;
}  // namespace

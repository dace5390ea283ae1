/*
 * Puts up a centred popup window and passes application focus changes to the engine through sys.
 * Show registers the window class and creates the window with this object as its creation
 * parameter; the window procedure picks that pointer up at WM_CREATE and from then on sends
 * messages to HandleMessage. Hide undoes both steps, and the destructor calls it.
 */
#include "Game/Session/SplashScreen.h"

#include "Engine/ar3d/Sysar.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Window.h"

namespace {

// The splash the window procedure talks to, set when its window is created.
SplashScreen* s_WindowOwner = nullptr;

LRESULT CALLBACK SplashWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    if (create) s_WindowOwner = static_cast<SplashScreen*>(create->lpCreateParams);
  }
  // Some messages, such as WM_NCCREATE, come before WM_CREATE; while no owner is known they get
  // the default handling.
  if (s_WindowOwner) return s_WindowOwner->HandleMessage(window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

SplashScreen::SplashScreen() : m_Window(nullptr), m_Width(0), m_Height(0), m_Bitmap(nullptr), m_ClassName("SPLASH") {}

SplashScreen::~SplashScreen() {
  // A window left behind would call back into a deleted object.
  Hide();
  // The pointer is static and outlives the object, so it must not keep pointing here.
  if (s_WindowOwner == this) s_WindowOwner = nullptr;
  m_Bitmap = nullptr;
}

HWND SplashScreen::Show() {
  Hide();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_BYTEALIGNWINDOW | CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = &SplashWindowProc;
  wc.cbWndExtra = 30;
  wc.hInstance = sys.instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_WAIT);
  wc.lpszClassName = m_ClassName;
  if (!RegisterClassExA(&wc)) return nullptr;
  // Half the space left over goes on each side: a 1024 pixel wide area and a 400 pixel window give
  // x = 312.
  const unsigned x = static_cast<unsigned>(GetSystemMetrics(SM_CXFULLSCREEN) - m_Width) / 2u;
  const unsigned y = static_cast<unsigned>(GetSystemMetrics(SM_CYFULLSCREEN) - m_Height) / 2u;
  m_Window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, m_ClassName, "Splash", WS_POPUP, static_cast<int>(x),
                             static_cast<int>(y), m_Width, m_Height, nullptr, nullptr, sys.instance, this);
  if (m_Window) {
    ShowWindow(m_Window, SW_SHOW);
    // Sends WM_PAINT at once instead of waiting for a message loop to run.
    UpdateWindow(m_Window);
  }
  return m_Window;
}

bool SplashScreen::Hide() {
  if (m_Window == nullptr) return false;
  // The window goes first, because Windows refuses to unregister a class that still has one.
  DestroyWindow(m_Window);
  m_Window = nullptr;
  UnregisterClassA(m_ClassName, sys.instance);
  return true;
}

LRESULT SplashScreen::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      // No picture to paint in this program: validate the window and be done.
      PAINTSTRUCT paint;
      // Without this pair the area stays invalid and Windows keeps sending WM_PAINT.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ACTIVATEAPP:
      // The flag is set before activate or deactivate runs, so both already see the new state.
      sys.is_active = static_cast<uint8_t>(wParam);
      if (wParam) {
        sys.activate();
        sys.RequestRender();
      } else {
        sys.deactivate();
      }
      return DefWindowProcA(window, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

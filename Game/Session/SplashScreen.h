// A small top-most popup from early start-up until the framework is open. While it exists, its
// window procedure hands application activation and deactivation on to the engine.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Platform/win32/Win32Types.h"

class SplashScreen : public SingletonBase<SplashScreen> {
public:
  SplashScreen();
  virtual ~SplashScreen();

  // Hides any earlier window, then creates and shows one; null when the class cannot be
  // registered.
  HWND Show();
  // Destroys the window and unregisters the class; false when there was no window.
  bool Hide();

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_Window;
  int32_t m_Width;
  int32_t m_Height;
  HANDLE m_Bitmap;  // a picture to paint; the start-up splash has none
  const char* m_ClassName;
};

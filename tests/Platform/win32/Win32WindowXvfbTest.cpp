// The one test with real pixels: ctest runs it under a virtual X server (label "xvfb") with
// QM_XVFB set; anywhere else it is skipped.
#include "Platform/win32/Win32Window.h"

#include "Win32WindowTestSupport.h"

#include <cstring>

using namespace win32test;

class Win32WindowXvfb : public WindowTest {};

TEST_F(Win32WindowXvfb, RealWindowHasTheAskedClientSize) {
  if (std::getenv("QM_XVFB") == nullptr) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_TRUE(win32::HasDisplay());
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  win32::SetMessageClockForTesting(nullptr);
  HWND hwnd = MakeWindow(CS_DBLCLKS, 640, 480);
  ASSERT_TRUE(IsWindowVisible(hwnd));
  // Let the server map the window and report back.
  for (int i = 0; i < 20; ++i) {
    Drain();
    SDL_Delay(10);
  }
  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  SDL_Window* sdl = win32::GetSdlWindow(hwnd);
  ASSERT_NE(sdl, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
  EXPECT_TRUE(DestroyWindow(hwnd));
}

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
  // The server maps the window and reports its size back when it gets to it (a loaded machine
  // takes longer): the messages are drained until the window shows at its size or a generous
  // deadline passes.
  SDL_Window* sdl = win32::GetSdlWindow(hwnd);
  ASSERT_NE(sdl, nullptr);
  RECT client{};
  const Uint64 deadline = SDL_GetTicks64() + 30000;
  for (;;) {
    Drain();
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    const bool shown = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0;
    if ((shown && client.right == 640 && client.bottom == 480) || SDL_GetTicks64() >= deadline) break;
    SDL_Delay(10);
  }
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
  EXPECT_TRUE(DestroyWindow(hwnd));
}

// Only a window with an area to draw on is made for OpenGL: the splash, made with none, then
// waits for no driver load at the start of the program.
TEST_F(Win32WindowXvfb, OnlyAWindowWithAnAreaIsMadeForOpenGl) {
  if (std::getenv("QM_XVFB") == nullptr) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_TRUE(win32::HasDisplay());
  HWND sized = MakeWindow(CS_DBLCLKS, 640, 480);
  HWND empty = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "Test", "Splash", WS_POPUP, 100, 100, 0, 0, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(win32::GetSdlWindow(sized), nullptr);
  ASSERT_NE(win32::GetSdlWindow(empty), nullptr);
  // OpenGL needs a screen of true colour; on a shallower one no window gets it.
  SDL_DisplayMode mode{};
  ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &mode), 0);
  if (SDL_BITSPERPIXEL(mode.format) >= 24)
    EXPECT_TRUE(SDL_GetWindowFlags(win32::GetSdlWindow(sized)) & SDL_WINDOW_OPENGL);
  EXPECT_FALSE(SDL_GetWindowFlags(win32::GetSdlWindow(empty)) & SDL_WINDOW_OPENGL);
  EXPECT_TRUE(DestroyWindow(empty));
  EXPECT_TRUE(DestroyWindow(sized));
}

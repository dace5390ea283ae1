// Shared fixture of the window, input and dialog tests: a headless SDL, a clock the test
// moves, and a window procedure that records what it receives.
#pragma once

#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace win32test {

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

// Extra behaviour of the recording procedure; returning true stops default processing.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& Hook() {
  static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;
  return hook;
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back(Received{hwnd, message, wParam, lParam});
  LRESULT result = 0;
  if (Hook() && Hook()(hwnd, message, wParam, lParam, &result)) return result;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

inline DWORD& FakeNow() {
  static DWORD now = 0;
  return now;
}
inline DWORD FakeClock() { return FakeNow(); }

// The engine's window: caption, system menu and minimise box, client area at the screen origin.
constexpr DWORD kEngineStyle = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::getenv("QM_XVFB") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
    win32::ResetWindowSystemForTesting();
    FakeNow() = 100000;
    win32::SetMessageClockForTesting(FakeClock);
    Log().clear();
    Hook() = nullptr;
  }

  void TearDown() override {
    Hook() = nullptr;
    win32::ResetWindowSystemForTesting();
  }

  // A class "Test" (with CS_DBLCLKS unless told otherwise) and a shown window of it whose
  // client area is width x height at the screen's origin.
  HWND MakeWindow(UINT classStyle = CS_DBLCLKS, int width = 640, int height = 480) {
    WNDCLASSA wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Test";
    RegisterClassA(&wc);
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, kEngineStyle, FALSE, WS_EX_APPWINDOW);
    HWND hwnd = CreateWindowExA(WS_EX_APPWINDOW, "Test", "Test", kEngineStyle, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    Drain();
    Log().clear();
    return hwnd;
  }

  // Takes and dispatches every waiting message; returns what was taken.
  std::vector<MSG> Drain(UINT lo = 0, UINT hi = 0) {
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, lo, hi, PM_REMOVE)) {
      out.push_back(msg);
      DispatchMessageA(&msg);
      if (msg.message == WM_QUIT) break;
    }
    return out;
  }

  static uint32_t SdlId(HWND hwnd) {
    SDL_Window* w = win32::GetSdlWindow(hwnd);
    return w ? SDL_GetWindowID(w) : 0;
  }

  static void Key(SDL_Scancode sc, SDL_Keycode sym, bool down, Uint16 mod = KMOD_NUM, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    win32::InjectEvent(e);
  }

  static void Button(HWND hwnd, Uint8 button, bool down, int x, int y, Uint32 time) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = time;
    e.button.windowID = SdlId(hwnd);
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    win32::InjectEvent(e);
  }

  static void Motion(HWND hwnd, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SdlId(hwnd);
    e.motion.x = x;
    e.motion.y = y;
    win32::InjectEvent(e);
  }

  static void WindowEvent(HWND hwnd, Uint8 event, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SdlId(hwnd);
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    win32::InjectEvent(e);
  }
};

}  // namespace win32test

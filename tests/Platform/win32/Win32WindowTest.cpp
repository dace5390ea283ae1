/*
 * Exercises the window layer over SDL: creation, activation, full-screen scaling, painting, timers
 * and the message queue. Most tests make a window, inject SDL events or post messages, pump the
 * queue and compare what the window procedure received with an expected list. The shared log holds
 * the received messages and is cleared before the step under test. The shared hook lets a test
 * watch a message or answer it in place of the normal handling. Timer tests advance a fake clock
 * by hand, apart from the one that waits in GetMessageA.
 */
#include "Platform/win32/Win32Window.h"

#include "Win32WindowTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace QM_FILE_LOCAL {

using namespace win32test;

// Compares only the handle value, so it also works for a window that has already been destroyed.
std::vector<UINT> Messages(HWND hwnd) {
  std::vector<UINT> out;
  for (const Received& r : Log()) {
    if (r.hwnd == hwnd) out.push_back(r.message);
  }
  return out;
}

class Win32Window : public WindowTest {};

TEST_F(Win32Window, EngineWindowHasTheAskedClientAreaAtTheScreenOrigin) {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = RecordingProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "Quelmarch";
  ASSERT_NE(RegisterClassA(&wc), 0);

  RECT r{0, 0, 800, 600};
  ASSERT_TRUE(AdjustWindowRectEx(&r, kEngineStyle, FALSE, WS_EX_APPWINDOW));
  // The frame is added outwards, so left and top turn negative. Creating the window at that corner
  // puts the client area at 0,0 with exactly 800 by 600 pixels.
  EXPECT_EQ(r.left, -GetSystemMetrics(SM_CXDLGFRAME));
  EXPECT_EQ(r.top, -(GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME)));
  int marker = 0;
  void* createParam = nullptr;
  // Returning false leaves the message to its normal handling, so this hook only watches.
  Hook() = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_CREATE) createParam = reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams;
    return false;
  };
  // The class was registered as "Quelmarch"; the lookup has to ignore case.
  HWND hwnd = CreateWindowExA(WS_EX_APPWINDOW, "QUELMARCH", "Quelmarch", kEngineStyle, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, nullptr, &marker);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_NE(win32::GetSdlWindow(hwnd), nullptr);

  // Creation messages in order, the creation parameter reaching WM_CREATE.
  ASSERT_GE(Log().size(), 4u);
  EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(Log()[1].message, static_cast<UINT>(WM_CREATE));
  EXPECT_EQ(createParam, static_cast<void*>(&marker));
  EXPECT_EQ(Log()[2].message, static_cast<UINT>(WM_SIZE));
  // WM_SIZE carries the client size, not the larger outer size that was passed to the creation
  // call.
  EXPECT_EQ(Log()[2].lParam, MAKELPARAM(800, 600));
  EXPECT_EQ(Log()[3].message, static_cast<UINT>(WM_MOVE));
  EXPECT_EQ(Log()[3].lParam, MAKELPARAM(0, 0));

  RECT client{}, outer{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  ASSERT_TRUE(GetWindowRect(hwnd, &outer));
  EXPECT_EQ(outer.left, r.left);
  EXPECT_EQ(outer.bottom, r.bottom);
  POINT p{0, 0};
  ClientToScreen(hwnd, &p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  int w = 0, h = 0;
  // The SDL window has the size of the client area alone, without the frame that GetWindowRect
  // includes.
  SDL_GetWindowSize(win32::GetSdlWindow(hwnd), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);

  // Created hidden: showing it is left to the caller.
  EXPECT_FALSE(IsWindowVisible(hwnd));
  char text[32];
  EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof(text)), 9);
  EXPECT_STREQ(text, "Quelmarch");
}

TEST_F(Win32Window, ClassRegistrationIsCaseInsensitiveAndUnique) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "SPLASH";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  // wc keeps this lower-case name, so the last registration in the test uses "splash" after
  // "SPLASH" was unregistered.
  wc.lpszClassName = "splash";
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

  HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "Splash", "Splash", WS_POPUP, 0, 0, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_FALSE(UnregisterClassA("SPLASH", nullptr));  // a window of it still exists
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassA("SPLASH", nullptr));
  EXPECT_NE(RegisterClassExA(&wc), 0);  // registering again after the hide works
}

TEST_F(Win32Window, CreateRefusedByTheProcedureGivesNoWindow) {
  // An answer of -1 to WM_CREATE refuses the window. Returning true makes that answer count
  // instead of the normal handling.
  Hook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "Refuse";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "Refuse", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(hwnd, nullptr);
  ASSERT_FALSE(Log().empty());
  // The procedure still gets the final message of a window that was never handed out, so it can
  // release what it set up in WM_NCCREATE or WM_CREATE.
  EXPECT_EQ(Log().back().message, static_cast<UINT>(WM_NCDESTROY));
}

TEST_F(Win32Window, ShowingActivatesAndMinimisingDeactivates) {
  HWND hwnd = MakeWindow();
  // MakeWindow showed it already; hide and show again to see the sequence from the start.
  ShowWindow(hwnd, SW_HIDE);
  Log().clear();
  ShowWindow(hwnd, SW_SHOW);
  // The application is activated before the window, and the focus comes last.
  std::vector<UINT> expected = {WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS};
  EXPECT_EQ(Messages(hwnd), expected);
  EXPECT_EQ(Log()[1].wParam, static_cast<WPARAM>(TRUE));
  // Only the low word holds the activation state; the high word tells whether the window is
  // minimised.
  EXPECT_EQ(LOWORD(Log()[2].wParam), WA_ACTIVE);
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_EQ(GetFocus(), hwnd);

  Log().clear();
  ShowWindow(hwnd, SW_MINIMIZE);
  // On the way out the window goes inactive before the application does, the reverse of the order
  // when showing.
  expected = {WM_SIZE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS};
  EXPECT_EQ(Messages(hwnd), expected);
  EXPECT_EQ(Log()[0].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
  EXPECT_EQ(LOWORD(Log()[1].wParam), WA_INACTIVE);
  EXPECT_EQ(Log()[2].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_TRUE(IsIconic(hwnd));
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(Win32Window, FocusEventsOfTheDisplayArriveAsActivation) {
  HWND hwnd = MakeWindow();
  WindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_LOST);
  Drain();
  std::vector<UINT> expected = {WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS};
  EXPECT_EQ(Messages(hwnd), expected);
  Log().clear();
  WindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_GAINED);
  Drain();
  expected = {WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS};
  EXPECT_EQ(Messages(hwnd), expected);
  // A second gain changes nothing.
  Log().clear();
  WindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_GAINED);
  Drain();
  EXPECT_TRUE(Log().empty());
}

TEST_F(Win32Window, ClosingTheWindowGoesThroughSysCommandCloseAndDestroy) {
  HWND hwnd = MakeWindow();
  // The message loop below ends only because the procedure posts the quit when its window is
  // destroyed.
  Hook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_DESTROY) PostQuitMessage(0);
    return false;
  };
  WindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE);
  MSG msg;
  // Bounds the loop at 99 dispatched messages should they keep coming without WM_QUIT.
  int guard = 0;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0 && ++guard < 100) DispatchMessageA(&msg);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_FALSE(IsWindow(hwnd));
  std::vector<UINT> seen = Messages(hwnd);
  // Gives the position of the first such message, or the list's size when there is none. A missing
  // message therefore fails the comparison where it stands on the left, and the check of the last
  // entry covers WM_NCDESTROY.
  auto at = [&](UINT m) { return std::find(seen.begin(), seen.end(), m) - seen.begin(); };
  EXPECT_LT(at(WM_SYSCOMMAND), at(WM_CLOSE));
  EXPECT_LT(at(WM_CLOSE), at(WM_DESTROY));
  EXPECT_LT(at(WM_DESTROY), at(WM_NCDESTROY));
  EXPECT_EQ(seen.back(), static_cast<UINT>(WM_NCDESTROY));
}

// A GL context outlives the engine's window: the SDL window it draws with stays until released.
TEST_F(Win32Window, AHeldSdlWindowOutlivesItsWindowUntilReleased) {
  HWND hwnd = MakeWindow();
  SDL_Window* sdl = win32::GetSdlWindow(hwnd);
  ASSERT_NE(sdl, nullptr);
  // The id is kept because the pointer must not be used once the SDL window is gone. Looking up
  // the id then gives null.
  const Uint32 id = SDL_GetWindowID(sdl);
  win32::HoldSdlWindow(sdl);
  // Holds are counted: after two of them the first release must leave the SDL window alive and the
  // second must destroy it.
  win32::HoldSdlWindow(sdl);
  ASSERT_TRUE(DestroyWindow(hwnd));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(SDL_GetWindowFromID(id), sdl);
  win32::ReleaseSdlWindow(sdl);
  EXPECT_EQ(SDL_GetWindowFromID(id), sdl);
  win32::ReleaseSdlWindow(sdl);
  EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);

  // Held and released while its window lives: destroying the window then takes it at once.
  HWND other = MakeWindow();
  SDL_Window* second = win32::GetSdlWindow(other);
  const Uint32 secondId = SDL_GetWindowID(second);
  win32::HoldSdlWindow(second);
  win32::ReleaseSdlWindow(second);
  ASSERT_TRUE(DestroyWindow(other));
  EXPECT_EQ(SDL_GetWindowFromID(secondId), nullptr);
}

// A full-screen mode of another shape than the desktop: the picture is scaled to fit, keeping
// its shape, and the pointer, the screen's size and the window stay in the mode's pixels while
// the SDL window covers the desktop.
TEST_F(Win32Window, AFullScreenModeIsScaledOverTheDesktopKeepingItsShape) {
  // The window has the client size of the mode from the start, so before holds the size it must
  // still have after the switch.
  HWND hwnd = MakeWindow(CS_DBLCLKS, 1280, 1024);
  RECT before{};
  GetClientRect(hwnd, &before);
  const int desktopW = GetSystemMetrics(SM_CXSCREEN), desktopH = GetSystemMetrics(SM_CYSCREEN);
  // The expected bars and points below depend on this shape.
  ASSERT_EQ(desktopW * 3, desktopH * 4) << "the dummy display is 4:3";
  SDL_Rect picture;
  // There is no picture rectangle while the window is not full screen.
  EXPECT_FALSE(win32::GetFullScreenPicture(hwnd, &picture));
  ASSERT_TRUE(win32::SetFullScreenMode(hwnd, 1280, 1024));
  Drain();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);

  // 5:4 on 4:3: full height, bars left and right.
  ASSERT_TRUE(win32::GetFullScreenPicture(hwnd, &picture));
  EXPECT_EQ(picture.h, desktopH);
  // On a 1024 by 768 desktop the picture is 768 * 5 / 4 = 960 wide, which leaves bars of (1024 -
  // 960) / 2 = 32 pixels on each side.
  EXPECT_EQ(picture.w, desktopH * 5 / 4);
  EXPECT_EQ(picture.x, (desktopW - picture.w) / 2);
  EXPECT_EQ(picture.y, 0);

  // The desktop-sized SDL window reports its size; the window keeps the mode's.
  Log().clear();
  // The desktop's size must not reach the window as WM_SIZE, or the program would take it for a
  // change of its mode.
  WindowEvent(hwnd, SDL_WINDOWEVENT_SIZE_CHANGED, desktopW, desktopH);
  Drain();
  EXPECT_TRUE(Messages(hwnd).empty());
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, before.right);
  EXPECT_EQ(client.bottom, before.bottom);

  // Pointer positions over the picture in its pixels; over the bars at its nearest edge.
  const struct {
    int x, y;
    LONG modeX, modeY;
  } points[] = {{picture.x, 0, 0, 0},
                {picture.x + picture.w / 2, picture.h / 2, 640, 512},
                {picture.x + picture.w - 1, picture.h - 1, static_cast<LONG>((picture.w - 1) * 1280 / picture.w),
                 static_cast<LONG>((picture.h - 1) * 1024 / picture.h)},
                {2, 10, 0, 10 * 1024 / picture.h},
                {desktopW - 1, desktopH + 50, 1279, 1023}};
  // With the 960 by 768 picture at x = 32, the point 512,384 lies 480 pixels into it and gives 480
  // * 1280 / 960 = 640 and 384 * 1024 / 768 = 512. The point 2,10 lies in the left bar and gives
  // 0,13. The last point is outside on both axes and is held at 1279,1023.
  for (const auto& p : points) {
    Motion(hwnd, p.x, p.y);
    const std::vector<MSG> got = Drain(WM_MOUSEMOVE, WM_MOUSEMOVE);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].lParam, MAKELPARAM(p.modeX, p.modeY)) << p.x << "," << p.y;
  }

  // Windowed again: the desktop's size and the SDL window's own pixels.
  ASSERT_TRUE(win32::SetFullScreenMode(hwnd, 0, 0));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), desktopW);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), desktopH);
  // Clears what the switch queued before the next motion is checked.
  Drain();
  Motion(hwnd, 100, 60);
  const std::vector<MSG> got = Drain(WM_MOUSEMOVE, WM_MOUSEMOVE);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].lParam, MAKELPARAM(100, 60));
  EXPECT_FALSE(win32::SetFullScreenMode(nullptr, 640, 480));
}

TEST_F(Win32Window, ASwallowedCloseKeepsTheWindow) {
  HWND hwnd = MakeWindow();
  // Answering WM_CLOSE here keeps it from the default handling, which would destroy the window.
  Hook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CLOSE) return false;
    *r = 0;
    return true;
  };
  WindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE);
  Drain();
  EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(Win32Window, CaptionChangesThroughWmSetText) {
  HWND hwnd = MakeWindow();
  EXPECT_TRUE(SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Quelmarch - Map")));
  // The caption must also reach the title of the SDL window.
  EXPECT_STREQ(SDL_GetWindowTitle(win32::GetSdlWindow(hwnd)), "Quelmarch - Map");
  // Room for five characters and the terminator. The window itself keeps the whole text, as its
  // length of 15 shows.
  char small[6];
  EXPECT_EQ(GetWindowTextA(hwnd, small, sizeof(small)), 5);  // cut, and always terminated
  EXPECT_STREQ(small, "Quelm");
  EXPECT_EQ(GetWindowTextLengthA(hwnd), 15);
}

TEST_F(Win32Window, PaintIsLowPriorityAndStaysUntilValidated) {
  HWND hwnd = MakeWindow();
  InvalidateRect(hwnd, nullptr, FALSE);
  // Posted after the invalidation but read first, since WM_PAINT is handed out only when no posted
  // message waits.
  PostMessageA(hwnd, WM_USER, 1, 2);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  // A procedure that does not validate gets WM_PAINT again.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  // Removing WM_PAINT from the queue does not validate the window, so the same request comes back
  // until a dispatch paints it.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  DispatchMessageA(&msg);  // DefWindowProc paints and validates
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

  // The engine forces a paint after each frame; it arrives at once.
  Log().clear();
  // RDW_UPDATENOW delivers the paint inside the call, so the log is checked without pumping
  // messages.
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  EXPECT_EQ(Messages(hwnd), std::vector<UINT>{WM_PAINT});
}

TEST_F(Win32Window, QuitEndsTheLoopAfterThePostedMessagesWithItsCode) {
  HWND hwnd = MakeWindow();
  Hook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    // The quit is requested while WM_USER + 2 still waits, and that message must be delivered
    // before the loop ends.
    if (m == WM_USER + 1) PostQuitMessage(7);
    return false;
  };
  PostMessageA(hwnd, WM_USER, 0, 0);
  PostMessageA(hwnd, WM_USER + 1, 0, 0);
  PostMessageA(hwnd, WM_USER + 2, 0, 0);
  std::vector<UINT> got;
  MSG msg;
  BOOL r;
  while ((r = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
    got.push_back(msg.message);
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(r, 0);
  // GetMessageA returns 0 for the quit but still fills msg, with the exit code in wParam.
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(7));
  std::vector<UINT> expected = {WM_USER, WM_USER + 1, WM_USER + 2};
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // the quit was taken
}

TEST_F(Win32Window, PeekWithoutRemovingLeavesTheMessageAndFiltersApply) {
  HWND hwnd = MakeWindow();
  PostMessageA(hwnd, WM_USER + 5, 0, 0);
  // A message without a window belongs to the thread's queue. Only a read with a null window
  // filter can find it.
  PostMessageA(nullptr, WM_APP, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
  // The range skips the older WM_USER + 5, which must stay queued for the next read.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  // An error gives -1, not 0, so a loop that only tests for nonzero would go on with it. The loops
  // here test for more than 0.
  EXPECT_EQ(GetMessageA(&msg, reinterpret_cast<HWND>(0x1234), 0, 0), -1);
}

TEST_F(Win32Window, TimersArriveInOrderOfDueTimeOnePerPeriod) {
  HWND hwnd = MakeWindow();
  ASSERT_EQ(SetTimer(hwnd, 1, 300, nullptr), 1u);
  ASSERT_EQ(SetTimer(hwnd, 2, 100, nullptr), 2u);
  ASSERT_EQ(SetTimer(hwnd, 3, 200, nullptr), 3u);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // The timers were due at 100 (id 2), 200 (id 3) and 300 (id 1) after the start, which gives the
  // order 2, 3, 1. Timer 2 has missed two further periods by now but still comes once.
  FakeNow() += 300;
  std::vector<WPARAM> ids;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ASSERT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, hwnd);
    ids.push_back(msg.wParam);
  }
  // All three were due; each comes once however late the reader is.
  EXPECT_EQ(ids, (std::vector<WPARAM>{2, 3, 1}));
  // The next due time follows the timer's own schedule, not the moment it was read. Timer 3 was
  // due at 200 and is due again at 400; timer 2 skips its missed periods and is due at 400 as
  // well.
  FakeNow() += 100;
  ids.clear();
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ids.push_back(msg.wParam);
  EXPECT_EQ(ids, (std::vector<WPARAM>{2, 3}));  // same due time: the older timer first

  EXPECT_TRUE(KillTimer(hwnd, 2));
  // Killing a timer that is already gone reports failure.
  EXPECT_FALSE(KillTimer(hwnd, 2));
  FakeNow() += 1000;
  ids.clear();
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ids.push_back(msg.wParam);
  EXPECT_EQ(ids, (std::vector<WPARAM>{1, 3}));  // both due at 600: the older first

  // Posted messages and input come before timers.
  FakeNow() += 1000;
  PostMessageA(hwnd, WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));

  DestroyWindow(hwnd);  // its timers go with it
  // The remaining timers are overdue here, so an empty queue shows that they were removed with the
  // window.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

std::vector<UINT_PTR> g_timerProcCalls;
void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) { g_timerProcCalls.push_back(id); }

TEST_F(Win32Window, TimerProcedureIsCalledOnlyForARealTimer) {
  HWND hwnd = MakeWindow();
  g_timerProcCalls.clear();
  // With a procedure given, dispatching WM_TIMER calls it instead of the window's procedure.
  SetTimer(hwnd, 9, 50, TimerProc);
  FakeNow() += 50;
  Drain();
  EXPECT_EQ(g_timerProcCalls, std::vector<UINT_PTR>{9});
  EXPECT_TRUE(Messages(hwnd).empty());  // the procedure, not the window, got it

  // A posted WM_TIMER naming some address is not a call into it.
  PostMessageA(hwnd, WM_TIMER, 4, reinterpret_cast<LPARAM>(&TimerProc) + 1);
  // No timer with id 4 was set, so dispatching this message must not jump to the address in
  // lParam.
  Drain();
  EXPECT_EQ(g_timerProcCalls.size(), 1u);

  // Thread timers get fresh ids.
  UINT_PTR a = SetTimer(nullptr, 0, 10, TimerProc);
  UINT_PTR b = SetTimer(nullptr, 0, 10, TimerProc);
  // Without a window the id passed in is ignored, and the returned value is the only handle to the
  // timer.
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
}

TEST_F(Win32Window, GetMessageWaitsForATimerAndForPostsFromOtherThreads) {
  // Drops the fake clock, which would stand still while GetMessageA waits for the timer.
  win32::SetMessageClockForTesting(nullptr);
  HWND hwnd = MakeWindow();
  Drain();
  SetTimer(hwnd, 5, 20, nullptr);
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  // Stopped so that the next wait can end only through the post from the other thread.
  KillTimer(hwnd, 5);

  std::thread poster([hwnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessageA(hwnd, WM_APP + 1, 42, 0);
  });
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
  poster.join();
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP + 1));
  EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(Win32Window, DestroyingFromInsideTheProcedureIsSafe) {
  HWND hwnd = MakeWindow();
  Hook() = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    // The window disappears while its own message is still being dispatched, with another one
    // waiting in the queue.
    if (m == WM_USER) DestroyWindow(h);
    return false;
  };
  PostMessageA(hwnd, WM_USER, 0, 0);
  PostMessageA(hwnd, WM_USER + 1, 0, 0);  // dropped with the window
  Drain();
  EXPECT_FALSE(IsWindow(hwnd));
  std::vector<UINT> seen = Messages(hwnd);
  EXPECT_EQ(seen.back(), static_cast<UINT>(WM_NCDESTROY));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_USER + 1), 0);
  EXPECT_FALSE(DestroyWindow(hwnd));
  // Sending to a destroyed window gives 0 and does not reach the procedure.
  EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 0);
}

TEST_F(Win32Window, StyleChangeAndSetWindowPosResizeTheClientArea) {
  HWND hwnd = MakeWindow(CS_DBLCLKS, 640, 480);
  // Full screen as the device does it: a top-most popup covering the screen.
  SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN));
  SetWindowLongA(hwnd, GWL_EXSTYLE, WS_EX_APPWINDOW | WS_EX_TOPMOST);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)), static_cast<DWORD>(WS_EX_APPWINDOW | WS_EX_TOPMOST));
  // A popup has no frame, so the adjusted rectangle stays 1024 by 768 and the outer size equals
  // the client size.
  RECT r{0, 0, 1024, 768};
  AdjustWindowRectEx(&r, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, FALSE, 0);
  EXPECT_EQ(r.left, 0);
  Log().clear();
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, r.right, r.bottom, SWP_SHOWWINDOW));
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 768);
  EXPECT_EQ(Messages(hwnd).front(), static_cast<UINT>(WM_MOVE));
  int w = 0, h = 0;
  SDL_GetWindowSize(win32::GetSdlWindow(hwnd), &w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);

  // Extra window bytes and user data.
  EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_USERDATA, 77), 0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), 77);
  EXPECT_EQ(GetWindowLongA(hwnd, 0), 0);  // the class has no extra bytes
  // A return of 0 could also be a stored value; the last error is what tells a bad index apart.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

TEST_F(Win32Window, MetricsAndSettingsWithoutADisplay) {
  EXPECT_FALSE(win32::HasDisplay());
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  // The full-screen client height is the screen height without the caption.
  EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 768 - GetSystemMetrics(SM_CYCAPTION));
  RECT desk{};
  GetWindowRect(GetDesktopWindow(), &desk);
  EXPECT_EQ(desk.right, 1024);

  int speed = 0;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0));
  EXPECT_EQ(speed, 10);
  // Setting passes the speed itself in the pointer argument, while reading passes the address of
  // an int.
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<LPVOID>(15), SPIF_SENDCHANGE));
  SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0);
  EXPECT_EQ(speed, 15);
  // The highest speed is 20, so 21 is refused.
  EXPECT_FALSE(SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<LPVOID>(21), 0));
}

}  // namespace QM_FILE_LOCAL

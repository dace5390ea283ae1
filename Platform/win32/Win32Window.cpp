/*
 * Keeps a table of windows for the Win32 window calls and mirrors its top-level windows, dialog
 * frames apart, in SDL windows. A call changes the record in the shared State under the lock,
 * gives up its hold, and then sends the resulting messages through Call, since a window procedure
 * may call back into these functions or destroy the window. Code therefore looks a handle up again
 * after a message instead of keeping a pointer. The lock has to be recursive, because
 * CreateWindowExA calls EnsureVideo while holding it. DefWindowProcA closes the circle by turning
 * unhandled messages into further calls.
 */
#include "Platform/win32/Win32Window.h"

#include "Platform/win32/AsciiCase.h"
#include "Platform/win32/GlDriverWarmUp.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Signals.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32WindowState.h"
#include "Platform/win32/WindowManager.h"
#include "Platform/win32/LittleEndian.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace win32 {
namespace detail {

namespace {

// Frame sizes of the classic look the system was laid out for.
constexpr int kCaption = 19;
// FrameInsets and GetSystemMetrics share these values, so sizes a program works out from the
// metrics agree with the frames used here.
constexpr int kDlgFrame = 3;
constexpr int kSizeFrame = 4;
constexpr int kBorder = 1;
// Reported as the screen when video cannot start or the desktop's mode cannot be read.
constexpr int kHeadlessScreenW = 1024;
constexpr int kHeadlessScreenH = 768;
// No record is made for this handle, so functions compare with it by value; the handles given out
// by CreateWindowExA must not reach it.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x0010));

// The class key of a name or an atom ("#123" as the system spells integer atoms).
std::string ClassKey(LPCSTR name) {
  // Null gives an empty key, which matches no class, as Register refuses empty names.
  if (name == nullptr) return std::string();
  // The dialog class, atom 32770, becomes "#32770", the key CreateWindowExA tests for. Other names
  // are lowered, so class names ignore case.
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return win32::LowerAscii(name);
}

// Distances from the window's outer rectangle to its client area, side by side.
struct Insets {
  int left, top, right, bottom;
};

// The widest border style wins, and the caption and menu rows are added at the top. A plain
// WS_CAPTION window gets 3 on three sides and 3 + 19 = 22 on top; with WS_THICKFRAME it is 4 and
// 23.
Insets FrameInsets(DWORD style, DWORD exStyle, bool menu) {
  int border = 0;
  if (style & WS_THICKFRAME) {
    border = kSizeFrame;
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    border = kDlgFrame;
  } else if (style & WS_BORDER) {
    border = kBorder;
  }
  if (exStyle & WS_EX_CLIENTEDGE) border += 2;
  // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared; a plain
  // bit test would give bordered windows a caption too.
  int caption = ((style & WS_CAPTION) == WS_CAPTION) ? kCaption : 0;
  if (menu) caption += kCaption;
  return Insets{border, border + caption, border, border};
}

// Expects a key already lowered by ClassKey.
bool IsBuiltinControl(const std::string& key) {
  return key == "button" || key == "edit" || key == "static" || key == "combobox" || key == "listbox";
}

void ScreenSize(int* w, int* h) {
  *w = kHeadlessScreenW;
  *h = kHeadlessScreenH;
  if (!EnsureVideo()) return;
  {
    Lock lock = Locked();
    // While a window is in a display mode, that mode is the screen: a window set to 800x600 makes
    // the screen read 800x600 on a larger desktop.
    if (Window* full = Find(S().displayModeWindow)) {
      *w = full->modeWidth;
      *h = full->modeHeight;
      return;
    }
  }
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    *w = mode.w;
    *h = mode.h;
  }
}

// Brings the SDL window in line with the record: borders, stacking, client size and place.
void SyncSdl(const Window& w) {
  // Child windows and dialog frames have no SDL window of their own.
  if (w.sdl == nullptr) return;
  SDL_SetWindowBordered(w.sdl, (w.style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(w.sdl, (w.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(w.sdl, (w.exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
  if (w.modeWidth > 0) return;  // full screen: the SDL window keeps the desktop's size
  int cx = 0, cy = 0;
  ClientSize(w, &cx, &cy);
  // SDL refuses a size of zero, so an empty client area still gets one pixel.
  SDL_SetWindowSize(w.sdl, std::max(cx, 1), std::max(cy, 1));
  // SDL is given the place of the client area, not that of the frame.
  POINT o = ClientOrigin(w);
  SDL_SetWindowPosition(w.sdl, o.x, o.y);
}

// Call with the lock held. It returns handles instead of pointers, so the list can be used after
// unlocking, when windows may have gone.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> out;
  for (HWND h : S().creationOrder) {
    Window* w = Find(h);
    if (w && !(w->style & WS_CHILD)) out.push_back(h);
  }
  return out;
}

// The list is taken before the first message, as a handler may create or destroy windows; Call
// answers 0 for a handle that has vanished.
void SendActivateApp(bool active) {
  std::vector<HWND> tops;
  {
    Lock lock = Locked();
    tops = TopLevelWindows();
  }
  for (HWND h : tops) Call(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

}  // namespace

// Built on first use, so static objects that create windows before main can rely on it.
State& S() {
  // Never destroyed: static objects of the engine still destroy their windows at exit.
  static State* state = new State;
  return *state;
}

DWORD Now() {
  DWORD (*clock)() = S().clock;
  // Message times and timers run on the game's own clock.
  return clock ? clock() : timeGetTime();
}

// Call with the lock held. The counter rises with each notify, so a thread that compares it
// notices a wake that came before it began to wait.
void Wake() {
  S().wakeSeq++;
  S().wake.notify_all();
}

// The pointer is good while the lock is held and the record exists; DestroyWindow frees the
// record.
Window* Find(HWND hwnd) {
  // Windows being destroyed are still found: they receive WM_DESTROY and WM_NCDESTROY.
  auto it = S().windows.find(hwnd);
  return it == S().windows.end() ? nullptr : it->second.get();
}

// Climbs from child to parent until it meets a window without WS_CHILD. If a parent is gone it
// stops at the last window found; an unknown handle gives null.
HWND TopLevel(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && (w->style & WS_CHILD) && w->parent) {
    Window* p = Find(w->parent);
    if (!p) break;
    hwnd = w->parent;
    w = p;
  }
  return w ? hwnd : nullptr;
}

// Windows being destroyed are skipped, so late SDL events do not reach them. SDL gives no window
// the id 0.
HWND WindowFromSdlId(uint32_t id) {
  if (id == 0) return nullptr;
  for (auto& kv : S().windows) {
    if (kv.second->sdlId == id && !kv.second->destroying) return kv.first;
  }
  return nullptr;
}

// A child's rectangle is relative to its parent's client area, so the parents' origins are added
// up. A captioned window at (100, 50) has its client area at (103, 72); a borderless child at (10,
// 10) in it lands at (113, 82). Call with the lock held, as parents are looked up.
POINT ClientOrigin(const Window& w) {
  Insets in = FrameInsets(w.style, w.exStyle, false);
  POINT p{w.rect.left + in.left, w.rect.top + in.top};
  if ((w.style & WS_CHILD) && w.parent) {
    Window* parent = Find(w.parent);
    if (parent) {
      POINT po = ClientOrigin(*parent);
      p.x += po.x;
      p.y += po.y;
    }
  }
  return p;
}

bool ModePicture(const Window& w, SDL_Rect* picture) {
  // A window outside a display mode has no picture to place.
  if (w.modeWidth <= 0 || w.modeHeight <= 0 || w.sdl == nullptr) return false;
  int sw = 0, sh = 0;
  SDL_GetWindowSize(w.sdl, &sw, &sh);
  if (sw <= 0 || sh <= 0) return false;
  // Scaled by the smaller ratio, so the picture keeps its shape and bars fill the rest.
  const int64_t across = int64_t{sw} * w.modeHeight, down = int64_t{sh} * w.modeWidth;
  // An 800x600 mode on a 1920x1080 window gives across 1,152,000 and down 864,000. Down is
  // smaller, so the height is 1080, the width 864,000 / 600 = 1440, and bars of 240 pixels are
  // left at both sides. The 64-bit products avoid overflow and rounding before the comparison.
  picture->w = across <= down ? sw : static_cast<int>(down / w.modeHeight);
  picture->h = across <= down ? static_cast<int>(across / w.modeWidth) : sh;
  picture->x = (sw - picture->w) / 2;
  picture->y = (sh - picture->h) / 2;
  return picture->w > 0 && picture->h > 0;
}

// Computed from the record, not from SDL, and held at zero when the frame is larger than the
// window. A captioned window of 200x100 has a client area of 194x75.
void ClientSize(const Window& w, int* cx, int* cy) {
  Insets in = FrameInsets(w.style, w.exStyle, false);
  *cx = std::max<LONG>(0, (w.rect.right - w.rect.left) - in.left - in.right);
  *cy = std::max<LONG>(0, (w.rect.bottom - w.rect.top) - in.top - in.bottom);
}

// Runs the window procedure on the calling thread. The procedure's address is copied under the
// lock and called after this function's hold is given up. Unlike SendMessageA it also reaches
// windows marked as destroying, which DestroyWindow needs for its last messages. A vanished window
// answers 0.
LRESULT Call(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    Lock lock = Locked();
    Window* w = Find(hwnd);
    if (w == nullptr) return 0;
    proc = w->proc;
  }
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Activates the top-level window that holds hwnd. The state changes first; then the old window
// hears that it is inactive, the top-level windows hear WM_ACTIVATEAPP if the program was
// inactive, and the new window hears WM_ACTIVATE.
void Activate(HWND hwnd, bool byClick) {
  HWND old = nullptr;
  bool wasAppActive = false;
  BOOL minimized = FALSE;
  {
    Lock lock = Locked();
    hwnd = TopLevel(hwnd);
    if (hwnd == nullptr) return;
    State& s = S();
    // Ends the recursion when a handler of these messages activates the same window again, and
    // keeps repeated calls silent.
    if (s.appActive && s.active == hwnd) return;
    old = s.appActive ? s.active : nullptr;
    wasAppActive = s.appActive;
    s.active = hwnd;
    s.appActive = true;
    // Find cannot fail here: TopLevel has just returned this handle under the same lock.
    minimized = Find(hwnd)->minimized ? TRUE : FALSE;
  }
  if (old && old != hwnd) {
    Call(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
  }
  if (!wasAppActive) SendActivateApp(true);
  Call(hwnd, WM_ACTIVATE, MAKEWPARAM(byClick ? WA_CLICKACTIVE : WA_ACTIVE, minimized), reinterpret_cast<LPARAM>(old));
}

// The state is cleared before the messages go out, so handlers that ask for the focus or the
// active window already get null, and a second call returns at once. The old handles are kept in
// locals for the messages.
void DeactivateApp() {
  HWND old = nullptr;
  HWND focus = nullptr;
  {
    Lock lock = Locked();
    State& s = S();
    if (!s.appActive) return;
    old = s.active;
    focus = s.focus;
    s.appActive = false;
    s.active = nullptr;
    s.focus = nullptr;
  }
  if (old) Call(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  SendActivateApp(false);
  if (focus) Call(focus, WM_KILLFOCUS, 0, 0);
}

}  // namespace detail

using namespace detail;

// Starts SDL video once and remembers the outcome in videoTried and videoUp. It returns true for a
// driver without a real display too; use HasDisplay to tell the two apart.
bool EnsureVideo() {
  Lock lock = Locked();
  State& s = S();
  if (s.videoTried) return s.videoUp;
  // If other code has already started SDL video, the set-up below is skipped and the running
  // driver is taken over.
  s.videoTried = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (!s.videoTried) {
    // No quiet fall-back to a driver without pixels (SDL picks "offscreen" by itself when no
    // display answers): a program would run its loop unseen. Only a caller that asks for one
    // (SDL_VIDEODRIVER=dummy, as tests do) gets it. With neither a display nor a driver asked
    // for nothing is started, so a driver chosen later still counts.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool explicitDriver = asked != nullptr && *asked != '\0';
    const bool x11 = std::getenv("DISPLAY") != nullptr, wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    // Leaves videoTried false, so a later call looks at the environment again.
    if (!explicitDriver && !x11 && !wayland) return false;
    s.videoTried = true;
    // SDL's own handlers would turn a signal into an event nobody reads: ours ask the window to
    // close, so a logout's SIGTERM or a terminal's Ctrl+C leaves the game as its close box does.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallQuitSignals();
    // The click that activates a window is delivered, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Only the kind of display the session names is tried, so a dead one costs no other
    // library's complaints.
    if (!explicitDriver && x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
    // The OpenGL driver's load is the longest step of the start and needs no part of SDL: on a
    // display that can only be X11 it begins before SDL's own set-up, so that the renderer finds
    // it loaded rather than loading it itself.
    if (explicitDriver ? std::strcmp(asked, "x11") == 0 : (x11 && !wayland)) StartGlDriverWarmUp();
    // videoTried is already set here, so after a failure later calls return false without another
    // attempt.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* chosen = SDL_GetCurrentVideoDriver();
    const bool desktop = chosen != nullptr && (std::strcmp(chosen, "x11") == 0 || std::strcmp(chosen, "wayland") == 0);
    // SDL may still have settled on another driver than the two desktop ones; unless one was asked
    // for, it is shut down again.
    if (!explicitDriver && !desktop) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
  }
  s.videoUp = true;
  s.videoThread = std::this_thread::get_id();
  const char* name = SDL_GetCurrentVideoDriver();
  s.realDisplay = name && std::strcmp(name, "dummy") != 0 && std::strcmp(name, "offscreen") != 0;
  // Covers the cases where x11 was not certain above: both displays named in the environment, or
  // SDL video started by other code. On the other paths it is a second call, which the warm-up
  // must tolerate.
  if (s.realDisplay && std::strcmp(name, "x11") == 0) StartGlDriverWarmUp();
  // Added to an SDL tick, this gives a time on the message clock. With Now at 5000 and SDL at 200
  // it is 4800, so an event at tick 250 is dated 5050. Unsigned arithmetic carries it through a
  // wrap.
  s.sdlTickOffset = Now() - SDL_GetTicks();
  if (s.realDisplay) {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    s.cursorPos = POINT{x, y};
  }
  return true;
}

// False under SDL's dummy and offscreen drivers, even though EnsureVideo succeeds there.
bool HasDisplay() {
  if (!EnsureVideo()) return false;
  Lock lock = Locked();
  return S().realDisplay;
}

// Null for a child window or a dialog frame; the parent's SDL window is not looked up. A caller
// that keeps the pointer should take a hold with HoldSdlWindow, since DestroyWindow may otherwise
// free it.
SDL_Window* GetSdlWindow(HWND hwnd) {
  Lock lock = Locked();
  Window* w = Find(hwnd);
  return w ? w->sdl : nullptr;
}

// A window a renderer still holds is hidden and left to its last holder.
static void DestroySdlWindow(State& s, SDL_Window* window) {
  if (!window) return;
  // An orphaned window is destroyed by ReleaseSdlWindow when the last hold goes.
  if (s.heldSdl.count(window)) {
    SDL_HideWindow(window);
    s.orphanedSdl.insert(window);
  } else {
    SDL_DestroyWindow(window);
  }
}

// False, too, when the window is not in a display mode.
bool GetFullScreenPicture(HWND hwnd, SDL_Rect* picture) {
  Lock lock = Locked();
  Window* w = Find(hwnd);
  return w && picture && ModePicture(*w, picture);
}

// Back to the window's own size and place, as after the screen's mode went back.
static void LeaveFullScreenMode(State& s, Window& w) {
  // The mode must be cleared before SyncSdl, which leaves size and place alone while modeWidth is
  // set.
  w.modeWidth = w.modeHeight = 0;
  if (s.displayModeWindow == w.handle) s.displayModeWindow = nullptr;
  SDL_SetWindowFullscreen(w.sdl, 0);
  SyncSdl(w);
}

// The desktop's real mode is not changed: the wanted size is recorded, the SDL window covers the
// desktop, and ModePicture says where the scaled picture goes. A width or height of zero or less
// leaves the mode. Neither direction sends WM_SIZE from here.
BOOL SetFullScreenMode(HWND hwnd, int width, int height) {
  Lock lock = Locked();
  State& s = S();
  Window* w = Find(hwnd);
  if (w == nullptr || w->sdl == nullptr || (w->style & WS_CHILD)) return FALSE;
  const bool entering = width > 0 && height > 0;
  if (entering) {
    // Asking for the mode already set changes nothing.
    if (w->modeWidth == width && w->modeHeight == height) return TRUE;
    // One display mode at a time, as on one screen.
    if (Window* other = Find(s.displayModeWindow); other && other != w) LeaveFullScreenMode(s, *other);
    w->modeWidth = width;
    w->modeHeight = height;
    s.displayModeWindow = hwnd;
    // Placed over the desktop first: without a window manager nothing else would resize it.
    SDL_Rect bounds;
    // SDL returns a negative index when it cannot tell the display; the first one is used then.
    const int display = SDL_GetWindowDisplayIndex(w->sdl);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0) {
      SDL_SetWindowBordered(w->sdl, SDL_FALSE);
      SDL_SetWindowPosition(w->sdl, bounds.x, bounds.y);
      SDL_SetWindowSize(w->sdl, bounds.w, bounds.h);
    }
    // Without a window manager that borderless window over the desktop is the full screen: the
    // request would go unanswered, and SDL waits a tenth of a second for the answer.
    if (HasWindowManager(w->sdl)) SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return TRUE;
  }
  // Leaving when no mode is set is harmless and still succeeds.
  if (w->modeWidth != 0) LeaveFullScreenMode(s, *w);
  return TRUE;
}

void HoldSdlWindow(SDL_Window* window) {
  if (!window) return;
  Lock lock = Locked();
  // A new entry starts at zero, so the first hold counts 1. Each hold needs one ReleaseSdlWindow.
  S().heldSdl[window]++;
}

void ReleaseSdlWindow(SDL_Window* window) {
  if (!window) return;
  Lock lock = Locked();
  State& s = S();
  auto it = s.heldSdl.find(window);
  // A release without a matching hold is ignored.
  if (it == s.heldSdl.end()) return;
  if (--it->second > 0) return;
  s.heldSdl.erase(it);
  // Destroys the SDL window only if DestroySdlWindow has set it aside; otherwise a window record
  // still owns it.
  if (s.orphanedSdl.erase(window)) SDL_DestroyWindow(window);
}

// Null goes back to timeGetTime.
void SetMessageClockForTesting(DWORD (*clock)()) {
  Lock lock = Locked();
  S().clock = clock;
}

// Drops the windows without sending them messages and leaves SDL video running. The handle counter
// is not reset here, so a handle kept from an earlier test does not name a new window.
void ResetWindowSystemForTesting() {
  Lock lock = Locked();
  State& s = S();
  for (auto& kv : s.windows) {
    // Must come before the records are cleared, since they hold the SDL pointers.
    DestroySdlWindow(s, kv.second->sdl);
  }
  s.windows.clear();
  s.displayModeWindow = nullptr;
  s.creationOrder.clear();
  s.classes.clear();
  s.posted.clear();
  s.input.clear();
  s.timers.clear();
  s.quitPending = false;
  s.quitCode = 0;
  s.active = s.focus = s.capture = nullptr;
  s.appActive = false;
  s.mouseSpeed = 10;
  s.clock = nullptr;
  ResetInputState();
}

// The next EnsureVideo starts afresh and reads the environment again. SDL destroys its windows
// together with the video subsystem while records keep their pointers, so call
// ResetWindowSystemForTesting first.
void EndVideoForTesting() {
  Lock lock = Locked();
  State& s = S();
  if (s.videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  s.videoTried = s.videoUp = s.realDisplay = false;
}

}  // namespace win32

using namespace win32;
using namespace win32::detail;

namespace {

// Stores a copy of the class under its lowered name, so "Game" and "GAME" are the same class and
// the second registration fails.
ATOM Register(const std::string& name, UINT style, WNDPROC proc, int wndExtra, HINSTANCE instance, HICON icon,
              HCURSOR cursor) {
  if (proc == nullptr || name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock lock = Locked();
  std::string key = win32::LowerAscii(name.c_str());
  if (S().classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  WindowClass c;
  c.name = name;
  c.style = style;
  c.proc = proc;
  // A negative count of extra bytes is taken as none; it would otherwise become a huge size when
  // the window's storage is made.
  c.wndExtra = std::max(0, wndExtra);
  c.instance = instance;
  c.icon = icon;
  c.cursor = cursor;
  S().classes[key] = c;
  // Atoms of the system's range for registered classes; only their non-zero value matters.
  return static_cast<ATOM>(0xC000 + (S().classes.size() & 0x3FFF));
}

}  // namespace

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(wc->lpszClassName, wc->style, wc->lpfnWndProc, wc->cbWndExtra, wc->hInstance, wc->hIcon, wc->hCursor);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  // The caller must fill in cbSize, as on Windows; any other size is refused. The fields that the
  // extended structure adds are not used further.
  if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return RegisterClassA(wc);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  Lock lock = Locked();
  // The class may be named by string or atom, but registration stores names only.
  auto it = S().classes.find(ClassKey(className));
  if (it == S().classes.end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // The count is raised by CreateWindowExA and lowered by DestroyWindow.
  if (it->second.windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  S().classes.erase(it);
  return TRUE;
}

HICON LoadIconA(HINSTANCE, LPCSTR) {
  // No icon resources are built into the program; a class without an icon is valid.
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HGDIOBJ GetStockObject(int object) {
  // Stock objects outside the brush range give null. A brush handle is a number, not an address to
  // read from.
  if (object < WHITE_BRUSH || object > NULL_BRUSH) return nullptr;
  // Brushes only paint the background, which SDL leaves to the renderer.
  return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x900 + object));
}

// The record enters the table before the first message, because the window procedure receives the
// handle and may call back with it. Errors before that point leave no record behind; a refusal
// after it goes through DestroyWindow. The messages come in a fixed order: WM_NCCREATE, WM_CREATE,
// WM_SIZE, WM_MOVE, then those of showing.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  HWND hwnd = nullptr;
  {
    Lock lock = Locked();
    State& s = S();
    std::string key = ClassKey(className);
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    int wndExtra = 0;
    auto it = s.classes.find(key);
    // Registered classes come first, so a program's own class named "button" takes precedence over
    // the built-in control.
    if (it != s.classes.end()) {
      proc = it->second.proc;
      classStyle = it->second.style;
      classCursor = it->second.cursor;
      wndExtra = it->second.wndExtra;
    } else if (IsBuiltinControl(key)) {
      proc = ControlProc;
    } else if (key == "#32770") {
      proc = DialogFrameProc;
    } else {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    // A child's place is relative to its parent, so the parent must exist.
    if (child && Find(parent) == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // A default x makes y default as well, whatever was passed for it; the same goes for width and
    // height below.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
      width = 640;
      height = 480;
    }
    auto w = std::make_unique<Window>();
    hwnd = reinterpret_cast<HWND>(s.nextHandle);
    // Handles only count up, so a destroyed window's handle is not given out again.
    s.nextHandle += 4;
    w->handle = hwnd;
    w->classKey = key;
    w->classStyle = classStyle;
    w->classCursor = classCursor;
    w->proc = proc;
    // Visibility lives in the visible flag and is set by ShowWindow at the end; GetWindowLongPtrA
    // puts the style bit back for callers.
    w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    w->exStyle = exStyle;
    w->parent = parent;
    w->instance = instance;
    // For a child, the menu argument carries its control id.
    w->id = child ? reinterpret_cast<intptr_t>(menu) : 0;
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    // The class's extra bytes start at zero and are reached through GetWindowLongPtrA and
    // SetWindowLongPtrA.
    w->extra.assign(static_cast<size_t>(wndExtra), 0);
    // Dialogs are shown as message boxes, so their frames need no SDL window.
    if (!child && key != "#32770" && EnsureVideo()) {
      int cx = 0, cy = 0;
      ClientSize(*w, &cx, &cy);
      POINT o = ClientOrigin(*w);
      // Starts hidden, so nothing appears before WM_CREATE has been handled; ShowWindow reveals
      // it.
      Uint32 flags = SDL_WINDOW_HIDDEN;
      if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
      if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
      if (exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
      if (exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
      const char* title = (windowName && !IS_INTRESOURCE(windowName)) ? windowName : "";
      // The renderer draws with OpenGL into this window when a display exists. A window made
      // with no area (the splash, which has no picture here) has nothing to draw and is made
      // without OpenGL: it then waits for no driver load.
      SDL_Window* sdl = nullptr;
      if (s.realDisplay && cx > 0 && cy > 0) {
        // The pixel format is fixed when the window is made; the renderer's depth and stencil
        // needs are met here unless it asked for its own format first.
        int depth = 0, stencil = 0;
        SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
        SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
        // Depth 16 and stencil 0 are SDL's defaults, taken here as a sign that nobody chose a
        // format.
        if (depth == 16 && stencil == 0) {
          SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
          SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        }
        // Must come before the OpenGL window is made, so that the driver load begun in EnsureVideo
        // has ended.
        FinishGlDriverWarmUp();
        sdl = SDL_CreateWindow(title, o.x, o.y, std::max(cx, 1), std::max(cy, 1), flags | SDL_WINDOW_OPENGL);
      }
      // Reached when OpenGL was not wanted and also when the OpenGL window failed, so such a
      // display still gets a plain window.
      if (sdl == nullptr) {
        sdl = SDL_CreateWindow(title, o.x, o.y, std::max(cx, 1), std::max(cy, 1), flags);
      }
      if (sdl == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      w->sdl = sdl;
      w->sdlId = SDL_GetWindowID(sdl);
    }
    // Keeps UnregisterClassA from removing the class while this window exists. Built-in classes
    // have no entry to count in.
    if (it != s.classes.end()) it->second.windows++;
    s.windows[hwnd] = std::move(w);
    s.creationOrder.push_back(hwnd);
  }

  // Holds the caller's arguments with defaults filled in. The style still includes WS_VISIBLE,
  // unlike the record's. It lives on this stack, so a procedure must copy what it wants to keep.
  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cy = height;
  cs.cx = width;
  cs.y = y;
  cs.x = x;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // Zero refuses the window. A procedure that does not pass WM_NCCREATE on to DefWindowProcA must
  // return non-zero itself, and then sets no title.
  if (!Call(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // Here the refusal is -1; 0 means that creation may go on.
  if (Call(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  Call(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  {
    POINT o{0, 0};
    {
      Lock lock = Locked();
      Window* w = Find(hwnd);
      // The procedure may have destroyed its window while handling the messages above.
      if (w == nullptr) return nullptr;
      o = ClientOrigin(*w);
    }
    Call(hwnd, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
  }
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  // Showing sends messages too, so the window is checked once more before its handle is returned.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// Works in stages: mark and hide the window, pass on activation and focus, send the last messages,
// and then free the record with what refers to it. The lock is not held during the messages, so
// the record is looked up again for the last stage.
BOOL DestroyWindow(HWND hwnd) {
  bool wasActive = false;
  bool hadFocus = false;
  std::vector<HWND> children;
  {
    Lock lock = Locked();
    Window* w = Find(hwnd);
    // The mark stops a second destruction when a handler of WM_DESTROY calls DestroyWindow for the
    // same window.
    if (w == nullptr || w->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    w->destroying = true;
    w->visible = false;
    if (w->sdl) SDL_HideWindow(w->sdl);
    State& s = S();
    wasActive = s.appActive && s.active == hwnd;
    // Climbs from the focused window through its parents, so focus on a child inside this window
    // counts as well.
    for (HWND h = s.focus; h; h = Find(h) ? Find(h)->parent : nullptr) {
      if (h == hwnd) hadFocus = true;
      if (!(Find(h) && (Find(h)->style & WS_CHILD))) break;
    }
    // The parent field also holds the owner of a top-level window, so owned dialogs are destroyed
    // along with the children.
    for (auto& kv : s.windows) {
      if (kv.second->parent == hwnd && !kv.second->destroying) children.push_back(kv.first);
    }
  }
  // The order the system follows: lose activation and focus, then destruction, children last.
  // A window with a shown owner (a dialog) hands activation back to it; else the program is
  // no longer the active one.
  if (wasActive) {
    HWND owner = nullptr;
    {
      Lock lock = Locked();
      Window* w = Find(hwnd);
      Window* o = w && !(w->style & WS_CHILD) ? Find(w->parent) : nullptr;
      if (o && !o->destroying && o->visible && !(o->style & WS_CHILD)) owner = w->parent;
    }
    if (owner) {
      // This window is still recorded as active, so Activate sends it WM_ACTIVATE with WA_INACTIVE
      // before the owner gets its own.
      Activate(owner, false);
    } else {
      Call(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
      {
        Lock lock = Locked();
        S().appActive = false;
        S().active = nullptr;
      }
      SendActivateApp(false);
    }
  }
  if (hadFocus) {
    HWND focus = nullptr;
    {
      Lock lock = Locked();
      focus = S().focus;
      S().focus = nullptr;
    }
    if (focus) Call(focus, WM_KILLFOCUS, 0, 0);
  }
  Call(hwnd, WM_DESTROY, 0, 0);
  for (HWND c : children) DestroyWindow(c);
  // The record is still in the table, so the procedure can read its user data and extra bytes in
  // this last message.
  Call(hwnd, WM_NCDESTROY, 0, 0);

  Lock lock = Locked();
  State& s = S();
  auto it = s.windows.find(hwnd);
  if (it == s.windows.end()) return TRUE;
  Window& w = *it->second;
  if (s.displayModeWindow == hwnd) s.displayModeWindow = nullptr;
  DestroySdlWindow(s, w.sdl);
  auto cls = s.classes.find(w.classKey);
  if (cls != s.classes.end() && cls->second.windows > 0) cls->second.windows--;
  // Timers, posted messages and queued input for the window go with it, so the message queue does
  // not deliver to a dead handle.
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 s.timers.end());
  s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                 s.posted.end());
  s.input.erase(
      std::remove_if(s.input.begin(), s.input.end(), [&](const QueuedInput& q) { return q.msg.hwnd == hwnd; }),
      s.input.end());
  if (s.capture == hwnd) s.capture = nullptr;
  if (s.focus == hwnd) s.focus = nullptr;
  if (s.active == hwnd) s.active = nullptr;
  if (s.lastClick.hwnd == hwnd) s.lastClick.valid = false;
  s.creationOrder.erase(std::remove(s.creationOrder.begin(), s.creationOrder.end(), hwnd), s.creationOrder.end());
  // Comes last: w refers into this record and is invalid afterwards.
  s.windows.erase(it);
  return TRUE;
}

// A window being destroyed no longer counts, although Find still returns it; SendMessageA relies
// on this to refuse it.
BOOL IsWindow(HWND hwnd) {
  Lock lock = Locked();
  Window* w = Find(hwnd);
  return (w && !w->destroying) || hwnd == kDesktop ? TRUE : FALSE;
}

// A child is visible only if its parents are too, up to and including the top-level window.
BOOL IsWindowVisible(HWND hwnd) {
  Lock lock = Locked();
  for (Window* w = Find(hwnd); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr) {
    if (!w->visible) return FALSE;
    if (!(w->style & WS_CHILD)) return TRUE;
  }
  return hwnd == kDesktop ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Lock lock = Locked();
  Window* w = Find(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}

// For a top-level window this is its owner, as CreateWindowExA stores both in the same field.
HWND GetParent(HWND hwnd) {
  Lock lock = Locked();
  Window* w = Find(hwnd);
  return w ? w->parent : nullptr;
}

HWND GetDesktopWindow() { return kDesktop; }

// Returns whether the window was visible before, not whether the call worked. The former state is
// read first, since it decides which messages are due.
BOOL ShowWindow(HWND hwnd, int command) {
  bool wasVisible = false;
  bool child = false;
  bool wasActive = false;
  bool wasMinimized = false;
  {
    Lock lock = Locked();
    Window* w = Find(hwnd);
    if (w == nullptr || w->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasVisible = w->visible;
    wasMinimized = w->minimized;
    child = (w->style & WS_CHILD) != 0;
    wasActive = S().appActive && S().active == hwnd;
  }
  // Looks the window up each time, because messages sent in between may have destroyed it.
  auto sdlOf = [&]() {
    Lock lock = Locked();
    Window* w = Find(hwnd);
    return w ? w->sdl : nullptr;
  };
  auto setFlags = [&](bool visible, bool minimized) {
    Lock lock = Locked();
    Window* w = Find(hwnd);
    if (w == nullptr) return;
    w->visible = visible;
    w->minimized = minimized;
    // A window that becomes visible has to be painted, even if it was visible before.
    if (visible && !minimized) w->needsPaint = true;
  };

  switch (command) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      setFlags(false, wasMinimized);
      if (SDL_Window* sdl = sdlOf()) SDL_HideWindow(sdl);
      Call(hwnd, WM_SHOWWINDOW, FALSE, 0);
      if (wasActive) DeactivateApp();
      return TRUE;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      // A child is not minimised here, just made visible.
      if (child) {
        setFlags(true, false);
        return wasVisible ? TRUE : FALSE;
      }
      setFlags(true, true);
      if (SDL_Window* sdl = sdlOf()) {
        // Shown first, as the SDL window may still be hidden from its creation.
        SDL_ShowWindow(sdl);
        SDL_MinimizeWindow(sdl);
      }
      if (!wasVisible) Call(hwnd, WM_SHOWWINDOW, TRUE, 0);
      if (!wasMinimized) Call(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      // A minimised game is no longer the one the player works with.
      if (wasActive) DeactivateApp();
      return wasVisible ? TRUE : FALSE;
    default: break;
  }

  setFlags(true, false);
  if (SDL_Window* sdl = sdlOf()) {
    SDL_ShowWindow(sdl);
    if (wasMinimized) SDL_RestoreWindow(sdl);
    if (command == SW_MAXIMIZE) SDL_MaximizeWindow(sdl);
  }
  if (!wasVisible) Call(hwnd, WM_SHOWWINDOW, TRUE, 0);
  // The window was last told SIZE_MINIMIZED, so it needs its real client size again.
  if (wasMinimized) {
    RECT client{};
    GetClientRect(hwnd, &client);
    Call(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  }
  // The two commands that show without activating leave the focus where it is; children are not
  // activated.
  if (!child && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) Activate(hwnd, false);
  return wasVisible ? TRUE : FALSE;
}

// Paints at once by calling the procedure directly. The flag is not cleared here: BeginPaint or
// ValidateRect does that, so a handler that calls neither leaves the window due for painting.
BOOL UpdateWindow(HWND hwnd) {
  bool paint = false;
  {
    Lock lock = Locked();
    Window* w = Find(hwnd);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    paint = w->needsPaint && w->visible;
  }
  if (paint) Call(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

// Painting is tracked per window, not by area, so the rectangle is ignored. A null handle marks
// all the windows.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
  Lock lock = Locked();
  if (hwnd == nullptr) {
    for (auto& kv : S().windows) kv.second->needsPaint = true;
  } else {
    Window* w = Find(hwnd);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    w->needsPaint = true;
  }
  // Lets a thread waiting in the message queue notice that there is something to paint.
  Wake();
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  Lock lock = Locked();
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  w->needsPaint = false;
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT*, HANDLE, UINT flags) {
  if (hwnd == nullptr || hwnd == kDesktop) return TRUE;
  std::vector<HWND> targets;
  {
    Lock lock = Locked();
    if (Find(hwnd) == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    targets.push_back(hwnd);
    if (flags & RDW_ALLCHILDREN) {
      // The list grows while it is walked, which also brings in the children of children. An index
      // is used because push_back may move the storage.
      for (size_t i = 0; i < targets.size(); ++i) {
        for (auto& kv : S().windows) {
          if (kv.second->parent == targets[i] && (kv.second->style & WS_CHILD)) {
            targets.push_back(kv.first);
          }
        }
      }
    }
    for (HWND h : targets) {
      Window* w = Find(h);
      if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT)) w->needsPaint = true;
      // Tested second, so validation wins when both flags are given.
      if (flags & RDW_VALIDATE) w->needsPaint = false;
    }
    Wake();
  }
  // Done after the lock's block, since UpdateWindow sends WM_PAINT.
  if (flags & RDW_UPDATENOW) {
    for (HWND h : targets) UpdateWindow(h);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  Lock lock = Locked();
  Window* w = Find(hwnd);
  if (w == nullptr || paint == nullptr) return nullptr;
  // Cleared at the start of painting, so an invalidation made while painting stays pending.
  w->needsPaint = false;
  std::memset(paint, 0, sizeof(*paint));
  // A device context stands for the window's client area; drawing goes through the renderer.
  paint->hdc = reinterpret_cast<HDC>(hwnd);
  int cx = 0, cy = 0;
  ClientSize(*w, &cx, &cy);
  // The whole client area is reported, as no smaller damaged area is recorded.
  paint->rcPaint = RECT{0, 0, cx, cy};
  return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) { return IsWindow(hwnd); }

// Works out the new rectangle, brings SDL in line, and then sends WM_MOVE and WM_SIZE only for
// what changed. Showing or hiding comes last, through ShowWindow.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  bool moved = false;
  bool sized = false;
  POINT origin{0, 0};
  int clientW = 0, clientH = 0;
  {
    Lock lock = Locked();
    Window* w = Find(hwnd);
    if (w == nullptr || w->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE) && (r.left != x || r.top != y)) {
      LONG wdt = r.right - r.left, hgt = r.bottom - r.top;
      r = RECT{x, y, x + wdt, y + hgt};
      moved = true;
    }
    if (!(flags & SWP_NOSIZE)) {
      cx = std::max(0, cx);
      cy = std::max(0, cy);
      if (r.right - r.left != cx || r.bottom - r.top != cy) {
        r.right = r.left + cx;
        r.bottom = r.top + cy;
        sized = true;
      }
    }
    if (!(flags & SWP_NOZORDER)) {
      // Only the topmost state is tracked; any other insertAfter leaves the stacking as it is.
      if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    }
    // A new frame can change the client area although the outer size stays the same, so WM_SIZE is
    // sent.
    if (flags & SWP_FRAMECHANGED) sized = true;
    w->rect = r;
    SyncSdl(*w);
    // Measured under the lock, so the messages carry the values this call set even if a handler
    // moves the window again.
    origin = ClientOrigin(*w);
    ClientSize(*w, &clientW, &clientH);
  }
  if (moved) Call(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (sized) Call(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientW, clientH));
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  // The null insertAfter has no effect because of SWP_NOZORDER.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (rect == nullptr) return FALSE;
  if (hwnd == kDesktop) {
    int w = 0, h = 0;
    ScreenSize(&w, &h);
    *rect = RECT{0, 0, w, h};
    return TRUE;
  }
  Lock lock = Locked();
  Window* w = Find(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT r = w->rect;
  // A child's stored rectangle is relative to its parent's client area, while callers expect
  // screen coordinates.
  if ((w->style & WS_CHILD) && w->parent) {
    Window* p = Find(w->parent);
    if (p) {
      POINT o = ClientOrigin(*p);
      r = RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    }
  }
  *rect = r;
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (rect == nullptr) return FALSE;
  if (hwnd == kDesktop) return GetWindowRect(hwnd, rect);
  Lock lock = Locked();
  Window* w = Find(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The record's size is the fallback. For a window that is not minimised, SDL's size replaces it,
  // as the user or the window manager may have resized the window.
  int cx = 0, cy = 0;
  ClientSize(*w, &cx, &cy);
  // Full screen, the SDL window covers the desktop while the client keeps the mode's size.
  if (w->sdl && !w->minimized && w->modeWidth == 0) SDL_GetWindowSize(w->sdl, &cx, &cy);
  *rect = RECT{0, 0, cx, cy};
  return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  // The reverse of ClientSize: a client area of 640x480 at (0, 0) with WS_CAPTION becomes (-3,
  // -22) to (643, 483), a window of 646x505.
  Insets in = FrameInsets(style, exStyle, menu != FALSE);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

int GetSystemMetrics(int index) {
  int w = 0, h = 0;
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: ScreenSize(&w, &h); return w;
    case SM_CYSCREEN: ScreenSize(&w, &h); return h;
    // The height left below a caption: 749 on the 768-line headless screen.
    case SM_CYFULLSCREEN: ScreenSize(&w, &h); return h - kCaption;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDlgFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kSizeFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    // Zero also stands for a metric that is not supported.
    default: return 0;
  }
}

UINT GetDoubleClickTime() { return 500; }

// Handles the pointer speed alone; other actions fail with ERROR_INVALID_PARAMETER. Reading goes
// through pvParam as an address, whereas for setting pvParam is the number itself.
BOOL SystemParametersInfoA(UINT action, UINT, LPVOID pvParam, UINT) {
  Lock lock = Locked();
  switch (action) {
    case SPI_GETMOUSESPEED:
      if (pvParam == nullptr) break;
      *static_cast<int*>(pvParam) = S().mouseSpeed;
      return TRUE;
    case SPI_SETMOUSESPEED: {
      // Kept for the program only: the desktop's own pointer settings are not ours to change.
      intptr_t speed = reinterpret_cast<intptr_t>(pvParam);
      // Speeds run from 1 to 20; anything else is refused and the old value kept.
      if (speed < 1 || speed > 20) break;
      S().mouseSpeed = static_cast<int>(speed);
      return TRUE;
    }
    default: break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

namespace {

// The four bytes from index must fit: with 8 extra bytes, 0 to 4 are valid and 5 is not. Negative
// values are ruled out before the cast, which would make them huge.
bool ExtraSlot(Window* w, int index) { return index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size(); }

}  // namespace

// Cuts the result to 32 bits, so a pointer kept in the window needs the Ptr form.
LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, index)); }

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

intptr_t GetWindowLongPtrA(HWND hwnd, int index) {
  Lock lock = Locked();
  Window* w = Find(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    // Puts WS_VISIBLE back from the flag, since the stored style does not carry it.
    case GWL_STYLE: return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0));
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_ID: return w->id;
    case GWL_USERDATA: return w->userData;
    case GWL_WNDPROC: return reinterpret_cast<intptr_t>(w->proc);
    default: break;
  }
  // An index that is none of the named ones addresses the extra bytes, read as a signed 32-bit
  // value even in this pointer-sized call.
  if (!ExtraSlot(w, index)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  const BYTE* p = &w->extra[static_cast<size_t>(index)];
  return le_i32(p);
}

// Returns the former value. Since that may be 0, a result of 0 alone does not show failure.
intptr_t SetWindowLongPtrA(HWND hwnd, int index, intptr_t value) {
  Lock lock = Locked();
  Window* w = Find(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  intptr_t old = 0;
  switch (index) {
    case GWL_STYLE:
      // Visibility changes only through ShowWindow and SetWindowPos; the frame follows at the
      // next SetWindowPos, as the system applies a new frame only then.
      old = static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0));
      w->style = static_cast<DWORD>(value) & ~static_cast<DWORD>(WS_VISIBLE);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->exStyle);
      // Like the style, a change of topmost or edge reaches the SDL window with the next
      // SetWindowPos.
      w->exStyle = static_cast<DWORD>(value);
      return old;
    case GWL_ID:
      old = w->id;
      w->id = value;
      return old;
    case GWL_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    case GWL_WNDPROC:
      old = reinterpret_cast<intptr_t>(w->proc);
      // A null procedure is ignored, so the window keeps the one it has.
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    default: break;
  }
  if (!ExtraSlot(w, index)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  BYTE* p = &w->extra[static_cast<size_t>(index)];
  old = le_i32(p);
  // Only the low 32 bits fit an extra slot; keep pointers in GWL_USERDATA.
  put_le32(p, static_cast<DWORD>(value));
  return old;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Sent as a message, so that the window's own procedure can store or change the text.
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
  if (text == nullptr || maxCount <= 0) return 0;
  // The count includes the terminating zero, so at most maxCount - 1 characters arrive.
  return static_cast<int>(
      SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

// Activates the top-level window first, then moves the focus and tells both windows. Returns the
// window that had the focus on entry. The lock is given up between the steps, so each step checks
// the state anew.
HWND SetFocus(HWND hwnd) {
  HWND old = nullptr;
  {
    Lock lock = Locked();
    old = S().focus;
    if (hwnd != nullptr && Find(hwnd) == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  if (hwnd == nullptr) {
    {
      Lock lock = Locked();
      S().focus = nullptr;
    }
    if (old) Call(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  HWND top = nullptr;
  bool activate = false;
  {
    Lock lock = Locked();
    top = TopLevel(hwnd);
    activate = !(S().appActive && S().active == top);
  }
  if (activate) Activate(top, false);
  HWND prev = nullptr;
  {
    Lock lock = Locked();
    // Activation sends messages: a handler may have destroyed the window, or the default
    // WM_ACTIVATE may already have given it the focus. In both cases nothing is left to do.
    if (Find(hwnd) == nullptr || S().focus == hwnd) return old;
    prev = S().focus;
    S().focus = hwnd;
  }
  // The focus is already recorded, so GetFocus called from either handler returns the new window.
  if (prev) Call(prev, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  Call(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(prev), 0);
  return old;
}

HWND GetFocus() {
  Lock lock = Locked();
  return S().focus;
}

HWND GetActiveWindow() {
  Lock lock = Locked();
  return S().appActive ? S().active : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  if (IsWindow(hwnd)) Activate(hwnd, false);
  return old;
}

// Knows this program's windows only, so it returns null while another program is in front.
HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  Activate(hwnd, false);
  return TRUE;
}

// The default answers, which tie messages to the functions above: closing destroys, system
// commands show or minimise, activation sets the focus. A window procedure that keeps a message to
// itself loses the matching effect.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        // Calls itself directly, so the window's own procedure does not see a WM_SETTEXT during
        // creation.
        DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cs->lpszName));
      }
      return TRUE;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      Lock lock = Locked();
      Window* w = Find(hwnd);
      if (w == nullptr) return FALSE;
      w->text = text ? text : "";
      // A limit of 0 means that the text may have any length.
      if (w->textLimit && w->text.size() > w->textLimit) w->text.resize(w->textLimit);
      if (w->sdl) SDL_SetWindowTitle(w->sdl, w->text.c_str());
      return TRUE;
    }
    case WM_GETTEXT: {
      char* out = reinterpret_cast<char*>(lParam);
      size_t size = static_cast<size_t>(wParam);
      if (out == nullptr || size == 0) return 0;
      Lock lock = Locked();
      Window* w = Find(hwnd);
      // Leaves room for the terminator: "Abcdef" read with a size of 4 gives "Abc" and returns 3.
      // An unknown window gives an empty string.
      size_t n = w ? std::min(w->text.size(), size - 1) : 0;
      if (n) std::memcpy(out, w->text.data(), n);
      out[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      Lock lock = Locked();
      Window* w = Find(hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    // A program that wants to ask before closing must handle WM_CLOSE and not pass it on.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command internally, so they are masked off
      // before comparing.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;  // no system menu, no screen saver to start
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 takes the same way as the close box: SC_CLOSE, then WM_CLOSE, which the program may
      // handle. The Alt flag sits in the high word of lParam.
      if (wParam == VK_F4 && (lParam & (static_cast<LPARAM>(KF_ALTDOWN) << 16))) {
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Clears the paint flag; without it the window would stay due for painting.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: {
      HCURSOR cursor = nullptr;
      {
        Lock lock = Locked();
        Window* w = Find(hwnd);
        cursor = w ? w->classCursor : nullptr;
      }
      // Applies the class cursor over the client area only. FALSE tells the caller that no cursor
      // was set.
      if (LOWORD(lParam) == HTCLIENT && cursor) {
        SetCursor(cursor);
        return TRUE;
      }
      return FALSE;
    }
    case WM_ACTIVATE:
      // The low word tells how the window was activated and the high word whether it is minimised;
      // a minimised window gets no focus.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
        HWND focus = GetFocus();
        bool inside = false;
        {
          Lock lock = Locked();
          inside = focus && TopLevel(focus) == hwnd;
        }
        // A child of this window that already has the focus keeps it.
        if (!inside) SetFocus(hwnd);
      }
      return 0;
    default: return 0;
  }
}

// Calls the given procedure without looking at the window's record. This is how a replacement
// procedure passes messages on to the one SetWindowLongPtrA returned.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Runs the procedure at once and returns its answer; nothing is queued. Windows being destroyed
// are refused, and the desktop handle passes the check but answers 0, as it has no procedure.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return Call(hwnd, message, wParam, lParam);
}

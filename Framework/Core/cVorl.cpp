/*
 * Runs the framework's lifetime, its frames and its window messages through one static object. The
 * constructor publishes that object in g_Vorl and installs the engine hooks; Open then creates the
 * display and the root window, and Close takes them down in reverse order. WindowProc offers a
 * message to the cut scene, clip and movie players first, then sorts it into key, wheel, pointer
 * or window handling, where input goes to the Route functions and what nobody takes goes on to the
 * engine or to Windows. m_Rendering follows window activation and decides whether frames are
 * drawn; once m_Closing is set, input bypasses the routing.
 */
#include "Framework/Core/cVorl.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Engine/ar3d/FrameworkHooks.h"
#include "Engine/ilib/CrashReporter.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cLogger.h"
#include "Framework/Base/cString.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/ProfileSystem.h"
#include "Framework/Core/QuickProfileSystem.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/cTextLibrary.h"
#include "Platform/d3dx/D3DX9Sprite.h"
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"

cVorl* g_Vorl = nullptr;
// Size of the chosen resolution, kept equal to m_Width and m_Height by SetDisplayMode; ToVirtual
// scales the pointer by it.
int32_t g_ScreenWidth = 640;
int32_t g_ScreenHeight = 480;

// The index is the resolution number used throughout, 0 to 5, and SetDisplayMode and
// IsResolutionSupported check that range before they read the table.
const VorlResolution g_Resolutions[6] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200}};

ID3DXSprite* g_VorlSprite = nullptr;
IDirect3DDevice9* g_CursorDevice = nullptr;
uint32_t g_FrameTime = 0;
D3DPRESENT_PARAMETERS g_PresentParameters{};
VorlWindowState g_WindowState{};
VorlPointerPosition g_PointerPosition{-1, -1};

namespace {

// The one framework object, alive from before the program's entry to its exit.
cVorl s_Vorl;

const char kGameTitle[] = "Quelmarch";

// Window pixels to the virtual screen; nothing to do at a width of 1024.
void ToVirtual(int* x, int* y) {
  // Maps to a space of 1024 by 768: at 1600 by 1200 the point 800, 600 becomes 800 * 1024 / 1600 =
  // 512 and 600 * 768 / 1200 = 384. The product comes before the division, or the integer quotient
  // would lose the fraction.
  if (g_ScreenWidth == 1024) return;
  if (g_ScreenWidth > 0) *x = *x * 1024 / g_ScreenWidth;
  if (g_ScreenHeight > 0) *y = *y * 768 / g_ScreenHeight;
}

// The engine reaches the one framework object through its hooks.
LRESULT HookWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // g_Vorl is used without a null test: the constructor sets it along with the hooks, and the
  // destructor clears both.
  return g_Vorl->WindowProc(hwnd, message, wParam, lParam);
}
int HookResolution() { return g_Vorl->m_Resolution; }
void HookSetDisplayMode(bool windowed, int index) { g_Vorl->SetDisplayMode(windowed, static_cast<int16_t>(index), 0); }
void HookFollowDisplayMode(int index) {
  // Changes the size but keeps the present windowed state; before Open it does nothing.
  if (g_Vorl->m_Opened) g_Vorl->SetDisplayMode(g_Vorl->m_Windowed, static_cast<int16_t>(index), 0);
}

void UpdateSound() {
  // The game creates the sound system at start-up; a frame never creates it.
  if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->Update();
}

}  // namespace

cVorl::cVorl()
    : m_Opened(false),
      m_Reserved(0),
      m_Window(nullptr),
      m_Display(nullptr),
      m_Windowed(false),
      m_Rendering(true),
      m_RenderCallback(nullptr),
      m_Resolution(0),
      m_Width(640),
      m_Height(480),
      m_Format15(false),
      m_Format16(false),
      m_FormatOther(false),
      m_Format32(false),
      m_Closing(false),
      m_InSprites(false) {
  // This runs before the program's entry, so it only sets fields, the global pointer and the
  // hooks. Work that needs a window or a device waits for Open.
  g_Vorl = this;
  framework_hooks.window_proc = &HookWindowProc;
  framework_hooks.resolution = &HookResolution;
  framework_hooks.set_display_mode = &HookSetDisplayMode;
  framework_hooks.follow_display_mode = &HookFollowDisplayMode;
  g_ScreenWidth = 640;
  g_ScreenHeight = 480;
}

cVorl::~cVorl() {
  m_Closing = true;
  if (m_Opened) {
    Close();
    m_Opened = false;
  }
  // Clears the globals only if they still belong to this object.
  if (g_Vorl == this) {
    g_Vorl = nullptr;
    framework_hooks = FrameworkHooks();
  }
}

int16_t cVorl::Open() {
  // Returns 0 on success, 1 when already open, 2 when the display cannot be allocated, and
  // otherwise the code from the display or the root window.
  if (m_Opened) return 1;
  // A fault that nothing else catches (another thread, the teardown) leaves the framework's
  // crash file and a line in the start-up log.
  CrashReporter::unhandled_filter = &CrashDumpFilter;
  UpdateWindowMetrics(0);
  m_Display = new (std::nothrow) cVorlDisplay(this);
  if (m_Display == nullptr) return 2;
  int16_t result = m_Display->Init();
  if (result != 0) {
    // A later Open starts afresh rather than leaving this display behind.
    delete m_Display;
    m_Display = nullptr;
    return result;
  }
  switch (m_Display->CheckDisplayFormat()) {
    case 0: m_Format15 = true; break;
    case 1: m_Format16 = true; break;
    case 3: m_Format32 = true; break;
    default: m_FormatOther = true; break;
  }
  // The root window comes after the display, so a failure here has to delete the display again.
  result = RootWindow::Create();
  if (result != 0) {
    delete m_Display;
    m_Display = nullptr;
    return result;
  }
  ClearKeyStates();
  UpdateWindowMetrics(1);
  // Must be set before SetDisplayMode below, because ApplyWindowed does nothing while m_Opened is
  // false.
  m_Opened = true;
  GameStartMediaClips();
  GameStartCutScenes();
  SetDisplayMode(EngineWindowed(), static_cast<int16_t>(EngineDisplayMode()), 0);
  return 0;
}

int16_t cVorl::Close() {
  GameStopMediaClips();
  GameStopCutScene();
  // The root window goes before the display, the reverse of the order in Open.
  RootWindow::Destroy();
  delete m_Display;
  m_Display = nullptr;
  m_Opened = false;
  // Its user folder and log may be gone before the process ends.
  CrashReporter::unhandled_filter = nullptr;
  return 0;
}

int16_t cVorl::xMain(bool draw) {
  g_ProfileSystem.Begin(1);
  // Render is called even when draw is false and gets the flag itself; only the minimap tick is
  // skipped here.
  if (m_Rendering && m_Display) m_Display->Render(draw);
  GamePollSession();
  UpdateSound();
  if (draw) GameTickMiniMap();
  g_ProfileSystem.End(1);
  g_ProfileSystem.EndFrame();
  g_QuickProfileSystem.EndFrame(g_QuickProfileSystem.GetTime());
  return 0;
}

int16_t cVorl::PumpMessages() {
  MSG msg;
  // Handles at most one message per call and only peeks, leaving the removal to GetMessageA. A
  // frame is drawn only when the queue is empty, so pending input comes before drawing.
  if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    // GetMessageA returns zero for WM_QUIT, and the session and sound updates are then skipped.
    if (!GetMessageA(&msg, nullptr, 0, 0)) return 0;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  } else if (m_Rendering) {
    if (m_Display) m_Display->Render();
  } else {
    // With drawing off and no message waiting, the thread sleeps until one arrives instead of
    // spinning.
    WaitMessage();
  }
  GamePollSession();
  UpdateSound();
  return 0;
}

int16_t cVorl::SetDisplayMode(bool windowed, int16_t resolution, int) {
  // The index is stored whatever its value, but a number outside 0 to 5 leaves the sizes
  // unchanged. The last parameter is unused.
  m_Resolution = resolution;
  if (resolution >= 0 && resolution <= 5) {
    m_Width = g_Resolutions[resolution].width;
    m_Height = g_Resolutions[resolution].height;
    g_ScreenWidth = m_Width;
    g_ScreenHeight = m_Height;
  }
  // Fonts scale with the screen: load them again for the new size.
  if (cFontSystem::HasInstance() && cFontSystem::GetInstance()->IsLoaded()) {
    cFontSystem* fonts = cFontSystem::GetInstance();
    // The new screen size is already in the globals at this point, so the reloaded fonts can scale
    // to it. The path is relative and starts with the language name, as in "English\Font.ini".
    fonts->Unload();
    cString language;
    cTextLibrary::GetInstance()->GetLanguageName(language, -1);
    char path[MAX_PATH];
    std::snprintf(path, sizeof(path), "%s\\Font.ini", language.GetText());
    fonts->Load(path);
  }
  return ApplyWindowed(windowed);
}

int16_t cVorl::ApplyWindowed(bool windowed) {
  // Before Open has finished there is nothing to switch, and that counts as success.
  if (!m_Opened || m_Display == nullptr) return 0;
  int16_t result = 0;
  if (windowed && !m_Windowed) {
    result = m_Display->SetWindowed();
    // m_Windowed changes only when the switch worked, so it describes the real state and a failed
    // switch is tried again on the next call. A request for the state already in force returns 0
    // without touching the display.
    if (result == 0) m_Windowed = true;
  } else if (!windowed && m_Windowed) {
    result = m_Display->SetFullscreen();
    if (result == 0) m_Windowed = false;
  }
  return result;
}

bool cVorl::IsResolutionSupported(int16_t resolution) {
  // With no Direct3D object to ask, each resolution counts as supported.
  if (m_Display == nullptr || m_Display->m_Direct3D == nullptr) return true;
  // An index out of range is checked as entry 0, which is 640 by 480.
  const VorlResolution& size = g_Resolutions[resolution >= 0 && resolution <= 5 ? resolution : 0];
  IDirect3D9* d3d = m_Display->m_Direct3D;
  const UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode;
    if (d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode) != D3D_OK) continue;
    // Direct3D lists a size once per refresh rate, so the first match is enough.
    if (static_cast<int>(mode.Width) == size.width && static_cast<int>(mode.Height) == size.height) return true;
  }
  return false;
}

void cVorl::BeginSprites() {
  if (g_VorlSprite) g_VorlSprite->Begin(D3DXSPRITE_ALPHABLEND);
  // The flag records the begin and end calls themselves, even when no sprite object exists.
  m_InSprites = true;
}

void cVorl::EndSprites() {
  if (g_VorlSprite) g_VorlSprite->End();
  m_InSprites = false;
}

void cVorl::UpdateWindowMetrics(int mode) {
  // Mode 1 reads the position of the existing window; mode 0 reads system sizes and needs no
  // window, so Open can use it first.
  if (mode == 1) {
    if (m_Window == nullptr) return;
    RECT rect;
    if (GetWindowRect(m_Window, &rect)) {
      g_WindowState.left = static_cast<int16_t>(rect.left);
      g_WindowState.top = static_cast<int16_t>(rect.top);
    }
    g_WindowState.windowed = m_Windowed ? 1 : 0;
  } else if (mode == 0) {
    // The caption height stored below includes the top frame: a caption of 22 and a frame of 3
    // give 25.
    g_WindowState.frameWidth = static_cast<int16_t>(GetSystemMetrics(SM_CXDLGFRAME));
    g_WindowState.captionHeight =
        static_cast<int16_t>(GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME));
    g_WindowState.frameHeight = static_cast<int16_t>(GetSystemMetrics(SM_CYDLGFRAME));
    g_WindowState.screenWidth = static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN));
    g_WindowState.screenHeight = static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN));
  }
}

void cVorl::Minimize() { ShowWindow(m_Window, SW_MINIMIZE); }

// Lasts for one left press: ButtonMessage clears the flag on the next left press, whether single
// or double.
void cVorl::SuppressNextDoubleClick() { g_WindowState.doubleClickAsClick = true; }

LRESULT cVorl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // A player that takes the message also supplies the result, so nothing below sees it.
  if (PlayersMessage(hwnd, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return KeyMessage(hwnd, message, wParam, lParam);
    case WM_MOUSEWHEEL: return WheelMessage(hwnd, message, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP: return PointerMessage(hwnd, message, wParam, lParam);
    default: return WindowMessage(hwnd, message, wParam, lParam);
  }
}

bool cVorl::PlayersMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 1;
  // A cut scene or clip may decline a message, which then passes to the next player. Both leave
  // the result at 1 when they take it.
  if (GameCutScenePlaying() && GameCutSceneMessage(hwnd, message, wParam, lParam)) return true;
  if (GameMediaClipShown() && GameMediaClipMessage(hwnd, message, wParam, lParam)) return true;
  // While a video plays, its player alone sees the messages.
  if (!GameMoviePlaying()) return false;
  *result = GameMovieMessage(hwnd, message, wParam, lParam) ? DefWindowProcA(hwnd, message, wParam, lParam)
                                                            : EngineWindowProc(hwnd, message, wParam, lParam);
  return true;
}

LRESULT cVorl::WindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return 0;
    case WM_DESTROY:
      // From here on the key, wheel and pointer handlers pass their messages straight to the
      // engine.
      m_Closing = true;
      // The window's destruction deactivates it first; with the window gone nothing is inactive,
      // and a game opened later in the same process (a test program's next whole game) must not
      // find its sound and drawing held back by the last window's deactivation.
      m_Rendering = true;
      PostQuitMessage(0);
      break;
    case WM_MOVE:
      if (m_Window) {
        RECT rect;
        if (GetWindowRect(m_Window, &rect)) {
          g_WindowState.left = static_cast<int16_t>(rect.left);
          g_WindowState.top = static_cast<int16_t>(rect.top);
        }
      }
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        m_Rendering = false;
        // Keys released while another window has the focus send their key-up there, so without
        // this they would still seem held on return.
        ClearKeyStates();
        GameDeactivate();
      } else if (HIWORD(wParam) == 0) {
        // Reached only when the high word is zero, which means not minimized; activating a
        // minimized window resumes nothing.
        m_Rendering = true;
        GameActivate();
      }
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The pair draws nothing but marks the window as painted; without it Windows would keep
      // sending WM_PAINT.
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_CLOSE:
      // A zero from GameQuit cancels the close; any other value lets the engine handle the
      // message.
      if (GameQuit() == 0) return 0;
      break;
    case WM_SETCURSOR:
      if (m_Display && m_Display->m_Device) {
        // Hides the Windows cursor; the device cursor shows only when a cursor is current,
        // hardware cursors are on and the hide count is zero.
        SetCursor(nullptr);
        const bool show =
            cVorlCursor::GetCurrent() != nullptr && cVorlCursor::s_HardwareCursor && cVorlCursor::s_HideCount == 0;
        m_Display->m_Device->ShowCursor(show ? TRUE : FALSE);
      }
      return 1;
    case WM_TIMER:
      if (RouteTimer(timeGetTime())) return 0;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_SYSCOMMAND: {
      // Windows uses the low four bits of the command itself, so they are masked off first: 0xF142
      // becomes 0xF140, which is SC_SCREENSAVE. Returning 0 keeps the screen saver and monitor
      // power-down from starting.
      const WPARAM command = wParam & 0xFFF0;
      if (command == SC_SCREENSAVE || command == SC_MONITORPOWER) return 0;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    default: break;
  }
  return EngineWindowProc(hwnd, message, wParam, lParam);
}

LRESULT cVorl::KeyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_Closing) return EngineWindowProc(hwnd, message, wParam, lParam);
  const int16_t code = TranslateKeyMessage(message, wParam, lParam);
  // A negative code means the message has no key for the framework, and the engine gets it.
  if (code < 0) return EngineWindowProc(hwnd, message, wParam, lParam);
  if (RouteKey(code)) return 0;
  // F10 would open the system menu.
  if (code == KEY_F10) return 0;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT cVorl::WheelMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_Closing) return EngineWindowProc(hwnd, message, wParam, lParam);
  // The wheel's position stays in screen pixels, unscaled.
  const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  // Turning the wheel away from the user gives a positive delta and direction -1, so 120 becomes
  // -1 and -120 becomes 1.
  const int direction = delta > 0 ? -1 : (delta < 0 ? 1 : 0);
  if (RouteWheel(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), direction)) return 0;
  // The routed handler may have closed the window, so m_Closing is tested again after the call;
  // the pointer handlers do the same.
  if (m_Closing) return EngineWindowProc(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT cVorl::PointerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_Closing) return EngineWindowProc(hwnd, message, wParam, lParam);
  int x = LOWORD(lParam), y = HIWORD(lParam);
  if (message == WM_MOUSEMOVE) {
    // A captured pointer outside the window has negative coordinates.
    if (x > 0x8000) x -= 0x10000;
    // LOWORD and HIWORD give unsigned halves: -10 arrives as 65526, and 65526 - 65536 restores it.
    if (y > 0x8000) y -= 0x10000;
    if (cVorlCursor::GetCurrent()) {
      // Stored in window pixels, before the scaling to the virtual screen, and only while a cursor
      // is current.
      g_PointerPosition.x = static_cast<int16_t>(x);
      g_PointerPosition.y = static_cast<int16_t>(y);
    }
  }
  ToVirtual(&x, &y);
  if (message != WM_MOUSEMOVE) return ButtonMessage(hwnd, message, wParam, lParam, x, y);
  if (RouteMove(x, y)) return 0;
  if (m_Closing) return EngineWindowProc(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT cVorl::ButtonMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int x, int y) {
  const bool down = message != WM_LBUTTONUP && message != WM_RBUTTONUP && message != WM_MBUTTONUP;
  if (down) {
    // Counts the buttons held, so with two pressed the capture ends only on the second release.
    // Capture keeps the release coming even when the pointer has left the window.
    ++g_WindowState.captureCount;
    SetCapture(m_Window ? m_Window : hwnd);
  } else {
    // A release whose press was not ours must not leave the count below zero.
    if (g_WindowState.captureCount > 0) --g_WindowState.captureCount;
    if (g_WindowState.captureCount == 0) ReleaseCapture();
  }
  bool consumed = false;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Windows sends the double-click message in place of the second press, so the press is
      // routed first and the double click after it. Only the double click's answer decides whether
      // the message was consumed.
      if (message == WM_LBUTTONDBLCLK && !g_WindowState.doubleClickAsClick) {
        RouteLeftDown(x, y);
        // The press may have closed the window, and then the double click must not be routed.
        if (m_Closing) return EngineWindowProc(hwnd, message, wParam, lParam);
        consumed = RouteLeftDouble(x, y);
      } else {
        g_WindowState.doubleClickAsClick = false;
        consumed = RouteLeftDown(x, y);
      }
      break;
    case WM_LBUTTONUP: consumed = RouteLeftUp(x, y); break;
    case WM_RBUTTONDOWN:
    // Right and middle double clicks count as plain presses, so fast clicking loses none.
    case WM_RBUTTONDBLCLK: consumed = RouteRightDown(x, y); break;
    case WM_RBUTTONUP: consumed = RouteRightUp(x, y); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: consumed = RouteMiddleDown(x, y); break;
    case WM_MBUTTONUP: consumed = RouteMiddleUp(x, y); break;
    default: break;
  }
  if (consumed) return 0;
  // Hover and drag state follow every click.
  if (m_Closing) return EngineWindowProc(hwnd, message, wParam, lParam);
  if (RouteMove(x, y)) return 0;
  if (m_Closing) return EngineWindowProc(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LONG cVorl::CrashDumpFilter(const CrashContext* context) {
  // The report lives in static storage: the heap may be what failed.
  static char report[CRASH_REPORT_SIZE];
  static char name[MAX_PATH];
  // Room for the longest path in name plus the text around it: the failure line adds at most 57
  // characters, error number included.
  static char message[MAX_PATH + 64];
  const int length = CrashReporter::build_report(context, report, sizeof(report));
  cString* folder = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kUserFolder);
  const char* base = folder ? folder->GetText() : "";
  const size_t baseLength = std::strlen(base);
  // Adds a backslash only when the folder lacks one, so "D:\Saves" and "D:\Saves\" give the same
  // file name.
  const char* separator = baseLength > 0 && base[baseLength - 1] == '\\' ? "" : "\\";
  const int written = std::snprintf(name, sizeof(name), "%s%s%s-0-90-0000-US.dmp", base, separator, kGameTitle);
  // A path that does not fit is given up, since a shortened name would put the file somewhere
  // else.
  if (written < 0 || written >= static_cast<int>(sizeof(name))) return 0;

  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD done = 0;
  // Success means a report was built and every byte of it was written; a short write counts as a
  // failure.
  const bool saved = length >= 0 && WriteFile(file, report, static_cast<DWORD>(length), &done, nullptr) &&
                     done == static_cast<DWORD>(length);
  if (saved) {
    std::snprintf(message, sizeof(message), "CRASH: Saved dump file to '%s'", name);
  } else {
    // The error code is read before CloseHandle, which could replace it.
    std::snprintf(message, sizeof(message), "CRASH: Failed to save dump file to '%s' (error %d)", name,
                  static_cast<int>(GetLastError()));
  }
  CloseHandle(file);
  // The message goes in as an argument, not as the format, because a path may contain a percent
  // sign.
  if (cLogger* log = StartupLog()) log->Log("%s", message);
  return saved ? 1 : 0;
}

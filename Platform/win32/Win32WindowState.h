// Shared state of the window, queue, input and dialog modules. Not for callers outside
// Platform/win32.
//
// One recursive mutex guards everything, so PostMessage may come from any thread. It is never
// held while a window procedure runs: procedures re-enter freely (DestroyWindow from WM_CLOSE,
// PeekMessage from a handler), so no Window pointer is kept across a procedure call; the handle
// is looked up again.
#pragma once

#include "Platform/win32/Win32Window.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace win32 {
namespace detail {

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(32512));  // the arrow
  int windows = 0;
};

struct ComboItem {
  std::string text;
  intptr_t data = 0;
};

struct Window {
  HWND handle = nullptr;
  std::string classKey;  // lower-case class name
  UINT classStyle = 0;
  HCURSOR classCursor = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  HINSTANCE instance = nullptr;
  intptr_t id = 0;
  // Outer rectangle: screen coordinates for top-level windows, the parent's client
  // coordinates for child windows.
  RECT rect{0, 0, 0, 0};
  std::string text;
  SDL_Window* sdl = nullptr;
  uint32_t sdlId = 0;
  intptr_t userData = 0;
  std::vector<BYTE> extra;
  bool visible = false;
  bool minimized = false;
  bool needsPaint = false;
  bool destroying = false;
  // A full-screen display mode set by the renderer: the SDL window covers the desktop and
  // shows these many pixels stretched over it, while the window keeps its own size.
  int modeWidth = 0;
  int modeHeight = 0;
  // Dialogs.
  INT_PTR(CALLBACK* dlgProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
  int defaultId = 0;
  bool isDialog = false;
  bool dialogEnded = false;
  INT_PTR dialogResult = 0;
  // Combo boxes.
  std::vector<ComboItem> items;
  int curSel = -1;
  size_t textLimit = 0;  // 0: none
};

// Input waits in arrival order. Most entries are messages handed to the caller; the others are
// acted on while the queue is read, as the system sends such messages from inside GetMessage.
enum class InputKind { Post, Send, Activate, Deactivate };
struct QueuedInput {
  MSG msg;
  InputKind kind;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
  uint64_t order;  // creation order breaks ties between timers due at the same time
};

struct ClickRecord {
  HWND hwnd = nullptr;
  UINT button = 0;  // the button-down message
  DWORD time = 0;
  POINT pt{0, 0};  // screen coordinates
  bool valid = false;
};

struct State {
  std::recursive_mutex mutex;
  std::condition_variable_any wake;
  uint64_t wakeSeq = 0;  // counts every event a waiting GetMessage must look at

  std::map<std::string, WindowClass> classes;
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> creationOrder;  // top-level z order stand-in for painting order
  uintptr_t nextHandle = 0x10000;

  std::deque<MSG> posted;
  std::deque<QueuedInput> input;
  bool quitPending = false;
  int quitCode = 0;
  DWORD lastMessageTime = 0;
  POINT lastMessagePos{0, 0};

  std::vector<Timer> timers;
  uint64_t timerOrder = 0;
  UINT_PTR nextThreadTimerId = 1;

  HWND active = nullptr;
  HWND focus = nullptr;
  HWND capture = nullptr;
  bool appActive = false;

  // Key state by virtual key: async (keyboard now) and sync (messages taken so far).
  BYTE asyncKeys[256] = {};
  BYTE syncKeys[256] = {};
  BYTE toggles[256] = {};

  POINT cursorPos{0, 0};  // screen coordinates, followed from input when there is no display
  ClickRecord lastClick;
  int cursorCount = 0;
  HCURSOR cursor = reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(32512));  // the arrow
  bool cursorShownApplied = true;
  int mouseSpeed = 10;
  // The pointer as the program's own speed moves it over one SDL window (see ScaledPointer).
  struct Pointer {
    uint32_t sdlId = 0;  // 0: not followed yet
    double x = 0, y = 0;
    bool warped = false;  // the pointer was put at (warpX, warpY); its own motion is no move
    int warpX = 0, warpY = 0;
  } pointer;

  DWORD (*clock)() = nullptr;
  uint32_t sdlTickOffset = 0;  // our clock minus SDL_GetTicks, fixed at video start
  bool videoTried = false;
  bool videoUp = false;
  bool realDisplay = false;
  std::thread::id videoThread;  // SDL's events are read only on the thread that started video
  // SDL windows a renderer still draws with, and how many hold each; a destroyed window that is
  // held is only hidden until its last holder lets go.
  std::map<SDL_Window*, int> heldSdl;
  HWND displayModeWindow = nullptr;  // the window whose display mode the screen is in
  std::set<SDL_Window*> orphanedSdl;
};

State& S();
typedef std::unique_lock<std::recursive_mutex> Lock;
inline Lock Locked() { return Lock(S().mutex); }

DWORD Now();
void Wake();                          // caller holds the lock
Window* Find(HWND hwnd);              // caller holds the lock
HWND TopLevel(HWND hwnd);             // caller holds the lock
HWND WindowFromSdlId(uint32_t id);    // caller holds the lock
POINT ClientOrigin(const Window& w);  // screen position of the client area's top-left
void ClientSize(const Window& w, int* cx, int* cy);
// Where a window in a full-screen mode shows the mode's picture, in SDL window pixels: the
// largest rectangle of the mode's shape, centred. False for a window in no mode.
bool ModePicture(const Window& w, SDL_Rect* picture);

// Queue input; wakes a waiting GetMessage.
void QueueInput(const MSG& msg, InputKind kind);
// Calls a window's procedure (0 when the window is gone). Takes no lock while it runs.
LRESULT Call(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Activation as the system does it on show, focus and SDL focus events.
void Activate(HWND hwnd, bool byClick);
void DeactivateApp();
// Reads pending SDL events into the input queue.
void PumpSdl();
// Dialog controls' own window procedure (Win32Dialog.cpp).
LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DialogFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Key state on retrieval of a key or mouse message (Win32Input.cpp).
void NoteRetrieved(const MSG& msg);
void ResetInputState();
// Applies the cursor's visibility to SDL after a change.
void ApplyCursor();

}  // namespace detail
}  // namespace win32

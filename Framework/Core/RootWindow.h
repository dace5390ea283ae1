// Everything the framework shows hangs below one root window covering the 1024x768 virtual
// screen. Here live that root window and its 50 ms timer, the input state (capture, focus,
// hover, buttons held), the translation of key messages into framework key codes with the
// key-state table, and the routers the window procedure calls for every input message: a
// router offers the input to the widgets first; what none takes goes to the screens or to the
// game's current input handler.
#pragma once

#include <cstdint>

#include "Platform/win32/Win32Types.h"

class cWindow;

// What a widget tells its screen.
struct WidgetEvent {
  int16_t kind;
  int32_t source;
  int32_t value;
  int16_t x, y;
  int16_t x2, y2;
  int32_t extra;

  WidgetEvent() { Init(); }
  void Init() {
    kind = 0;
    source = 0;
    value = 0;
    x = y = x2 = y2 = -1;
    extra = 0;
  }
  void Set(int16_t k, int32_t s, int32_t v, int16_t px, int16_t py, int16_t px2, int16_t py2, int32_t e) {
    kind = k;
    source = s;
    value = v;
    x = px;
    y = py;
    x2 = px2;
    y2 = py2;
    extra = e;
  }
};

// Framework key codes beyond the characters (digits and letters keep their codes).
enum {
  KEY_UP = 300,
  KEY_DOWN = 301,
  KEY_LEFT = 302,
  KEY_RIGHT = 303,
  KEY_PAGEUP = 304,
  KEY_PAGEDOWN = 305,
  KEY_INSERT = 306,
  KEY_DELETE = 307,
  KEY_HOME = 308,
  KEY_END = 309,
  KEY_F1 = 310,
  KEY_F10 = 319,
  KEY_F12 = 321,
  KEY_PRINTSCREEN = 322,
  KEY_PAUSE = 323,
  KEY_PAD0 = 500,
  KEY_PADENTER = 514,
  KEY_LSHIFT = 802,
  KEY_RSHIFT = 803,
  KEY_LALT = 804,
  KEY_RALT = 805,
  KEY_LCTRL = 806,
  KEY_RCTRL = 807,
  KEY_CAPSLOCK = 808,
  KEY_STATE_COUNT = 820,
};

// One byte per key code, 1 while down.
extern uint8_t g_KeyState[KEY_STATE_COUNT];
void ClearKeyStates();

// -1 for a key without a code.
int16_t VirtualKeyToCode(int virtualKey, bool extended);
// The framework code of a key message, or -1 (see the routing of typed characters).
int16_t TranslateKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);

class RootWindow {
public:
  // 0, or 22 when the window cannot be allocated; nothing when it exists.
  static int16_t Create();
  static void Destroy();
  static void Draw();
  static cWindow* Get();
  static void Set(cWindow* window);
  // Windows timer 1 of the framework window drives the widgets' and screens' timers.
  enum { kTimerId = 1, kTimerPeriod = 50 };
};

class InputState {
public:
  ~InputState();

  static void SetFocus(cWindow* widget);
  static cWindow* GetFocus() { return s_Focus; }
  // Widgets take and give back the pointer themselves.
  static void SetCapture(cWindow* widget) { s_Capture = widget; }
  static cWindow* GetCapture() { return s_Capture; }
  static cWindow* GetHover() { return s_Hover; }
  static void SetHover(cWindow* widget) { s_Hover = widget; }
  // A dying widget leaves no pointer to itself behind.
  static void Forget(cWindow* widget);
  static bool IsPointerOverWidget(int x, int y);
  static bool IsKeyDown(int code);
  // Either of the two keys, as IsKeyDown sees them.
  static bool IsShiftDown() { return IsKeyDown(KEY_LSHIFT) || IsKeyDown(KEY_RSHIFT); }
  static bool IsCtrlDown() { return IsKeyDown(KEY_LCTRL) || IsKeyDown(KEY_RCTRL); }
  static bool IsAltDown() { return IsKeyDown(KEY_LALT) || IsKeyDown(KEY_RALT); }
  static void DrainMessages();

  static bool s_RootCreated;
  static bool s_LeftHeld, s_RightHeld, s_MiddleHeld;

private:
  static cWindow* s_Capture;
  static cWindow* s_Focus;
  static cWindow* s_Hover;
};

// The routers: true when the input was consumed. Pointer positions are virtual-screen
// coordinates (the wheel's are the message's own).
bool RouteKey(int16_t code);
bool RouteTimer(uint32_t time);
bool RouteLeftDown(int x, int y);
bool RouteLeftUp(int x, int y);
bool RouteLeftDouble(int x, int y);
bool RouteRightDown(int x, int y);
bool RouteRightUp(int x, int y);
bool RouteMiddleDown(int x, int y);
bool RouteMiddleUp(int x, int y);
bool RouteMove(int x, int y);
bool RouteWheel(int x, int y, int direction);

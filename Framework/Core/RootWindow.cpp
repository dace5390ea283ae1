/*
 * Turns Windows key messages into framework codes and passes keys, timer ticks and pointer input
 * to the widgets below the root window or to the game's input handler. TranslateKeyMessage updates
 * g_KeyState on the way, and the Route functions choose the receiver from the focus, the capture
 * and a hit test of the root. Held buttons, capture, focus and hover are shared static state,
 * which the routers read and change. RootWindow::Create has to run before widgets can be hit;
 * without a root, input that no capture or focus takes goes on to the handler, except a left
 * double click, which only a widget can take.
 */
#include "Framework/Core/RootWindow.h"

#include <cstring>
#include <new>

#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Core/cWindow.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Window.h"

uint8_t g_KeyState[KEY_STATE_COUNT];

bool InputState::s_RootCreated = false;
bool InputState::s_LeftHeld = false;
bool InputState::s_RightHeld = false;
bool InputState::s_MiddleHeld = false;
cWindow* InputState::s_Capture = nullptr;
cWindow* InputState::s_Focus = nullptr;
cWindow* InputState::s_Hover = nullptr;

namespace {

cWindow* s_Root = nullptr;

// Whether a widget took the left button's last press. Its release is the widgets' too: the game
// never saw the button go down, and a screen that closed at the press (the in-game menu's pad)
// would otherwise hand the release to whatever of the world lay under it.
bool s_LeftPressToWidget = false;

// Its destruction at exit takes the root window and its timer down with it.
InputState s_InputState;

bool KeyDown(int code) { return code >= 0 && code < KEY_STATE_COUNT && g_KeyState[code] != 0; }
bool AltDown() { return KeyDown(KEY_LALT) || KeyDown(KEY_RALT); }
bool CtrlDown() { return KeyDown(KEY_LCTRL) || KeyDown(KEY_RCTRL); }
bool ShiftDown() { return KeyDown(KEY_LSHIFT) || KeyDown(KEY_RSHIFT); }

void SetKeyState(int code, uint8_t down) {
  if (code >= 0 && code < KEY_STATE_COUNT) g_KeyState[code] = down;
}

// Right Shift comes with its own scan code rather than the extended flag; the key-state
// table keeps the two Shift keys apart like the two Ctrl and Alt keys.
bool IsExtended(WPARAM wParam, LPARAM lParam) {
  const DWORD flags = static_cast<DWORD>(lParam);
  if ((flags >> 24) & 1) return true;
  // Bits 16 to 23 of the message's lParam are the scan code, and 0x36 is the right Shift key's.
  return wParam == VK_SHIFT && ((flags >> 16) & 0xFF) == 0x36;
}

bool IsDigitOrLetter(int code) { return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'); }

int16_t KeyDownCode(WPARAM wParam, LPARAM lParam, bool system) {
  const int16_t code = VirtualKeyToCode(static_cast<int>(wParam), IsExtended(wParam, lParam));
  // The key is marked down before any early return, so modifiers and keys that yield no code here
  // still show in the table.
  if (code >= 0) SetKeyState(code, 1);
  // A plain press gives nothing, because TranslateKeyMessage reports this key on its WM_KEYUP;
  // reporting both would act twice.
  if (code == KEY_PRINTSCREEN) return system ? KEY_PRINTSCREEN : -1;
  if (code >= 32 && code <= 255) {
    // Typed characters arrive as WM_CHAR; only their Alt and Ctrl combinations come here.
    if (!IsDigitOrLetter(code)) return -1;
    // Alt is tested before Ctrl, so it wins when both are down. 'A' is 65: Alt+A gives 665 and
    // Ctrl+A gives 465.
    if (AltDown()) return static_cast<int16_t>(code + 600);
    if (CtrlDown()) return static_cast<int16_t>(code + 400);
    return -1;
  }
  // The offsets give each modifier its own block of twelve codes: F1 (310) becomes 700 with Alt,
  // 720 with Ctrl and 740 with Shift, and F12 (321) becomes 711, 731 and 751.
  if (code >= KEY_F1 && code <= KEY_F12) {
    if (AltDown()) return static_cast<int16_t>(code + 390);
    if (CtrlDown()) return static_cast<int16_t>(code + 410);
    if (ShiftDown()) return static_cast<int16_t>(code + 430);
    return code;
  }
  // The framework's Tab code is 9, the same as VK_TAB, which is why the translated code can be
  // compared with it. Shift+Tab gets the separate code 11.
  if (!system && code == VK_TAB && ShiftDown()) return 11;
  return code;
}

cVorlInputHandler* Handler() { return GameInputHandler(); }

int16_t Short(int v) { return static_cast<int16_t>(v); }

// The widget that takes a pointer event: the capture, else the window under the pointer.
// The root itself counts as none.
cWindow* Target(int x, int y, bool claiming) {
  cWindow* target = InputState::GetCapture();
  if (target == nullptr && s_Root != nullptr) target = claiming ? s_Root->HitTest(x, y) : s_Root->HitTestPlain(x, y);
  return target == s_Root ? nullptr : target;
}

// Widget coordinates count from the widget's own corner: a pointer at 300 over a widget at 280
// gives 20. Under a capture the pointer may be outside, so the result can be negative.
int16_t LocalX(cWindow* w, int x) { return Short(x - w->GetAbsX()); }
int16_t LocalY(cWindow* w, int y) { return Short(y - w->GetAbsY()); }

// A button going down: the widget under the pointer takes it, else the game's input handler.
bool RoutePress(bool& held, int x, int y, int16_t (cWindow::*onWidget)(int16_t, int16_t),
                int16_t (cVorlInputHandler::*onGame)(int16_t, int16_t)) {
  // Set before the press is delivered, so whoever receives it already sees the button as held.
  held = true;
  if (cWindow* target = Target(x, y, false)) {
    (target->*onWidget)(LocalX(target, x), LocalY(target, y));
    return true;
  }
  if (cVorlInputHandler* handler = Handler()) (handler->*onGame)(Short(x), Short(y));
  return false;
}

}  // namespace

void ClearKeyStates() { std::memset(g_KeyState, 0, sizeof(g_KeyState)); }

int16_t VirtualKeyToCode(int vk, bool extended) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return static_cast<int16_t>(vk);
  // Digits, letters, keypad digits and function keys are consecutive in Windows, so an offset is
  // enough: keypad 7 becomes 507 and F5 becomes 314.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int16_t>(500 + vk - VK_NUMPAD0);
  if (vk >= VK_F1 && vk <= VK_F12) return static_cast<int16_t>(KEY_F1 + vk - VK_F1);
  switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_SPACE: return 32;
    // Both Enter keys share one virtual key; the extended flag marks the keypad's.
    case VK_RETURN: return extended ? KEY_PADENTER : 13;
    case VK_SHIFT: return extended ? KEY_RSHIFT : KEY_LSHIFT;
    case VK_MENU: return extended ? KEY_RALT : KEY_LALT;
    case VK_CONTROL: return extended ? KEY_RCTRL : KEY_LCTRL;
    case VK_PAUSE: return KEY_PAUSE;
    case VK_CAPITAL: return KEY_CAPSLOCK;
    case VK_PRIOR: return KEY_PAGEUP;
    case VK_NEXT: return KEY_PAGEDOWN;
    case VK_END: return KEY_END;
    case VK_HOME: return KEY_HOME;
    case VK_LEFT: return KEY_LEFT;
    case VK_UP: return KEY_UP;
    case VK_RIGHT: return KEY_RIGHT;
    case VK_DOWN: return KEY_DOWN;
    case VK_SNAPSHOT: return KEY_PRINTSCREEN;
    case VK_INSERT: return KEY_INSERT;
    case VK_DELETE: return KEY_DELETE;
    case VK_LWIN: return 809;
    case VK_RWIN: return 810;
    case VK_APPS: return 811;
    case VK_MULTIPLY: return 511;
    case VK_ADD: return 513;
    case VK_SEPARATOR: return 812;
    case VK_SUBTRACT: return 512;
    case VK_DECIMAL: return 515;
    case VK_DIVIDE: return 510;
    case VK_NUMLOCK: return 813;
    case VK_SCROLL: return 814;
    default: return -1;
  }
}

int16_t TranslateKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: return KeyDownCode(wParam, lParam, false);
    case WM_SYSKEYDOWN: return KeyDownCode(wParam, lParam, true);
    // Keys released while Alt is held arrive as system messages, so both kinds must clear the
    // table or such keys would seem to stay down.
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const int16_t code = VirtualKeyToCode(static_cast<int>(wParam), IsExtended(wParam, lParam));
      if (code >= 0) SetKeyState(code, 0);
      return message == WM_KEYUP && code == KEY_PRINTSCREEN ? KEY_PRINTSCREEN : -1;
    }
    // Control characters are dropped because Backspace, Tab, Enter and Escape have already come
    // through as key presses. Space goes the other way: its press yields -1 and it arrives here as
    // 32.
    case WM_CHAR: return wParam >= 32 && wParam <= 255 ? static_cast<int16_t>(wParam) : -1;
    default: return -1;
  }
}

// --- Root window ---------------------------------------------------------------------------

int16_t RootWindow::Create() {
  if (InputState::s_RootCreated) return 0;
  cWindow* root = new (std::nothrow) cWindow();
  // Nothing has been changed yet at this point, so a later call can try again.
  if (root == nullptr) return 22;
  s_Root = root;
  root->SetPos(0, 0);
  root->m_Input = true;
  root->SetSize(1024, 768);
  ClearKeyStates();
  SetTimer(g_Vorl ? g_Vorl->m_Window : nullptr, kTimerId, kTimerPeriod, nullptr);
  InputState::s_RootCreated = true;
  return 0;
}

void RootWindow::Destroy() {
  // Makes a second call harmless, which matters because the destructor of s_InputState calls this
  // again at exit.
  if (!InputState::s_RootCreated) return;
  KillTimer(g_Vorl ? g_Vorl->m_Window : nullptr, kTimerId);
  delete s_Root;
  s_Root = nullptr;
  InputState::s_RootCreated = false;
}

void RootWindow::Draw() {
  if (s_Root) s_Root->DrawTree();
}

cWindow* RootWindow::Get() { return s_Root; }

// Only the pointer changes: the former root is not deleted, and s_RootCreated stays as it was.
// Destroy deletes whichever window is held here when it runs.
void RootWindow::Set(cWindow* window) { s_Root = window; }

// --- Input state ---------------------------------------------------------------------------

InputState::~InputState() { RootWindow::Destroy(); }

void InputState::SetFocus(cWindow* widget) {
  // The widget losing the focus has its state reset; giving the focus to its present holder leaves
  // that state alone.
  if (widget != s_Focus && s_Focus != nullptr) s_Focus->m_State = 0;
  s_Focus = widget;
}

void InputState::Forget(cWindow* widget) {
  if (s_Focus == widget) s_Focus = nullptr;
  if (s_Capture == widget) s_Capture = nullptr;
  if (s_Hover == widget) s_Hover = nullptr;
}

bool InputState::IsPointerOverWidget(int x, int y) {
  // A captured pointer belongs to its widget wherever it is on the screen.
  if (s_Capture) return true;
  if (s_Root == nullptr) return false;
  cWindow* hit = s_Root->HitTestPlain(x, y);
  return hit != nullptr && hit != s_Root;
}

bool InputState::IsKeyDown(int code) {
  // While a widget has the focus, keys are its typing, so polling reports all of them as up,
  // modifiers too. KeyDownCode reads the table directly and still recognises Alt and Ctrl
  // combinations.
  if (s_Focus) return false;
  return KeyDown(code);
}

void InputState::DrainMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// --- Routers -------------------------------------------------------------------------------

namespace {
// Whether the widget stands on screen: shown, as is every window it lies in up to the root.
bool OnScreen(const cWindow* widget) {
  for (const cWindow* w = widget; w != nullptr; w = w->m_Parent) {
    // Tested before visibility, so the root's own flag plays no part. A chain that ends without
    // meeting the root is a detached widget and counts as off screen.
    if (w == s_Root) return true;
    if (!w->m_Visible) return false;
  }
  return false;
}
}  // namespace

bool RouteKey(int16_t code) {
  if (cWindow* focus = InputState::GetFocus()) {
    // A box kept the keys while its screen went away without closing (the lobby's chat line when
    // the game starts): it would swallow the next key unseen, the first Enter in the world.
    if (!OnScreen(focus))
      InputState::SetFocus(nullptr);
    else if (focus->OnKey(code))
      return true;
  }
  if (s_Root) {
    // The first child that takes the key ends the search. A child that declines must still exist
    // afterwards, since its m_Next is read to go on.
    for (cWindow* child = s_Root->m_FirstChild; child; child = child->m_Next)
      if (child->OnKey(code)) return true;
  }
  // The request does not consume the key; the handler still gets it.
  if (code == KEY_PRINTSCREEN && g_Vorl && g_Vorl->m_Display) g_Vorl->m_Display->m_ScreenshotRequested = true;
  if (cVorlInputHandler* handler = Handler()) handler->OnKey(code);
  return false;
}

bool RouteTimer(uint32_t time) {
  if (s_Root) {
    for (cWindow* child = s_Root->m_FirstChild; child; child = child->m_Next)
      if (child->OnTimer(time)) return true;
  }
  cVorlMenu::TimerAll(time);
  return false;
}

bool RouteLeftDown(int x, int y) {
  s_LeftPressToWidget = RoutePress(InputState::s_LeftHeld, x, y, &cWindow::OnLDown, &cVorlInputHandler::OnLeftDown);
  return s_LeftPressToWidget;
}

bool RouteLeftUp(int x, int y) {
  InputState::s_LeftHeld = false;
  // The note is copied and cleared before the widget is called, so it covers exactly one release.
  const bool widgetPress = s_LeftPressToWidget;
  s_LeftPressToWidget = false;
  if (cWindow* target = Target(x, y, false)) {
    if (target->OnLUp(LocalX(target, x), LocalY(target, y))) return true;
  }
  // A press on a button released over the open world ends here, unseen by the game. A press that
  // began in the world still reaches the handler when the widget under the release declines it.
  if (widgetPress) return false;
  if (cVorlInputHandler* handler = Handler()) handler->OnLeftUp(Short(x), Short(y));
  return false;
}

bool RouteLeftDouble(int x, int y) {
  // Windows sends a double click in place of the second press, so the held flag and the press note
  // must be set here for the release that follows.
  InputState::s_LeftHeld = true;
  if (cWindow* target = Target(x, y, true)) {
    s_LeftPressToWidget = true;
    target->OnLDbl(LocalX(target, x), LocalY(target, y));
    return true;
  }
  return false;
}

bool RouteRightDown(int x, int y) {
  return RoutePress(InputState::s_RightHeld, x, y, &cWindow::OnRDown, &cVorlInputHandler::OnRightDown);
}

bool RouteRightUp(int x, int y) {
  // The handler runs while s_RightHeld is still true, and the widget only after it is cleared.
  // Both are told, whichever of them took the press.
  if (cVorlInputHandler* handler = Handler()) handler->OnRightUp(Short(x), Short(y));
  InputState::s_RightHeld = false;
  if (cWindow* target = Target(x, y, true)) target->OnRUp(LocalX(target, x), LocalY(target, y));
  return false;
}

bool RouteMiddleDown(int x, int y) {
  return RoutePress(InputState::s_MiddleHeld, x, y, &cWindow::OnMDown, &cVorlInputHandler::OnMiddleDown);
}

bool RouteMiddleUp(int x, int y) {
  InputState::s_MiddleHeld = false;
  if (cWindow* target = Target(x, y, false)) target->OnMUp(LocalX(target, x), LocalY(target, y));
  if (cVorlInputHandler* handler = Handler()) handler->OnMiddleUp(Short(x), Short(y));
  return false;
}

bool RouteMove(int x, int y) {
  // The game hears of every move first, even when a widget holds the capture.
  if (cVorlInputHandler* handler = Handler()) handler->OnMouseMove(Short(x), Short(y));
  if (cWindow* capture = InputState::GetCapture()) {
    const int16_t lx = LocalX(capture, x), ly = LocalY(capture, y);
    if (InputState::s_LeftHeld && capture->OnLDrag(lx, ly)) return true;
    // The drag handler may have let go of the capture.
    capture = InputState::GetCapture();
    if (capture && InputState::s_RightHeld && capture->OnRDrag(lx, ly)) return true;
    // With a button held, a move that no drag handler took stops here, so a capturing widget gets
    // plain moves only when neither the left nor the right button is down.
    if (InputState::s_LeftHeld || InputState::s_RightHeld) return false;
    capture = InputState::GetCapture();
    return capture && capture->OnMove(lx, ly) != 0;
  }
  if (s_Root == nullptr) return false;
  cWindow* under = s_Root->HitTestPlain(x, y);
  if (cWindow* hover = InputState::GetHover()) {
    if (hover != under) {
      // Cleared before the call, so that during OnHover(false) the widget being left is no longer
      // the recorded hover.
      InputState::SetHover(nullptr);
      hover->OnHover(false);
    }
  }
  if (under) {
    if (under->WantsMove()) under->OnMove(LocalX(under, x), LocalY(under, y));
    InputState::SetHover(under);
    // Sent on each move over the window, not just on entry. The root is not filtered out here, so
    // it can be the hovered window too.
    under->OnHover(true);
  }
  return false;
}

bool RouteWheel(int x, int y, int direction) {
  // A widget under the pointer, or one holding the capture, uses up the wheel without being told
  // of it; this keeps the game from reacting beneath it.
  if (Target(x, y, false)) return true;
  if (cVorlInputHandler* handler = Handler()) handler->OnMouseWheel(Short(x), Short(y), Short(direction));
  return false;
}

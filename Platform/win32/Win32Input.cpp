/*
 * Turns SDL events into window messages and answers the Win32 key, pointer, capture and cursor
 * calls from the same shared State. PumpSdl drains SDL's queue into Translate, which takes the
 * lock and hands each event to a translator that updates State and then appends messages through
 * QueueInput. Key state is kept twice: asyncKeys changes as an event is translated, syncKeys when
 * NoteRetrieved is told that a message was taken from the queue. State must be updated before a
 * message is queued, because the message copies the cursor position and button flags at that
 * moment.
 */
#include "Platform/win32/Win32Input.h"

#include "Platform/win32/Win32WindowState.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

using namespace win32::detail;

namespace {

// A physical key as the system reports it: virtual key, set-1 scan code, extended flag.
struct KeyInfo {
  // 0 means the key has no mapping, and TranslateKey drops the event.
  BYTE vk;
  // Ends up in bits 16 to 23 of the key message's lParam, where NoteRetrieved reads it back.
  BYTE scan;
  // Tells apart keys that share a scan code, such as Insert (0x52, extended) and keypad 0 (0x52,
  // not extended).
  bool ext;
};

// Maps by key position, not by layout; TranslateKey corrects letters afterwards. The three range
// checks rely on SDL numbering A to Z, 1 to 0 and F1 to F12 consecutively.
KeyInfo KeyFromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    // Indexed by letter, so the order must stay alphabetical: Q is index 16 and gives 0x10.
    static const BYTE kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                         0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    int i = sc - SDL_SCANCODE_A;
    return KeyInfo{static_cast<BYTE>('A' + i), kLetterScan[i], false};
  }
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
    // SDL puts 0 after 9, as on the keyboard row: key 0 has i = 9 and gives '0' with scan code
    // 0x02 + 9 = 0x0B.
    int i = sc - SDL_SCANCODE_1;  // 1..9 then 0
    return KeyInfo{static_cast<BYTE>(i == 9 ? '0' : '1' + i), static_cast<BYTE>(0x02 + i), false};
  }
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
    int i = sc - SDL_SCANCODE_F1;
    // F1 to F10 run from 0x3B to 0x44; F11 and F12 lie outside that run and need their own codes.
    BYTE scan = i < 10 ? static_cast<BYTE>(0x3B + i) : static_cast<BYTE>(i == 10 ? 0x57 : 0x58);
    return KeyInfo{static_cast<BYTE>(VK_F1 + i), scan, false};
  }
  switch (sc) {
    case SDL_SCANCODE_RETURN: return KeyInfo{VK_RETURN, 0x1C, false};
    case SDL_SCANCODE_ESCAPE: return KeyInfo{VK_ESCAPE, 0x01, false};
    case SDL_SCANCODE_BACKSPACE: return KeyInfo{VK_BACK, 0x0E, false};
    case SDL_SCANCODE_TAB: return KeyInfo{VK_TAB, 0x0F, false};
    case SDL_SCANCODE_SPACE: return KeyInfo{VK_SPACE, 0x39, false};
    case SDL_SCANCODE_MINUS: return KeyInfo{VK_OEM_MINUS, 0x0C, false};
    case SDL_SCANCODE_EQUALS: return KeyInfo{VK_OEM_PLUS, 0x0D, false};
    case SDL_SCANCODE_LEFTBRACKET: return KeyInfo{VK_OEM_4, 0x1A, false};
    case SDL_SCANCODE_RIGHTBRACKET: return KeyInfo{VK_OEM_6, 0x1B, false};
    case SDL_SCANCODE_BACKSLASH: return KeyInfo{VK_OEM_5, 0x2B, false};
    case SDL_SCANCODE_NONUSHASH: return KeyInfo{VK_OEM_5, 0x2B, false};
    case SDL_SCANCODE_SEMICOLON: return KeyInfo{VK_OEM_1, 0x27, false};
    case SDL_SCANCODE_APOSTROPHE: return KeyInfo{VK_OEM_7, 0x28, false};
    case SDL_SCANCODE_GRAVE: return KeyInfo{VK_OEM_3, 0x29, false};
    case SDL_SCANCODE_COMMA: return KeyInfo{VK_OEM_COMMA, 0x33, false};
    case SDL_SCANCODE_PERIOD: return KeyInfo{VK_OEM_PERIOD, 0x34, false};
    case SDL_SCANCODE_SLASH: return KeyInfo{VK_OEM_2, 0x35, false};
    case SDL_SCANCODE_NONUSBACKSLASH: return KeyInfo{VK_OEM_102, 0x56, false};
    case SDL_SCANCODE_CAPSLOCK: return KeyInfo{VK_CAPITAL, 0x3A, false};
    case SDL_SCANCODE_PRINTSCREEN: return KeyInfo{VK_SNAPSHOT, 0x37, true};
    case SDL_SCANCODE_SCROLLLOCK: return KeyInfo{VK_SCROLL, 0x46, false};
    // Pause and Num Lock share 0x45; here only Num Lock carries the extended flag.
    case SDL_SCANCODE_PAUSE: return KeyInfo{VK_PAUSE, 0x45, false};
    case SDL_SCANCODE_INSERT: return KeyInfo{VK_INSERT, 0x52, true};
    case SDL_SCANCODE_HOME: return KeyInfo{VK_HOME, 0x47, true};
    case SDL_SCANCODE_PAGEUP: return KeyInfo{VK_PRIOR, 0x49, true};
    case SDL_SCANCODE_DELETE: return KeyInfo{VK_DELETE, 0x53, true};
    case SDL_SCANCODE_END: return KeyInfo{VK_END, 0x4F, true};
    case SDL_SCANCODE_PAGEDOWN: return KeyInfo{VK_NEXT, 0x51, true};
    case SDL_SCANCODE_RIGHT: return KeyInfo{VK_RIGHT, 0x4D, true};
    case SDL_SCANCODE_LEFT: return KeyInfo{VK_LEFT, 0x4B, true};
    case SDL_SCANCODE_DOWN: return KeyInfo{VK_DOWN, 0x50, true};
    case SDL_SCANCODE_UP: return KeyInfo{VK_UP, 0x48, true};
    case SDL_SCANCODE_NUMLOCKCLEAR: return KeyInfo{VK_NUMLOCK, 0x45, true};
    case SDL_SCANCODE_KP_DIVIDE: return KeyInfo{VK_DIVIDE, 0x35, true};
    case SDL_SCANCODE_KP_MULTIPLY: return KeyInfo{VK_MULTIPLY, 0x37, false};
    case SDL_SCANCODE_KP_MINUS: return KeyInfo{VK_SUBTRACT, 0x4A, false};
    case SDL_SCANCODE_KP_PLUS: return KeyInfo{VK_ADD, 0x4E, false};
    // Same virtual key as the main Enter, so the extended flag is all that a program can tell them
    // apart by.
    case SDL_SCANCODE_KP_ENTER: return KeyInfo{VK_RETURN, 0x1C, true};
    case SDL_SCANCODE_KP_1: return KeyInfo{VK_NUMPAD1, 0x4F, false};
    case SDL_SCANCODE_KP_2: return KeyInfo{VK_NUMPAD2, 0x50, false};
    case SDL_SCANCODE_KP_3: return KeyInfo{VK_NUMPAD3, 0x51, false};
    case SDL_SCANCODE_KP_4: return KeyInfo{VK_NUMPAD4, 0x4B, false};
    case SDL_SCANCODE_KP_5: return KeyInfo{VK_NUMPAD5, 0x4C, false};
    case SDL_SCANCODE_KP_6: return KeyInfo{VK_NUMPAD6, 0x4D, false};
    case SDL_SCANCODE_KP_7: return KeyInfo{VK_NUMPAD7, 0x47, false};
    case SDL_SCANCODE_KP_8: return KeyInfo{VK_NUMPAD8, 0x48, false};
    case SDL_SCANCODE_KP_9: return KeyInfo{VK_NUMPAD9, 0x49, false};
    case SDL_SCANCODE_KP_0: return KeyInfo{VK_NUMPAD0, 0x52, false};
    case SDL_SCANCODE_KP_PERIOD: return KeyInfo{VK_DECIMAL, 0x53, false};
    case SDL_SCANCODE_APPLICATION: return KeyInfo{VK_APPS, 0x5D, true};
    case SDL_SCANCODE_LCTRL: return KeyInfo{VK_CONTROL, 0x1D, false};
    case SDL_SCANCODE_LSHIFT: return KeyInfo{VK_SHIFT, 0x2A, false};
    case SDL_SCANCODE_LALT: return KeyInfo{VK_MENU, 0x38, false};
    case SDL_SCANCODE_LGUI: return KeyInfo{VK_LWIN, 0x5B, true};
    case SDL_SCANCODE_RCTRL: return KeyInfo{VK_CONTROL, 0x1D, true};
    case SDL_SCANCODE_RSHIFT: return KeyInfo{VK_SHIFT, 0x36, false};
    case SDL_SCANCODE_RALT: return KeyInfo{VK_MENU, 0x38, true};
    case SDL_SCANCODE_RGUI: return KeyInfo{VK_RWIN, 0x5C, true};
    default: return KeyInfo{0, 0, false};
  }
}

// With Num Lock off the keypad's digit keys are the navigation keys (not extended).
BYTE KeypadWithoutNumLock(BYTE vk) {
  // The caller leaves scan code and extended flag alone, so a keypad 4 acting as Left has scan
  // code 0x4B without the flag, while the real Left arrow has it set. Multiply, add and subtract
  // also come through here and are returned unchanged.
  switch (vk) {
    case VK_NUMPAD0: return VK_INSERT;
    case VK_NUMPAD1: return VK_END;
    case VK_NUMPAD2: return VK_DOWN;
    case VK_NUMPAD3: return VK_NEXT;
    case VK_NUMPAD4: return VK_LEFT;
    case VK_NUMPAD5: return VK_CLEAR;
    case VK_NUMPAD6: return VK_RIGHT;
    case VK_NUMPAD7: return VK_HOME;
    case VK_NUMPAD8: return VK_UP;
    case VK_NUMPAD9: return VK_PRIOR;
    case VK_DECIMAL: return VK_DELETE;
    default: return vk;
  }
}

// The left/right key behind a generic modifier key message.
BYTE SidedModifier(BYTE vk, BYTE scan, bool ext) {
  switch (vk) {
    // Right Shift is not an extended key, so only its scan code 0x36 separates the two Shift keys;
    // Ctrl and Alt differ by the flag instead.
    case VK_SHIFT: return scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return ext ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return ext ? VK_RMENU : VK_LMENU;
    default: return 0;
  }
}

// Writes one key into a key array, either asyncKeys or syncKeys. For a modifier, vk is the generic
// key and sided the actual one; sided is 0 for other keys.
void SetKey(BYTE* keys, BYTE vk, BYTE sided, bool down) {
  keys[vk] = down ? 1 : 0;
  if (sided) {
    keys[sided] = down ? 1 : 0;
    switch (vk) {
      // The generic key stays down while either side is: releasing left Shift with right Shift
      // held gives 0 | 1 = 1. This overrides the plain write at the top.
      case VK_SHIFT: keys[VK_SHIFT] = keys[VK_LSHIFT] | keys[VK_RSHIFT]; break;
      case VK_CONTROL: keys[VK_CONTROL] = keys[VK_LCONTROL] | keys[VK_RCONTROL]; break;
      case VK_MENU: keys[VK_MENU] = keys[VK_LMENU] | keys[VK_RMENU]; break;
      default: break;
    }
  }
}

// The ANSI code page of the windows (1252): characters it lacks arrive as '?'.
int ToAnsi(uint32_t cp) {
  // These ranges have the same value in Unicode and in the code page. 0x80 to 0x9F differ and go
  // through the table, so U+20AC becomes 0x80 and U+FFFD from a malformed sequence becomes '?'.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  static const std::map<uint32_t, int> kSpecials = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87},
      {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91},
      {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98},
      {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
  auto it = kSpecials.find(cp);
  return it == kSpecials.end() ? '?' : it->second;
}

// Decodes UTF-8; a malformed sequence gives U+FFFD for its first byte and goes on.
std::vector<uint32_t> DecodeUtf8(const char* text, size_t max) {
  std::vector<uint32_t> out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  // Stops at the terminator or at max, whichever comes first, so a text that fills its buffer
  // without a terminator is not read past its end.
  while (i < max && p[i]) {
    unsigned char c = p[i];
    // n is the number of continuation bytes announced by the lead byte, or -1 for a byte that
    // cannot start a sequence. For E2 82 AC, n is 2 and the value grows from 0x02 to 0x82 to
    // 0x20AC.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = n >= 0;
    for (int k = 1; ok && k <= n; ++k) {
      if (i + k >= max || (p[i + k] & 0xC0) != 0x80) {
        ok = false;
      } else {
        cp = (cp << 6) | (p[i + k] & 0x3F);
      }
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Moves on by one byte only, so a valid character right after a broken lead byte is still
      // decoded.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(n) + 1;
  }
  return out;
}

// Reads the keys as they are at translation time, so a button's own down message includes its flag
// and its up message does not, provided asyncKeys was updated first.
WPARAM MouseKeyFlags(const State& s) {
  WPARAM f = 0;
  if (s.asyncKeys[VK_LBUTTON]) f |= MK_LBUTTON;
  if (s.asyncKeys[VK_RBUTTON]) f |= MK_RBUTTON;
  if (s.asyncKeys[VK_MBUTTON]) f |= MK_MBUTTON;
  if (s.asyncKeys[VK_SHIFT]) f |= MK_SHIFT;
  if (s.asyncKeys[VK_CONTROL]) f |= MK_CONTROL;
  return f;
}

// Keyboard input goes to the focus window, else the active one. Caller holds the lock.
HWND KeyboardTarget() {
  State& s = S();
  // A focus window is used even while the application is inactive; only the fallback to the active
  // window needs appActive. Find weeds out handles whose window is gone.
  if (s.focus && Find(s.focus)) return s.focus;
  if (s.appActive && s.active && Find(s.active)) return s.active;
  return nullptr;
}

// The window an SDL mouse event belongs to; without a known SDL window the active one.
HWND MouseWindow(uint32_t windowId) {
  HWND h = WindowFromSdlId(windowId);
  if (h == nullptr && S().appActive) h = S().active;
  return Find(h) ? h : nullptr;
}

// Stamps the message with the current cursorPos, so a pointer event must store its new position
// before calling this.
void Queue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, InputKind kind) {
  QueueInput(MSG{hwnd, message, wParam, lParam, time, S().cursorPos}, kind);
}

// Updates toggles and asyncKeys first and looks for a target last, so key state stays right even
// when no window can receive the message.
void TranslateKey(const SDL_KeyboardEvent& e, DWORD time) {
  State& s = S();
  KeyInfo key = KeyFromScancode(e.keysym.scancode);
  if (key.vk == 0) return;
  // Letters follow the keyboard layout; every other key keeps its place.
  if (e.keysym.sym >= 'a' && e.keysym.sym <= 'z') key.vk = static_cast<BYTE>(e.keysym.sym - 'a' + 'A');
  // Taken over from SDL's modifier state on each key event rather than flipped here, so a change
  // made while another program had the keyboard is picked up. This must come before the keypad
  // check, which depends on Num Lock.
  s.toggles[VK_CAPITAL] = (e.keysym.mod & KMOD_CAPS) ? 1 : 0;
  s.toggles[VK_NUMLOCK] = (e.keysym.mod & KMOD_NUM) ? 1 : 0;
  if (key.vk >= VK_NUMPAD0 && key.vk <= VK_DECIMAL && !s.toggles[VK_NUMLOCK]) {
    key.vk = KeypadWithoutNumLock(key.vk);
  }
  bool down = e.state == SDL_PRESSED;
  // Scroll Lock is flipped here on the first press; auto-repeat must not flip it again.
  if (down && !e.repeat && key.vk == VK_SCROLL) s.toggles[VK_SCROLL] ^= 1;
  BYTE sided = SidedModifier(key.vk, key.scan, key.ext);
  SetKey(s.asyncKeys, key.vk, sided, down);

  // Read after SetKey, so on the release of the only Alt key held alt is already false. That is
  // why the system-key test names VK_MENU separately.
  bool alt = s.asyncKeys[VK_MENU] != 0;
  bool ctrl = s.asyncKeys[VK_CONTROL] != 0;
  // Alt without Ctrl makes system keys (Ctrl+Alt is AltGr typing); F10 always is one, and so
  // is the Alt key itself, down and up.
  bool sys = (alt && !ctrl) || key.vk == VK_F10 || (key.vk == VK_MENU && !ctrl);
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Builds the high word of lParam; the low word is a repeat count of 1. Pressing the Left arrow
  // gives 0x014B0001, releasing it adds KF_REPEAT and KF_UP and gives 0xC14B0001. KF_REPEAT means
  // the key was down before, so it is set on every release.
  DWORD flags = key.scan;
  if (key.ext) flags |= KF_EXTENDED;
  if (alt) flags |= KF_ALTDOWN;
  if (!down || e.repeat) flags |= KF_REPEAT;
  if (!down) flags |= KF_UP;
  LPARAM lParam = static_cast<LPARAM>(static_cast<DWORD>(1u | (flags << 16)));
  HWND target = KeyboardTarget();
  if (target == nullptr) return;
  Queue(target, message, key.vk, lParam, time, InputKind::Post);
}

// Characters come from SDL's text events and not from key messages, one message for each code
// point.
void TranslateText(const SDL_TextInputEvent& e, DWORD time) {
  State& s = S();
  HWND target = KeyboardTarget();
  if (target == nullptr) return;
  // The same Alt without Ctrl rule as in TranslateKey, so a character's message matches its key's:
  // AltGr typing stays WM_CHAR.
  bool sys = s.asyncKeys[VK_MENU] && !s.asyncKeys[VK_CONTROL];
  for (uint32_t cp : DecodeUtf8(e.text, sizeof(e.text))) {
    // Control characters are dropped, so WM_CHAR from here carries printable characters only.
    if (cp < 0x20 || cp == 0x7F) continue;
    Queue(target, sys ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ToAnsi(cp)), 1, time, InputKind::Post);
  }
}

// Client coordinates of a screen point for the window receiving mouse input.
POINT ToClient(HWND hwnd, POINT screen) {
  Window* w = Find(hwnd);
  // For an unknown window the origin is taken as 0,0 and the point comes back unchanged. With
  // capture the result may be negative or lie beyond the client area.
  POINT o = w ? ClientOrigin(*w) : POINT{0, 0};
  return POINT{screen.x - o.x, screen.y - o.y};
}

// A point of a full-screen window's SDL window in the display mode's pixels.
POINT ToModePixels(const Window& w, int x, int y) {
  SDL_Rect picture;
  if (!ModePicture(w, &picture)) return POINT{x, y};
  // Scales from the picture's rectangle inside the SDL window to mode pixels. With an 800-wide
  // mode shown 1440 wide from x = 240, x = 960 gives 720 * 800 / 1440 = 400. The product is 64-bit
  // so that it cannot overflow.
  const LONG mx = static_cast<LONG>(static_cast<int64_t>(x - picture.x) * w.modeWidth / picture.w);
  const LONG my = static_cast<LONG>(static_cast<int64_t>(y - picture.y) * w.modeHeight / picture.h);
  // Points on the border around the picture land on the nearest edge: x = 100 in that example
  // gives -77 and becomes 0.
  return POINT{std::clamp<LONG>(mx, 0, w.modeWidth - 1), std::clamp<LONG>(my, 0, w.modeHeight - 1)};
}

// Screen position of an SDL event's window-relative point.
POINT ToScreen(HWND hwnd, int x, int y) {
  Window* w = Find(hwnd);
  // modeWidth above 0 marks a full-screen window, whose SDL coordinates must first be scaled to
  // the mode.
  if (w && w->modeWidth > 0 && w->sdl) {
    const POINT p = ToModePixels(*w, x, y);
    const POINT o = ClientOrigin(*w);
    return POINT{o.x + p.x, o.y + p.y};
  }
  POINT o = w ? ClientOrigin(*w) : POINT{0, 0};
  return POINT{o.x + x, o.y + y};
}

// Each coordinate keeps its low 16 bits, so negative ones survive for readers that take them as
// signed: (-5, 10) packs to 0x000AFFFB.
LPARAM PackPoint(POINT p) {
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
}

void QueueMouseMove(HWND target, POINT client, DWORD time) {
  State& s = S();
  MSG m{target, WM_MOUSEMOVE, MouseKeyFlags(s), PackPoint(client), time, s.cursorPos};
  // Moves not yet read collapse into the newest, as the system keeps only one.
  if (!s.input.empty()) {
    QueuedInput& last = s.input.back();
    if (last.kind == InputKind::Post && last.msg.message == WM_MOUSEMOVE && last.msg.hwnd == target) {
      last.msg = m;
      return;
    }
  }
  QueueInput(m, InputKind::Post);
}

// The pointer speed the program set (1 to 20, 10 the desktop's own), as a factor on the
// desktop's moves: the same steps as the system's pointer speed without acceleration.
double PointerSpeedFactor(int speed) {
  // Slot 0 is filler so that the speed is the index itself: 10 gives 1.0 and 20 gives 3.5. Speeds
  // outside 1 to 20 count as 1.0.
  static const double kFactors[21] = {1.0,     1.0 / 32, 1.0 / 16, 1.0 / 8, 2.0 / 8, 3.0 / 8, 4.0 / 8,
                                      5.0 / 8, 6.0 / 8,  7.0 / 8,  1.0,     1.25,    1.5,     1.75,
                                      2.0,     2.25,     2.5,      2.75,    3.0,     3.25,    3.5};
  return speed >= 1 && speed <= 20 ? kFactors[speed] : 1.0;
}

// Another pointer speed than the desktop's moves the pointer by the scaled distance and puts it
// there, over the program's window only; the desktop's own pointer settings stay untouched.
// Returns false for the motion that putting the pointer there causes, which is no move.
bool ScaledPointer(const SDL_MouseMotionEvent& e, int* x, int* y) {
  State& s = S();
  State::Pointer& p = s.pointer;
  *x = e.x;
  *y = e.y;
  // Clearing sdlId makes a later change of speed start afresh from the pointer's position at that
  // time.
  if (s.mouseSpeed == 10) {
    p.sdlId = 0;
    return true;
  }
  // The mark lasts for one event only. If that event is not at the warped position in the same
  // window, it is a real move and is handled as one.
  if (p.warped) {
    p.warped = false;
    if (p.sdlId == e.windowID && e.x == p.warpX && e.y == p.warpY) return false;
  }
  SDL_Window* sdl = SDL_GetWindowFromID(e.windowID);
  // The first motion in a window only sets the starting point and is passed on unscaled; resetting
  // the whole record also drops a pending warp.
  if (sdl == nullptr || p.sdlId != e.windowID) {
    p = State::Pointer();
    p.sdlId = sdl ? e.windowID : 0;
    p.x = e.x;
    p.y = e.y;
    return true;
  }
  int w = 1, h = 1;
  SDL_GetWindowSize(sdl, &w, &h);
  const double factor = PointerSpeedFactor(s.mouseSpeed);
  // The position is kept as a fraction, so slow speeds add up: at 1/32, thirty-two one-pixel moves
  // give one pixel. The inner max keeps the upper bound from falling below 0, which clamp does not
  // allow.
  p.x = std::clamp(p.x + e.xrel * factor, 0.0, static_cast<double>(std::max(w - 1, 0)));
  p.y = std::clamp(p.y + e.yrel * factor, 0.0, static_cast<double>(std::max(h - 1, 0)));
  *x = static_cast<int>(p.x + 0.5);
  *y = static_cast<int>(p.y + 0.5);
  // At factor 3.5, a move of 2 from x = 100 arrives as 102 but must be 107, so the pointer is
  // warped there and the motion reported at 107 is swallowed. No warp is made when the positions
  // agree, since no motion would follow to clear the mark.
  if (*x != e.x || *y != e.y) {
    p.warped = true;
    p.warpX = *x;
    p.warpY = *y;
    SDL_WarpMouseInWindow(sdl, *x, *y);
  }
  return true;
}

// The window under the pointer fixes the screen position, while the capture window, if still
// alive, receives the message with the point converted to its own client area.
void TranslateMotion(const SDL_MouseMotionEvent& e, DWORD time) {
  State& s = S();
  HWND hwnd = MouseWindow(e.windowID);
  if (hwnd == nullptr) return;
  int x = 0, y = 0;
  if (!ScaledPointer(e, &x, &y)) return;
  s.cursorPos = ToScreen(hwnd, x, y);
  HWND target = s.capture && Find(s.capture) ? s.capture : hwnd;
  QueueMouseMove(target, ToClient(target, s.cursorPos), time);
}

void TranslateButton(const SDL_MouseButtonEvent& e, DWORD time) {
  State& s = S();
  UINT downMsg = 0;
  BYTE vk = 0;
  switch (e.button) {
    case SDL_BUTTON_LEFT:
      downMsg = WM_LBUTTONDOWN;
      vk = VK_LBUTTON;
      break;
    case SDL_BUTTON_RIGHT:
      downMsg = WM_RBUTTONDOWN;
      vk = VK_RBUTTON;
      break;
    case SDL_BUTTON_MIDDLE:
      downMsg = WM_MBUTTONDOWN;
      vk = VK_MBUTTON;
      break;
    default: return;
  }
  HWND hwnd = MouseWindow(e.windowID);
  if (hwnd == nullptr) return;
  bool down = e.state == SDL_PRESSED;
  // Must precede MouseKeyFlags below, so that the message's flags include this change.
  s.asyncKeys[vk] = down ? 1 : 0;
  s.cursorPos = ToScreen(hwnd, e.x, e.y);
  HWND target = s.capture && Find(s.capture) ? s.capture : hwnd;
  POINT client = ToClient(target, s.cursorPos);
  // Relies on the Win32 numbering in which up is down + 1 and double-click is down + 2: 0x0201,
  // 0x0202 and 0x0203 for the left button.
  UINT message = down ? downMsg : downMsg + 1;
  if (down) {
    Window* w = Find(target);
    ClickRecord& last = s.lastClick;
    // Unsigned subtraction stays right when the millisecond clock wraps past zero between the
    // clicks.
    DWORD elapsed = time - last.time;
    int half = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    // A double-click needs a window class that asks for it, and the same window and button as the
    // recorded click. It must also come within the time limit and half the metric's width away on
    // both axes: a width of 4 allows 2 pixels.
    bool dbl = w && (w->classStyle & CS_DBLCLKS) && last.valid && last.hwnd == target && last.button == downMsg &&
               elapsed <= GetDoubleClickTime() && std::abs(s.cursorPos.x - last.pt.x) <= half &&
               std::abs(s.cursorPos.y - last.pt.y) <= half;
    if (dbl) {
      // The system's third click starts a new pair.
      message = downMsg + 2;
      last.valid = false;
    } else {
      last = ClickRecord{target, downMsg, time, s.cursorPos, true};
    }
  }
  Queue(target, message, MouseKeyFlags(s), PackPoint(client), time, InputKind::Post);
}

void TranslateWheel(const SDL_MouseWheelEvent& e, DWORD time) {
  State& s = S();
  long delta =
      e.y != 0 ? static_cast<long>(e.y) * WHEEL_DELTA : std::lround(static_cast<double>(e.preciseY) * WHEEL_DELTA);
  // SDL marks reversed scrolling as flipped, and negating restores the usual direction.
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
  if (delta == 0) return;
  // The delta travels as a signed 16-bit high word, where one notch down, -120, is 0xFF88. Without
  // the limit, 274 notches (32880) would turn negative.
  delta = std::max(-32768L, std::min(32767L, delta));
  // The wheel goes to the focus window, with the pointer in screen coordinates.
  HWND target = KeyboardTarget();
  if (target == nullptr) target = MouseWindow(e.windowID);
  if (target == nullptr) return;
  WPARAM wParam = MAKEWPARAM(static_cast<WORD>(MouseKeyFlags(s)), static_cast<WORD>(static_cast<SHORT>(delta)));
  Queue(target, WM_MOUSEWHEEL, wParam, PackPoint(s.cursorPos), time, InputKind::Post);
}

void TranslateWindowEvent(const SDL_WindowEvent& e, DWORD time) {
  HWND hwnd = WindowFromSdlId(e.windowID);
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  switch (e.event) {
    // Focus changes carry WM_NULL as a placeholder; the InputKind says what happened.
    case SDL_WINDOWEVENT_FOCUS_GAINED: Queue(hwnd, WM_NULL, 0, 0, time, InputKind::Activate); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Queue(hwnd, WM_NULL, 0, 0, time, InputKind::Deactivate); break;
    case SDL_WINDOWEVENT_CLOSE: Queue(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0, time, InputKind::Send); break;
    case SDL_WINDOWEVENT_MOVED: {
      if (w->modeWidth > 0) break;  // full screen: the window stays at its place in the mode
      POINT o = ClientOrigin(*w);
      // The event gives the new client origin, while rect is the whole window, so rect is shifted
      // by the difference. A position that already matches queues nothing.
      LONG dx = e.data1 - o.x, dy = e.data2 - o.y;
      if (dx == 0 && dy == 0) break;
      w->rect = RECT{w->rect.left + dx, w->rect.top + dy, w->rect.right + dx, w->rect.bottom + dy};
      Queue(hwnd, WM_MOVE, 0, MAKELPARAM(e.data1, e.data2), time, InputKind::Send);
      break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      if (w->modeWidth > 0) break;  // full screen: the mode's size stays the window's
      int cx = 0, cy = 0;
      ClientSize(*w, &cx, &cy);
      if (cx == e.data1 && cy == e.data2) break;
      // Only the growth is added, which keeps the frame around the client area: from 640 to 800
      // wide, right moves by 160.
      w->rect.right += e.data1 - cx;
      w->rect.bottom += e.data2 - cy;
      w->needsPaint = true;
      Queue(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(e.data1, e.data2), time, InputKind::Send);
      break;
    }
    case SDL_WINDOWEVENT_LEAVE:
      // Coming back, the pointer starts again where the desktop puts it.
      S().pointer.sdlId = 0;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      w->needsPaint = true;
      Wake();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // Guards against a repeated event, so that one minimise sends one WM_SIZE.
      if (w->minimized) break;
      w->minimized = true;
      Queue(hwnd, WM_SIZE, SIZE_MINIMIZED, 0, time, InputKind::Send);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: {
      // Only the return from minimised is reported here; a change of size has its own event above.
      if (!w->minimized) break;
      w->minimized = false;
      w->needsPaint = true;
      int cx = 0, cy = 0;
      ClientSize(*w, &cx, &cy);
      Queue(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy), time, InputKind::Send);
      break;
    }
    default: break;
  }
}

void Translate(const SDL_Event& e) {
  // Held for the whole translation so that key state, pointer and queue change together.
  // QueueInput locks again on the same thread, so the lock must allow that.
  Lock lock = Locked();
  DWORD time = e.common.timestamp + S().sdlTickOffset;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(e.key, time); break;
    case SDL_TEXTINPUT: TranslateText(e.text, time); break;
    case SDL_MOUSEMOTION: TranslateMotion(e.motion, time); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(e.button, time); break;
    case SDL_MOUSEWHEEL: TranslateWheel(e.wheel, time); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(e.window, time); break;
    default:
      // SDL_QUIT only follows the last window's close, which already arrived as SC_CLOSE.
      break;
  }
}

// The ids are those of the IDC_ macros; 32512 and unknown ids give the arrow. An id added here
// must also be added to IsSystemCursor, or LoadCursorA will refuse it.
SDL_SystemCursor SystemCursorOf(uintptr_t id) {
  switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

bool IsSystemCursor(uintptr_t id) {
  return id == 32512 || id == 32513 || id == 32514 || id == 32515 || id == 32646 || id == 32648 || id == 32649 ||
         id == 32650;
}

}  // namespace

namespace win32 {
namespace detail {

// Locks for itself, so it can be called with or without the lock held, and wakes the reader only
// after the message is in the queue.
void QueueInput(const MSG& msg, InputKind kind) {
  Lock lock = Locked();
  S().input.push_back(QueuedInput{msg, kind});
  Wake();
}

void PumpSdl() {
  {
    Lock lock = Locked();
    // SDL may be pumped only by the thread that started video; calls from other threads do
    // nothing. The lock ends with this block, so it is not held while SDL pumps, and Translate
    // takes it anew for each event.
    if (!S().videoUp || S().videoThread != std::this_thread::get_id()) return;
  }
  SDL_PumpEvents();
  SDL_Event events[64];
  for (;;) {
    int n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    // 0 means the queue is empty and a negative count is an error; both end the loop.
    if (n <= 0) break;
    for (int i = 0; i < n; ++i) Translate(events[i]);
  }
}

// Brings syncKeys up to date for a message just taken from the queue. It takes no lock itself
// although it changes shared state.
void NoteRetrieved(const MSG& msg) {
  State& s = S();
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      BYTE vk = static_cast<BYTE>(msg.wParam);
      DWORD flags = HIWORD(msg.lParam);
      bool down = (flags & KF_UP) == 0;
      // The side of a modifier is recovered from lParam: Ctrl with the high word 0x011D has the
      // extended flag and so marks VK_RCONTROL.
      SetKey(s.syncKeys, vk, SidedModifier(vk, static_cast<BYTE>(flags & 0xFF), (flags & KF_EXTENDED) != 0), down);
      break;
    }
    case WM_LBUTTONDOWN:
    // A double-click message stands in place of the second down message, so it must also set the
    // button as pressed.
    case WM_LBUTTONDBLCLK: s.syncKeys[VK_LBUTTON] = 1; break;
    case WM_LBUTTONUP: s.syncKeys[VK_LBUTTON] = 0; break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: s.syncKeys[VK_RBUTTON] = 1; break;
    case WM_RBUTTONUP: s.syncKeys[VK_RBUTTON] = 0; break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: s.syncKeys[VK_MBUTTON] = 1; break;
    case WM_MBUTTONUP: s.syncKeys[VK_MBUTTON] = 0; break;
    default: break;
  }
}

void ResetInputState() {
  State& s = S();
  std::fill(std::begin(s.asyncKeys), std::end(s.asyncKeys), 0);
  std::fill(std::begin(s.syncKeys), std::end(s.syncKeys), 0);
  std::fill(std::begin(s.toggles), std::end(s.toggles), 0);
  s.lastClick = ClickRecord{};
  s.cursorPos = POINT{0, 0};
  s.cursor = IDC_ARROW;
  s.cursorCount = 0;
  // Records that SDL's cursor counts as shown, matching the arrow and counter 0 set above;
  // ApplyCursor calls SDL only when this differs from what is wanted.
  s.cursorShownApplied = true;
}

// Brings SDL's cursor in line with State. Without video it returns early and leaves
// cursorShownApplied alone, so a later call still makes the change. SetCursor and ShowCursor call
// it with the lock held.
void ApplyCursor() {
  State& s = S();
  if (!s.videoUp) return;
  static auto& cache = *new std::map<uintptr_t, SDL_Cursor*>;  // lives as long as SDL does
  bool visible = s.cursorCount >= 0 && s.cursor != nullptr;
  if (s.cursor) {
    uintptr_t id = reinterpret_cast<uintptr_t>(s.cursor);
    SDL_Cursor*& c = cache[id];
    // Each system cursor is created once and reused. A failed creation leaves null in the cache
    // and is tried again next time.
    if (c == nullptr) c = SDL_CreateSystemCursor(SystemCursorOf(id));
    if (c) SDL_SetCursor(c);
  }
  if (visible != s.cursorShownApplied) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    s.cursorShownApplied = visible;
  }
}

}  // namespace detail

// Goes straight to Translate, so it skips SDL's queue and PumpSdl's check for the video thread.
void InjectEvent(const SDL_Event& event) { Translate(event); }

}  // namespace win32

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  Lock lock = Locked();
  // A pressed key gives 0xFF80, negative as a SHORT, so both a test for less than 0 and a mask
  // with 0x8000 work. With Caps Lock held down and switched on the result is 0xFF81.
  unsigned v = (S().syncKeys[virtualKey] ? 0xFF80u : 0u) | (S().toggles[virtualKey] & 1u);
  return static_cast<SHORT>(v);
}

SHORT GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  Lock lock = Locked();
  // Only the high bit is reported; there is no bit for a press since the last call.
  return static_cast<SHORT>(S().asyncKeys[virtualKey] ? 0x8000u : 0u);
}

BOOL GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  Lock lock = Locked();
  State& s = S();
  // On a real display the desktop is asked directly, so the answer does not wait for queued
  // motion, and the stored position is refreshed too. Otherwise the last stored position is
  // returned.
  if (s.videoUp && s.realDisplay) {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    s.cursorPos = POINT{x, y};
    if (Window* full = Find(s.displayModeWindow); full && full->sdl) {
      int wx = 0, wy = 0;
      SDL_GetWindowPosition(full->sdl, &wx, &wy);
      // The desktop position is made relative to the SDL window first, because ToModePixels
      // expects window coordinates.
      const POINT p = ToModePixels(*full, x - wx, y - wy);
      const POINT o = ClientOrigin(*full);
      s.cursorPos = POINT{o.x + p.x, o.y + p.y};
    }
  }
  *point = s.cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  Lock lock = Locked();
  State& s = S();
  s.cursorPos = POINT{x, y};
  if (s.videoUp && s.realDisplay) {
    // The system reports the move as motion.
    SDL_Rect picture;
    if (Window* full = Find(s.displayModeWindow); full && ModePicture(*full, &picture)) {
      const POINT o = ClientOrigin(*full);
      // The inverse of ToModePixels: with an 800-wide mode shown 1440 wide from x = 240, x = 400
      // gives 240 + 400 * 1440 / 800 = 960.
      SDL_WarpMouseInWindow(full->sdl, picture.x + static_cast<int>(int64_t{x - o.x} * picture.w / full->modeWidth),
                            picture.y + static_cast<int>(int64_t{y - o.y} * picture.h / full->modeHeight));
    } else {
      SDL_WarpMouseGlobal(x, y);
    }
    return TRUE;
  }
  // Without a display the move is reported here, as the system reports any pointer move.
  HWND target = s.capture && Find(s.capture) ? s.capture : nullptr;
  if (target == nullptr) {
    // Searches from the newest window back and takes the first visible top-level one whose client
    // area holds the point; right and bottom edges are outside. If none does, the position is
    // stored but no message is queued.
    for (auto it = s.creationOrder.rbegin(); it != s.creationOrder.rend(); ++it) {
      Window* w = Find(*it);
      if (w == nullptr || w->destroying || !w->visible || (w->style & WS_CHILD)) continue;
      POINT o = ClientOrigin(*w);
      int cx = 0, cy = 0;
      ClientSize(*w, &cx, &cy);
      if (x >= o.x && y >= o.y && x < o.x + cx && y < o.y + cy) {
        target = *it;
        break;
      }
    }
  }
  if (target) QueueMouseMove(target, ToClient(target, s.cursorPos), Now());
  return TRUE;
}

namespace {
// Moves a point by the window's client origin, times sign; the desktop's origin is the
// screen's, so it leaves the point as it is.
BOOL ShiftByClientOrigin(HWND hwnd, LPPOINT point, LONG sign) {
  if (point == nullptr) return FALSE;
  Lock lock = Locked();
  Window* w = Find(hwnd);
  // A handle that is neither a window nor the desktop fails and leaves the point untouched.
  if (w == nullptr) return hwnd == GetDesktopWindow() ? TRUE : FALSE;
  POINT o = ClientOrigin(*w);
  point->x += sign * o.x;
  point->y += sign * o.y;
  return TRUE;
}
}  // namespace

BOOL ClientToScreen(HWND hwnd, LPPOINT point) { return ShiftByClientOrigin(hwnd, point, 1); }

BOOL ScreenToClient(HWND hwnd, LPPOINT point) { return ShiftByClientOrigin(hwnd, point, -1); }

HWND SetCapture(HWND hwnd) {
  HWND old = nullptr;
  {
    Lock lock = Locked();
    State& s = S();
    // An invalid handle changes nothing: the previous capture stays and null is returned.
    if (Find(hwnd) == nullptr) return nullptr;
    old = s.capture;
    s.capture = hwnd;
    if (s.videoUp && s.realDisplay) SDL_CaptureMouse(SDL_TRUE);
  }
  // Sent after the lock is released, so the old window's procedure does not run under it, and
  // after capture has changed, so GetCapture there already gives the new window. Capturing the
  // same window again sends nothing.
  if (old && old != hwnd) Call(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old = nullptr;
  {
    Lock lock = Locked();
    State& s = S();
    old = s.capture;
    // Cleared before the message goes out, so a handler that calls ReleaseCapture again finds no
    // capture and does not recurse. Without a capture the call still returns TRUE.
    s.capture = nullptr;
    if (old && s.videoUp && s.realDisplay) SDL_CaptureMouse(SDL_FALSE);
  }
  if (old) Call(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  Lock lock = Locked();
  return S().capture;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // Only the system's cursors exist; the program has no cursor resources of its own.
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  if (instance != nullptr || !IS_INTRESOURCE(name) || !IsSystemCursor(id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  Lock lock = Locked();
  State& s = S();
  HCURSOR old = s.cursor;
  // Programs may set the same cursor repeatedly; this spares the SDL calls. A null cursor is
  // accepted and hides the pointer.
  if (cursor == old) return old;
  s.cursor = cursor;
  ApplyCursor();
  return old;
}

HCURSOR GetCursor() {
  Lock lock = Locked();
  return S().cursor;
}

int ShowCursor(BOOL show) {
  Lock lock = Locked();
  State& s = S();
  // Calls are counted, so two hides (0 to -2) need two shows before the cursor is visible again.
  s.cursorCount += show ? 1 : -1;
  ApplyCursor();
  return s.cursorCount;
}

/*
 * Feeds SDL events into the window layer and checks the Windows messages and input state that
 * result. An injected event first becomes a queued message; Drain takes messages from the queue
 * and returns those in the requested range, and Log holds what the window procedure received. The
 * moment of draining therefore matters: GetKeyState changes only when a key message is taken,
 * while GetAsyncKeyState changes at once. Held keys, capture and pointer position carry over from
 * event to event, so table-driven tests reset or reposition before each row.
 */
#include "Platform/win32/Win32Input.h"

#include "Win32WindowTestSupport.h"

#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

using namespace win32test;

class Win32Input : public WindowTest {};

// One keyboard event. The scan code names the physical key and the keycode what the layout puts
// there; the messages need both, one for lParam and the other for the virtual key.
struct KeyStep {
  SDL_Scancode sc;
  SDL_Keycode sym;
  bool down;
  Uint16 mod;
  bool repeat;
};

// lParam is kept as 32 bits so that the packed fields can be written as one hexadecimal number.
struct Expected {
  UINT message;
  WPARAM vk;
  DWORD lParam;
};

// One sequence of events and the complete list of key messages it must produce. For S, pressing
// gives 0x001F0001: count 1 and scan code 0x1F. Releasing adds bits 30 and 31, giving 0xC01F0001,
// and with Alt held also bit 29, giving 0xE01F0001.
struct KeyCase {
  const char* name;
  std::vector<KeyStep> steps;
  std::vector<Expected> messages;
};

// Num Lock is on unless a row says otherwise, so the keypad row can show what changes without it.
const Uint16 N = KMOD_NUM;

// lParam: repeat count 1, scan code in bits 16-23, extended bit 24, Alt (context) bit 29,
// previous state bit 30, transition bit 31.
TEST_F(Win32Input, KeyEventsBecomeKeyMessagesPackedAsOnWindows) {
  // The key in the Q position that types 'a' gives 'A' but keeps scan code 0x10. Ctrl together
  // with Alt turns system messages into plain ones, yet bit 29 stays set. Releasing Alt is still a
  // system message, but without bit 29. Keypad 8 without Num Lock becomes VK_UP with 0x00480001;
  // only the missing extended bit tells it from the arrow key's 0x01480001. Print Screen is tested
  // by its release alone.
  const std::vector<KeyCase> cases = {
      {"letter down and up",
       {{SDL_SCANCODE_S, 's', true, N, false}, {SDL_SCANCODE_S, 's', false, N, false}},
       {{WM_KEYDOWN, 'S', 0x001F0001}, {WM_KEYUP, 'S', 0xC01F0001}}},
      {"held letter repeats",
       {{SDL_SCANCODE_A, 'a', true, N, false}, {SDL_SCANCODE_A, 'a', true, N, true}},
       {{WM_KEYDOWN, 'A', 0x001E0001}, {WM_KEYDOWN, 'A', 0x401E0001}}},
      {"letters follow the layout", {{SDL_SCANCODE_Q, 'a', true, N, false}}, {{WM_KEYDOWN, 'A', 0x00100001}}},
      {"Alt+S is a system key",
       {{SDL_SCANCODE_LALT, SDLK_LALT, true, N, false},
        {SDL_SCANCODE_S, 's', true, N, false},
        {SDL_SCANCODE_S, 's', false, N, false},
        {SDL_SCANCODE_LALT, SDLK_LALT, false, N, false}},
       {{WM_SYSKEYDOWN, VK_MENU, 0x20380001},
        {WM_SYSKEYDOWN, 'S', 0x201F0001},
        {WM_SYSKEYUP, 'S', 0xE01F0001},
        {WM_SYSKEYUP, VK_MENU, 0xC0380001}}},
      {"Alt+F4",
       {{SDL_SCANCODE_LALT, SDLK_LALT, true, N, false}, {SDL_SCANCODE_F4, SDLK_F4, true, N, false}},
       {{WM_SYSKEYDOWN, VK_MENU, 0x20380001}, {WM_SYSKEYDOWN, VK_F4, 0x203E0001}}},
      {"F10 alone is a system key",
       {{SDL_SCANCODE_F10, SDLK_F10, true, N, false}, {SDL_SCANCODE_F10, SDLK_F10, false, N, false}},
       {{WM_SYSKEYDOWN, VK_F10, 0x00440001}, {WM_SYSKEYUP, VK_F10, 0xC0440001}}},
      {"F1 and F12",
       {{SDL_SCANCODE_F1, SDLK_F1, true, N, false}, {SDL_SCANCODE_F12, SDLK_F12, true, N, false}},
       {{WM_KEYDOWN, VK_F1, 0x003B0001}, {WM_KEYDOWN, VK_F12, 0x00580001}}},
      {"Ctrl+Alt types, it is no system key",
       {{SDL_SCANCODE_LCTRL, SDLK_LCTRL, true, N, false},
        {SDL_SCANCODE_LALT, SDLK_LALT, true, N, false},
        {SDL_SCANCODE_S, 's', true, N, false}},
       {{WM_KEYDOWN, VK_CONTROL, 0x001D0001}, {WM_KEYDOWN, VK_MENU, 0x20380001}, {WM_KEYDOWN, 'S', 0x201F0001}}},
      {"right Ctrl and right Alt are extended",
       {{SDL_SCANCODE_RCTRL, SDLK_RCTRL, true, N, false},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, false, N, false},
        {SDL_SCANCODE_RALT, SDLK_RALT, true, N, false}},
       {{WM_KEYDOWN, VK_CONTROL, 0x011D0001},
        {WM_KEYUP, VK_CONTROL, 0xC11D0001},
        {WM_SYSKEYDOWN, VK_MENU, 0x21380001}}},
      {"shifts are never extended",
       {{SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, N, false}, {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true, N, false}},
       {{WM_KEYDOWN, VK_SHIFT, 0x002A0001}, {WM_KEYDOWN, VK_SHIFT, 0x00360001}}},
      {"arrows and the navigation block are extended",
       {{SDL_SCANCODE_UP, SDLK_UP, true, N, false},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, true, N, false},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, true, N, false},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, true, N, false}},
       {{WM_KEYDOWN, VK_UP, 0x01480001},
        {WM_KEYDOWN, VK_LEFT, 0x014B0001},
        {WM_KEYDOWN, VK_DELETE, 0x01530001},
        {WM_KEYDOWN, VK_NEXT, 0x01510001}}},
      {"keypad Enter is the extended Enter",
       {{SDL_SCANCODE_RETURN, SDLK_RETURN, true, N, false}, {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, N, false}},
       {{WM_KEYDOWN, VK_RETURN, 0x001C0001}, {WM_KEYDOWN, VK_RETURN, 0x011C0001}}},
      {"keypad digits follow Num Lock",
       {{SDL_SCANCODE_KP_8, SDLK_KP_8, true, KMOD_NUM, false},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, true, KMOD_NONE, false},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, true, KMOD_NUM, false}},
       {{WM_KEYDOWN, VK_NUMPAD8, 0x00480001}, {WM_KEYDOWN, VK_UP, 0x00480001}, {WM_KEYDOWN, VK_DIVIDE, 0x01350001}}},
      {"Shift+Tab and Print Screen",
       {{SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, N, false},
        {SDL_SCANCODE_TAB, SDLK_TAB, true, N, false},
        {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, false, N, false}},
       {{WM_KEYDOWN, VK_SHIFT, 0x002A0001}, {WM_KEYDOWN, VK_TAB, 0x000F0001}, {WM_KEYUP, VK_SNAPSHOT, 0xC1370001}}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Some rows end with Alt, Ctrl or Shift still down. Without a reset they would alter the next
    // row's messages. The window is created afterwards because the reset starts the window system
    // afresh.
    win32::ResetWindowSystemForTesting();
    HWND hwnd = MakeWindow();
    for (const KeyStep& s : c.steps) Key(s.sc, s.sym, s.down, s.mod, s.repeat);
    std::vector<MSG> got = Drain(WM_KEYFIRST, WM_KEYLAST);
    // Must stop here on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(got.size(), c.messages.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].hwnd, hwnd);
      EXPECT_EQ(got[i].message, c.messages[i].message);
      EXPECT_EQ(got[i].wParam, c.messages[i].vk);
      // Cut to 32 bits, so that a release with bit 31 set compares equal however wide LPARAM is.
      EXPECT_EQ(static_cast<DWORD>(got[i].lParam), c.messages[i].lParam);
    }
  }
}

TEST_F(Win32Input, AltF4ClosesTheWindowUnlessTheProcedureTakesIt) {
  HWND hwnd = MakeWindow();
  Key(SDL_SCANCODE_LALT, SDLK_LALT, true);
  Key(SDL_SCANCODE_F4, SDLK_F4, true);
  // Pressing the keys only queues messages. The window closes when they are handled, so the check
  // has to follow this call.
  Drain();
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Win32Input, KeyStateFollowsTakenMessagesAsyncStateTheKeyboard) {
  HWND hwnd = MakeWindow();
  (void)hwnd;
  Key(SDL_SCANCODE_RCTRL, SDLK_RCTRL, true);
  // The top bit of the returned SHORT means "down", which makes the value negative.
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);  // not taken from the queue yet
  Drain();
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  // The general VK_CONTROL and the code for the right key are set together, while the left one
  // stays up.
  EXPECT_LT(GetKeyState(VK_RCONTROL), 0);
  EXPECT_GE(GetKeyState(VK_LCONTROL), 0);
  Key(SDL_SCANCODE_RCTRL, SDLK_RCTRL, false);
  Drain();
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0);

  Key(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, true, KMOD_CAPS);
  Drain();
  // The lowest bit holds the toggle state, separate from whether the key is held.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  // Codes outside 0 to 255 read as a key that is up.
  EXPECT_EQ(GetKeyState(-1), 0);
  EXPECT_EQ(GetAsyncKeyState(256), 0);
}

TEST_F(Win32Input, TextArrivesAsAnsiCharactersAndControlKeysAreTranslated) {
  HWND hwnd = MakeWindow();
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Nine UTF-8 bytes that form four characters. They must arrive as four WM_CHAR messages in the
  // Windows-1252 code page, where the euro is 0x80 and the last sign has no code and becomes '?'.
  std::strcpy(e.text.text, "s\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD");  // s, e-acute, euro, a CJK sign
  win32::InjectEvent(e);
  std::vector<MSG> got = Drain();
  std::vector<WPARAM> chars;
  for (const MSG& m : got) {
    if (m.message == WM_CHAR) chars.push_back(m.wParam);
  }
  EXPECT_EQ(chars, (std::vector<WPARAM>{'s', 0xE9, 0x80, '?'}));

  // Keys that type control characters: TranslateMessage posts them after the key.
  auto typed = [&](SDL_Scancode sc, SDL_Keycode sym) {
    Key(sc, sym, true);
    std::vector<WPARAM> out;
    MSG msg;
    // Runs until the queue is empty, so a WM_CHAR posted by TranslateMessage is picked up by a
    // later pass.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      if (msg.message == WM_CHAR) out.push_back(msg.wParam);
    }
    // Releases the key and empties the queue, so the next call starts without leftovers.
    Key(sc, sym, false);
    Drain();
    return out;
  };
  EXPECT_EQ(typed(SDL_SCANCODE_RETURN, SDLK_RETURN), std::vector<WPARAM>{13});
  EXPECT_EQ(typed(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), std::vector<WPARAM>{8});
  EXPECT_EQ(typed(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), std::vector<WPARAM>{27});
  EXPECT_TRUE(typed(SDL_SCANCODE_S, 's').empty());  // printable: comes as text input
  Key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
  // Takes the Ctrl message from the queue, so that Ctrl counts as held when S is translated.
  Drain();
  // Ctrl with a letter gives its place in the alphabet; S is the 19th.
  EXPECT_EQ(typed(SDL_SCANCODE_S, 's'), std::vector<WPARAM>{19});
  (void)hwnd;
}

// Two clicks with the same button. gap and dx separate the two presses, and secondMessage is what
// the second press must become.
struct ClickCase {
  const char* name;
  UINT classStyle;
  Uint8 secondButton;
  Uint32 gap;  // milliseconds between the presses
  int dx;      // pixels between the presses
  UINT secondMessage;
};

TEST_F(Win32Input, SecondPressWithinTimeAndDistanceIsADoubleClick) {
  // The limits are inclusive: 500 ms and 2 pixels still make a double click, 600 ms and 3 pixels
  // do not. The window class must also ask for double clicks with CS_DBLCLKS.
  const std::vector<ClickCase> cases = {
      {"200 ms apart", CS_DBLCLKS, SDL_BUTTON_LEFT, 200, 0, WM_LBUTTONDBLCLK},
      {"600 ms apart", CS_DBLCLKS, SDL_BUTTON_LEFT, 600, 0, WM_LBUTTONDOWN},
      {"at the double-click time", CS_DBLCLKS, SDL_BUTTON_LEFT, 500, 0, WM_LBUTTONDBLCLK},
      {"within the distance", CS_DBLCLKS, SDL_BUTTON_LEFT, 200, 2, WM_LBUTTONDBLCLK},
      {"too far apart", CS_DBLCLKS, SDL_BUTTON_LEFT, 200, 3, WM_LBUTTONDOWN},
      {"class without CS_DBLCLKS", 0, SDL_BUTTON_LEFT, 200, 0, WM_LBUTTONDOWN},
      {"right button", CS_DBLCLKS, SDL_BUTTON_RIGHT, 200, 0, WM_RBUTTONDBLCLK},
      {"middle button", CS_DBLCLKS, SDL_BUTTON_MIDDLE, 100, 0, WM_MBUTTONDBLCLK},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    win32::ResetWindowSystemForTesting();
    HWND hwnd = MakeWindow(c.classStyle);
    Button(hwnd, c.secondButton, true, 100, 50, 1000);
    Button(hwnd, c.secondButton, false, 100, 50, 1050);
    // The time runs from press to press, not from the release at 1050. With a gap of 500 the
    // presses are at 1000 and 1500.
    Button(hwnd, c.secondButton, true, 100 + c.dx, 50, 1000 + c.gap);
    Button(hwnd, c.secondButton, false, 100 + c.dx, 50, 1000 + c.gap + 50);
    std::vector<MSG> got = Drain(WM_LBUTTONDOWN, WM_MBUTTONDBLCLK);
    // Press, release, press, release: index 2 is the second press. The filter leaves mouse moves
    // out of the count.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2].message, c.secondMessage);
    EXPECT_EQ(got[2].lParam, MAKELPARAM(100 + c.dx, 50));
    // Messages carry the time of their event, not the time at which they were read.
    EXPECT_EQ(got[2].time - got[0].time, c.gap);
  }
}

TEST_F(Win32Input, ThirdQuickClickStartsANewPair) {
  HWND hwnd = MakeWindow();
  // Presses come at 1000, 1100, 1200 and 1300 ms. The third is close enough to the second, but
  // that one already completed a pair, so it counts as a first press again.
  for (int i = 0; i < 4; ++i) {
    Button(hwnd, SDL_BUTTON_LEFT, true, 10, 10, 1000 + i * 100);
    Button(hwnd, SDL_BUTTON_LEFT, false, 10, 10, 1000 + i * 100 + 20);
  }
  std::vector<UINT> downs;
  for (const MSG& m : Drain(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK)) {
    // Button-up lies between the two other messages in number, so the filter range lets it
    // through.
    if (m.message != WM_LBUTTONUP) downs.push_back(m.message);
  }
  EXPECT_EQ(downs, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
}

TEST_F(Win32Input, MouseMessagesCarryButtonStateAndClientCoordinates) {
  HWND hwnd = MakeWindow();
  Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
  Button(hwnd, SDL_BUTTON_LEFT, true, 30, 40, 10);
  Motion(hwnd, 31, 42);
  Button(hwnd, SDL_BUTTON_LEFT, false, 31, 42, 30);
  // Cleared before draining, so the first entry is what reading the first mouse message caused.
  Log().clear();
  std::vector<MSG> got = Drain(WM_MOUSEFIRST, WM_MOUSELAST);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
  EXPECT_EQ(got[0].lParam, MAKELPARAM(30, 40));
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(got[1].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
  EXPECT_EQ(got[2].message, static_cast<UINT>(WM_LBUTTONUP));
  // A release no longer lists its own button, while Shift is still held.
  EXPECT_EQ(got[2].wParam, static_cast<WPARAM>(MK_SHIFT));
  // The window chose the cursor before each uncaptured mouse message.
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_SETCURSOR));
  // WM_SETCURSOR carries the hit area in the low word and the mouse message that caused it in the
  // high word.
  EXPECT_EQ(LOWORD(Log()[0].lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(Log()[0].lParam), WM_LBUTTONDOWN);

  // Moves not yet read collapse into the newest.
  Motion(hwnd, 1, 1);
  Motion(hwnd, 2, 2);
  Motion(hwnd, 3, 3);
  got = Drain(WM_MOUSEMOVE, WM_MOUSEMOVE);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].lParam, MAKELPARAM(3, 3));
}

// The program's own pointer speed scales the desktop's moves over its window; the pointer is
// put where the scaled move ends, and that putting is no move of its own.
TEST_F(Win32Input, TheProgramsPointerSpeedScalesMovesOverItsWindow) {
  HWND hwnd = MakeWindow();  // 640 x 480
  // Start point, raw move and expected end. At speed 20 a move of 10, 4 grows by 3.5 to 35, 14 and
  // ends at 135, 114. Speed 5 turns 16, 8 into 6, 3; speed 1 turns 32 into 1; speed 10 changes
  // nothing. In the last row 630 + 35 and 470 + 35 pass the edge and are held at 639, 479, the
  // last pixel of the window.
  const struct {
    int speed;
    int startX, startY, dx, dy;
    int x, y;
  } cases[] = {{20, 100, 100, 10, 4, 135, 114},
               {5, 100, 100, 16, 8, 106, 103},
               {1, 100, 100, 32, 0, 101, 100},
               {10, 100, 100, 10, 4, 110, 104},
               {20, 630, 470, 10, 10, 639, 479}};
  for (const auto& c : cases) {
    ASSERT_TRUE(
        SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<LPVOID>(static_cast<intptr_t>(c.speed)), 0));
    // Leaving, moving to the start point and draining gives every row a known pointer position and
    // an empty queue.
    WindowEvent(hwnd, SDL_WINDOWEVENT_LEAVE);
    Motion(hwnd, c.startX, c.startY);
    Drain();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SdlId(hwnd);
    // The event reports the unscaled target, as the desktop would; xrel and yrel hold the same
    // step as a difference.
    e.motion.x = c.startX + c.dx;
    e.motion.y = c.startY + c.dy;
    e.motion.xrel = c.dx;
    e.motion.yrel = c.dy;
    win32::InjectEvent(e);
    std::vector<MSG> got = Drain(WM_MOUSEMOVE, WM_MOUSEMOVE);
    ASSERT_EQ(got.size(), 1u) << c.speed;
    EXPECT_EQ(got[0].lParam, MAKELPARAM(c.x, c.y)) << c.speed;
    EXPECT_TRUE(Drain(WM_MOUSEMOVE, WM_MOUSEMOVE).empty()) << "putting the pointer is no move, speed " << c.speed;
  }
  // Goes back to the speed that leaves moves unscaled, so later tests are not affected.
  SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<LPVOID>(static_cast<intptr_t>(10)), 0);
}

TEST_F(Win32Input, CapturedPointerOutsideTheWindowGivesNegativeCoordinates) {
  HWND hwnd = MakeWindow();
  // Lies to the right of the 640-pixel-wide first window, so a move over it is outside the window
  // that holds the capture.
  HWND other = CreateWindowExA(0, "Test", "Other", WS_POPUP, 700, 100, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(other, SW_SHOWNA);
  Drain();
  // SetCapture returns the previous holder, and there was none.
  EXPECT_EQ(SetCapture(hwnd), nullptr);
  EXPECT_EQ(GetCapture(), hwnd);
  Motion(other, 5, 10);  // screen (705, 110)
  Motion(hwnd, -20, -30);
  std::vector<MSG> got = Drain(WM_MOUSEMOVE, WM_MOUSEMOVE);
  ASSERT_EQ(got.size(), 1u);  // both went to the capture window, the second replaced the first
  EXPECT_EQ(got[0].hwnd, hwnd);
  // The coordinates are signed 16-bit halves. LOWORD alone reads -20 as 65516, so code that
  // handles captured moves needs GET_X_LPARAM.
  EXPECT_EQ(GET_X_LPARAM(got[0].lParam), -20);
  EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), -30);
  EXPECT_EQ(LOWORD(got[0].lParam), 0x10000 - 20);

  Motion(other, 5, 10);
  got = Drain(WM_MOUSEMOVE, WM_MOUSEMOVE);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].hwnd, hwnd);
  // The move over the other window is converted to the capture window's client area, which begins
  // at the screen's origin here: 700 + 5 and 100 + 10.
  EXPECT_EQ(got[0].lParam, MAKELPARAM(705, 110));

  Log().clear();
  EXPECT_TRUE(ReleaseCapture());
  // The message is in the log without a Drain, so it was sent directly and not queued.
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_CAPTURECHANGED));
  Motion(other, 5, 10);
  got = Drain(WM_MOUSEMOVE, WM_MOUSEMOVE);
  ASSERT_EQ(got.size(), 1u);
  // Without capture the window under the pointer gets the move again.
  EXPECT_EQ(got[0].hwnd, other);
}

TEST_F(Win32Input, WheelGoesToTheFocusWindowInScreenCoordinates) {
  HWND hwnd = MakeWindow();
  // Moved away from the corner, because at the origin screen and client coordinates would be equal
  // and a mix-up would go unnoticed.
  SetWindowPos(hwnd, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  // The wheel events below set no position; the messages must use the place of this last move.
  Motion(hwnd, 10, 20);
  struct {
    int y;
    SDL_MouseWheelDirection direction;
    SHORT delta;
  } cases[] = {{1, SDL_MOUSEWHEEL_NORMAL, 120}, {-2, SDL_MOUSEWHEEL_NORMAL, -240}, {1, SDL_MOUSEWHEEL_FLIPPED, -120}};
  for (const auto& c : cases) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SdlId(hwnd);
    e.wheel.y = c.y;
    e.wheel.preciseY = static_cast<float>(c.y);
    e.wheel.direction = c.direction;
    win32::InjectEvent(e);
    std::vector<MSG> got = Drain(WM_MOUSEWHEEL, WM_MOUSEWHEEL);
    ASSERT_EQ(got.size(), 1u);
    // One notch counts 120, so -2 gives -240. The flipped direction reverses the sign.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wParam), c.delta);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), origin.x + 10);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), origin.y + 20);
  }
}

TEST_F(Win32Input, CursorPositionAndClientConversionRoundTrip) {
  HWND hwnd = MakeWindow();
  SetWindowPos(hwnd, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  POINT p{0, 0};
  ClientToScreen(hwnd, &p);
  // The client area starts inside the frame, and vertically below the caption as well.
  EXPECT_EQ(p.x, outer.left + GetSystemMetrics(SM_CXDLGFRAME));
  EXPECT_EQ(p.y, outer.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME));
  ScreenToClient(hwnd, &p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);

  // Clears earlier messages, so the single move counted below must come from SetCursorPos.
  Drain();
  // p is back at 0, 0 after the round trip, so x is 303.
  ASSERT_TRUE(SetCursorPos(p.x + 200 + 103, 300));
  POINT c{};
  GetCursorPos(&c);
  EXPECT_EQ(c.x, 303);
  EXPECT_EQ(c.y, 300);
  std::vector<MSG> got = Drain(WM_MOUSEMOVE, WM_MOUSEMOVE);
  ASSERT_EQ(got.size(), 1u);  // the move is reported to the window under the pointer
  POINT local{303, 300};
  ScreenToClient(hwnd, &local);
  // The message holds client coordinates, so the screen position is converted before comparing.
  EXPECT_EQ(got[0].lParam, MAKELPARAM(local.x, local.y));
}

// ShowCursor returns the counter after the change. Starting from 0, two hides and two shows pass
// through -1, -2 and -1 back to 0, so calls have to be balanced.
TEST_F(Win32Input, CursorShowsWhileTheCounterIsNotNegative) {
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  ASSERT_NE(wait, nullptr);
  // A number that names no stock cursor gives null instead of a substitute.
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  // SetCursor returns the cursor it replaces, which shows that the arrow was the initial one.
  // Comparing handles works because loading the same stock cursor again gives the same handle.
  HCURSOR arrow = SetCursor(wait);
  EXPECT_EQ(arrow, LoadCursorA(nullptr, IDC_ARROW));
  // Null is a valid choice meaning no cursor, and GetCursor then returns null as well.
  EXPECT_EQ(SetCursor(nullptr), wait);
  EXPECT_EQ(GetCursor(), nullptr);
}

}  // namespace QM_FILE_LOCAL

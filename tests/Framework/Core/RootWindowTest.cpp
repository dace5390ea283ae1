/*
 * Feeds hand-made key messages and pointer positions to the input routers and checks who receives
 * them, in which coordinates, and whether the event counts as consumed. The fixture builds a fresh
 * root window for its tests and points the framework's input hook at a recorder playing the game;
 * the tests hang logging widgets under the root, so one event can be followed through both logs.
 * Key table, focus, capture and held buttons are global state, which is why the fixture resets
 * them around each test. The last test does without the fixture and checks creating and destroying
 * the root itself.
 */
#include "Framework/Core/RootWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/cWindow.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Window.h"

namespace QM_FILE_LOCAL {

// The game's handler as the routers see it.
struct RecordingHandler : cVorlInputHandler {
  // Holds one entry per callback in order of arrival. Tests compare the whole list, so an extra or
  // missing call fails just as a wrong one does.
  std::vector<std::string> calls;
  void Note(const char* what, int a, int b) {
    calls.push_back(std::string(what) + " " + std::to_string(a) + "," + std::to_string(b));
  }
  int16_t OnKey(int16_t code) override {
    Note("key", code, 0);
    return 0;
  }
  int16_t OnLeftDown(int16_t x, int16_t y) override {
    Note("ldown", x, y);
    return 0;
  }
  int16_t OnLeftUp(int16_t x, int16_t y) override {
    Note("lup", x, y);
    return 0;
  }
  int16_t OnRightDown(int16_t x, int16_t y) override {
    Note("rdown", x, y);
    return 0;
  }
  int16_t OnRightUp(int16_t x, int16_t y) override {
    Note("rup", x, y);
    return 0;
  }
  int16_t OnMouseMove(int16_t x, int16_t y) override {
    Note("move", x, y);
    return 0;
  }
  int16_t OnMouseWheel(int16_t x, int16_t y, int16_t delta) override {
    // Logs the delta alone, so a step of -1 reads "wheel -1,0" wherever the pointer was.
    Note("wheel", delta, 0);
    (void)x;
    (void)y;
    return 0;
  }
};

// Logs what it is sent and gives the same settable answer from each logged callback, so a test can
// switch it from letting events pass (0) to taking them (1). Right presses are not logged, as
// there is no override for them.
struct Widget : cWindow {
  Widget(int x, int y, int w, int h, int16_t answer = 0) : answer(answer) {
    SetPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
    SetSize(static_cast<int16_t>(w), static_cast<int16_t>(h));
    m_Input = true;
  }
  std::vector<std::string> calls;
  int16_t answer;
  int16_t Note(const char* what, int a, int b) {
    calls.push_back(std::string(what) + " " + std::to_string(a) + "," + std::to_string(b));
    return answer;
  }
  int16_t OnKey(int16_t code) override { return Note("key", code, 0); }
  int16_t OnLDown(int16_t x, int16_t y) override { return Note("ldown", x, y); }
  int16_t OnLUp(int16_t x, int16_t y) override { return Note("lup", x, y); }
  int16_t OnRUp(int16_t x, int16_t y) override { return Note("rup", x, y); }
  int16_t OnLDrag(int16_t x, int16_t y) override { return Note("ldrag", x, y); }
  int16_t OnMove(int16_t x, int16_t y) override { return Note("move", x, y); }
  // The bool becomes an int in the log: entering reads "hover 1,0", leaving "hover 0,0".
  int16_t OnHover(bool on) override { return Note("hover", on, 0); }
  bool WantsMove() override { return true; }
};

// Packs lParam as Windows does for key messages: repeat count 1 in the low word, scan code from
// bit 16, extended flag in bit 24. KeyParam(0x1D, true) gives 0x011D0001.
LPARAM KeyParam(int scan, bool extended) { return static_cast<LPARAM>(1 | (scan << 16) | (extended ? (1 << 24) : 0)); }

// The game's current input handler, as the game hands it in through the framework's hook.
cVorlInputHandler* g_handler = nullptr;
// Reads g_handler at each call, so once TearDown has cleared it a late call gets null and not the
// handler of a finished test.
cVorlInputHandler* CurrentHandler() { return g_handler; }

class RootWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A key left down by an earlier test would otherwise act as a held modifier in this one.
    ClearKeyStates();
    ASSERT_EQ(RootWindow::Create(), 0);
    g_handler = &handler;
    g_VorlGameHooks.inputHandler = &CurrentHandler;
  }
  void TearDown() override {
    // The hook and g_handler outlive the fixture while the handler is a member of it, so both are
    // reset before it goes.
    g_VorlGameHooks = VorlGameHooks();
    g_handler = nullptr;
    // Focus and capture may still point at widgets under the root, so they are dropped before the
    // tree is destroyed.
    InputState::SetFocus(nullptr);
    InputState::SetCapture(nullptr);
    // The modal and capture tests end on a left press without a release, so the held flags are
    // cleared by hand.
    InputState::s_LeftHeld = InputState::s_RightHeld = InputState::s_MiddleHeld = false;
    RootWindow::Destroy();
    ClearKeyStates();
  }
  // Leaves w to the root: tests delete a widget themselves only after RemoveChild. The widget
  // added last is the newest child and is asked first.
  Widget* Add(Widget* w) {
    RootWindow::Get()->AddChild(w);
    return w;
  }
  RecordingHandler handler;
};

// A plain S gives -1 as a key-down and its code only as WM_CHAR, so one keystroke is not reported
// twice. With Ctrl held the key-down itself carries the code, 483 from either Ctrl key.
TEST_F(RootWindowTest, KeyCombinationsGiveTheirCodes) {
  struct Case {
    int modifier;  // virtual key held first, 0 none
    bool modifierExtended;
    UINT message;
    int key;
    int16_t code;
  } cases[] = {
      {VK_CONTROL, false, WM_KEYDOWN, 'S', 483},
      {VK_CONTROL, true, WM_KEYDOWN, 'S', 483},
      {VK_MENU, false, WM_SYSKEYDOWN, VK_F4, 703},
      {VK_SHIFT, false, WM_KEYDOWN, VK_F1, 740},
      {VK_CONTROL, false, WM_KEYDOWN, VK_F1, 720},
      {VK_MENU, true, WM_SYSKEYDOWN, '7', 655},
      {0, false, WM_KEYDOWN, 'S', -1},
      {0, false, WM_KEYDOWN, VK_SPACE, -1},
      {VK_CONTROL, false, WM_KEYDOWN, VK_SPACE, -1},
      {0, false, WM_KEYDOWN, VK_F10, 319},
      {VK_SHIFT, false, WM_KEYDOWN, VK_TAB, 11},
      {VK_SHIFT, false, WM_SYSKEYDOWN, VK_TAB, 9},
      {0, false, WM_KEYDOWN, VK_LEFT, 302},
      {0, false, WM_KEYDOWN, VK_RETURN, 13},
      {0, false, WM_KEYDOWN, VK_NUMPAD7, 507},
      {0, false, WM_KEYDOWN, VK_SNAPSHOT, -1},
      {0, false, WM_SYSKEYDOWN, VK_SNAPSHOT, 322},
      {0, false, WM_KEYDOWN, 0xE9, -1},
  };
  for (const Case& c : cases) {
    ClearKeyStates();
    // The modifier is made known through the key table, by a message of its own whose result is
    // not checked. Its scan code is 0x1D even for Shift and Alt, so the cases vary the side
    // through the extended flag alone.
    if (c.modifier) TranslateKeyMessage(WM_KEYDOWN, c.modifier, KeyParam(0x1D, c.modifierExtended));
    EXPECT_EQ(TranslateKeyMessage(c.message, c.key, KeyParam(0, false)), c.code) << c.key << " with " << c.modifier;
  }
  // The extended flag marks the Enter key of the number pad, which has a code of its own, while
  // the main one gives 13.
  EXPECT_EQ(VirtualKeyToCode(VK_RETURN, true), 514);
  EXPECT_EQ(TranslateKeyMessage(WM_CHAR, 's', 0), 's');
  EXPECT_EQ(TranslateKeyMessage(WM_CHAR, 'S', 0), 'S');
  EXPECT_EQ(TranslateKeyMessage(WM_CHAR, 8, 0), -1);
  // Print Screen counts at WM_KEYUP when pressed alone and at WM_SYSKEYDOWN with Alt. The other
  // two messages give -1, so one press yields one code.
  EXPECT_EQ(TranslateKeyMessage(WM_KEYUP, VK_SNAPSHOT, 0), 322);
  EXPECT_EQ(TranslateKeyMessage(WM_SYSKEYUP, VK_SNAPSHOT, 0), -1);
  EXPECT_EQ(TranslateKeyMessage(WM_DEADCHAR, 'a', 0), -1);
}

// Windows sends the same virtual key for both sides. Shift is told apart by its scan code, 0x2A or
// 0x36, Ctrl and Alt by the extended flag.
TEST_F(RootWindowTest, KeyStateTableSeparatesLeftAndRightModifiers) {
  struct Case {
    int key, scan;
    bool extended;
    int code;
  } cases[] = {{VK_SHIFT, 0x2A, false, KEY_LSHIFT},  {VK_SHIFT, 0x36, false, KEY_RSHIFT},
               {VK_CONTROL, 0x1D, false, KEY_LCTRL}, {VK_CONTROL, 0x1D, true, KEY_RCTRL},
               {VK_MENU, 0x38, false, KEY_LALT},     {VK_MENU, 0x38, true, KEY_RALT}};
  for (const Case& c : cases) {
    ClearKeyStates();
    TranslateKeyMessage(WM_KEYDOWN, c.key, KeyParam(c.scan, c.extended));
    // Reads the whole range and not just the expected entry, so a press that marks a second
    // modifier in it fails.
    for (int code = KEY_LSHIFT; code <= KEY_RCTRL; ++code)
      EXPECT_EQ(g_KeyState[code], code == c.code ? 1 : 0) << c.key << " scan " << c.scan << " code " << code;
    EXPECT_TRUE(InputState::IsKeyDown(c.code));
    TranslateKeyMessage(WM_KEYUP, c.key, KeyParam(c.scan, c.extended));
    EXPECT_FALSE(InputState::IsKeyDown(c.code));
  }
  // While a widget has the keyboard focus the game sees no held keys.
  TranslateKeyMessage(WM_KEYDOWN, 'W', KeyParam(0x11, false));
  EXPECT_TRUE(InputState::IsKeyDown('W'));
  Widget* edit = Add(new Widget(0, 0, 10, 10));
  InputState::SetFocus(edit);
  EXPECT_FALSE(InputState::IsKeyDown('W'));
}

TEST_F(RootWindowTest, KeysGoToFocusThenNewestChildThenTheGame) {
  Widget* older = Add(new Widget(0, 0, 10, 10));
  Widget* newer = Add(new Widget(0, 0, 10, 10));
  // Both children answer 0, so the key visits newer, then older, then the game, and still counts
  // as not consumed.
  EXPECT_FALSE(RouteKey(27));
  EXPECT_EQ(newer->calls.size(), 1u);
  EXPECT_EQ(older->calls.size(), 1u);
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"key 27,0"}));

  newer->answer = 1;
  handler.calls.clear();
  EXPECT_TRUE(RouteKey(27));
  EXPECT_EQ(older->calls.size(), 1u) << "the newer child took it";
  EXPECT_TRUE(handler.calls.empty());

  Widget* focus = Add(new Widget(0, 0, 10, 10, 1));
  InputState::SetFocus(focus);
  EXPECT_TRUE(RouteKey('a'));
  // Still 2, one from each earlier key: the focused widget took this one before the children were
  // asked.
  EXPECT_EQ(newer->calls.size(), 2u);
}

TEST_F(RootWindowTest, PointerEventsGoToTheWidgetUnderThePointerInLocalCoordinates) {
  Widget* w = Add(new Widget(100, 50, 200, 100));
  EXPECT_TRUE(RouteLeftDown(110, 60)) << "a press on a widget is consumed whatever it answers";
  EXPECT_FALSE(RouteLeftUp(110, 60)) << "a release only when the widget says so";
  // The widget starts at 100,50, so the point 110,60 reaches it as 10,10.
  EXPECT_EQ(w->calls, (std::vector<std::string>{"ldown 10,10", "lup 10,10"}));
  EXPECT_TRUE(handler.calls.empty()) << "the release of a press a widget took is no click of the game's";

  // Off every widget the game gets the press, and its release even over a widget that lets it
  // pass.
  EXPECT_FALSE(RouteLeftDown(500, 500));
  // Same point and same widget answer as the first release, but this time the press went to the
  // game. The game therefore gets the release too, in root coordinates.
  EXPECT_FALSE(RouteLeftUp(110, 60));
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"ldown 500,500", "lup 110,60"}));

  // A right click over a widget reaches the game as right-up anyway; the wheel never does.
  handler.calls.clear();
  EXPECT_TRUE(RouteRightDown(110, 60));
  EXPECT_FALSE(RouteRightUp(110, 60));
  EXPECT_TRUE(RouteWheel(110, 60, 1));
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"rup 110,60"}));
  EXPECT_FALSE(RouteWheel(600, 600, -1));
  EXPECT_EQ(handler.calls.back(), "wheel -1,0");

  // A widget that goes at its press (a screen closed by a press beside its box) leaves the
  // release to nobody, however the pointer lies over the world then.
  handler.calls.clear();
  EXPECT_TRUE(RouteLeftDown(110, 60));
  // Taken out of the tree before the delete, so that destroying the root does not meet a dead
  // child.
  RootWindow::Get()->RemoveChild(w);
  delete w;
  EXPECT_FALSE(RouteLeftUp(110, 60));
  EXPECT_TRUE(handler.calls.empty());
}

// The older widget covers 10,10, but the search stops at the modal dialog, which starts at
// 400,400. The press therefore falls through to the game as if nothing lay there.
TEST_F(RootWindowTest, ModalChildHidesItsOlderSiblingsFromInput) {
  Widget* older = Add(new Widget(0, 0, 300, 300));
  Widget* dialog = Add(new Widget(400, 400, 100, 100));
  dialog->m_Modal = true;
  EXPECT_FALSE(InputState::IsPointerOverWidget(10, 10));
  EXPECT_FALSE(RouteLeftDown(10, 10));
  EXPECT_TRUE(older->calls.empty());
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"ldown 10,10"}));
  EXPECT_TRUE(InputState::IsPointerOverWidget(410, 410));
}

TEST_F(RootWindowTest, CaptureTakesDragsAndHoverFollowsThePointer) {
  Widget* a = Add(new Widget(0, 0, 100, 100));
  Widget* b = Add(new Widget(200, 0, 100, 100));
  RouteMove(10, 10);
  EXPECT_EQ(a->calls, (std::vector<std::string>{"move 10,10", "hover 1,0"}));
  RouteMove(210, 10);
  EXPECT_EQ(a->calls.back(), "hover 0,0");
  EXPECT_EQ(b->calls.back(), "hover 1,0");
  EXPECT_EQ(handler.calls.size(), 2u) << "the game sees every move first";

  a->calls.clear();
  b->calls.clear();
  InputState::SetCapture(a);
  // During a capture any point counts as over a widget, even this one, which neither a nor b
  // covers.
  EXPECT_TRUE(InputState::IsPointerOverWidget(900, 700));
  RouteLeftDown(250, 10);
  // The point lies inside b, yet a gets it. As a sits at 0,0, its local coordinates equal those of
  // the root.
  EXPECT_EQ(a->calls, (std::vector<std::string>{"ldown 250,10"}));
  // With the left button held since the press above, the move arrives as a drag, and the answer of
  // the capturing widget decides the result.
  EXPECT_FALSE(RouteMove(260, 20)) << "a drag nobody takes is not consumed";
  EXPECT_EQ(a->calls.back(), "ldrag 260,20");
  a->answer = 1;
  EXPECT_TRUE(RouteMove(270, 20));
  EXPECT_TRUE(b->calls.empty());
}

TEST_F(RootWindowTest, TimerTicksGoToTheNewestChildThatTakesThem) {
  struct Ticker : cWindow {
    int ticks = 0;
    int16_t answer = 0;
    int16_t OnTimer(uint32_t) override {
      ++ticks;
      return answer;
    }
  };
  Ticker* older = new Ticker;
  Ticker* newer = new Ticker;
  RootWindow::Get()->AddChild(older);
  RootWindow::Get()->AddChild(newer);
  // Both tickers answer 0 and both count this tick. At 150 the newer answers 1, so the older stays
  // at one.
  EXPECT_FALSE(RouteTimer(100));
  newer->answer = 1;
  EXPECT_TRUE(RouteTimer(150));
  EXPECT_EQ(newer->ticks, 2);
  EXPECT_EQ(older->ticks, 1);
}

TEST(RootWindowLifecycleTest, CreateOnceDestroyTakesTheTree) {
  ASSERT_EQ(RootWindow::Create(), 0);
  cWindow* root = RootWindow::Get();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->m_Width, 1024);
  EXPECT_EQ(root->m_Height, 768);
  EXPECT_TRUE(root->m_Input);
  // A second Create reports success and keeps the existing root, so pointers to it stay valid.
  EXPECT_EQ(RootWindow::Create(), 0);
  EXPECT_EQ(RootWindow::Get(), root);
  root->AddChild(new cWindow());
  RootWindow::Destroy();
  EXPECT_EQ(RootWindow::Get(), nullptr);
  // Without a root there is no tree to walk, and the routers must answer false instead of reaching
  // through a null pointer.
  EXPECT_FALSE(RouteMove(10, 10));
  EXPECT_FALSE(RouteKey(27));
}

}  // namespace QM_FILE_LOCAL

/*
 * Drives buttons, check boxes and radio buttons with pointer and key input, then checks their
 * state, the capture, sounds, events and drawing. Routed input uses screen coordinates and passes
 * from the root window to the widget, whose event ends in EventSink or in the click list of a
 * TestScreen. Other tests call the widget's handler directly to see its own return value.
 * EventSink, the draw log, the text queue and the input state outlive a single case, so loops
 * rebuild the fixture with TearDown and SetUp, or clear the logs, between passes.
 */
#include "Framework/Widgets/cButton.h"

#include "Framework/Widgets/cCheckBox.h"
#include "Framework/Widgets/cIconButton.h"
#include "Framework/Widgets/cRadioButton.h"
#include "Framework/Widgets/cTextButton.h"
#include "Framework/Widgets/ScreenWidgetTest.h"

namespace QM_FILE_LOCAL {

using namespace screen_test;

using ButtonTest = WidgetTest;

// Frame at (100, 100); the button at (10, 10) in it, 100 by 30: screen (110..209, 110..139).
struct PointerPath {
  const char* name;
  std::vector<std::pair<int, int>> moves;  // with the left button held
  std::pair<int, int> release;
  // Whether a click event and the release sound are expected; the two go together.
  bool clicks;
  // The state once the button is up: highlighted if the pointer is still over it, active if it is
  // elsewhere.
  int16_t stateAfter;
};

TEST_F(ButtonTest, PressDragAndReleaseClickOnlyWhenReleasedInside) {
  const PointerPath paths[] = {
      {"release inside", {}, {150, 120}, true, kButtonHighlight},
      {"drag out, release outside", {{300, 300}}, {300, 300}, false, kButtonActive},
      {"drag out and back in", {{300, 300}, {150, 125}}, {150, 125}, true, kButtonHighlight},
      {"drag just past the right edge", {{210, 120}}, {210, 120}, false, kButtonActive},
  };
  for (const PointerPath& path : paths) {
    // The button plays through pointers to these two, so they are declared ahead of it and outlast
    // the TearDown at the end of the pass. New ones in each pass also start their counts at zero.
    FakeSound press, release;
    cDialog* frame = OpenFrame(100, 100, 400, 300);
    cButton* button = new cButton(7, 10, 10, 100, 30, kNoGraphic, nullptr, nullptr, nullptr, &press, &release);
    frame->AddChild(button);

    // The press takes the capture at once, which is why later moves and the release reach the
    // button even at 300, 300.
    RouteLeftDown(120, 120);
    EXPECT_EQ(button->m_State, kButtonPressed) << path.name;
    EXPECT_EQ(InputState::GetCapture(), button) << path.name;
    EXPECT_EQ(press.plays, 1) << path.name;
    for (auto [x, y] : path.moves) {
      RouteMove(x, y);
      // The button is 100 wide from 110, so 209 is its last column and the move to 210 is already
      // outside.
      const bool inside = x >= 110 && x <= 209 && y >= 110 && y <= 139;
      // Dragging out shows the active look though the capture is kept, and coming back presses the
      // button again without a new press.
      EXPECT_EQ(button->m_State, inside ? kButtonPressed : kButtonActive) << path.name;
    }
    RouteLeftUp(path.release.first, path.release.second);

    EXPECT_EQ(EventSink::Count(kEventClick), path.clicks ? 1 : 0) << path.name;
    // The release sound belongs to the click: letting go outside is silent.
    EXPECT_EQ(release.plays, path.clicks ? 1 : 0) << path.name;
    EXPECT_EQ(button->m_State, path.stateAfter) << path.name;
    EXPECT_EQ(InputState::GetCapture(), nullptr) << path.name;
    if (path.clicks) {
      const WidgetEvent& e = EventSink::Events().back();
      EXPECT_EQ(e.source, 7);
      EXPECT_EQ(e.value, 0);
      // A click carries no pointer position; the coordinates checked here read -1.
      EXPECT_EQ(e.x, -1);
      EXPECT_EQ(e.y2, -1);
      EXPECT_EQ(e.extra, 0);
    }
    TearDown();  // a fresh root and screen for the next case
    SetUp();
  }
}

TEST_F(ButtonTest, SizeFallsBackToTheActiveGraphic) {
  FakeGraphic face("face", 120, 30);
  cButton sized(1, 5, 6, 0, 0, &face, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(sized.m_Width, 120);
  EXPECT_EQ(sized.m_Height, 30);
  EXPECT_EQ(sized.m_X, 5);
  EXPECT_EQ(sized.m_Y, 6);
  // With no size and no graphic to measure, both sides stay 0.
  cButton bare(1, 0, 0, 0, 0, kNoGraphic, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(bare.m_Width, 0);
  EXPECT_EQ(bare.m_Height, 0);
  // One missing side is enough to discard the other: the given width of 50 gives way to the
  // graphic's 120. A cDialog treats its two sides separately.
  cButton half(1, 0, 0, 50, 0, &face, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(half.m_Width, 120);
  EXPECT_TRUE(bare.m_Input && bare.m_Click);
  EXPECT_EQ(bare.m_HotKey, 0);
}

TEST_F(ButtonTest, HoverAndRightClickEvents) {
  cDialog* frame = OpenFrame(0, 0, 400, 300);
  cButton* button = new cButton(4, 10, 10, 100, 30, kNoGraphic, nullptr, nullptr, nullptr, nullptr, nullptr);
  frame->AddChild(button);

  RouteMove(20, 20);
  RouteMove(21, 20);  // every move over the button says so again
  EXPECT_EQ(button->m_State, kButtonHighlight);
  RouteMove(300, 200);
  EXPECT_EQ(button->m_State, kButtonActive);
  // Two moves over the button and one off it make three events; the last has value 0 for leaving.
  ASSERT_EQ(EventSink::Count(kEventHover), 3);
  EXPECT_EQ(EventSink::Events()[0].value, 1);
  EXPECT_EQ(EventSink::Events()[2].value, 0);

  // Grayed: no state change, no event, not handled.
  EventSink::Events().clear();
  button->m_State = kButtonGrayed;
  // A direct call, so the return value seen is the button's own; 0 means not handled.
  EXPECT_EQ(button->OnHover(true), 0);
  EXPECT_EQ(button->m_State, kButtonGrayed);
  EXPECT_TRUE(EventSink::Events().empty());

  button->m_State = kButtonActive;
  // The right press is reported as an event, yet the answer is 0, so the button does not claim it.
  EXPECT_EQ(button->OnRDown(3, 3), 0);
  ASSERT_EQ(EventSink::Count(kEventRightClick), 1);
  EXPECT_EQ(EventSink::Events().back().source, 4);
}

TEST_F(ButtonTest, GrayedButtonWithoutInputIsNotHit) {
  cDialog* frame = OpenFrame(0, 0, 400, 300);
  cButton* button = new cButton(4, 10, 10, 100, 30, kNoGraphic, nullptr, nullptr, nullptr, nullptr, nullptr);
  frame->AddChild(button);
  // Input and state are separate fields. Both are set here, and a press and release at a point
  // inside the button then leave it untouched.
  button->m_Input = false;
  button->m_State = kButtonGrayed;
  RouteLeftDown(20, 20);
  RouteLeftUp(20, 20);
  EXPECT_EQ(button->m_State, kButtonGrayed);
  EXPECT_EQ(EventSink::Count(kEventClick), 0);
}

// The hot key 'S' on a button of a screen, with or without a modal screen above it.
struct HotKeyCase {
  const char* name;
  int16_t key;
  // Opens a second, modal screen after the button's own.
  bool modalAbove;
  bool grayed;
  // What OnKey returns. 1 does not imply a click: under a modal screen the key is used up with no
  // effect.
  int16_t handled;
  // Expected clicks summed over both screens, and also the expected number of release sounds.
  int clicks;
};

TEST_F(ButtonTest, HotKeys) {
  const HotKeyCase cases[] = {
      {"own screen on top", 'S', false, false, 1, 1},
      {"another key", 'T', false, false, 0, 0},
      {"under a modal screen: swallowed", 'S', true, false, 1, 0},
      {"grayed: not taken", 'S', false, true, 0, 0},
  };
  for (const HotKeyCase& c : cases) {
    {
      // The inner block destroys both screens while the root window still exists. The sound is
      // declared first, so it is destroyed last and outlives the button that points to it.
      FakeSound release;
      TestScreen own(true), above(true);
      cButton* button = new cButton(9, 10, 10, 100, 30, kNoGraphic, nullptr, nullptr, nullptr, nullptr, &release);
      button->m_HotKey = 'S';
      own.AddWidget(button);
      own.Open(0, 0);
      if (c.modalAbove) above.Open(100, 100);
      if (c.grayed) {
        button->m_Input = false;
        button->m_State = kButtonGrayed;
      }
      // OnKey is called on the button and not through the router, so the check for a modal screen
      // above has to come from the button.
      EXPECT_EQ(button->OnKey(c.key), c.handled) << c.name;
      // Adding both lists also catches a click delivered to the wrong screen.
      EXPECT_EQ(own.clicks.size() + above.clicks.size(), static_cast<size_t>(c.clicks)) << c.name;
      EXPECT_EQ(release.plays, c.clicks) << c.name;
    }
    TearDown();  // a fresh root for the next case
    SetUp();
  }
}

TEST_F(ButtonTest, HotKeyUnderModalScreenIsConsumedByTheRouter) {
  TestScreen own(false), above(true);
  cCheckBox* box = new cCheckBox();
  box->m_HotKey = 'S';
  own.AddWidget(box);
  own.Open(0, 0);
  above.Open(100, 100);
  // The modal screen does not want the key; the key still goes no further and changes nothing.
  EXPECT_TRUE(RouteKey('S'));
  EXPECT_EQ(box->m_Value, 0);
  EXPECT_TRUE(own.clicks.empty() && above.clicks.empty());
  EXPECT_EQ(above.keys, std::vector<int16_t>{'S'});  // the modal frame offered it to its screen first
  EXPECT_TRUE(own.keys.empty());

  // A screen that is not modal lets the hot keys of the screen below it work.
  above.Close();
  TestScreen light(false);
  light.Open(100, 100);
  EXPECT_TRUE(RouteKey('S'));
  EXPECT_EQ(box->m_Value, 1);
  // The default-constructed check box reports itself with id 0.
  EXPECT_EQ(own.clicks, std::vector<int32_t>{0});
}

TEST_F(ButtonTest, CheckBoxTogglesBeforeItClicks) {
  TestScreen screen(true);
  cCheckBox* box = new cCheckBox(3, 10, 10, 120, 20, 16, "Sound", kNoFont, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr);
  box->m_HotKey = 'M';
  screen.AddWidget(box);
  screen.Open(0, 0);
  // The sink notes the watched widget's value as each click arrives, which shows whether the
  // toggle came before the event.
  EventSink::Watched() = box;

  // Setting the value from code sends no click: the two clicks counted at the end come from the
  // mouse and the hot key.
  box->SetValue(1);
  RouteLeftDown(15, 15);
  RouteLeftUp(15, 15);
  EXPECT_EQ(box->m_Value, 0);
  box->OnKey('M');
  EXPECT_EQ(box->m_Value, 1);
  // Released outside: no toggle, no click.
  RouteLeftDown(15, 15);
  RouteLeftUp(300, 200);
  EXPECT_EQ(box->m_Value, 1);
  // Starting from 1, the mouse click toggles to 0 and the key back to 1, and each handler already
  // sees the new value.
  EXPECT_EQ(EventSink::SeenValues(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(screen.clicks, (std::vector<int32_t>{3, 3}));
}

TEST_F(ButtonTest, RadioGroupStaysExclusive) {
  TestScreen screen(true);
  screen.Open(0, 0);
  cDialog* frame = screen.m_Frame;
  // The buttons become children of one frame, since setting one has to reach its siblings. Group 0
  // means no group.
  auto radio = [&](int16_t id, int16_t y, int16_t group) {
    cRadioButton* r = new cRadioButton(id, 10, y, 100, 20, 16, group, "r", kNoFont, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    frame->AddChild(r);
    return r;
  };
  cRadioButton* a = radio(1, 10, 2);
  cWindow* plain = new cWindow();  // not a radio button, but in group 2
  plain->m_Group = 2;
  // A value other than 0 or 1, so that clearing it can be seen.
  plain->m_Value = 5;
  frame->AddChild(plain);
  cRadioButton* b = radio(2, 40, 2);
  cRadioButton* c = radio(3, 70, 2);
  cRadioButton* loner = radio(4, 100, 0);
  loner->SetValue(1);
  a->SetValue(1);
  EventSink::Watched() = b;

  auto groupValues = [&] { return std::vector<int32_t>{a->m_Value, b->m_Value, c->m_Value, plain->m_Value}; };
  // The plain window went from 5 to 0: setting a radio button clears siblings by m_Group, whatever
  // their type. The loner in group 0 is not touched.
  EXPECT_EQ(groupValues(), (std::vector<int32_t>{1, 0, 0, 0}));

  RouteLeftDown(20, 45);
  RouteLeftUp(20, 45);
  EXPECT_EQ(groupValues(), (std::vector<int32_t>{0, 1, 0, 0}));
  EXPECT_EQ(loner->m_Value, 1);
  // One click event, sent when b was already set.
  EXPECT_EQ(EventSink::SeenValues(), std::vector<int32_t>{1});

  // Clicking the set one leaves it set.
  RouteLeftDown(20, 45);
  RouteLeftUp(20, 45);
  // A radio button does not toggle like a check box; a click sets it and nothing more.
  EXPECT_EQ(b->m_Value, 1);

  // The hot key sets too; a group-0 button changes nobody else.
  c->m_HotKey = 'C';
  EXPECT_EQ(c->OnKey('C'), 1);
  EXPECT_EQ(groupValues(), (std::vector<int32_t>{0, 0, 1, 0}));
  loner->SetValue(1);
  EXPECT_EQ(groupValues(), (std::vector<int32_t>{0, 0, 1, 0}));
  // Clearing the set button selects no other, so a group may have none set: the rule is at most
  // one, not exactly one.
  c->SetValue(0);
  EXPECT_EQ(c->m_Value, 0);
}

TEST_F(ButtonTest, DrawingFollowsTheState) {
  FakeGraphic active("active"), highlight("highlight"), pressed("pressed"), grayed("grayed"), icon("icon");
  TestFont font;
  cDialog* frame = OpenFrame(100, 50, 400, 300);
  cTextButton* text =
      new cTextButton(1, 10, 20, 80, 24, "OK", &font, &active, &highlight, &pressed, &grayed, nullptr, nullptr);
  frame->AddChild(text);

  // The caption is centred in the box 4 pixels below the button's top.
  const cFont& face = *font.m_Font;
  // The button's left edge is 100 + 10 = 110 on the screen and its middle 110 + 40 = 150; half the
  // text width is taken off that.
  const int captionX = 110 + 80 / 2 - face.GetTextWidth("OK") / 2;
  // The button's top is 50 + 20 = 70, and the caption's box starts 4 lower at 74. Its middle is 74
  // + 12 = 86, less half a line.
  const int captionY = 74 + 24 / 2 - face.GetLineHeight() / 2;
  // One row per state: the graphic drawn, the caption's y and its alpha. Pressing moves the
  // caption down a pixel and graying halves its alpha.
  const struct {
    int16_t state;
    const char* graphic;
    int captionY;
    uint8_t alpha;
  } looks[] = {
      {kButtonActive, "active", captionY, 255},
      {kButtonHighlight, "highlight", captionY, 255},
      {kButtonPressed, "pressed", captionY + 1, 255},
      {kButtonGrayed, "grayed", captionY, 128},
  };
  for (const auto& look : looks) {
    DrawLog().clear();
    // Empties the queue so that the single request found below comes from this state's draw.
    cFontSystem::GetInstance()->FlushText();
    text->m_State = look.state;
    text->Draw();
    ASSERT_EQ(DrawLog().size(), 1u);
    EXPECT_EQ(DrawLog()[0], (DrawCall{look.graphic, 110, 70, 0, 80, 24}));
    const std::vector<TextDrawRequest> queued = QueuedText();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_STREQ(queued[0].text, "OK");
    EXPECT_EQ(queued[0].x, captionX);
    EXPECT_EQ(queued[0].y, look.captionY);
    EXPECT_EQ(queued[0].alpha, look.alpha);
  }

  cIconButton* iconButton =
      new cIconButton(2, 0, 0, 40, 40, &icon, 4, 5, 32, 30, &active, nullptr, &pressed, nullptr, nullptr, nullptr);
  frame->AddChild(iconButton);
  DrawLog().clear();
  iconButton->m_State = kButtonPressed;
  iconButton->Draw();
  // The icon sits at 4, 5 in a button at the frame's corner 100, 50. Pressed, it moves a pixel
  // down, from 55 to 56, while the button's graphic stays put.
  EXPECT_EQ(DrawLog(), (std::vector<DrawCall>{{"pressed", 100, 50, 0, 40, 40}, {"icon", 104, 56, 0, 32, 30}}));
  DrawLog().clear();
  iconButton->m_State = kButtonHighlight;  // no highlight graphic: only the icon
  iconButton->Draw();
  EXPECT_EQ(DrawLog(), (std::vector<DrawCall>{{"icon", 104, 55, 0, 32, 30}}));

  FakeGraphic checked("checked");
  cCheckBox* box = new cCheckBox(3, 0, 100, 150, 20, 16, "Music", &font, &active, nullptr, nullptr, &grayed, &checked,
                                 nullptr, nullptr, nullptr, nullptr, nullptr);
  frame->AddChild(box);
  DrawLog().clear();
  cFontSystem::GetInstance()->FlushText();
  box->Draw();
  box->SetValue(1);
  box->m_State = kButtonGrayed;
  box->Draw();  // checked has no grayed graphic; the caption does not fade
  // The single entry is from the first draw, with the 16 pixel box width. The set and grayed box
  // has no graphic of its own and falls back neither to "checked" nor to "grayed".
  EXPECT_EQ(DrawLog(), (std::vector<DrawCall>{{"active", 100, 150, 0, 16, 20}}));
  // Left-aligned and vertically centred beside the box.
  const std::vector<TextDrawRequest> queued = QueuedText();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_STREQ(queued[1].text, "Music");
  // The frame's 100, the 16 pixels of the box and a gap of 4.
  EXPECT_EQ(queued[1].x, 100 + 16 + 4);
  EXPECT_EQ(queued[1].y, 150 + 20 / 2 - face.GetLineHeight() / 2);
  // This is the caption of the grayed draw at full alpha, where a text button would use 128.
  EXPECT_EQ(queued[1].alpha, 255);

  DrawLog().clear();
  // Draw checks the flag itself, so a direct call on a hidden widget draws nothing.
  text->m_Visible = false;
  text->Draw();
  EXPECT_TRUE(DrawLog().empty());
}

}  // namespace QM_FILE_LOCAL

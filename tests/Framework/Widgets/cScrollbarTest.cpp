/*
 * Runs the vertical and horizontal scrollbars and their common base through paging, thumb
 * placement, hit parts, mouse, wheel and key input, a linked list box and drawing. A test calls a
 * bar directly or routes input to one handed to Add. A press captures the pointer and picks a
 * part; timer ticks then step or page, and moves drag the thumb. Results are read from the bar's
 * fields and from the event and draw logs, which keep growing until cleared.
 */
#include "Framework/Widgets/cScrollbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Widgets/cHorizontalScrollbar.h"
#include "Framework/Widgets/cListBox.h"
#include "Framework/Widgets/cVerticalScrollbar.h"
#include "Framework/Widgets/WidgetTestSupport.h"

namespace QM_FILE_LOCAL {

using namespace widget_test;

// Draws() reports these names, which shows the picture used for each part. A bar receives the
// members' addresses, so the struct must live as long as the bar draws.
struct Pictures {
  Picture bg{"bg"}, thumb{"thumb"}, decActive{"dec"}, decPressed{"dec_pressed"}, decGrayed{"dec_grayed"},
      incActive{"inc"}, incPressed{"inc_pressed"}, incGrayed{"inc_grayed"};
};

// A vertical bar at (300, 100), 20 wide and 200 high, arrows and thumb of 20, range 0 to 160.
cVerticalScrollbar* MakeVertical(Pictures* p = nullptr, bool arrows = false, bool keys = false, int32_t page = -1) {
  // The track between the arrows runs from 120 to 280, and the thumb's start can travel 200 - 3 *
  // 20 = 140 pixels along it. The caller gets a raw pointer to hand to Add or to delete.
  if (p == nullptr)
    return new cVerticalScrollbar(5, 300, 100, 20, 200, 20, 0, 160, page, arrows, keys, keys,
                                  static_cast<cGraphicAsset*>(nullptr), nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
  return new cVerticalScrollbar(5, 300, 100, 20, 200, 20, 0, 160, page, arrows, keys, keys, &p->bg, &p->thumb,
                                &p->decActive, &p->decPressed, &p->decGrayed, &p->incActive, &p->incPressed,
                                &p->incGrayed);
}

// The same bar lying down at (100, 300), 200 wide and 20 high.
cHorizontalScrollbar* MakeHorizontal(Pictures* p = nullptr, bool arrows = false) {
  if (p == nullptr)
    return new cHorizontalScrollbar(6, 100, 300, 200, 20, 20, 0, 160, -1, arrows, false, false,
                                    static_cast<cGraphicAsset*>(nullptr), nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr);
  return new cHorizontalScrollbar(6, 100, 300, 200, 20, 20, 0, 160, -1, arrows, false, false, &p->bg, &p->thumb,
                                  &p->decActive, &p->decPressed, &p->decGrayed, &p->incActive, &p->incPressed,
                                  &p->incGrayed);
}

class ScrollbarTest : public WidgetTest {};

TEST_F(ScrollbarTest, PagesStepByTheGivenStepOrATenthOfTheRange) {
  cScrollbar bar;
  EXPECT_EQ(bar.m_Min, 0);
  EXPECT_EQ(bar.m_Max, 1);
  EXPECT_EQ(bar.m_Page, 1);

  // A step of 10 on 0 to 100: up to the end, clamped there, and back.
  bar.SetRange(0, 100, -1);
  // Comes after SetRange, because a hint of -1 makes SetRange store a page of its own.
  bar.SetPage(10);
  std::vector<int32_t> positions;
  for (int i = 0; i < 11; ++i) {
    bar.PageForward();
    positions.push_back(bar.m_Position);
  }
  EXPECT_EQ(positions, (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}));
  bar.PageBack();
  EXPECT_EQ(bar.m_Position, 90);

  struct Case {
    // A hint of -1 stores a tenth of the range, but at least 1: 100 / 10 = 10, while 5 / 10 would
    // be 0 and becomes 1. A hint of 3 leaves the -1 set beforehand, and PageForward then works out
    // the tenth itself, so it still lands on 10. In the last row the step counts from the minimum:
    // -50 + 10 = -40.
    int32_t min, max, hint;
    int32_t page;       // after SetRange
    int32_t firstPage;  // the position after one PageForward from the minimum
  } cases[] = {
      {0, 100, -1, 10, 10}, {0, 5, -1, 1, 1}, {0, 100, 3, -1, 10}, {0, 0, -1, 1, 1}, {-50, 50, -1, 10, -40},
  };
  for (const Case& c : cases) {
    cScrollbar b;
    b.SetPage(-1);
    b.SetRange(c.min, c.max, c.hint);
    EXPECT_EQ(b.m_Page, c.page) << c.min << ".." << c.max << " hint " << c.hint;
    b.SetValue(c.min);
    b.PageForward();
    EXPECT_EQ(b.m_Position, c.firstPage) << c.min << ".." << c.max;
  }
}

TEST_F(ScrollbarTest, RangeAndValueStayValid) {
  cScrollbar bar;
  bar.SetRange(0, 0, -1);
  EXPECT_EQ(bar.m_Max, 1);
  bar.SetRange(10, 3, -1);
  EXPECT_EQ(bar.m_Min, 10);
  EXPECT_EQ(bar.m_Max, 11);
  // Elsewhere a maximum not above the minimum becomes minimum + 1; here that sum would overflow,
  // so the two stay equal.
  bar.SetRange(INT32_MAX, INT32_MAX, -1);
  EXPECT_EQ(bar.m_Max, INT32_MAX);

  cVerticalScrollbar* v = Add(MakeVertical());
  v->SetValue(500);
  EXPECT_EQ(v->m_Position, 160);
  v->SetValue(-5);
  EXPECT_EQ(v->m_Position, 0);
  EXPECT_TRUE(Events().empty()) << "SetValue tells nobody";

  // A description with an empty range: the thumb stays at the start of the track.
  cVerticalScrollbar empty(1, 0, 0, 20, 200, 20, 7, 7, -1, false, false, false, static_cast<cGraphicAsset*>(nullptr),
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Unlike SetRange, the constructor keeps 7 to 7 as given, so the value is held at 7 and the
  // thumb at 0 + 20, just past the arrow.
  empty.SetValue(9);
  EXPECT_EQ(empty.m_Position, 7);
  EXPECT_EQ(empty.m_ThumbPos, 20);
  // These calls need only return: with max - min at 0, nothing may divide by the range.
  empty.StepForward();
  empty.OnLDown(10, 100);
  empty.OnLDrag(10, 150);
}

TEST_F(ScrollbarTest, ThumbSitsAlongTheTrackAndPartsAreHitByThickness) {
  cVerticalScrollbar* v = MakeVertical();
  EXPECT_EQ(v->m_ThumbPos, 120) << "at the start of the track, in the parent's coordinates";
  v->SetValue(160);
  // The thumb starts at 120 + value * 140 / 160, so 160 gives 260 and 80 gives 190.
  EXPECT_EQ(v->m_ThumbPos, 260);
  v->SetValue(80);
  EXPECT_EQ(v->m_ThumbPos, 190);

  cHorizontalScrollbar* h = MakeHorizontal();
  EXPECT_EQ(h->m_ThumbPos, 120);
  h->SetValue(80);
  EXPECT_EQ(h->m_ThumbPos, 190);

  // Thumb start 90: arrow 0-19, page back 20-89, thumb 90-109, page forward 110-179, arrow 180-199.
  struct Case {
    // Both coordinates count from the bar's own corner, unlike m_ThumbPos: 190 - 100 = 90. A part
    // owns its first pixel but not the one after its end, and a point off the bar on either axis
    // gives -1.
    int16_t along, across, part;
  } cases[] = {
      {0, 10, 0},   {19, 10, 0}, {20, 10, 1},  {89, 10, 1},   {90, 10, 2},  {109, 10, 2}, {110, 10, 3}, {179, 10, 3},
      {180, 10, 4}, {199, 0, 4}, {199, 19, 4}, {200, 10, -1}, {-1, 10, -1}, {50, -1, -1}, {50, 20, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(v->HitPart(c.across, c.along), c.part) << "vertical at " << c.along;
    EXPECT_EQ(h->HitPart(c.along, c.across), c.part) << "horizontal at " << c.along;
  }
  cScrollbar base;
  EXPECT_EQ(base.HitPart(0, 0), -1);
  delete v;
  delete h;
}

TEST_F(ScrollbarTest, HoldingAnArrowRepeatsPerTickWhileThePointerStaysOnIt) {
  cVerticalScrollbar* v = Add(MakeVertical());
  RouteLeftDown(310, 290);  // the increase arrow
  EXPECT_EQ(InputState::GetCapture(), v);
  EXPECT_EQ(v->m_Position, 0) << "nothing moves before the first tick";
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(RouteTimer(0));
  EXPECT_EQ(v->m_Position, 4);
  EXPECT_EQ(EventList(), (std::vector<std::string>{"8:1", "8:2", "8:3", "8:4"}));
  const WidgetEvent& e = Events()[0];
  EXPECT_EQ(e.source, 5);
  EXPECT_EQ(e.x, -1);
  EXPECT_EQ(e.extra, 0);

  // The held part stays the arrow, so ticks over the track neither step nor page. Coming back to
  // the arrow resumes the stepping without a new press.
  RouteMove(310, 250);  // onto the track, still held
  RouteTimer(0);
  RouteTimer(0);
  EXPECT_EQ(v->m_Position, 4);
  RouteMove(310, 295);
  RouteTimer(0);
  EXPECT_EQ(v->m_Position, 5);

  EXPECT_TRUE(RouteLeftUp(310, 295)) << "the capturing bar takes the release";
  EXPECT_EQ(InputState::GetCapture(), nullptr);
  RouteTimer(0);
  EXPECT_EQ(v->m_Position, 5);
  EXPECT_EQ(v->OnLUp(0, 0), 0) << "a release without the capture is not handled";

  // The track pages, the decrease arrow steps back; the thumb does nothing on a tick.
  RouteLeftDown(310, 250);
  // One tick on the track pages by a tenth of the range, 160 / 10 = 16, so 5 becomes 21.
  RouteTimer(0);
  RouteLeftUp(310, 250);
  EXPECT_EQ(v->m_Position, 21);
  RouteLeftDown(310, 105);
  RouteTimer(0);
  RouteLeftUp(310, 105);
  EXPECT_EQ(v->m_Position, 20);
  // Taken from the bar, as 120 + 20 * 140 / 160 = 137.5 is not a whole pixel.
  const int16_t thumbY = static_cast<int16_t>(v->m_ThumbPos + 5);
  RouteLeftDown(310, thumbY);
  RouteTimer(0);
  RouteLeftUp(310, thumbY);
  EXPECT_EQ(v->m_Position, 20);
}

TEST_F(ScrollbarTest, DraggingTheThumbMovesByTheRangeOverTheTrack) {
  cVerticalScrollbar* v = Add(MakeVertical());
  v->SetValue(80);
  RouteLeftDown(310, 195);  // thumb at 190
  // The scale is the range over the track between the arrows, 160 / 160 = 1 per pixel, not over
  // the 140 pixels the thumb travels. Moving 16 pixels therefore adds 16 to 80.
  RouteMove(310, 211);
  EXPECT_EQ(v->m_Position, 96);
  RouteMove(318, 211);
  EXPECT_EQ(v->m_Position, 96) << "only the long axis counts";
  EXPECT_EQ(EventList(), (std::vector<std::string>{"8:96", "8:96"})) << "every drag move notifies";
  RouteMove(310, 700);
  EXPECT_EQ(v->m_Position, 160);
  // The position follows from the distance to the press, not to the last move, so the overshoot to
  // 700 leaves no error behind.
  RouteMove(310, 195);
  EXPECT_EQ(v->m_Position, 80);
  RouteLeftUp(310, 195);

  cHorizontalScrollbar* h = Add(MakeHorizontal());
  RouteLeftDown(125, 310);  // thumb at 120
  // The y of 330 is below the bar, which ends at 320, yet the drag goes on.
  RouteMove(141, 330);
  EXPECT_EQ(h->m_Position, 16);
  RouteLeftUp(141, 330);

  // A press on the track does not drag.
  Events().clear();
  RouteLeftDown(250, 310);
  RouteMove(280, 310);
  EXPECT_EQ(h->m_Position, 16);
  EXPECT_TRUE(Events().empty());
}

TEST_F(ScrollbarTest, WheelStepsOncePerTurn) {
  cVerticalScrollbar* v = Add(MakeVertical());
  EXPECT_EQ(v->OnWheel(0, 0, 120), 1);
  EXPECT_EQ(v->m_Position, 1);
  EXPECT_EQ(v->OnWheel(0, 0, -120), 1);
  // The bar is already at 0, but the turn still counts as handled and sends 8:0 again.
  EXPECT_EQ(v->OnWheel(0, 0, -120), 1);
  EXPECT_EQ(v->m_Position, 0);
  EXPECT_EQ(v->OnWheel(0, 0, 0), 0);
  EXPECT_EQ(EventList(), (std::vector<std::string>{"8:1", "8:0", "8:0"}));
}

TEST_F(ScrollbarTest, KeysActOnlyWithTheirFlags) {
  struct Case {
    // The keys column sets both the second and the third flag. Arrow keys work only along the
    // bar's own axis, so a vertical bar leaves Right unhandled.
    bool vertical, arrows, keys;
    int16_t code;
    int16_t handled;
    int32_t position;  // from 50, page step 10
  } cases[] = {
      {true, false, false, KEY_DOWN, 0, 50},    {true, true, false, KEY_DOWN, 1, 51},
      {true, true, false, KEY_UP, 1, 49},       {true, true, false, KEY_RIGHT, 0, 50},
      {false, true, false, KEY_RIGHT, 1, 51},   {false, true, false, KEY_LEFT, 1, 49},
      {false, true, false, KEY_DOWN, 0, 50},    {true, false, false, KEY_PAGEDOWN, 0, 50},
      {true, false, true, KEY_PAGEDOWN, 1, 60}, {true, false, true, KEY_PAGEUP, 1, 40},
      {true, false, false, KEY_HOME, 0, 50},    {true, false, true, KEY_HOME, 1, 0},
      {true, false, true, KEY_END, 1, 160},     {true, true, true, 'A', 0, 50},
  };
  for (const Case& c : cases) {
    cScrollbar* bar = c.vertical ? static_cast<cScrollbar*>(MakeVertical()) : MakeHorizontal();
    bar->SetKeyFlags(c.arrows, c.keys, c.keys);
    // Without this the page would be a tenth of 160, which is 16, and not the 10 the table counts
    // with.
    bar->SetPage(10);
    bar->SetValue(50);
    Events().clear();
    EXPECT_EQ(bar->OnKey(c.code), c.handled) << (c.vertical ? "vertical " : "horizontal ") << c.code;
    EXPECT_EQ(bar->m_Position, c.position) << c.code;
    EXPECT_EQ(Events().size(), 0u) << "a bar outside any window has nobody to tell";
    delete bar;
  }

  // Home and End move the thumb and notify.
  cVerticalScrollbar* v = Add(MakeVertical(nullptr, false, true));
  v->OnKey(KEY_END);
  EXPECT_EQ(v->m_ThumbPos, 260);
  EXPECT_EQ(EventList(), (std::vector<std::string>{"8:160"}));
}

TEST_F(ScrollbarTest, OwnerListFollowsTheBar) {
  cListBox* list = Add(new cListBox(1, 0, 0, 200, 90, 5, 20, static_cast<cAssetFont*>(nullptr), nullptr, nullptr));
  for (int i = 0; i < 20; ++i) list->AddLine("x");
  cVerticalScrollbar* v = Add(MakeVertical(nullptr, false, true));
  // The 20 lines are already in the list, and the bar takes the list's last top line, 16, as its
  // maximum.
  v->SetOwnerList(list);
  EXPECT_EQ(v->m_Max, 16);
  v->OnKey(KEY_END);
  EXPECT_EQ(list->m_TopLine, 16);
  v->OnKey(KEY_PAGEUP);  // a tenth of 16 rounds down to 1
  EXPECT_EQ(list->m_TopLine, 15);
  EXPECT_EQ(EventList(), (std::vector<std::string>{"8:16", "8:15"}));
}

TEST_F(ScrollbarTest, DrawingShowsArrowsByStateAndTheThumbOnlyWhenUsable) {
  Pictures p;
  cVerticalScrollbar* v = Add(MakeVertical(&p));
  // At position 0 the decrease arrow is grayed, as there is nothing before it. The thumb comes
  // last, over the background.
  v->Draw();
  EXPECT_EQ(Draws(), (std::vector<std::string>{"bg 300,120 20x160", "dec_grayed 300,100 20x20", "inc 300,280 20x20",
                                               "thumb 300,120 20x20"}));

  Draws().clear();
  v->SetValue(160);
  v->m_PressedPart = 0;
  v->Draw();
  EXPECT_EQ(Draws(), (std::vector<std::string>{"bg 300,120 20x160", "dec_pressed 300,100 20x20",
                                               "inc_grayed 300,280 20x20", "thumb 300,260 20x20"}));

  // Disabled: grayed arrows and no thumb, yet a pressed arrow still shows pressed on the vertical bar.
  Draws().clear();
  v->m_Input = false;
  // The bar is still at 160, so here the pressed picture wins over both the end of the range and
  // m_Input.
  v->m_PressedPart = 4;
  v->Draw();
  EXPECT_EQ(Draws(),
            (std::vector<std::string>{"bg 300,120 20x160", "dec_grayed 300,100 20x20", "inc_pressed 300,280 20x20"}));

  Draws().clear();
  v->m_Input = true;
  // With this state the thumb is left out although m_Input is set, and the arrows look as usual.
  v->m_State = 3;
  v->m_PressedPart = -1;
  v->SetValue(80);
  v->Draw();
  EXPECT_EQ(Draws(), (std::vector<std::string>{"bg 300,120 20x160", "dec 300,100 20x20", "inc 300,280 20x20"}));

  Draws().clear();
  cHorizontalScrollbar* h = Add(MakeHorizontal(&p));
  h->SetValue(80);
  h->Draw();
  EXPECT_EQ(Draws(), (std::vector<std::string>{"bg 120,300 160x20", "dec 100,300 20x20", "inc 280,300 20x20",
                                               "thumb 190,300 20x20"}));
  Draws().clear();
  h->m_Input = false;
  // On the horizontal bar m_Input outranks the pressed part, so the arrow is grayed.
  h->m_PressedPart = 4;
  h->Draw();
  EXPECT_EQ(Draws(),
            (std::vector<std::string>{"bg 120,300 160x20", "dec_grayed 100,300 20x20", "inc_grayed 280,300 20x20"}));

  Draws().clear();
  // A null background stops the whole draw, arrows included, though their pictures are still set.
  h->m_Background = nullptr;
  h->Draw();
  v->m_Visible = false;
  v->Draw();
  EXPECT_TRUE(Draws().empty()) << "no background or hidden: nothing at all";
}

}  // namespace QM_FILE_LOCAL

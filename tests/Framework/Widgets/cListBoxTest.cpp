/*
 * These tests cover a list box that stores lines of fixed width, shows a page of them from
 * m_TopLine on, and tracks one selected line. Presses, drags and timer ticks change the selection
 * and scroll the page, and changes are reported as events unless the caller turns that off. An
 * attached scrollbar is kept in step in both directions: the list sets its range and position, and
 * its scroll events move the list. Most tests compare the recorded events, the top line and the
 * selection after each step.
 */
#include "Framework/Widgets/cListBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Framework/Widgets/cUserDrawListBox.h"
#include "Framework/Widgets/cVerticalScrollbar.h"
#include "Framework/Widgets/WidgetTestSupport.h"

namespace QM_FILE_LOCAL {

using namespace widget_test;

// Four lines of 20 pixels fit in 90 pixels with an edge of 5; the box sits at (100, 100).
cListBox* MakeList(int lines) {
  // Taking the edge off at top and bottom gives (90 - 2 * 5) / 20 = 4 rows. The first argument, 7,
  // is the widget id that events carry as their source.
  cListBox* list = new cListBox(7, 100, 100, 200, 90, 5, 20, static_cast<cAssetFont*>(nullptr), nullptr, nullptr);
  for (int i = 0; i < lines; ++i) list->AddLine(("line " + std::to_string(i)).c_str());
  return list;
}

// Absolute screen y of the middle of a shown row.
int RowY(int row) { return 100 + 5 + row * 20 + 10; }

class ListBoxTest : public WidgetTest {};

TEST_F(ListBoxTest, LinesAreKeptUpToCapacityAndCutToTheLineWidth) {
  cListBox list;
  EXPECT_EQ(list.m_Capacity, 256);
  EXPECT_EQ(list.m_LineWidth, 64);
  // The 44 lines past the capacity are dropped without disturbing the 256 already stored.
  for (int i = 0; i < 300; ++i) list.AddLine("x");
  EXPECT_EQ(list.GetLineCount(), 256);

  list.Clear();
  EXPECT_EQ(list.GetLineCount(), 0);
  const std::string hundred(100, 'a');
  list.AddLine(hundred.c_str());
  // A line width of 64 includes the terminating zero, so 63 of the 100 characters survive.
  EXPECT_EQ(std::string(list.LineText(0)), hundred.substr(0, 63));
  // A null text adds no line, not even an empty one.
  list.AddLine(nullptr);
  EXPECT_EQ(list.GetLineCount(), 1);

  list.AddLine("second");
  EXPECT_EQ(list.FindLine("second"), 1);
  EXPECT_EQ(list.FindLine("Second"), -1) << "lines are found case-sensitively";
  EXPECT_EQ(list.FindLine(nullptr), -1);
}

TEST_F(ListBoxTest, SetLineTextWritesOnlyLinesThatExist) {
  cListBox* list = MakeList(3);
  EXPECT_TRUE(list->SetLineText(1, "changed"));
  EXPECT_STREQ(list->LineText(1), "changed");
  const std::string long_text(80, 'b');
  EXPECT_TRUE(list->SetLineText(2, long_text.c_str()));
  EXPECT_EQ(std::strlen(list->LineText(2)), 63u);

  // Indexes that name no line are refused and nothing past the block is written.
  for (int16_t bad : {int16_t(-1), int16_t(-300), int16_t(3), int16_t(255), int16_t(256), int16_t(32767)}) {
    EXPECT_FALSE(list->SetLineText(bad, "bad")) << bad;
  }
  EXPECT_FALSE(list->SetLineText(0, nullptr));
  EXPECT_EQ(list->GetLineCount(), 3);
  EXPECT_STREQ(list->LineText(0), "line 0");
  EXPECT_EQ(list->FindLine("bad"), -1);
  delete list;
}

TEST_F(ListBoxTest, RemovingALineMovesTheLaterLinesUpAndKeepsTheSelectionIndex) {
  cListBox* list = MakeList(5);
  list->SetSelection(2, false, false);
  list->RemoveLine(2);
  EXPECT_EQ(list->GetLineCount(), 4);
  EXPECT_STREQ(list->LineText(2), "line 3");
  EXPECT_EQ(list->GetSelection(), 2) << "the selection now names the following line";

  list->RemoveLineByText("line 0");
  EXPECT_STREQ(list->LineText(0), "line 1");
  list->RemoveLineByText("absent");
  for (int16_t bad : {int16_t(-1), int16_t(-32768), int16_t(3), int16_t(4000)}) list->RemoveLine(bad);
  EXPECT_EQ(list->GetLineCount(), 3);
  EXPECT_STREQ(list->LineText(2), "line 4");
  delete list;
}

TEST_F(ListBoxTest, ScrollToKeepsTheLastPageFullAndTheTopLineNonNegative) {
  struct Case {
    int lines;
    int16_t target;
    int16_t top;
  } cases[] = {
      {10, 8, 6}, {10, -3, 0}, {10, 2, 2}, {10, 6, 6}, {10, 9, 6}, {3, 0, 0}, {3, 2, 0}, {3, -1, 0}, {0, 5, 0},
  };
  for (const Case& c : cases) {
    cListBox* list = MakeList(c.lines);
    ASSERT_EQ(list->m_VisibleLines, 4);
    list->ScrollTo(c.target);
    EXPECT_EQ(list->m_TopLine, c.top) << c.lines << " lines, ScrollTo " << c.target;
    delete list;
  }

  cListBox* list = MakeList(10);
  list->EnsureVisible(3);
  EXPECT_EQ(list->m_TopLine, 0) << "a shown line does not scroll";
  list->EnsureVisible(5);
  EXPECT_EQ(list->m_TopLine, 5);
  delete list;
}

TEST_F(ListBoxTest, SelectionSendsOneEventPerChangeAndRefusesLinesThatDoNotExist) {
  cListBox* list = Add(MakeList(10));
  // The second argument scrolls the line into view and the third sends the event. Repeating the
  // call succeeds but sends nothing, as the selection did not change.
  EXPECT_TRUE(list->SetSelection(5, true, true));
  EXPECT_TRUE(list->SetSelection(5, true, true));
  ASSERT_EQ(EventList(), (std::vector<std::string>{"7:5"}));
  const WidgetEvent& e = Events()[0];
  // This 7 is the widget id from MakeList(), while the 7 in "7:5" is the event type; they only
  // happen to be equal.
  EXPECT_EQ(e.source, 7);
  EXPECT_EQ(e.x, -1);
  EXPECT_EQ(e.y2, -1);
  EXPECT_EQ(e.extra, 0);
  EXPECT_EQ(list->m_TopLine, 5) << "ensureVisible scrolls the line to the top";

  EXPECT_TRUE(list->SetSelection(1, false, false));
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_EQ(list->m_TopLine, 5);
  EXPECT_EQ(Events().size(), 1u) << "no event without notify";

  // -1 is missing here because it is valid: it clears the selection, and further down it sends an
  // event with the value -1.
  for (int16_t bad : {int16_t(-2), int16_t(10), int16_t(256), int16_t(-32768)}) {
    EXPECT_FALSE(list->SetSelection(bad, true, true)) << bad;
    EXPECT_EQ(list->GetSelection(), 1);
  }
  EXPECT_EQ(Events().size(), 1u);
  EXPECT_TRUE(list->SetSelection(-1, false, true));
  EXPECT_EQ(EventList().back(), "7:-1");
}

TEST_F(ListBoxTest, AttachedScrollbarMirrorsTheLinesAndScrollsTheList) {
  cListBox* list = Add(MakeList(3));
  cVerticalScrollbar* bar = Add(new cVerticalScrollbar(9, 300, 100, 20, 90, 20, 0, 1, -1, false, false, false,
                                                       static_cast<cGraphicAsset*>(nullptr), nullptr, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr, nullptr));
  // Attaching sets the link on the list's side too and at once adjusts the bar to the lines
  // already there.
  bar->SetOwnerList(list);
  EXPECT_EQ(list->m_Scrollbar, bar);
  EXPECT_FALSE(bar->m_Input) << "3 lines fit in 4 rows";

  // A fourth line still fits the page; the fifth gives something to scroll, so the bar takes input
  // with a maximum of 5 - 4 = 1.
  list->AddLine("line 3");
  list->AddLine("line 4");
  EXPECT_TRUE(bar->m_Input);
  EXPECT_EQ(bar->m_Min, 0);
  EXPECT_EQ(bar->m_Max, 1);
  EXPECT_EQ(bar->m_Page, -1) << "the list's page hint does not set the step";

  for (int i = 5; i < 10; ++i) list->AddLine("more");
  list->ScrollTo(4);
  EXPECT_EQ(bar->m_Position, 4);
  // Here the bar leads: its step from 4 to 5 goes out as an event of type 8 and moves the list's
  // top line along.
  bar->StepForward();
  EXPECT_EQ(list->m_TopLine, 5);
  EXPECT_EQ(EventList().back(), "8:5");

  // A scroll event sent through the list scrolls it and goes no further.
  WidgetEvent scroll;
  // Type 8, source 9 (the bar's id) and value 1, the position to scroll to. The list uses it up,
  // so the event log must not grow.
  scroll.Set(8, 9, 1, -1, -1, -1, -1, 0);
  const size_t before = Events().size();
  EXPECT_TRUE(list->SendEvent(&scroll));
  EXPECT_EQ(list->m_TopLine, 1);
  EXPECT_EQ(bar->m_Position, 1);
  EXPECT_EQ(Events().size(), before);

  list->Clear();
  EXPECT_FALSE(bar->m_Input);
}

TEST_F(ListBoxTest, PressSelectsTheLineUnderThePointerOnly) {
  cListBox* list = Add(MakeList(3));
  RouteLeftDown(150, RowY(1));
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_EQ(InputState::GetCapture(), list);
  EXPECT_EQ(list->m_State, 2);
  RouteLeftUp(150, RowY(1));
  EXPECT_EQ(InputState::GetCapture(), nullptr);
  EXPECT_EQ(list->m_State, 0);

  // Below the last line and in the top edge nothing is selected.
  RouteLeftDown(150, RowY(3));
  RouteLeftUp(150, RowY(3));
  RouteLeftDown(150, 102);
  RouteLeftUp(150, 102);
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_EQ(EventList(), (std::vector<std::string>{"7:1"}));
}

TEST_F(ListBoxTest, DoubleClickReportsTheSelectedLine) {
  cListBox* list = Add(MakeList(3));
  RouteLeftDouble(150, RowY(0));
  EXPECT_TRUE(Events().empty()) << "nothing selected yet";
  list->SetSelection(2, false, false);
  // With three lines, row 3 is empty, so a double click there reports nothing although a line is
  // selected.
  RouteLeftDouble(150, RowY(3));
  EXPECT_TRUE(Events().empty()) << "below the shown lines";
  RouteLeftDouble(150, RowY(0));
  EXPECT_EQ(EventList(), (std::vector<std::string>{"9:2"}));
}

TEST_F(ListBoxTest, DraggingBelowScrollsAndSelectsOneLinePerTickUpToTheLastLine) {
  cListBox* list = Add(MakeList(10));
  RouteLeftDown(150, RowY(1));
  ASSERT_EQ(list->GetSelection(), 1);
  RouteMove(150, 300);  // below the box, button held
  EXPECT_EQ(list->m_DragBelow, 1);

  struct Tick {
    int16_t top, selection;
  } ticks[] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {6, 8}, {6, 9}, {6, 9}, {6, 9}};
  for (const Tick& t : ticks) {
    EXPECT_FALSE(RouteTimer(0)) << "the tick goes on to the other widgets";
    EXPECT_EQ(list->m_TopLine, t.top);
    EXPECT_EQ(list->GetSelection(), t.selection);
  }

  // Above the box it runs back up.
  RouteMove(150, 50);
  EXPECT_EQ(list->m_DragAbove, 1);
  EXPECT_EQ(list->m_DragBelow, 0);
  RouteTimer(0);
  EXPECT_EQ(list->m_TopLine, 5);
  EXPECT_EQ(list->GetSelection(), 8);

  // Back over the rows, the tick selects the line under the pointer.
  RouteMove(150, RowY(2));
  RouteTimer(0);
  EXPECT_EQ(list->m_TopLine, 5);
  EXPECT_EQ(list->GetSelection(), 7);

  // The release ends the drag, so the tick after it changes nothing.
  RouteLeftUp(150, RowY(2));
  RouteTimer(0);
  EXPECT_EQ(list->GetSelection(), 7);
  EXPECT_EQ(list->m_DragAbove, 0);
}

TEST_F(ListBoxTest, NewLineWidthOrCapacityEmptiesTheListAndBadSizesAreRefused) {
  cListBox* list = MakeList(5);
  EXPECT_TRUE(list->SetLineWidth(64));
  EXPECT_EQ(list->GetLineCount(), 5) << "an unchanged width keeps the lines";
  // A new width changes where each line starts in the block, so the stored lines are dropped. A
  // width of 8 leaves 7 characters and the terminating zero.
  EXPECT_TRUE(list->SetLineWidth(8));
  EXPECT_EQ(list->GetLineCount(), 0);
  list->AddLine("0123456789");
  EXPECT_STREQ(list->LineText(0), "0123456");

  EXPECT_TRUE(list->SetCapacity(2));
  for (int i = 0; i < 5; ++i) list->AddLine("x");
  EXPECT_EQ(list->GetLineCount(), 2);

  EXPECT_FALSE(list->SetLineWidth(0));
  EXPECT_FALSE(list->SetLineWidth(-4));
  EXPECT_FALSE(list->SetCapacity(0));
  EXPECT_FALSE(list->SetCapacity(-1));
  EXPECT_EQ(list->GetLineCount(), 2) << "a refused size changes nothing";
  EXPECT_EQ(list->m_LineWidth, 8);
  EXPECT_EQ(list->m_Capacity, 2);
  delete list;
}

TEST_F(ListBoxTest, ZeroLineHeightShowsNoLinesAndTakesInputSafely) {
  // The 0 is the line height, which cannot serve as a divisor for the row count or for finding the
  // row under the pointer. The calls below go through press, drag, tick, double click and drawing
  // with it.
  cListBox* list = Add(new cListBox(1, 0, 0, 100, 100, 5, 0, static_cast<cAssetFont*>(nullptr), nullptr, nullptr));
  list->AddLine("a");
  EXPECT_EQ(list->m_VisibleLines, 0);
  RouteLeftDown(50, 10);
  RouteMove(50, 200);
  RouteTimer(0);
  RouteLeftDouble(50, 10);
  RouteLeftUp(50, 10);
  list->Draw();

  // 6 - 2 * 5 is -4, and the row count must come out as 0 rather than negative.
  cListBox tooLow(1, 0, 0, 100, 6, 5, 20, static_cast<cAssetFont*>(nullptr), nullptr, nullptr);
  EXPECT_EQ(tooLow.m_VisibleLines, 0) << "a box lower than its edges shows no lines";
}

TEST_F(ListBoxTest, KeysGoToTheFirstChildAndAreNeverHandled) {
  // It records the codes it gets and claims to handle them, which shows that the list passes keys
  // on but answers 0 regardless.
  struct KeyChild : cWindow {
    std::vector<int> keys;
    int16_t OnKey(int16_t code) override {
      keys.push_back(code);
      return 1;
    }
  };
  cListBox* list = MakeList(1);
  EXPECT_EQ(list->OnKey('A'), 0);
  KeyChild* child = new KeyChild;
  list->AddChild(child);
  EXPECT_EQ(list->OnKey('B'), 0);
  EXPECT_EQ(child->keys, (std::vector<int>{'B'}));
  delete list;
}

TEST_F(ListBoxTest, DrawShowsTheBackgroundAtTheAbsolutePosition) {
  Picture background("bg");
  cWindow* frame = Add(new cWindow);
  frame->SetPos(10, 20);
  cListBox* list = new cListBox(1, 100, 100, 200, 90, 5, 20, static_cast<cAssetFont*>(nullptr), nullptr, &background);
  frame->AddChild(list);
  list->AddLine("a");
  list->Draw();
  // The frame's (10, 20) is added to the list's own (100, 100).
  EXPECT_EQ(Draws(), (std::vector<std::string>{"bg 110,120 200x90"}));
  list->m_Visible = false;
  list->Draw();
  EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(ListBoxTest, UserDrawListCallsItsFunctionForTheShownLines) {
  // Static, so that the lambda below can reach it without a capture; it is cleared because it
  // would outlast a single run of the test.
  static std::vector<std::string> calls;
  calls.clear();
  Picture background("bg");
  cUserDrawListBox* list = Add(new cUserDrawListBox(3, 100, 100, 200, 90, 5, 20, &background));
  EXPECT_EQ(list->m_Font, nullptr);
  for (int i = 0; i < 6; ++i) list->AddLine("row");
  list->Draw();
  EXPECT_EQ(Draws(), (std::vector<std::string>{"bg 100,100 200x90"})) << "no function: background only";

  list->m_DrawFunction = [](int16_t x, int16_t y, int16_t line, bool selected) {
    calls.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(line) + (selected ? "*" : ""));
  };
  list->ScrollTo(3);
  list->SetSelection(4, false, false);
  list->Draw();
  // x is the box plus its edge and y grows by 20 a row; the function gets the line's index in the
  // list, not its row, and the star marks the selected line.
  EXPECT_EQ(calls, (std::vector<std::string>{"105,105 2", "105,125 3", "105,145 4*", "105,165 5"}));
}

}  // namespace QM_FILE_LOCAL

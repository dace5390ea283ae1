/*
 * These tests drive a drop-down list, first through its item calls and then through pointer, key
 * and timerless drawing paths. Routed screen coordinates reach the list as positions relative to
 * its box, ItemAt() turns them into an item index, and a release sends an event and stores the
 * selection. Opening takes the input capture and closing gives it back, so tests that press check
 * m_Open, m_State and the capture together. Events() and Draws() collect what happened and are
 * cleared where a later check needs a fresh log.
 */
#include "Framework/Widgets/cDropList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Widgets/WidgetTestSupport.h"

namespace QM_FILE_LOCAL {

using namespace widget_test;

// The strings are the names that show up in Draws(), so the drawing test can tell which picture
// was used and in what order.
struct Pictures {
  Picture top{"top"}, bottom{"bottom"}, center{"center"}, centerHi{"center_hi"};
  Picture capTop{"cap_top"}, capBottom{"cap_bottom"}, row{"row"}, rowHi{"row_hi"};
};

// A box of 200 by 30 at (100, y) whose list has caps of 10 and rows of 20.
cDropList* MakeDrop(int y, int items, Pictures* p = nullptr) {
  // Without pictures both arrays stay null, which suits the tests that check only items, geometry
  // and input.
  cGraphicAsset* box[4] = {};
  cGraphicAsset* list[4] = {};
  if (p) {
    // The order matters, since the box picture is chosen by index: 0 idle, 1 hovered, 2 open, 3
    // with input off. The list array holds top cap, bottom cap, row and lit row.
    cGraphicAsset* b[4] = {&p->top, &p->bottom, &p->center, &p->centerHi};
    cGraphicAsset* l[4] = {&p->capTop, &p->capBottom, &p->row, &p->rowHi};
    for (int i = 0; i < 4; ++i) {
      box[i] = b[i];
      list[i] = l[i];
    }
  }
  cDropList* drop = new cDropList(4, 100, static_cast<int16_t>(y), 200, 30, 8, 5, 10, 20,
                                  static_cast<cAssetFont*>(nullptr), nullptr, box, list);
  for (int i = 0; i < items; ++i) drop->AddItem(("item " + std::to_string(i)).c_str());
  return drop;
}

class DropListTest : public WidgetTest {};

TEST_F(DropListTest, ItemsStopAtTwentyFourAndIndexesStayInRange) {
  cDropList* drop = MakeDrop(100, 0);
  // The 25th call, for "item 24", finds the list full and adds nothing, so the last valid index is
  // 23.
  for (int i = 0; i < 25; ++i) drop->AddItem(("item " + std::to_string(i)).c_str());
  EXPECT_EQ(drop->GetItemCount(), 24);
  EXPECT_EQ(drop->FindItem("item 24"), -1);
  EXPECT_EQ(drop->FindItem("item 23"), 23);
  EXPECT_EQ(drop->FindItem("ITEM 3"), -1) << "items are found case-sensitively";

  // The selection names an item or none; anything else is refused and the old one stays.
  EXPECT_TRUE(drop->SetSelection(23));
  // 24 is the first index past the end and -2 the first below the "none" value of -1; the rest are
  // far outside.
  for (int16_t bad : {int16_t(24), int16_t(25), int16_t(-2), int16_t(1000), int16_t(-32768)}) {
    EXPECT_FALSE(drop->SetSelection(bad)) << bad;
    EXPECT_EQ(drop->GetSelection(), 23);
  }
  EXPECT_TRUE(drop->SetSelection(-1));
  EXPECT_EQ(drop->GetSelection(), -1);

  // Removing an item moves the later ones down, and the indexes above it with them.
  drop->SetSelection(10);
  drop->SetHighlight(5);
  // Item 3 lies below both indexes, so selection 10 becomes 9 and highlight 5 becomes 4, and both
  // still name the same texts.
  drop->RemoveItem(3);
  EXPECT_EQ(drop->GetItemCount(), 23);
  EXPECT_EQ(drop->FindItem("item 4"), 3);
  EXPECT_EQ(drop->GetSelection(), 9);
  EXPECT_EQ(drop->GetHighlight(), 4);
  drop->RemoveItemByText("item 0");
  EXPECT_EQ(drop->GetSelection(), 8);
  // Two removals leave 22 items, so 22 is now the first index past the end.
  for (int16_t bad : {int16_t(-1), int16_t(22), int16_t(500)}) drop->RemoveItem(bad);
  EXPECT_EQ(drop->GetItemCount(), 22);

  // With 22 items, 40 is refused and the highlight keeps the 3 it got when "item 0" was removed.
  // The texts written at -1 and 22 must not land anywhere either.
  drop->SetHighlight(40);
  drop->SetItemText(-1, "x");
  drop->SetItemText(22, "x");
  EXPECT_EQ(drop->GetHighlight(), 3);
  EXPECT_EQ(drop->FindItem("x"), -1);
  drop->SetItemText(0, "x");
  EXPECT_EQ(drop->FindItem("x"), 0);

  drop->Clear();
  EXPECT_EQ(drop->GetItemCount(), 0);
  EXPECT_EQ(drop->GetSelection(), -1);
  EXPECT_EQ(drop->GetHighlight(), -1);
  EXPECT_EQ(drop->FindItem("item 5"), -1);
  delete drop;
}

TEST_F(DropListTest, ListOpensDownWhenItEndsByTheBottomLineElseUp) {
  // Six rows of 20 and two caps of 10 make a list 140 high. 615 + 140 = 755 still opens down,
  // while 616 + 140 = 756 opens up. A frame at 100 with a box at 520 counts as 620, giving 760.
  struct Case {
    int frameY, y, items;
    bool down;
  } cases[] = {
      {0, 600, 6, true},     // 600 + 140 = 740
      {0, 615, 6, true},     // 755 exactly
      {0, 616, 6, false},    //
      {0, 620, 6, false},    //
      {100, 520, 6, false},  // the absolute position counts
      {0, 700, 0, true},     // an empty list is just its caps
  };
  for (const Case& c : cases) {
    cWindow* frame = Add(new cWindow);
    frame->SetPos(0, static_cast<int16_t>(c.frameY));
    cDropList* drop = MakeDrop(c.y, c.items);
    frame->AddChild(drop);
    EXPECT_EQ(drop->ListHeight(), c.items * 20 + 20);
    EXPECT_EQ(drop->OpensDown(), c.down) << "box at " << c.frameY + c.y;
  }
}

TEST_F(DropListTest, ItemUnderThePointerFollowsTheRowsOfTheOpenList) {
  cDropList* down = Add(MakeDrop(600, 6));
  cDropList* up = Add(MakeDrop(620, 6));
  // Points are relative to the box; -2 means the box itself and -1 nothing. Downward, the list
  // starts at 30 and its rows at 40, so y 61 gives row 1 while 60 still belongs to row 0. Upward,
  // the list starts at -140 and its rows run from -130 to -10.
  struct Case {
    int x, y;
    int16_t item;
  } downCases[] = {{10, 10, -2}, {10, 39, -1},  {10, 40, 0},  {10, 60, 0},   {10, 61, 1}, {10, 150, 5},
                   {10, 160, 5}, {10, 161, -1}, {-1, 50, -1}, {200, 50, -1}, {10, -5, -1}},
    upCases[] = {{10, 10, -2}, {10, -130, 0},  {10, -110, 0}, {10, -109, 1},
                 {10, -10, 5}, {10, -131, -1}, {10, 31, -1},  {250, -100, -1}};
  // Setting the state by hand makes the rows count as open without a press, so two lists can be
  // probed with no capture involved.
  down->m_State = 2;
  for (const Case& c : downCases) EXPECT_EQ(down->ItemAt(c.x, c.y), c.item) << "down at " << c.x << "," << c.y;
  up->m_State = 2;
  for (const Case& c : upCases) EXPECT_EQ(up->ItemAt(c.x, c.y), c.item) << "up at " << c.x << "," << c.y;

  down->m_State = 0;
  EXPECT_EQ(down->ItemAt(10, 50), -1) << "a closed list has no rows";
  EXPECT_EQ(down->ItemAt(10, 10), -2);
  // With input off even the box no longer answers, though the same point gave -2 just before.
  down->m_Input = false;
  EXPECT_EQ(down->ItemAt(10, 10), -1);
}

TEST_F(DropListTest, PressDragAndReleasePicksTheItem) {
  cDropList* drop = Add(MakeDrop(600, 6));
  RouteLeftDown(150, 615);
  EXPECT_EQ(drop->m_Open, 1);
  EXPECT_EQ(drop->m_State, 2);
  EXPECT_EQ(InputState::GetCapture(), drop);
  // 690 is 90 below the box top; past the 30 of the box and the 10 of the cap, 50 / 20 gives row
  // 2.
  RouteMove(150, 690);  // over the third row, button held
  EXPECT_EQ(drop->GetHighlight(), 2);
  RouteMove(150, 900);
  EXPECT_EQ(drop->GetHighlight(), -1);
  RouteMove(150, 690);
  RouteLeftUp(150, 690);
  // An entry is the event type, a colon and the value, here the picked index; the source checked
  // next is the id 4 from MakeDrop().
  EXPECT_EQ(EventList(), (std::vector<std::string>{"24:2"}));
  EXPECT_EQ(Events()[0].source, 4);
  EXPECT_EQ(drop->GetSelection(), 2);
  EXPECT_EQ(drop->m_Open, 0);
  EXPECT_EQ(drop->m_State, 0);
  EXPECT_EQ(InputState::GetCapture(), nullptr);

  // Picking the selected item again closes without an event.
  RouteLeftDown(150, 615);
  EXPECT_EQ(drop->GetHighlight(), 2) << "opening highlights the selection";
  RouteMove(150, 690);
  RouteLeftUp(150, 690);
  EXPECT_EQ(Events().size(), 1u);
  EXPECT_EQ(drop->m_Open, 0);

  // Opened upward it picks from the rows above the box.
  cDropList* upper = Add(MakeDrop(620, 6));
  RouteLeftDown(150, 630);
  // 500 is -120 relative to the box at 620, inside the first row, which spans -130 to -110.
  RouteMove(150, 500);
  RouteLeftUp(150, 500);
  EXPECT_EQ(upper->GetSelection(), 0);
  EXPECT_EQ(EventList().back(), "24:0");
}

TEST_F(DropListTest, AClickLeavesTheListOpenUntilTheNextClick) {
  cDropList* drop = Add(MakeDrop(600, 6));
  RouteLeftDown(150, 615);
  // So small a move counts as a click rather than a drag: the release picks nothing, and the list
  // keeps the capture to see later moves without a button.
  RouteLeftUp(152, 613);  // within 2 pixels
  EXPECT_EQ(drop->m_Open, 1);
  EXPECT_EQ(drop->m_StayOpen, 1);
  EXPECT_EQ(InputState::GetCapture(), drop);

  RouteMove(150, 670);  // no button: the capture gets the move
  EXPECT_EQ(drop->GetHighlight(), 1);
  RouteLeftDown(150, 670);
  RouteLeftUp(150, 670);
  EXPECT_EQ(EventList(), (std::vector<std::string>{"24:1"}));
  EXPECT_EQ(drop->m_Open, 0);
  EXPECT_EQ(drop->m_StayOpen, 0);

  // A second click on the box, or outside the list, closes it unchanged.
  for (int y : {615, 400}) {
    Events().clear();
    RouteLeftDown(150, 615);
    RouteLeftUp(150, 615);
    ASSERT_EQ(drop->m_Open, 1);
    RouteLeftDown(150, y);
    RouteLeftUp(150, y);
    EXPECT_EQ(drop->m_Open, 0) << y;
    EXPECT_EQ(drop->GetSelection(), 1);
    EXPECT_EQ(InputState::GetCapture(), nullptr);
    EXPECT_TRUE(Events().empty()) << y;
  }
}

TEST_F(DropListTest, AKeyClosesTheListAndTheNextClickOpensItAgain) {
  cDropList* drop = Add(MakeDrop(600, 6));
  RouteLeftDown(150, 615);
  RouteMove(150, 690);
  // The list closes and gives up the capture, yet the key is reported as not handled, so others
  // may still use it.
  EXPECT_FALSE(RouteKey(27));
  EXPECT_EQ(drop->m_Open, 0);
  EXPECT_EQ(drop->m_State, 0);
  EXPECT_EQ(InputState::GetCapture(), nullptr);
  // The button is still down when the key closes the list, so this late release over the third row
  // must not pick it.
  RouteLeftUp(150, 690);
  EXPECT_EQ(drop->GetSelection(), -1);
  EXPECT_TRUE(Events().empty());

  RouteLeftDown(150, 615);
  RouteLeftUp(150, 615);
  EXPECT_EQ(drop->m_Open, 1) << "the click opens it and it stays open";
  RouteLeftDown(150, 650);
  RouteLeftUp(150, 650);
  EXPECT_EQ(drop->GetSelection(), 0);
}

TEST_F(DropListTest, HoverLightsTheClosedBoxOnly) {
  cDropList* drop = Add(MakeDrop(600, 6));
  RouteMove(150, 615);
  EXPECT_EQ(drop->m_State, 1);
  RouteMove(150, 100);
  EXPECT_EQ(drop->m_State, 0);
  EXPECT_EQ(EventList(), (std::vector<std::string>{"16:1", "16:0"}));

  // An open list ignores hover, and so does a box with input off; the event count of 2 further
  // down covers both calls.
  drop->m_Open = 1;
  EXPECT_EQ(drop->OnHover(true), 0);
  drop->m_Open = 0;
  drop->m_Input = false;
  drop->OnHover(true);
  EXPECT_EQ(drop->m_State, 0);
  EXPECT_EQ(Events().size(), 2u);
  EXPECT_EQ(drop->OnLDown(10, 10), 0);
  EXPECT_EQ(drop->m_Open, 0) << "a disabled box does not open";
}

TEST_F(DropListTest, DrawingShowsTheBoxByStateAndTheOpenListBelowOrAbove) {
  Pictures p;
  cWindow* frame = Add(new cWindow);
  // The presses below are routed through this frame, so it takes input and is large enough to
  // cover both boxes.
  frame->SetSize(1024, 768);
  frame->m_Input = true;
  cDropList* down = MakeDrop(600, 2, &p);
  frame->AddChild(down);
  down->Draw();
  down->m_State = 1;
  down->Draw();
  // The state is still 1 here, so the picture for input off takes precedence over the hovered one.
  down->m_Input = false;
  down->Draw();
  EXPECT_EQ(Draws(),
            (std::vector<std::string>{"top 100,600 200x30", "bottom 100,600 200x30", "center_hi 100,600 200x30"}));

  Draws().clear();
  down->m_Input = true;
  down->m_State = 0;
  RouteLeftDown(150, 615);
  // Nothing is selected, so opening lights no row; row 1 is lit by hand and lands at 640 + 20 =
  // 660.
  down->SetHighlight(1);
  down->Draw();
  // The row picture lies once behind every row, so a framed list picture frames the list, not
  // each line; the lit row is drawn over it.
  EXPECT_EQ(Draws(), (std::vector<std::string>{"center 100,600 200x30", "cap_top 100,630 200x10", "row 100,640 200x40",
                                               "row_hi 100,660 200x20", "cap_bottom 100,680 200x10"}));
  EXPECT_TRUE(frame->m_Overlays.empty()) << "opened downward it needs no second pass";
  // Closing the first list releases the capture, so the next press can reach the second box.
  down->OnKey(27);

  Draws().clear();
  // Two rows and the caps make 60, and 700 + 60 = 760 is past the line, so this one opens upward
  // from 640.
  cDropList* up = MakeDrop(700, 2, &p);
  frame->AddChild(up);
  RouteLeftDown(150, 715);
  up->Draw();
  EXPECT_EQ(Draws(), (std::vector<std::string>{"center 100,700 200x30", "cap_top 100,640 200x10", "row 100,650 200x40",
                                               "cap_bottom 100,690 200x10"}));
  EXPECT_EQ(frame->m_Overlays, (std::vector<cWindow*>{up})) << "drawn once more over its siblings";
  up->OnKey(27);
  frame->m_Overlays.clear();

  // A selection field set out of range never picks the text to show.
  up->m_Selected = 30;
  up->Draw();
  up->m_Visible = false;
  Draws().clear();
  up->Draw();
  EXPECT_TRUE(Draws().empty());
}

}  // namespace QM_FILE_LOCAL

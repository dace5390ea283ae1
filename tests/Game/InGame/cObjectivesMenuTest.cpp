// The objectives screen: rows placed from the scroll position, scroll bars only for lists
// longer than their rows, at most twenty objectives a list, and check marks that follow the
// objectives' state.
#include "tests/Game/InGame/InGameFixture.h"

#include "Framework/Widgets/cScrollbar.h"
#include "Game/InGame/cObjectivesMenu.h"

namespace QM_FILE_LOCAL {

using Lists = cObjectivesMenu::EntryList[cObjectivesMenu::kLists];

// The tests hand whole lists to Refresh, move them with OnScroll and then read the widgets by
// name. Row widgets are numbered from 1 while list entries count from 0. The check mark pictures
// are added before the screen is shown, and the screen is destroyed before the base fixture takes
// down what it stands on.
class ObjectivesMenuTest : public InGameFixture {
protected:
  void SetUp() override {
    InGameFixture::SetUp();
    AddPictures({"img_buttcheck0_act", "img_buttcheck1_act"});
    screen_ = cObjectivesMenu::GetInstance();
    screen_->Show();
    ASSERT_TRUE(screen_->m_Open);
  }
  void TearDown() override {
    cObjectivesMenu::DestroyInstance();
    InGameFixture::TearDown();
  }
  // Makes the list hold exactly count entries with the texts [OBJ1], [OBJ2] and so on, so a row's
  // text tells which objective it shows.
  static void Fill(cObjectivesMenu::EntryList* list, int count) {
    list->clear();
    for (int i = 0; i < count; ++i) {
      cObjectivesMenu::Entry e;
      e.text = ("[OBJ" + std::to_string(i + 1) + "]").c_str();
      list->push_back(e);
    }
  }
  cWindow* Row(const char* prefix, int n) { return screen_->FindWidget((prefix + std::to_string(n)).c_str()); }
  cScrollbar* Bar(const char* name) { return dynamic_cast<cScrollbar*>(screen_->FindWidget(name)); }

  cObjectivesMenu* screen_ = nullptr;
};

TEST_F(ObjectivesMenuTest, ScrollingPlacesTheRowsFromTheFirstShown) {
  Lists lists;
  Fill(&lists[cObjectivesMenu::kPrimary], 6);
  Fill(&lists[cObjectivesMenu::kLoss], 3);
  screen_->Refresh(lists);
  cScrollbar* prim = Bar("scroll_prim");
  ASSERT_NE(prim, nullptr);
  EXPECT_TRUE(prim->m_Visible);
  EXPECT_EQ(prim->m_Min, 0);
  // The range ends at the last useful position: 6 objectives over 4 rows leave 2 steps.
  EXPECT_EQ(prim->m_Max, 2);
  EXPECT_FALSE(Bar("scroll_loss")->m_Visible) << "three loss conditions fit their rows";
  EXPECT_FALSE(Bar("scroll_sec")->m_Visible);

  // 125 is the id of the primary list's scroll bar, 126 that of the secondary one. At position 2
  // objective 3 takes the top row at y 63, and objective 6 the fourth at 63 + 3 * 26 = 141. A text
  // sits 7 pixels above its icon.
  screen_->OnScroll(125, 2);
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    const bool shown = n >= 3;
    EXPECT_EQ(Row("icon_prim", n)->m_Visible, shown);
    EXPECT_EQ(Row("str_prim", n)->m_Visible, shown);
    if (!shown) continue;
    const int y = 63 + (n - 3) * 26;
    EXPECT_EQ(Row("icon_prim", n)->m_X, 44);
    EXPECT_EQ(Row("icon_prim", n)->m_Y, y);
    EXPECT_EQ(Row("str_prim", n)->m_X, 71);
    EXPECT_EQ(Row("str_prim", n)->m_Y, y - 7);
  }
  EXPECT_EQ(TextOfWidget(screen_, "str_prim3"), "[OBJ3]");
  // Scrolling the primary list must leave the loss conditions in their places.
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(Row("icon_loss", n)->m_Y, 345 + (n - 1) * 26);
  EXPECT_FALSE(Row("icon_loss", 4)->m_Visible);
  // An offset of a billion rows, 26 billion pixels, lies far beyond a 32-bit number, and the first
  // row must still count as hidden.
  screen_->OnScroll(125, -1000000000);
  EXPECT_FALSE(Row("icon_prim", 1)->m_Visible) << "a position before the list shows rows below it only";
}

TEST_F(ObjectivesMenuTest, AListShowsAtMostTwentyObjectives) {
  Lists lists;
  Fill(&lists[cObjectivesMenu::kSecondary], 25);
  screen_->Refresh(lists);
  EXPECT_EQ(Bar("scroll_sec")->m_Max, 16) << "20 objectives over 4 rows";
  // The last position puts objective 20 on the fourth row. The five entries beyond the limit have
  // no widgets at all.
  screen_->OnScroll(126, 16);
  EXPECT_TRUE(Row("str_sec", 20)->m_Visible);
  EXPECT_EQ(Row("str_sec", 20)->m_Y, 205 + 3 * 26 - 7);
  EXPECT_EQ(screen_->FindWidget("str_sec21"), nullptr);
}

TEST_F(ObjectivesMenuTest, AMetObjectiveChangesItsMarkWhileTheScreenIsOpen) {
  Lists lists;
  Fill(&lists[cObjectivesMenu::kPrimary], 2);
  screen_->Refresh(lists);
  EXPECT_EQ(PictureOf(screen_, "icon_prim2"), Asset("img_buttcheck0_act"));
  // Entry 1 is the second objective and belongs to icon_prim2. State 1 means met, and a second
  // Refresh is enough to change the picture without reopening the screen.
  lists[cObjectivesMenu::kPrimary][1].state = 1;
  screen_->Refresh(lists);
  EXPECT_EQ(PictureOf(screen_, "icon_prim1"), Asset("img_buttcheck0_act"));
  EXPECT_EQ(PictureOf(screen_, "icon_prim2"), Asset("img_buttcheck1_act"));
  EXPECT_TRUE(screen_->m_Open);
}

}  // namespace QM_FILE_LOCAL

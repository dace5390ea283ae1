// The widgets' text and the assets they find by tag, through the real font system and asset
// library: two fonts of the fixture face (0 plain, 1 highlight) on a recording display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Text/FixtureFont.h"
#include "Framework/Text/TextTestDisplay.h"
#include "Framework/Text/cAssetColor.h"
#include "Framework/Text/cAssetFont.h"
#include "Framework/Text/cFontSystem.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/WidgetTestSupport.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cListBox.h"
#include "Framework/Widgets/cVerticalScrollbar.h"

namespace QM_FILE_LOCAL {

using namespace widget_test;

// Builds list boxes, a drop list and a scrollbar from asset tags and compares two records: the
// draws noted by the picture assets and the text requests waiting in the font system. SetUp loads
// the fonts, creates the root window and fills the asset library before a widget is built, since
// the constructors look their tags up at once. Drawing adds to both records, so a test flushes the
// text or clears the draws before it looks at a fresh result. TearDown destroys the shared
// instances so that the next test starts from new ones.
class WidgetTextTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    const std::string mono = WriteFixtureFont(temp.Path());
    // Both entries use the same face and size, so a highlighted line differs in the queue by its
    // font index alone.
    WriteText(temp / "Font.ini", FontIni({{mono, 14, "ColorAlpha=255\n"}, {mono, 14, "ColorAlpha=255\n"}}));
    ASSERT_TRUE(cFontSystem::GetInstance()->Load((temp / "Font.ini").c_str()));
    ASSERT_EQ(RootWindow::Create(), 0);
    RootWindow::Get()->m_Handler = RecordEvent;
    Events().clear();
    Draws().clear();

    cVorlAssetSystem* assets = cVorlAssetSystem::GetInstance();
    cAssetFont* font = new cAssetFont;
    font->Init("font", 0);
    assets->AddAsset(font);
    cAssetFont* highlight = new cAssetFont;
    highlight->Init("font_hi", 1);
    assets->AddAsset(highlight);
    // The string serves as the lookup tag and as the name noted by Draw, so an expected draw
    // starts with the tag.
    for (const char* tag : {"bg", "top", "bottom", "center", "center_hi", "cap_top", "cap_bottom", "row", "row_hi"}) {
      Picture* picture = new Picture(tag);
      picture->Init(tag, kAssetUserGraphic);
      assets->AddAsset(picture);
    }
    cAssetColor* colour = new cAssetColor;
    colour->Init("colour", 1, 2, 3, 255);
    assets->AddAsset(colour);
  }
  void TearDown() override {
    // The drop list test presses the left button and never releases it, so capture and held flag
    // are reset before the windows go.
    InputState::SetCapture(nullptr);
    InputState::s_LeftHeld = false;
    // The window tree goes before the assets its widgets point to, and the assets before the fonts
    // they name by index.
    RootWindow::Destroy();
    cVorlAssetSystem::DestroyInstance();
    cFontSystem::DestroyInstance();
    Draws().clear();
    Events().clear();
    TextDisplayTest::TearDown();
  }
  // The queued text as "font:text@x,y".
  static std::vector<std::string> Queue() {
    std::vector<std::string> out;
    cFontSystem* fonts = cFontSystem::GetInstance();
    for (int i = 0; i < fonts->GetQueueCount(); ++i) {
      const TextDrawRequest* r = fonts->GetRequest(i);
      out.push_back(std::to_string(r->font) + ":" + r->text + "@" + std::to_string(r->x) + "," + std::to_string(r->y));
    }
    return out;
  }
};

TEST_F(WidgetTextTest, AssetsAreFoundByTagAndOnlyOfTheKindAsked) {
  cListBox* list = new cListBox(1, 0, 0, 100, 100, 0, 20, "font", "font_hi", "bg");
  EXPECT_NE(list->m_Font, nullptr);
  EXPECT_NE(list->m_HighlightFont, nullptr);
  ASSERT_NE(list->m_Background, nullptr);
  EXPECT_EQ(list->m_Background->GetTag().Compare("bg", false), 0);
  delete list;

  // A colour is no picture, a picture no font, and a font no picture.
  list = new cListBox(1, 0, 0, 100, 100, 0, 20, "bg", "missing", "colour");
  EXPECT_EQ(list->m_Font, nullptr);
  EXPECT_EQ(list->m_HighlightFont, nullptr);
  EXPECT_EQ(list->m_Background, nullptr);
  delete list;
  // A null tag and tags of the wrong kind leave their own pointer null and do not shift the later
  // pieces: "row" still lands in m_DecGrayed.
  cVerticalScrollbar bar(1, 0, 0, 20, 100, 20, 0, 10, -1, false, false, false, "font", "bg", nullptr, "colour", "row",
                         "", "top", "bottom");
  EXPECT_EQ(bar.m_Background, nullptr);
  EXPECT_NE(bar.m_Thumb, nullptr);
  EXPECT_EQ(bar.m_DecActive, nullptr);
  EXPECT_EQ(bar.m_DecPressed, nullptr);
  EXPECT_NE(bar.m_DecGrayed, nullptr);
  EXPECT_EQ(bar.m_IncActive, nullptr);
  EXPECT_NE(bar.m_IncGrayed, nullptr);
}

TEST_F(WidgetTextTest, ListBoxDrawsTheShownLinesWithTheHighlightFontOnTheSelection) {
  cListBox* list = new cListBox(1, 100, 100, 200, 90, 5, 20, "font", "font_hi", "bg");
  RootWindow::Get()->AddChild(list);
  for (int i = 0; i < 6; ++i) list->AddLine(("line " + std::to_string(i)).c_str());
  list->ScrollTo(1);
  list->SetSelection(2, false, false);
  list->Draw();
  EXPECT_EQ(Draws(), (std::vector<std::string>{"bg 100,100 200x90"}));
  EXPECT_EQ(Queue(),
            (std::vector<std::string>{"0:line 1@105,105", "1:line 2@105,125", "0:line 3@105,145", "0:line 4@105,165"}));
  cFontSystem::GetInstance()->FlushText();

  // The box is the list's width less both edges: 20 characters of 10 pixels do not fit in 190.
  list->SetLineText(1, "abcdefghi abcdefghij");
  list->Draw();
  EXPECT_EQ(Queue()[0].rfind("0:abcdefghi", 0), 0u) << Queue()[0];
  EXPECT_EQ(Queue()[0].find("abcdefghij"), std::string::npos) << Queue()[0];
  cFontSystem::GetInstance()->FlushText();

  // A font without a highlight font draws the background only.
  Draws().clear();
  // The ordinary lines vanish too, not just the selected one: text needs both fonts.
  list->m_HighlightFont = nullptr;
  list->Draw();
  EXPECT_EQ(Draws(), (std::vector<std::string>{"bg 100,100 200x90"}));
  EXPECT_TRUE(Queue().empty());
}

TEST_F(WidgetTextTest, DropListShowsItsSelectionAndDrawsTheOpenListOverEarlierText) {
  const char* box[4] = {"top", "bottom", "center", "center_hi"};
  const char* rows[4] = {"cap_top", "cap_bottom", "row", "row_hi"};
  cDropList* drop = new cDropList(4, 100, 600, 200, 30, 8, 5, 10, 20, "font", "font_hi", box, rows);
  RootWindow::Get()->AddChild(drop);
  for (const char* item : {"red", "green", "blue"}) drop->AddItem(item);
  drop->Draw();
  EXPECT_TRUE(Queue().empty()) << "nothing selected, no text";
  drop->SetSelection(1);
  drop->Draw();
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_EQ(Queue()[0].rfind("0:green@108,", 0), 0u);

  // Open, the box's text is drawn out first, so only the rows stay queued, the highlighted one
  // (the selection) in the highlight font.
  RouteLeftDown(150, 615);
  drop->Draw();
  const std::vector<std::string> queued = Queue();
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(queued[0].rfind("0:red@108,", 0), 0u);
  EXPECT_EQ(queued[1].rfind("1:green@108,", 0), 0u);
  EXPECT_EQ(queued[2].rfind("0:blue@108,", 0), 0u);
  // The record runs from the start of the test: two closed draws give "top", the open one
  // "center". The list begins below the box at 600 + 30, its rows follow the 10 pixel cap at 640,
  // and selected row 1 is at 640 + 20 = 660.
  EXPECT_EQ(Draws(), (std::vector<std::string>{"top 100,600 200x30", "top 100,600 200x30", "center 100,600 200x30",
                                               "cap_top 100,630 200x10", "row 100,640 200x60", "row_hi 100,660 200x20",
                                               "cap_bottom 100,700 200x10"}));
  cFontSystem::GetInstance()->FlushText();

  // A selection field gone out of range shows no text.
  drop->OnKey(27);
  // Writing the field directly goes round SetSelection, so Draw itself has to notice that 30 is
  // beyond the three items.
  drop->m_Selected = 30;
  drop->Draw();
  EXPECT_TRUE(Queue().empty());
}

}  // namespace QM_FILE_LOCAL

// The HUD tooltip on a real floating manager and font system (a font whose glyphs advance 10
// pixels, "." 3): ownership through the manager's mouse pass, the auto-hide margin, placement and
// clamping, the frame, and the layouts of the four body builders.
#include <string>
#include <vector>

#include "Framework/Text/FixtureFont.h"
#include "Framework/Text/TextTestDisplay.h"
#include "Framework/Text/cFontSystem.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/Hud/cFloatingGraphic.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cPopupHelp.h"
#include "HudTextureFiles.h"

namespace QM_FILE_LOCAL {

// A panel of two buttons side by side, 100 x 40 each, whose hover callback fills the tooltip as
// every HUD button does.
class TwoButtons : public cFloatingPanel {
public:
  TwoButtons() : cFloatingPanel(PackPosition(100, 300), 200, 40, 0) {
    for (int i = 0; i < 2; ++i) {
      auto* button = new cFloatingButton(PackPosition(static_cast<int16_t>(100 * i), 0), 100, 40);
      button->m_hoverCallback = OnHover;
      AddChild(button);
    }
    Show();
    s_Panel = this;
  }
  ~TwoButtons() override { s_Panel = nullptr; }
  void OnClose() override { delete this; }
  static void OnHover(int16_t id, int32_t entered) {
    if (!entered) return;
    int16_t cursor[2];
    GetMousePosition(cursor);
    cPopupHelp::ShowFor(s_Panel->m_children[id]);
    cPopupHelp::GetInstance()->SetLines(1, 0, id == 0 ? "first" : "second", 1, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr,
                                        0, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0);
    cPopupHelp::GetInstance()->SetAnchor(cursor);
  }
  static TwoButtons* s_Panel;
};
TwoButtons* TwoButtons::s_Panel = nullptr;

class PopupHelpTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    const std::string font = WriteFixtureFont(temp.Path());
    WriteText(temp / "Font.ini", FontIni({IniFont(font)}));
    ASSERT_TRUE(cFontSystem::GetInstance()->Load((temp / "Font.ini").c_str()));
    ASSERT_TRUE(temp.Enter());
    ASSERT_TRUE(WriteHudTexture(temp.Path(), "VQR Skin1.tga", Tga(16, 16, 0xFF)));
  }
  void TearDown() override {
    cFloatingManager::DestroyInstance();
    EXPECT_FALSE(cPopupHelp::HasInstance()) << "the manager's teardown closes the tooltip";
    EXPECT_TRUE(temp.Leave());
    cFontSystem::DestroyInstance();
    TextDisplayTest::TearDown();
  }
  static cPopupHelp* Tip() { return cPopupHelp::GetInstance(); }
  // The manager's mouse pass with the cursor at (x, y).
  static void MouseAt(int16_t x, int16_t y) {
    SetMousePositionXY(x, y);
    cFloatingManager::GetInstance()->OnMouse(x, y, 0);
  }
  template <class T>
  static T* Child(int16_t index) {
    return index >= 0 && index < Tip()->m_childCount ? dynamic_cast<T*>(Tip()->m_children[index]) : nullptr;
  }
  // A line of text n glyphs wide (10 pixels each) followed by `dots` dots (3 each).
  static std::string Wide(int n, int dots = 0) { return std::string(n, 'x') + std::string(dots, '.'); }
  static void Lines(int32_t count, const std::vector<std::string>& texts, const std::vector<uint8_t>& bold,
                    const std::vector<int32_t>& icons = {}) {
    const char* t[8] = {};
    uint8_t b[8] = {};
    int32_t ic[8] = {};
    for (size_t i = 0; i < texts.size(); ++i) t[i] = texts[i].c_str();
    for (size_t i = 0; i < bold.size(); ++i) b[i] = bold[i];
    for (size_t i = 0; i < icons.size(); ++i) ic[i] = icons[i];
    Tip()->SetLines(count, ic[0], t[0], b[0], ic[1], t[1], b[1], ic[2], t[2], b[2], ic[3], t[3], b[3], ic[4], t[4],
                    b[4], ic[5], t[5], b[5], ic[6], t[6], b[6], ic[7], t[7], b[7]);
  }
};

TEST_F(PopupHelpTest, HoveringOwnsTheTooltipAndASecondButtonReplacesIt) {
  new TwoButtons();
  MouseAt(150, 320);
  cPopupHelp* first = cPopupHelp::HasInstance() ? Tip() : nullptr;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_owner, TwoButtons::s_Panel->m_children[0]);
  EXPECT_EQ(first->m_priority, cPopupHelp::kPriority);
  const int16_t rect[4] = {100, 300, 100, 40};
  EXPECT_TRUE(std::equal(rect, rect + 4, first->m_ownerRect));
  EXPECT_FALSE(first->OnMouse(PackPosition(150, 320), 1)) << "the tooltip never takes the mouse";

  // A repeated report from the owner keeps the tooltip, its owner rectangle and its place.
  const int32_t place = first->m_position;
  TwoButtons::OnHover(0, 1);
  EXPECT_EQ(Tip(), first);
  EXPECT_EQ(Tip()->m_position, place);
  EXPECT_EQ(Tip()->m_childCount, 10) << "emptied, then one frame and one line";

  // The second button's report makes a fresh tooltip for it.
  MouseAt(250, 320);
  ASSERT_TRUE(cPopupHelp::HasInstance());
  EXPECT_EQ(Tip()->m_owner, TwoButtons::s_Panel->m_children[1]);
  auto* line = Child<cFloatingText>(Tip()->m_lineTexts[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->GetText()->GetText(), "second");

  // The frame step's auto-hide: the cursor far away takes it down; a destroyed owner does too.
  SetMousePositionXY(250, 600);
  cFloatingManager::GetInstance()->Update(0);
  EXPECT_FALSE(cPopupHelp::HasInstance());
  MouseAt(150, 320);
  ASSERT_TRUE(cPopupHelp::HasInstance());
  delete TwoButtons::s_Panel;
  EXPECT_FALSE(cPopupHelp::HasInstance()) << "no tooltip outlives its owner";
}

TEST_F(PopupHelpTest, HideForActsOnlyOnTheOwnerAndNullRemovesAnOwnerlessTooltip) {
  new TwoButtons();
  MouseAt(150, 320);
  cPopupHelp::HideFor(TwoButtons::s_Panel->m_children[1]);
  EXPECT_TRUE(cPopupHelp::HasInstance());
  EXPECT_EQ(Tip()->m_owner, TwoButtons::s_Panel->m_children[0]);
  cPopupHelp::HideFor(nullptr);
  EXPECT_TRUE(cPopupHelp::HasInstance());

  cPopupHelp::ShowFor(nullptr);
  ASSERT_TRUE(cPopupHelp::HasInstance());
  EXPECT_EQ(Tip()->m_owner, nullptr);
  Tip()->Update(0);
  EXPECT_TRUE(cPopupHelp::HasInstance()) << "an ownerless tooltip never hides by itself";
  cPopupHelp::HideFor(nullptr);
  EXPECT_FALSE(cPopupHelp::HasInstance());
}

TEST_F(PopupHelpTest, TheCursorMayRestJustOutsideTheOwner) {
  const int16_t owner[4] = {100, 200, 50, 20};
  struct Case {
    float x, y;
    bool left;
  } cases[] = {
      {99.5f, 210, false}, {100, 199.5f, false}, {150.5f, 210, false},  {120, 220.5f, false}, {99.2f, 210, false},
      {99.1f, 210, true},  {120, 199.1f, true},  {150.79f, 210, false}, {150.8f, 210, true},  {120, 220.8f, true},
  };
  for (const Case& c : cases) EXPECT_EQ(cPopupHelp::CursorLeft(owner, c.x, c.y), c.left) << c.x << ", " << c.y;
}

TEST_F(PopupHelpTest, AnchorPlacesAboveOrBelowCentredAndClampsToTheScreen) {
  cPopupHelp::ShowFor(nullptr);
  Tip()->m_width = 128;
  Tip()->m_height = 32;
  struct Case {
    int16_t x, y;
    int16_t wantX, wantY;
  } cases[] = {
      {500, 42, 436, 52},     // y = height + 10: below the point
      {500, 43, 436, 11},     // height + 11: the bottom edge on the point's row
      {20, 400, 10, 368},     // clamped on the left
      {1000, 400, 886, 368},  // clamped on the right: 1014 - 128
      {500, 760, 436, 726},   // clamped at the bottom: 758 - 32
      {500, 0, 436, 10},
  };
  for (const Case& c : cases) {
    const int16_t point[2] = {c.x, c.y};
    Tip()->SetAnchor(point);
    EXPECT_EQ(Tip()->X(), c.wantX) << c.x << ", " << c.y;
    EXPECT_EQ(Tip()->Y(), c.wantY) << c.x << ", " << c.y;
  }
}

TEST_F(PopupHelpTest, TheFrameNeverShrinksBelowItsSmallestSizeAndRefitsOnAnotherPanel) {
  cPopupHelp::ShowFor(nullptr);
  Tip()->m_width = 100;
  Tip()->m_height = 16;
  Tip()->BuildFrame();
  auto* corner = Child<cFloatingGraphic>(Tip()->m_frame[8]);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->X() + corner->m_width, 118);
  EXPECT_EQ(corner->Y() + corner->m_height, 22);
  EXPECT_NE(Tip()->m_skin, -1);

  // Another panel's frame follows its new size.
  Tip()->DeleteChildren();
  Tip()->m_width = 300;
  Tip()->m_height = 100;
  AddPopupFrame(Tip());
  ASSERT_EQ(Tip()->m_childCount, 9);
  Tip()->m_width = 200;
  Tip()->m_height = 50;
  ResizePopupFrame(Tip(), 0);
  auto* centre = Child<cFloatingGraphic>(4);
  corner = Child<cFloatingGraphic>(8);
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->m_width, 188);
  EXPECT_EQ(centre->m_height, 38);
  EXPECT_EQ(centre->m_images[0].destWidth, 188);
  EXPECT_EQ(corner->X(), 194);
  EXPECT_EQ(corner->Y(), 44);
}

TEST_F(PopupHelpTest, LineBuildersFitTheWidthToTheGridAndPlaceTheLines) {
  struct Case {
    const char* what;
    int32_t count;
    std::vector<std::string> texts;
    std::vector<uint8_t> bold;
    int16_t width, height, firstY, lastY;
  } cases[] = {
      // 108 pixels of text + 20 = 128.
      {"heading and line", 2, {Wide(9, 6), Wide(9, 6)}, {1, 0}, 128, 52, 7, 27},
      {"129 pixels", 1, {Wide(10, 3)}, {0}, 192, 32, 7, 7},
      {"193 pixels", 1, {Wide(17, 1)}, {0}, 256, 32, 7, 7},
      {"five lines", 5, {"a", "b", "c", "d", "e"}, {0, 0, 0, 0, 0}, 128, 112, 7, 71},
      {"six lines", 6, {"a", "b", "c", "d", "e", "f"}, {1, 1, 0, 0, 0, 0}, 128, 132, 10, 98},
      {"count out of range", 9, {"a"}, {0}, 128, 0, -1, -1},
  };
  for (const Case& c : cases) {
    cPopupHelp::ShowFor(nullptr);
    Lines(c.count, c.texts, c.bold);
    EXPECT_EQ(Tip()->m_width, c.width) << c.what;
    EXPECT_EQ(Tip()->m_height, c.height) << c.what;
    EXPECT_NE(Tip()->m_frame[0], -1) << c.what;
    if (c.firstY < 0) {
      EXPECT_EQ(Tip()->m_childCount, 9) << c.what << ": the frame alone";
      continue;
    }
    auto* first = Child<cFloatingText>(Tip()->m_lineTexts[0]);
    auto* last = Child<cFloatingText>(Tip()->m_lineTexts[c.count - 1]);
    ASSERT_TRUE(first && last) << c.what;
    EXPECT_EQ(first->Y(), c.firstY) << c.what;
    EXPECT_EQ(last->Y(), c.lastY) << c.what;
  }
}

TEST_F(PopupHelpTest, IconLinesAndCostPartsAreCentredAndColoured) {
  cPopupHelp::ShowFor(nullptr);
  // A 21-pixel icon and a 30-pixel amount: 21 + 6 + 30 + 20 = 77, centred in 128.
  Lines(1, {"123"}, {0}, {3});
  auto* icon = Child<cFloatingGraphic>(Tip()->m_lineIcons[0]);
  auto* text = Child<cFloatingText>(Tip()->m_lineTexts[0]);
  ASSERT_TRUE(icon && text);
  EXPECT_EQ(icon->X(), 36);
  EXPECT_EQ(text->X(), 63);
  EXPECT_EQ(icon->m_images[0].sourceX, 634) << "icon 3 is gold's";

  Tip()->SetLineColour(0, 255, 0, 0);
  EXPECT_EQ(text->m_colour[0], 255);
  EXPECT_EQ(text->m_colour[1], 0);
  for (int16_t index : {-1, 1, 8, 30000}) Tip()->SetLineColour(index, 1, 2, 3);  // nothing to colour, no fault

  // Two costs on line 2: 21 + 6 + 20 (two glyphs) + 8 + 21 + 6 + 10 + 20 = 112; parts follow each other.
  cPopupHelp::ShowFor(nullptr);
  Tip()->SetLinesTwoCosts(2, 0, "Hall", 1, 3, "12", 4, "5", 0, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr,
                          0, 0, nullptr, 0, 0, nullptr, 0);
  EXPECT_EQ(Tip()->m_width, 128);
  auto* stone = Child<cFloatingGraphic>(Tip()->m_lineIcons[1]);
  auto* amount = Child<cFloatingText>(Tip()->m_lineTexts[1]);
  ASSERT_TRUE(stone && amount);
  const int16_t start = 64 - 112 / 2 + 10;
  EXPECT_EQ(stone->X(), start + 21 + 6 + 20 + 8);
  EXPECT_EQ(amount->X(), stone->X() + 21 + 6);
  EXPECT_EQ(amount->Y(), 7 + 20);

  // An unknown icon is an empty image with its spacing.
  EXPECT_EQ(cPopupHelp::GetIconImage(9).destWidth, 0);
  EXPECT_EQ(cPopupHelp::GetIconImage(7).destWidth, 18);
}

TEST_F(PopupHelpTest, SetTextSplitsAtLineFeedsAndKeepsToItsTable) {
  cPopupHelp::ShowFor(nullptr);
  Tip()->SetText("a\nbc", 0, 0, 10, 10, 10, 10);
  ASSERT_NE(Tip()->m_textLines[1], -1);
  EXPECT_EQ(Child<cFloatingText>(Tip()->m_textLines[0])->Y(), 10);
  EXPECT_EQ(Child<cFloatingText>(Tip()->m_textLines[1])->Y(), 26);
  EXPECT_EQ(Tip()->m_height, 52);
  EXPECT_EQ(Tip()->m_width, 20 + 20);

  // Bold lines, right-aligned, negative side margins taken as 0; a carriage return ends the text.
  cPopupHelp::ShowFor(nullptr);
  Tip()->SetText("  abc\nd\rignored", 1, 1, -5, 4, -5, 4);
  EXPECT_EQ(Tip()->m_height, 2 * 20 + 8);
  EXPECT_EQ(Tip()->m_width, 30);
  EXPECT_EQ(Child<cFloatingText>(Tip()->m_textLines[0])->m_justification, 18);
  EXPECT_STREQ(Child<cFloatingText>(Tip()->m_textLines[0])->GetText()->GetText(), "abc");
  EXPECT_EQ(Tip()->m_textLines[2], -1);

  // 25 lines keep the first 20; a 300-character line is cut to 255 bytes, not inside a character.
  cPopupHelp::ShowFor(nullptr);
  std::string many;
  for (int i = 0; i < 25; ++i) many += "x\n";
  Tip()->SetText(many.c_str(), 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(Tip()->m_height, 20 * 16);
  cPopupHelp::ShowFor(nullptr);
  const std::string longLine = std::string(254, 'x') + "\xC3\xA9" + std::string(44, 'y');
  Tip()->SetText(longLine.c_str(), 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(Child<cFloatingText>(Tip()->m_textLines[0])->GetText()->GetText(), std::string(254, 'x'));
}

}  // namespace QM_FILE_LOCAL

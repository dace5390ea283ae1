/*
 * Writes XML screen descriptions to disk, loads them through cVorlMenu and checks the flags,
 * widgets, text formats and asset links that result. The fixture works in a temporary current
 * folder and registers graphics under known tags, so a reference in a description can be compared
 * with the very object it should find. Three tests share one large description that carries the
 * edge cases: repeated names, unknown elements, and references to things defined later, of the
 * wrong kind or not at all. The menus are locals of the test bodies, so they are gone before
 * TearDown closes the asset system.
 */
#include "Framework/Core/ScreenFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Framework/Core/cVorlMenu.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cAsset.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/cButton.h"
#include "Framework/Widgets/cCheckBox.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cEditor.h"
#include "Framework/Widgets/cHorizontalScrollbar.h"
#include "Framework/Widgets/cIconButton.h"
#include "Framework/Widgets/cListBox.h"
#include "Framework/Widgets/cPad.h"
#include "Framework/Widgets/cRadioButton.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Framework/Widgets/cStaticString.h"
#include "Framework/Widgets/cTextButton.h"
#include "Framework/Widgets/cUserDrawListBox.h"
#include "Framework/Widgets/cVerticalScrollbar.h"
#include "TempFolder.h"

namespace QM_FILE_LOCAL {

// Draws nothing, because the tests compare addresses: what counts is which object a widget was
// given.
class TestGraphic : public cGraphicAsset {
public:
  void Draw(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
};

// Stands for a sound in the same way. SetUp registers none, so a test that needs one adds it
// before loading.
class TestSound : public cAudioAsset {
public:
  void Play() override {}
  void Stop() override {}
};

// A main-menu-like screen: shared asset sets, then the frame and its widgets.
const char kMainMenu[] = R"(<?xml version="1.0"?>
<Menu graphic="bmp_frame" x="112" y="84" width="800" height="600" modal="off" timer="on" draw="on">
  <Assets>
    <Button name="btn_main" active="bmp_old" highlight="bmp_old" pressed="bmp_old" grayed="bmp_old"/>
    <Button name="btn_main" active="bmp_a" highlight="bmp_h" pressed="bmp_p" grayed="bmp_g"/>
    <Sound name="snd_click" pressed="snd_p" released="snd_r"/>
    <Scroll name="scroll" background="bmp_bg" thumb="bmp_thumb" inc_active="bmp_ia" inc_pressed="bmp_ip"
            inc_grayed="bmp_ig" dec_active="bmp_da" dec_pressed="bmp_dp" dec_grayed="bmp_dg"/>
    <Drop name="drop_box" top="bmp_t" bottom="bmp_b" center="bmp_c" center_hi="bmp_ch"/>
    <Drop name="drop_list" top="bmp_lt" bottom="bmp_lb" center="bmp_lc"/>
  </Assets>
  <String name="title" x="10" y="10" width="300" height="30" font="fnt" text="[TITLE]" multiline="off" justify="left"/>
  <String name="blurb" x="10" y="50" width="300" height="60" text="[BLURB]" multiline="On" justify="Center"
          ellipsis="on" vjustify="bottom" textoffx="3" textoffy="4"/>
  <Icon name="logo" x="400" y="10" width="128" height="64" graphic="bmp_logo"/>
  <Button name="quit" id="7" x="20" y="540" width="64" height="32" key="27" graphic="btn_main" sound="snd_click"/>
  <TextButton name="play" id="1" x="20" y="100" width="200" height="40" text="[PLAY]" font="fnt"
              graphic="btn_main" sound="snd_click"/>
  <TextButton name="options" id="2" x="20" y="150" width="200" height="40" text="[OPTIONS]" justify="Left"
              vjustify="top" textoffx="5" textoffy="6"/>
  <TextButton name="credits" id="3" x="20" y="200" width="200" height="40" justify="sideways"/>
  <VScrollbar name="games_scroll" id="10" x="480" y="100" width="16" height="200" min="0" max="10" page="3"
              buttonsize="16" keys="on" arrows="ON" graphic="scroll"/>
  <Listbox name="games" id="11" x="300" y="100" width="180" height="200" edge="4" lineheight="20"
           scrollbar="games_scroll" graphic="bmp_list" maxLineLength="40"/>
  <Listbox name="players" id="12" x="300" y="320" width="180" height="100" scrollbar="players_scroll"/>
  <VScrollbar name="players_scroll" id="13" x="480" y="320" width="16" height="100" graphic="scroll"/>
  <UserDrawListbox name="maps" id="14" x="520" y="100" width="180" height="100" scrollbar="quit"/>
  <HScrollbar name="zoom" id="15" x="520" y="220" width="180" height="16" min="-5" max="5" keys="off"/>
  <Droplist name="speed" id="16" x="520" y="260" width="150" height="24" leftedge="4" topedge="2" topheight="6"
            lineheight="18" graphic="drop_box" drop="drop_list"/>
  <Editor name="player_name" id="17" x="520" y="300" width="150" height="24" caretwidth="2" caretheight="16"
          maxchars="16" text_xoffset="2" text_yoffset="5" font="fnt" graphic="bmp_edit" graphic_caret="bmp_caret"/>
  <Checkbox name="music" id="18" x="20" y="300" width="150" height="20" buttonwidth="20" text="[MUSIC]"
            graphic_on="btn_main" graphic_off="btn_missing"/>
  <RadioButton name="easy" id="19" x="20" y="330" width="150" height="20" group="2"/>
  <IconButton name="help" id="20" x="100" y="540" width="32" height="32" icon="bmp_logo" iconx="4" icony="4"
              iconwidth="24" iconheight="24" graphic="btn_main"/>
  <Pad name="preview" id="21" x="700" y="400" width="90" height="90"/>
  <Sprite name="unknown" x="1" y="1" width="1" height="1"/>
  <string name="lower_case" x="1" y="1" width="1" height="1"/>
  <String name="a_widget_name_of_thirty_chars_" x="1" y="2" width="3" height="4"/>
  <String name="title" x="11" y="12" width="13" height="14"/>
</Menu>
)";

class ScreenFactoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(here.Ok());
    // The asset system has to be open before assets can be added or a screen can look them up.
    cVorlAssetSystem::Open();
    // These are the tags that resolve. The shared description also names "fnt", "bmp_edit",
    // "bmp_caret" and two sounds that are not added here, so loading must also succeed with
    // references that find nothing.
    for (const char* tag : {"bmp_frame", "bmp_old", "bmp_a",  "bmp_h",  "bmp_p",  "bmp_g",    "bmp_bg",  "bmp_thumb",
                            "bmp_ia",    "bmp_ip",  "bmp_ig", "bmp_da", "bmp_dp", "bmp_dg",   "bmp_t",   "bmp_b",
                            "bmp_c",     "bmp_ch",  "bmp_lt", "bmp_lb", "bmp_lc", "bmp_list", "bmp_logo"}) {
      auto* graphic = new TestGraphic();
      graphic->m_Tag = tag;
      // The test keeps no pointer and deletes nothing: the graphic belongs to the asset system
      // from here until Close.
      cVorlAssetSystem::GetInstance()->AddAsset(graphic);
    }
    // Only this tag gets a text. "[BLURB]" is left out, and the string test relies on that.
    cTextLibrary::GetInstance()->SetText("[TITLE]", "Quelmarch");
  }
  void TearDown() override {
    cVorlAssetSystem::Close();
    cTextLibrary::DestroyInstance();
  }

  // The cast is unchecked, so pass only tags of graphics; the tag of a sound would come back as
  // the wrong type.
  static cGraphicAsset* Graphic(const char* tag) {
    return static_cast<cGraphicAsset*>(cVorlAssetSystem::GetInstance()->FindAsset(tag));
  }

  // Loads a description written under "Assets\Screens".
  int16_t Load(cVorlMenu& menu, const std::string& text, const char* name = "MainMenu.xml") {
    // The file is written as "Assets/Screens/" but opened as "assets\screens\", so each load
    // through this helper also depends on paths being matched with either separator and in any
    // case.
    folder.MakeFile(std::string("Assets/Screens/") + name, text);
    return menu.Load((std::string("assets\\screens\\") + name).c_str());
  }

  // Gives null both when no widget has the name and when it is of another class, so one null check
  // in a test covers presence and type.
  template <typename T>
  static T* Find(cVorlMenu& menu, const char* name) {
    return dynamic_cast<T*>(menu.FindWidget(name));
  }

  // The order of these two members matters: here is built from the folder's path and, as members
  // are destroyed in reverse, goes before the folder does.
  TempFolder folder;
  CurrentFolder here{folder.Path()};
};

TEST_F(ScreenFactoryTest, MainMenuBuildsTheFrameAndItsNamedWidgets) {
  cVorlMenu menu;
  ASSERT_EQ(Load(menu, kMainMenu), 0);
  EXPECT_TRUE(menu.m_Loaded);
  EXPECT_EQ(menu.m_FrameGraphic, Graphic("bmp_frame"));
  EXPECT_EQ(menu.m_X, 112);
  EXPECT_EQ(menu.m_Y, 84);
  EXPECT_EQ(menu.m_Width, 800);
  EXPECT_EQ(menu.m_Height, 600);
  EXPECT_FALSE(menu.m_Modal);
  EXPECT_TRUE(menu.m_Timer);
  EXPECT_TRUE(menu.m_UpdateDraw);

  // Every element of a known kind is a widget under its name, the newest at the head.
  int count = 0;
  for (cVorlMenu::WidgetNode* node = menu.m_Widgets; node; node = node->next) ++count;
  // The description has 23 elements beside the asset sets. "Sprite" is no known kind and "string"
  // is in the wrong case, which leaves 21, both widgets named "title" included.
  EXPECT_EQ(count, 21);
  // The last element of the file is the second "title", so it heads the list.
  EXPECT_STREQ(menu.m_Widgets->widget->m_Name, "title");
  EXPECT_EQ(menu.FindWidget("unknown"), nullptr);
  EXPECT_EQ(menu.FindWidget("lower_case"), nullptr);  // element names keep their case
  for (const char* name :
       {"blurb", "logo", "quit", "play", "options", "credits", "player_name", "music", "easy", "help", "preview"}) {
    EXPECT_NE(menu.FindWidget(name), nullptr) << name;
  }
  // Names are cut to 24 characters; of two widgets of one name the later is found.
  ASSERT_NE(menu.FindWidget("a_widget_name_of_thirty_"), nullptr);
  // The stored name is cut but the name asked for is not, so the full 30 characters match nothing.
  EXPECT_EQ(menu.FindWidget("a_widget_name_of_thirty_chars_"), nullptr);
  // The first "title" lies at x 10 and the second at 11, which shows which of them was found.
  EXPECT_EQ(menu.FindWidget("title")->m_X, 11);
}

TEST_F(ScreenFactoryTest, ListsScrollBarsAndDropListsTakeTheirAttributesAndAssetSets) {
  cVorlMenu menu;
  ASSERT_EQ(Load(menu, kMainMenu), 0);

  auto* bar = Find<cVerticalScrollbar>(menu, "games_scroll");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->m_Id, 10);
  EXPECT_EQ(bar->m_X, 480);
  EXPECT_EQ(bar->m_Height, 200);
  EXPECT_EQ(bar->m_ButtonSize, 16);
  EXPECT_EQ(bar->m_Page, 3);
  // This bar is written with keys="on" and arrows="ON", the zoom bar below with keys="off" and no
  // "arrows".
  EXPECT_TRUE(bar->m_ArrowKeys);
  EXPECT_TRUE(bar->m_PageKeys);
  EXPECT_TRUE(bar->m_HomeEndKeys);
  // The set's "dec_" graphics go to the decrease arrow, its "inc_" ones to the increase arrow.
  EXPECT_EQ(bar->m_Background, Graphic("bmp_bg"));
  EXPECT_EQ(bar->m_Thumb, Graphic("bmp_thumb"));
  EXPECT_EQ(bar->m_DecActive, Graphic("bmp_da"));
  EXPECT_EQ(bar->m_DecPressed, Graphic("bmp_dp"));
  EXPECT_EQ(bar->m_DecGrayed, Graphic("bmp_dg"));
  EXPECT_EQ(bar->m_IncActive, Graphic("bmp_ia"));
  EXPECT_EQ(bar->m_IncPressed, Graphic("bmp_ip"));
  EXPECT_EQ(bar->m_IncGrayed, Graphic("bmp_ig"));

  auto* zoom = Find<cHorizontalScrollbar>(menu, "zoom");
  ASSERT_NE(zoom, nullptr);
  // The lower bound is negative, so the sign has to survive the reading of the attribute.
  EXPECT_EQ(zoom->m_Min, -5);
  EXPECT_EQ(zoom->m_Max, 5);
  EXPECT_FALSE(zoom->m_ArrowKeys);
  EXPECT_FALSE(zoom->m_PageKeys);
  // The zoom bar names no asset set, so its graphics stay null and loading still succeeds.
  EXPECT_EQ(zoom->m_Background, nullptr);

  // A list is linked both ways with a scroll bar built before it.
  auto* games = Find<cListBox>(menu, "games");
  ASSERT_NE(games, nullptr);
  EXPECT_EQ(games->m_Id, 11);
  EXPECT_EQ(games->m_Background, Graphic("bmp_list"));
  // Comes from "maxLineLength", which the "players" list below leaves out and so falls back to the
  // default.
  EXPECT_EQ(games->m_LineWidth, 40);
  EXPECT_EQ(games->m_Scrollbar, bar);
  EXPECT_EQ(bar->m_OwnerList, games);

  // Not with one defined later in the file, nor with a widget that is no scroll bar.
  auto* players = Find<cListBox>(menu, "players");
  ASSERT_NE(players, nullptr);
  EXPECT_EQ(players->m_Scrollbar, nullptr);
  // The cast turns the constant into a temporary of the field's own type, so both sides are
  // compared as int16_t.
  EXPECT_EQ(players->m_LineWidth, static_cast<int16_t>(cListBox::kDefaultLineWidth));
  auto* later = Find<cVerticalScrollbar>(menu, "players_scroll");
  ASSERT_NE(later, nullptr);
  // The failed link leaves both ends null; neither side may point at the other alone.
  EXPECT_EQ(later->m_OwnerList, nullptr);
  auto* maps = Find<cUserDrawListBox>(menu, "maps");
  ASSERT_NE(maps, nullptr);
  // "maps" names "quit" as its scroll bar. That widget already exists at this point, but it is a
  // button.
  EXPECT_EQ(maps->m_Scrollbar, nullptr);

  auto* speed = Find<cDropList>(menu, "speed");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->m_Id, 16);
  EXPECT_EQ(speed->m_LineHeight, 18);
  EXPECT_EQ(speed->m_TopHeight, 6);
  EXPECT_EQ(speed->m_LeftEdge, 4);
  EXPECT_EQ(speed->m_TopEdge, 2);
  const char* box[] = {"bmp_t", "bmp_b", "bmp_c", "bmp_ch"};
  // The "drop_list" set has no "center_hi", so the fourth slot of the list graphics must stay null
  // while the box, drawn from "drop_box", has all four.
  const char* list[] = {"bmp_lt", "bmp_lb", "bmp_lc", nullptr};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(speed->m_BoxGraphics[i], Graphic(box[i])) << i;
    EXPECT_EQ(speed->m_ListGraphics[i], list[i] ? Graphic(list[i]) : nullptr) << i;
  }
}

// Without attributes a screen is modal, with timer and draw off. Only the lower-case "off" clears
// modal and only the lower-case "on" sets the other two, so modal="OFF" leaves the screen modal.
TEST_F(ScreenFactoryTest, ScreenFlagsAreExactWords) {
  struct Case {
    const char* attributes;
    bool modal, timer, draw;
  };
  const Case cases[] = {
      {"", true, false, false},
      {R"(modal="off" timer="on" draw="on")", false, true, true},
      {R"(modal="OFF" timer="On" draw="ON")", true, false, false},
      {R"(modal="no" timer="yes" draw="1")", true, false, false},
  };
  for (const Case& c : cases) {
    // A new menu for each case, so no flag carries over from the one before. The description is
    // written again under the same file name.
    cVorlMenu menu;
    ASSERT_EQ(Load(menu, std::string("<Menu ") + c.attributes + "/>"), 0) << c.attributes;
    EXPECT_EQ(menu.m_Modal, c.modal) << c.attributes;
    EXPECT_EQ(menu.m_Timer, c.timer) << c.attributes;
    EXPECT_EQ(menu.m_UpdateDraw, c.draw) << c.attributes;
    EXPECT_EQ(menu.m_Widgets, nullptr);
  }
}

TEST_F(ScreenFactoryTest, UnreadableDescriptionsLeaveTheScreenUnloaded) {
  {
    cVorlMenu menu;
    EXPECT_EQ(menu.Load("Assets\\Screens\\Missing.xml"), ScreenFactory::kUnreadable);
    EXPECT_FALSE(menu.m_Loaded);
  }
  {
    cVorlMenu menu;
    // The text breaks off inside the String element, after its name. The error must be reported
    // and no half-built widget may remain.
    EXPECT_EQ(Load(menu, "<Menu><String name=\"a\"", "Broken.xml"), ScreenFactory::kUnreadable);
    EXPECT_FALSE(menu.m_Loaded);
    EXPECT_EQ(menu.m_Widgets, nullptr);
  }
  {
    // Without a "Menu" element there is a screen without widgets.
    cVorlMenu menu;
    // Well-formed XML with another root element is no error: the load gives 0, and the String
    // inside it is not built.
    EXPECT_EQ(Load(menu, "<Screen><String name=\"a\"/></Screen>", "Other.xml"), 0);
    EXPECT_TRUE(menu.m_Loaded);
    EXPECT_EQ(menu.m_Widgets, nullptr);
  }
}

TEST_F(ScreenFactoryTest, StaticItemsButtonsAndEditorTakeTheirFormatsAndAssetSets) {
  // Has to be registered before Load, which is when widgets look up their assets. "snd_r" is left
  // out, so one button shows both a sound that is found and one that is not.
  auto* pressSound = new TestSound();
  pressSound->m_Tag = "snd_p";
  cVorlAssetSystem::GetInstance()->AddAsset(pressSound);
  cVorlMenu menu;
  ASSERT_EQ(Load(menu, kMainMenu), 0);

  // A single-line left-aligned string; a multi-line one centred at the bottom with an ellipsis.
  cStaticString* title = nullptr;
  // FindWidget would return the later "title" at x 11, so the list is walked by hand for the one
  // at x 10.
  for (cVorlMenu::WidgetNode* node = menu.m_Widgets; node; node = node->next) {
    if (std::strcmp(node->widget->m_Name, "title") == 0 && node->widget->m_X == 10) {
      title = dynamic_cast<cStaticString*>(node->widget);
    }
  }
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->m_Format, 0x801u);
  EXPECT_STREQ(title->m_Text, "Quelmarch");  // the text library's text of the tag
  auto* blurb = Find<cStaticString>(menu, "blurb");
  ASSERT_NE(blurb, nullptr);
  // The description writes multiline="On" and justify="Center" with capitals and both count,
  // unlike the screen flags, which need exact lower-case words.
  EXPECT_EQ(blurb->m_Format, 0x4u | 0x40u | 0x20u);
  EXPECT_STREQ(blurb->m_Text, "[BLURB]");  // a tag the library lacks stands for itself
  EXPECT_EQ(blurb->m_TextXOffset, 3);
  EXPECT_EQ(blurb->m_TextYOffset, 4);

  auto* logo = Find<cStaticIcon>(menu, "logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->m_Graphic, Graphic("bmp_logo"));

  // The later of two asset sets of one name is used.
  auto* quit = Find<cButton>(menu, "quit");
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->m_Id, 7);
  EXPECT_EQ(quit->m_HotKey, 27);
  // The order of the slots: active, highlight, pressed, grayed. The first "btn_main" set uses
  // "bmp_old" for all four, so taking the wrong set would fail at each index.
  const char* states[] = {"bmp_a", "bmp_h", "bmp_p", "bmp_g"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(quit->m_Graphics[i], Graphic(states[i])) << i;
  EXPECT_EQ(quit->m_PressSound, pressSound);
  EXPECT_EQ(quit->m_ReleaseSound, nullptr);  // "snd_r" is no asset

  // Text buttons stay centred both ways unless "justify" or "vjustify" names a known word.
  struct FormatCase {
    const char* name;
    uint32_t format;
  };
  // "play" names no alignment and "credits" the unknown word "sideways"; both end at 20. "options"
  // asks for "Left" and "top", which replace both centrings and give 9.
  for (const FormatCase& c : {FormatCase{"play", 20u}, FormatCase{"options", 1u | 8u}, FormatCase{"credits", 20u}}) {
    auto* button = Find<cTextButton>(menu, c.name);
    ASSERT_NE(button, nullptr) << c.name;
    EXPECT_EQ(button->m_TextFormat, c.format) << c.name;
  }
  // Needs no null check, as the loop above has already asserted that "options" and "play" exist.
  auto* options = Find<cTextButton>(menu, "options");
  EXPECT_EQ(options->m_TextXOffset, 5);
  EXPECT_EQ(options->m_TextYOffset, 6);
  EXPECT_EQ(Find<cTextButton>(menu, "play")->m_Graphics[0], Graphic("bmp_a"));

  auto* name = Find<cEditor>(menu, "player_name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->m_Id, 17);
  EXPECT_EQ(name->m_MaxChars, 16);
  EXPECT_EQ(name->m_TextXOffset, 2);
  EXPECT_EQ(name->m_TextYOffset, 5);
  EXPECT_EQ(name->m_CaretWidth, 2);

  // "graphic_off" draws the box unchecked, "graphic_on" checked.
  auto* music = Find<cCheckBox>(menu, "music");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->m_BoxWidth, 20);
  for (int i = 0; i < 4; ++i) {
    // "graphic_off" names the set "btn_missing", which the description never defines. All four
    // unchecked graphics are therefore null, while the checked ones come from "btn_main".
    EXPECT_EQ(music->m_Graphics[i], nullptr) << i;
    EXPECT_EQ(music->m_CheckedGraphics[i], Graphic(states[i])) << i;
  }
  auto* easy = Find<cRadioButton>(menu, "easy");
  ASSERT_NE(easy, nullptr);
  EXPECT_EQ(easy->m_Group, 2);

  auto* help = Find<cIconButton>(menu, "help");
  ASSERT_NE(help, nullptr);
  // "icon" is the tag of a single graphic and not the name of a set, so it leads to the same
  // object as the "logo" widget's.
  EXPECT_EQ(help->m_Icon, Graphic("bmp_logo"));
  EXPECT_EQ(help->m_IconWidth, 24);
  auto* preview = Find<cPad>(menu, "preview");
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->m_Id, 21);
}

}  // namespace QM_FILE_LOCAL

/*
 * Drives the real main menu with clicks, keys and frame updates, and checks what comes out through
 * its callback, its widgets and the cheat level. Clicks are only noted when they arrive and reach
 * the callback in a later update, so the tests must call Update or UpdateAll before looking at the
 * recorded codes. Typed keys act at once and are matched against a keyword held in the settings.
 * The callback list and CheatLevel are globals shared by the tests, which is why the fixture
 * resets them. A last test checks the version line's formatting without any menu.
 */
#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/FrontEnd/cCreditsMenu.h"

#include <cstring>
#include <vector>

#include "Game/Session/cCommandLine.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/FrontEnd/cMainMenu.h"

namespace QM_FILE_LOCAL {

// Holds the callback's codes in order of arrival. Tests compare the whole list, so an extra call
// fails as surely as a missing one.
std::vector<int> g_Events;
void OnEvent(int code) { g_Events.push_back(code); }

class MainMenuTest : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    g_Events.clear();
    // A level left at 3 by an earlier test would make the checks for 0 fail and keep the message
    // box from opening.
    CheatLevel = 0;
    menu = cMainMenu::GetInstance();
  }
  void TearDown() override {
    CheatLevel = 0;
    FrontEndTest::TearDown();
  }
  void Type(const char* text) {
    // The step through uint8_t keeps a character above 127 positive where char is signed; it would
    // otherwise reach OnKey as a negative key.
    for (const char* p = text; *p; ++p) menu->OnKey(static_cast<int16_t>(static_cast<uint8_t>(*p)));
  }
  cMainMenu* menu = nullptr;
};

TEST_F(MainMenuTest, AClickRunsOneFrameLaterAndOnlyTheLastOfAFrame) {
  ORVMain* orv = ORVMain::GetInstance();
  orv->SetWaitingCursor(false);
  menu->Open(-1, -1);
  menu->OnClick(3, 0, 0);
  EXPECT_FALSE(menu->m_ClickPending) << "no callback yet: the click does nothing";
  EXPECT_EQ(orv->m_waitingCursor, 0);
  menu->Update(0);
  EXPECT_TRUE(g_Events.empty());

  menu->Close();
  menu->OpenWithCallback(&OnEvent);
  menu->OnClick(3, 0, 0);
  // There is room for one pending click, so this 7 replaces the 3 and the 3 is never reported.
  menu->OnClick(7, 0, 0);
  EXPECT_TRUE(g_Events.empty()) << "nothing runs inside the click";
  EXPECT_EQ(orv->m_waitingCursor, 1) << "the waiting cursor shows until the click has run";
  cVorlMenu::UpdateAll(0);
  EXPECT_EQ(orv->m_waitingCursor, 0);
  // The second frame must add nothing: a click still pending after it had run would make the list
  // {7, 7}.
  cVorlMenu::UpdateAll(0);
  EXPECT_EQ(g_Events, std::vector<int>{7});

  // Other screens return with the plain open, which keeps the callback.
  menu->Close();
  menu->Open(-1, -1);
  menu->OnClick(1, 0, 0);
  menu->Update(0);
  EXPECT_EQ(g_Events, (std::vector<int>{7, 1}));
}

TEST_F(MainMenuTest, OpeningFillsTheLinesStartsTheSceneAndClosesTheMessageBox) {
  // The box is opened first so that its being closed below is the work of the menu's opening.
  cMessageBoxMenu::GetInstance()->Show("H", "M", nullptr, nullptr, nullptr);
  menu->OpenWithCallback(&OnEvent);
  EXPECT_FALSE(cMessageBoxMenu::GetInstance()->m_Open);
  EXPECT_EQ(TextOfWidget(menu, "str_copyright"), "text of [COPYRIGHT]");
  EXPECT_EQ(TextOfWidget(menu, "str_version").rfind("Version ", 0), 0u);
  // Without the scene file the menu falls back to the slide show of that name.
  EXPECT_TRUE(cIntroSceneManager::IsEnabled());
  EXPECT_FALSE(cIntroSceneManager::IsScenePlaying());
  menu->Close();
  EXPECT_FALSE(cIntroSceneManager::IsScenePlaying());
  // Every widget the code names is in the description.
  for (const char* name : {"butt_campaign", "butt_skirmish", "butt_multiplayer", "butt_loadgame", "butt_tutorial",
                           "butt_settings", "butt_editor", "butt_quit", "icon_title", "str_version", "str_copyright"})
    EXPECT_NE(menu->FindWidget(name), nullptr) << name;
}

TEST_F(MainMenuTest, TheKeywordTypedBackwardsSetsTheCheatLevelOnce) {
  menu->OpenWithCallback(&OnEvent);
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  // Keys outside 32..127 neither enter the buffer nor break a keyword in progress.
  menu->OnKey('x');
  menu->OnKey('a');
  menu->OnKey(13);
  menu->OnKey(200);
  menu->OnKey(31);
  // With the x and a from above this makes "xarbmil", seven of the eight letters. The p that
  // follows completes "plimbrax" read backwards.
  Type("rbmil");
  EXPECT_EQ(CheatLevel, 0) << "one letter short";
  menu->OnKey('p');
  EXPECT_EQ(CheatLevel, 3);
  EXPECT_TRUE(box->m_Open);
  EXPECT_EQ(TextOfWidget(box, "str_message"), "text of [CHEATENABLED]");
  EXPECT_EQ(box->m_ButtonMode, cMessageBoxMenu::kOneButton);
  EXPECT_EQ(TextOfWidget(box, "butt_center"), "text of [OK]");
  box->OnClick(1, 0, 0);
  Type("xarbmilp");
  EXPECT_FALSE(box->m_Open) << "typed again: no second box";
  EXPECT_EQ(CheatLevel, 3);
}

TEST_F(MainMenuTest, TheKeywordIsASettingAndComparedWithItsCase) {
  menu->OpenWithCallback(&OnEvent);
  Type("XARBMILP");
  EXPECT_EQ(CheatLevel, 0);
  // The keyword changes while the menu is open, and the old word must stop working at once, so the
  // menu may not keep a copy from its opening.
  cGameSettings::GetInstance()->m_cheatKeyword = "quelmarc";
  Type("xarbmilp");
  EXPECT_EQ(CheatLevel, 0);
  Type("cramleuq");
  EXPECT_EQ(CheatLevel, 3);

  // A shorter keyword counts by its own length, after whatever was typed before it.
  CheatLevel = 0;
  cGameSettings::GetInstance()->m_cheatKeyword = "nuq";
  // Nine letters come before "qun", so the match must look at the last three keys only and not at
  // the whole of what was typed.
  Type("xxxxxxxxxqun");
  EXPECT_EQ(CheatLevel, 3);
  CheatLevel = 0;
}

TEST_F(MainMenuTest, CtrlCOpensTheCreditsAndIsNotPassedOn) {
  menu->OpenWithCallback(&OnEvent);
  EXPECT_EQ(menu->OnKey(cMainMenu::kCtrlC), 0);
  EXPECT_TRUE(cCreditsMenu::HasInstance() && cCreditsMenu::GetInstance()->m_Open);
  EXPECT_EQ(menu->m_KeyBuffer[0], 0);
  cVorlMenu::CloseAll();
  cCreditsMenu::DestroyInstance();
}

TEST_F(MainMenuTest, ALobbyStartHidesTheButtons) {
  // Hosting a map that cannot be read stops at once and leaves the menu as the start made it.
  cCommandLine::GetInstance()->Parse("-LOBBY -HOST");
  // The command line has to be parsed before this call, because the menu decides on a lobby start
  // while it opens.
  menu->OpenWithCallback(&OnEvent);
  for (const char* name : {"butt_campaign", "butt_skirmish", "butt_multiplayer", "butt_loadgame", "butt_tutorial",
                           "butt_settings", "butt_editor", "butt_quit"}) {
    cWindow* w = menu->FindWidget(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_FALSE(w->m_Visible) << name;
    EXPECT_FALSE(w->m_Input) << name;
    EXPECT_EQ(w->m_State, 3) << name;
  }
  EXPECT_EQ(menu->FindWidget("icon_title")->m_X, 321);
  EXPECT_EQ(menu->FindWidget("icon_title")->m_Y, 8);
}

// The version fills the first place; later places show nothing.
TEST(VersionLineTest, TheVersionFillsTheFirstPlace) {
  // In "%d%% %n %s" the %d takes the version whatever its letter, %% gives one percent sign, and
  // %n and %s give nothing. The two spaces around %n remain, hence "1.2%  ". A lone % at the end
  // is kept.
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {{"Version %s", "Version 1.2"},
               {"%s and %s", "1.2 and "},
               {"%d%% %n %s", "1.2%  "},
               {"no placeholder", "no placeholder"},
               {"trailing %", "trailing %"}};
  for (const auto& c : cases) {
    char out[64];
    FormatVersionLine(c.format, "1.2", out, sizeof(out));
    EXPECT_STREQ(out, c.expected) << c.format;
  }
  // Six bytes hold five characters and the terminator, so "Version 1.2" is cut to "Versi".
  char small[6];
  FormatVersionLine("Version %s", "1.2", small, sizeof(small));
  EXPECT_STREQ(small, "Versi");
}

}  // namespace QM_FILE_LOCAL

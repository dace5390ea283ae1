// The load game screen over the saved-games folder: the list oldest first with the last game
// selected, the name and date from each file's header, the load button's state, the question
// inside a game, and files the saved-game reader refuses before anything is left.
#include "tests/Game/InGame/InGameFixture.h"

#include <utime.h>

#include <cstring>
#include <fstream>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/cLoadGameMenu.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Scenario/SavedGameFile.h"

namespace QM_FILE_LOCAL {

// Builds saved games as small files in the real saved-games folder and reads the screen back
// through its widgets. Files and the last game's name are put in place before the screen is
// opened.
class LoadGameMenuTest : public InGameFixture {
protected:
  void SetUp() override {
    InGameFixture::SetUp();
    // The base fixture is set up first and the mode changed afterwards; tests about loading inside
    // a game switch to MODE_GAME themselves.
    cGameMode::SetRunMode(cGameMode::MODE_FRONT_END);
    cDirectorySupport::GetInstance()->Init(true);
    // Each text contains its own tag, so a test can tell which message is shown by searching for
    // the tag.
    for (const char* tag : {"[LOADGAME]", "[QUIT_CURRENT_GAME]", "[LOAD_SAVED_GAME]", "[LEVELFILEBAD]"})
      cTextLibrary::GetInstance()->SetText(tag, (std::string("text of ") + tag).c_str());
  }
  static std::string Folder() {
    return cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kSavedGames)->GetText();
  }
  // Turns backslashes into slashes, so that the standard file calls can open the game's
  // Windows-style paths.
  static std::string Unix(const std::string& path) {
    std::string p = path;
    for (char& c : p)
      if (c == '\\') c = '/';
    return p;
  }
  // A file of the given bytes, written `age` seconds ago.
  static void WriteFile(const char* name, const std::string& bytes, int age) {
    const std::string path = Unix(Folder()) + name + ".sav";
    std::ofstream(path, std::ios::binary) << bytes;
    // A larger age means an older file. The times are whole seconds, so files whose order matters
    // need ages at least a second apart.
    const time_t when = time(nullptr) - age;
    utimbuf times{when, when};
    ::utime(path.c_str(), &times);
    // The file was made past the win32 layer, so the paths it has cached are dropped before the
    // game looks for it.
    win32::ClearPathCache();
  }
  // A saved game's header alone: version, name and date fields.
  static std::string Header(int32_t version, const std::string& name, const std::string& date) {
    // Starts all zero, so a name or date shorter than its field is ended by a zero byte, while one
    // that fills the field has none. Longer input is cut at the field's size and cannot run into
    // the next one. The version takes the first four bytes, the name follows at 4 and the date
    // right after the name field.
    std::string bytes(savedgame::kHeaderSize, '\0');
    std::memcpy(&bytes[0], &version, 4);
    std::memcpy(&bytes[4], name.data(), std::min<size_t>(name.size(), savedgame::kNameSize));
    std::memcpy(&bytes[4 + savedgame::kNameSize], date.data(), std::min<size_t>(date.size(), savedgame::kDateSize));
    return bytes;
  }
  static cLoadGameMenu* OpenScreen() {
    // An EXPECT, because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_TRUE(cLoadGameMenu::OpenDefault());
    return cLoadGameMenu::GetInstance();
  }
  // Gives null when the widget is absent or is not a list box.
  static cListBox* List(cLoadGameMenu* menu) { return dynamic_cast<cListBox*>(menu->FindWidget("gamelist")); }
  static std::vector<std::string> Lines(cLoadGameMenu* menu) {
    std::vector<std::string> lines;
    for (int i = 0; i < List(menu)->GetLineCount(); ++i) lines.push_back(List(menu)->LineText(i));
    return lines;
  }
  // Sets the line from code and then calls the menu's own handler, so that name, date and load
  // button follow the new selection.
  static void Select(cLoadGameMenu* menu, const char* line) {
    List(menu)->SetSelection(List(menu)->FindLine(line), true, false);
    menu->OnListSel(cLoadGameMenu::kList, 0);
  }
  // 0 is a button that can be pressed, 3 one that is switched off.
  static int16_t LoadState(cLoadGameMenu* menu) { return menu->FindWidget("butt_load")->m_State; }
};

TEST_F(LoadGameMenuTest, AnEmptyFolderGivesAnEmptyListAndNoLoad) {
  cLoadGameMenu* menu = OpenScreen();
  EXPECT_TRUE(Lines(menu).empty());
  EXPECT_EQ(TextOfWidget(menu, "str_filename"), "");
  EXPECT_EQ(TextOfWidget(menu, "str_date"), "");
  EXPECT_EQ(LoadState(menu), 3);
  EXPECT_FALSE(menu->FindWidget("butt_load")->m_Input);
  EXPECT_EQ(Speed(), 0) << "the screen pauses the game";
  menu->OnKey(cLoadGameMenu::kEscapeKey);
  EXPECT_FALSE(menu->m_Open);
  EXPECT_NE(Speed(), 0) << "closing resumes it";
}

TEST_F(LoadGameMenuTest, TheListRunsOldestFirstWithTheLastGameSelectedAndItsHeaderShown) {
  // A date that fills its field leaves no NUL: nothing past the field is shown, and the field's
  // last byte stands where its NUL belongs.
  const std::string fullDate(savedgame::kDateSize, 'd');
  WriteFile("newest", Header(savedgame::kVersion, "Twin Fords", "2 May"), 10);
  WriteFile("oldest", Header(savedgame::kVersion, "Twin Fords", fullDate), 300);
  WriteFile("middle", Header(savedgame::kVersion, "Twin Fords", "1 May"), 100);
  WriteFile("garbage", "save", 50);
  WriteFile("future", Header(savedgame::kVersion + 1, "Twin Fords", "3 May"), 40);
  // Must be set before the opening, which picks the selected line from it.
  std::snprintf(cSaveGameFiles::GetInstance()->m_lastName, cSaveGameFiles::kNameSize, "middle");
  cLoadGameMenu* menu = OpenScreen();
  // The ages 300, 100, 50, 40 and 10 seconds give this order. The two files that cannot be loaded
  // are still listed.
  EXPECT_EQ(Lines(menu), (std::vector<std::string>{"oldest", "middle", "garbage", "future", "newest"}));
  ASSERT_GE(List(menu)->GetSelection(), 0);
  EXPECT_STREQ(List(menu)->LineText(List(menu)->GetSelection()), "middle");
  EXPECT_EQ(TextOfWidget(menu, "str_filename"), "middle");
  EXPECT_EQ(TextOfWidget(menu, "str_date"), "1 May");
  EXPECT_EQ(LoadState(menu), 0);

  // State 3 marks the headers that are refused: "garbage" is only four bytes long and "future"
  // carries a version one above the current. For these, name and date must be empty, so nothing
  // remains from the line selected before.
  const struct {
    const char* line;
    std::string date;
    int16_t state;
  } cases[] = {{"oldest", fullDate.substr(0, savedgame::kDateSize - 1), 0},
               {"garbage", "", 3},
               {"future", "", 3},
               {"newest", "2 May", 0}};
  for (const auto& c : cases) {
    Select(menu, c.line);
    EXPECT_EQ(TextOfWidget(menu, "str_filename"), c.state == 0 ? c.line : "") << c.line;
    EXPECT_EQ(TextOfWidget(menu, "str_date"), c.date) << c.line;
    EXPECT_EQ(LoadState(menu), c.state) << c.line;
  }
}

TEST_F(LoadGameMenuTest, AFileTheReaderRefusesIsNamedInABoxAndNothingIsLeft) {
  cMainMenu* main = cMainMenu::GetInstance();
  // Opened only so that the test can see it still open after each refused load.
  main->Open(-1, -1);
  // Headers that read, but files the saved-game reader refuses as a whole.
  const std::string header = Header(savedgame::kVersion, "Twin Fords", "1 May");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty", ""},
               {"header only", header},
               {"no end mark", header + std::string(400, 'x')},
               {"unknown version", Header(9999, "Twin Fords", "1 May") + std::string(400, 'x')}};
  // All are written with age 0, so their order in the list is not fixed; the test therefore
  // compares the list with its own first reading.
  for (const auto& c : cases) WriteFile(c.name, c.bytes, 0);
  cLoadGameMenu* menu = OpenScreen();
  const std::vector<std::string> lines = Lines(menu);
  for (const auto& c : cases) {
    Select(menu, c.name);
    EXPECT_FALSE(menu->LoadSelected()) << c.name;
    cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
    EXPECT_TRUE(box->m_Open) << c.name;
    bool named = false;
    // Searches the text of every widget in the box, so the check does not depend on which one
    // carries the file name.
    for (cVorlMenu::WidgetNode* n = box->m_Widgets; n; n = n->next)
      if (n->widget->m_Text && std::strstr(n->widget->m_Text, c.name)) named = true;
    EXPECT_TRUE(named) << "the box names " << c.name;
    // Closed before the next case, so that an open box there can only come from that case's own
    // refusal.
    box->Close();
    EXPECT_TRUE(menu->m_Open) << c.name;
    EXPECT_TRUE(main->m_Open) << c.name;
    EXPECT_EQ(Lines(menu), lines) << c.name;
    EXPECT_TRUE(cGameMode::Get().IsFrontEnd()) << c.name;
  }
}

TEST_F(LoadGameMenuTest, InsideAGameLoadingAsksFirstAndNoLeavesTheGame) {
  // A header alone is enough here, because the question is answered with no and the rest of the
  // file is not needed.
  WriteFile("kept", Header(savedgame::kVersion, "Twin Fords", "1 May"), 0);
  cGameMode::SetRunMode(cGameMode::MODE_GAME);
  cLoadGameMenu* menu = OpenScreen();
  Select(menu, "kept");
  menu->OnListDbl(cLoadGameMenu::kList, 0);
  cYesNoMenu* ask = cYesNoMenu::GetInstance();
  ASSERT_TRUE(ask->m_Open) << "a double click asks inside a game";
  EXPECT_NE(TextOfWidget(ask, "str_message").find("[QUIT_CURRENT_GAME]"), std::string::npos);
  ask->Close();
  // Gives the answer directly to the handler in place of a click on the No button.
  cLoadGameMenu::OnLoadAnswer(false);
  EXPECT_TRUE(menu->m_Open);
  EXPECT_TRUE(cGameMode::Get().IsRunningGame());
}

TEST_F(LoadGameMenuTest, BackAfterALostCampaignBattleReopensTheResultNotice) {
  cGameMode::SetRunMode(cGameMode::MODE_GAME);
  cCampaignMenu::SetCampaignGame(true);
  cVictorySceneManager* scene = cVictorySceneManager::GetInstance();
  ASSERT_NE(scene, nullptr);
  // An active scene without victory, together with the campaign flag above, stands for a battle
  // just lost.
  scene->m_active = true;
  scene->m_victory = false;
  cLoadGameMenu* menu = OpenScreen();
  menu->OnClick(cLoadGameMenu::kBack, 0, 0);
  EXPECT_FALSE(menu->m_Open);
  EXPECT_TRUE(cVictoryDefeatClickMeMenu::GetInstance()->m_Open) << "the result notice is back";
  // Closes the notice, so that the second half starts with it shut.
  cVorlMenu::CloseAll();

  // Outside a campaign the way back is only the closing.
  cCampaignMenu::SetCampaignGame(false);
  menu = OpenScreen();
  menu->OnClick(cLoadGameMenu::kBack, 0, 0);
  EXPECT_FALSE(cVictoryDefeatClickMeMenu::GetInstance()->m_Open);
  scene->m_active = false;
  cVictorySceneManager::DestroyInstance();
}

}  // namespace QM_FILE_LOCAL

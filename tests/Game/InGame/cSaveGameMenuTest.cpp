// The save game screen and the saving popup: the list from the saved-games folder, the save
// button's rule, the overwrite question, names that would leave the folder, one save at a
// time, and the clock around the popup's writing frame.
#include "tests/Game/InGame/InGameFixture.h"

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Framework/Widgets/cEditor.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/InGame/cPopupInfo.h"
#include "Game/InGame/cSaveGameMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Map/cMapSystem.h"
#include "Platform/win32/Win32File.h"

#include <algorithm>

namespace QM_FILE_LOCAL {

// The tests work on real files in the saved-games folder and call the menu's handlers directly
// instead of sending input. Saving goes from the menu to the popup, which writes the game over
// several frames, so a save that was refused shows as a popup that is not open. The popup and the
// map are destroyed before the base fixture is taken down.
class SaveGameMenuTest : public InGameFixture {
protected:
  void SetUp() override {
    InGameFixture::SetUp();
    cDirectorySupport::GetInstance()->Init(true);
    cTextLibrary::GetInstance()->SetText("[QUICK_SAVE]", "Quick Save");
  }
  void TearDown() override {
    cPopupInfo::DestroyInstance();
    // A save without a level still writes the map's section, which makes an empty map.
    cMapSystem::DestroyInstance();
    InGameFixture::TearDown();
  }
  // The path must end with a separator, since the helpers and tests append file names to it
  // directly.
  static std::string Folder() {
    return cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kSavedGames)->GetText();
  }
  // Four bytes are enough, because the tests that use these files list, select and delete them but
  // do not load them.
  static void WriteSave(const char* name) {
    cFile file;
    ASSERT_TRUE(file.Open((Folder() + name + ".sav").c_str(), kFileWrite));
    file.Write("save", 4);
    file.Close();
  }
  static bool Exists(const std::string& file) {
    cFile f;
    const bool open = f.Open((Folder() + file).c_str(), kFileRead);
    if (open) f.Close();
    return open;
  }
  // Sorted, so that a comparison does not depend on the order of the lines in the list. Without
  // the list widget the result is empty.
  static std::vector<std::string> Lines(cSaveGameMenu* menu) {
    cListBox* list = dynamic_cast<cListBox*>(menu->FindWidget("gamelist"));
    std::vector<std::string> lines;
    for (int i = 0; list && i < list->GetLineCount(); ++i) lines.push_back(list->LineText(i));
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  static cEditor* Box(cSaveGameMenu* menu) { return dynamic_cast<cEditor*>(menu->FindWidget("filename_box")); }
  // Setting the text is not typing. The last key and the edit event are supplied by hand so that
  // the menu looks at the new name and sets its buttons again.
  static void Type(cSaveGameMenu* menu, const char* text) {
    Box(menu)->SetText(text);
    Box(menu)->m_LastKey = 'x';
    menu->OnEdit(cSaveGameMenu::kNameBox, 0);
  }
  static int16_t StateOf(cVorlMenu* menu, const char* name) { return menu->FindWidget(name)->m_State; }
};

TEST_F(SaveGameMenuTest, TheListLeavesOutTheQuickSaveAndSelectsTheGameSavedLast) {
  for (const char* name : {"a", "b", "Quick Save"}) WriteSave(name);
  // The name has to be stored before the screen opens, because Open uses it to choose the selected
  // line.
  std::snprintf(cSaveGameFiles::GetInstance()->m_lastName, cSaveGameFiles::kNameSize, "b");
  cSaveGameMenu* menu = cSaveGameMenu::GetInstance();
  menu->Open(-1, -1);
  ASSERT_TRUE(menu->m_Open);
  EXPECT_EQ(Speed(), 0) << "the screen pauses the game";
  EXPECT_EQ(Lines(menu), (std::vector<std::string>{"a", "b"}));
  cListBox* list = dynamic_cast<cListBox*>(menu->FindWidget("gamelist"));
  ASSERT_GE(list->GetSelection(), 0);
  EXPECT_STREQ(list->LineText(list->GetSelection()), "b");
  EXPECT_EQ(TextOfWidget(menu, "filename_box"), "b");
  EXPECT_EQ(StateOf(menu, "butt_save"), 0);
  EXPECT_EQ(StateOf(menu, "butt_del"), 0);

  Type(menu, "qUICK sAVE");
  EXPECT_EQ(StateOf(menu, "butt_save"), 3) << "the quick save's name in any case";
  Type(menu, "new");
  EXPECT_EQ(StateOf(menu, "butt_save"), 0);
  // A name that is not in the list has no file to delete, so the line loses its selection and the
  // delete button goes to state 3. Typing a listed name brings the button back.
  EXPECT_EQ(StateOf(menu, "butt_del"), 3);
  EXPECT_EQ(list->GetSelection(), -1);
  Type(menu, "a");
  EXPECT_EQ(StateOf(menu, "butt_del"), 0);
  menu->Close();
  EXPECT_EQ(Speed(), cGameTimer::SPEED_NORMAL);
}

TEST_F(SaveGameMenuTest, AnExistingNameAsksAndNoReturnsTheFocus) {
  WriteSave("a");
  cSaveGameMenu* menu = cSaveGameMenu::GetInstance();
  menu->Open(-1, -1);
  Type(menu, "a");
  menu->OnClick(cSaveGameMenu::kSave, 0, 0);
  ASSERT_TRUE(cYesNoMenu::GetInstance()->m_Open);
  EXPECT_FALSE(Box(menu)->IsEditing());
  // The answer is given directly to the callback, not through the question's buttons. After a no
  // the player can go on typing in the name box at once.
  cSaveGameMenu::OnOverwriteAnswer(false);
  EXPECT_TRUE(Box(menu)->IsEditing());
  EXPECT_TRUE(menu->m_Open);
  EXPECT_FALSE(cPopupInfo::HasInstance() && cPopupInfo::GetInstance()->m_Open) << "nothing saved";
}

TEST_F(SaveGameMenuTest, NamesThatWouldLeaveTheFolderAreRefusedAndNothingIsWritten) {
  const std::string longName(256, 'n');
  // The names cover parent folders, both separators, drive and stream colons, control characters,
  // a leading dot, a double dot and the empty name.
  const char* const bad[] = {"..",       "..\\up",    "../up", "a\\b",    "a/b",  "c:x",
                             "x:stream", "tab\there", "\x7f",  ".hidden", "a..b", ""};
  cSaveGameMenu* menu = cSaveGameMenu::GetInstance();
  for (const char* name : bad) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(cSaveGameMenu::IsSafeName(name));
    menu->Open(-1, -1);
    // The text is set without Type and DoSave is called without the button, so the refusal has to
    // come from DoSave itself and not from a disabled button.
    Box(menu)->SetText(name);
    menu->DoSave();
    EXPECT_FALSE(cPopupInfo::HasInstance() && cPopupInfo::GetInstance()->m_Open);
    menu->Close();
  }
  EXPECT_TRUE(cSaveGameMenu::IsSafeName("My game 2"));
  std::string path;
  // 256 characters and the four of ".sav" make 260, so the path is too long before the folder is
  // even counted.
  EXPECT_FALSE(cSaveGameMenu::PathOfName(longName.c_str(), &path)) << "over 259 characters";
  EXPECT_TRUE(cSaveGameMenu::PathOfName("fine", &path));
  EXPECT_EQ(path, Folder() + "fine.sav");
}

TEST_F(SaveGameMenuTest, TheQuickSavesTranslatedNameStaysOnePlainFileInTheFolder) {
  // Separators, colons and control characters are dropped, as are dots at either end, and a run of
  // dots becomes one: "Snel..bewaard." gives "Snel.bewaard". If nothing is left the name is
  // QuickSave, without a space.
  const struct {
    const char* translated;
    const char* name;
  } cases[] = {{"Quick Save", "Quick Save"},       {"..\\..\\Evil", "Evil"}, {"a/b:c", "abc"},
               {"Snel..bewaard.", "Snel.bewaard"}, {"\t\n", "QuickSave"},    {"", "QuickSave"}};
  for (const auto& c : cases) EXPECT_EQ(cPopupInfo::QuickSaveName(c.translated), c.name) << c.translated;
  cTextLibrary::GetInstance()->SetText("[QUICK_SAVE]", "../../outside");
  ASSERT_TRUE(cPopupInfo::QuickSave());
  EXPECT_EQ(std::string(cPopupInfo::GetInstance()->m_path), Folder() + "outside.sav");
}

// Every machine of a network game keeps the whole game, so each may keep its own copy.
TEST_F(SaveGameMenuTest, CtrlEQuickSavesEvenInAMultiplayerGame) {
  cGameMode::SetRole(cGameMode::ROLE_CLIENT);
  cGameInputHandler::GetInstance()->OnKey(KEY_CTRL + 'E');
  ASSERT_TRUE(cPopupInfo::HasInstance());
  // No frame has passed yet, so this shows that the save was accepted and where it will go, not
  // that a file exists.
  EXPECT_EQ(cPopupInfo::GetInstance()->m_mode, cPopupInfo::kQuickSave);
  EXPECT_EQ(std::string(cPopupInfo::GetInstance()->m_path), Folder() + "Quick Save.sav");
  cGameInputHandler::DestroyInstance();
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

TEST_F(SaveGameMenuTest, ASecondSaveIsDroppedAndTheSpeedComesBackAfterTheThirdFrame) {
  cGameTimer::GetInstance()->SetSpeed(5);
  cPopupInfo* popup = cPopupInfo::GetInstance();
  const std::string path = Folder() + "one.sav";
  ASSERT_TRUE(popup->Start(cPopupInfo::kSave, path.c_str()));
  // The first save keeps the popup until it is done. A later start is refused without changing the
  // path, even one that would only report a failure.
  EXPECT_FALSE(popup->Start(cPopupInfo::kQuickSave, (Folder() + "two.sav").c_str()));
  EXPECT_STREQ(popup->m_path, path.c_str());
  EXPECT_FALSE(popup->Start(cPopupInfo::kFailed, path.c_str()));
  // The work is spread over three frames: the first only counts, the second stops the clock and
  // writes, and the third puts the speed of 5 back and removes the popup.
  popup->Update(0);
  EXPECT_EQ(popup->m_step, 1);
  EXPECT_EQ(Speed(), 5);
  popup->Update(0);
  EXPECT_EQ(Speed(), 0) << "the clock stands while the game is written";
  // No level is loaded: the write fails, and the popup says so.
  EXPECT_EQ(popup->m_mode, cPopupInfo::kFailed);
  // This call destroys the popup, so the pointer must not be used after it.
  popup->Update(0);
  EXPECT_FALSE(cPopupInfo::HasInstance()) << "the popup goes after its third frame";
  EXPECT_EQ(Speed(), 5);
  // The failed write must leave no partial file behind, and the refused save must not have made
  // one either.
  EXPECT_FALSE(Exists("one.sav"));
  EXPECT_FALSE(Exists("two.sav"));
}

TEST_F(SaveGameMenuTest, DeletingRemovesTheFileAndALineWhoseFileWillNotGoStays) {
  for (const char* name : {"a", "b"}) WriteSave(name);
  cSaveGameMenu* menu = cSaveGameMenu::GetInstance();
  menu->Open(-1, -1);
  cListBox* list = dynamic_cast<cListBox*>(menu->FindWidget("gamelist"));
  list->SetSelection(list->FindLine("a"), false, false);
  // The selection is set from code, so the list's event is raised by hand; it is what copies the
  // line's name into the box.
  menu->OnListSel(cSaveGameMenu::kList, 0);
  EXPECT_EQ(TextOfWidget(menu, "filename_box"), "a");
  menu->OnClick(cSaveGameMenu::kDelete, 0, 0);
  ASSERT_TRUE(cYesNoMenu::GetInstance()->m_Open);
  cSaveGameMenu::OnDeleteAnswer(true);
  EXPECT_FALSE(Exists("a.sav"));
  EXPECT_EQ(Lines(menu), (std::vector<std::string>{"b"}));
  // With its line gone nothing is selected, and there is nothing left to delete.
  EXPECT_EQ(StateOf(menu, "butt_del"), 3);

  // A file already gone cannot be deleted: the player is told and the line stays.
  list->SetSelection(list->FindLine("b"), false, false);
  menu->OnListSel(cSaveGameMenu::kList, 0);
  ASSERT_TRUE(cDirectorySupport::GetInstance() != nullptr);
  // The file is removed without the menu knowing, so its list still holds b when the player agrees
  // to delete it.
  ASSERT_TRUE(DeleteFileA((Folder() + "b.sav").c_str()));
  menu->OnClick(cSaveGameMenu::kDelete, 0, 0);
  cSaveGameMenu::OnDeleteAnswer(true);
  EXPECT_EQ(Lines(menu), (std::vector<std::string>{"b"}));
}

}  // namespace QM_FILE_LOCAL

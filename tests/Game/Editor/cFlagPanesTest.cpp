// The flags pane and the flag editor through their widgets, over the map's real flags.
#include <gtest/gtest.h>

#include <string>

#include "EditorScreensFixture.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cSaveMapMenu.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cPopupMenu.h"
#include "Game/FrontEnd/cTextEditMenu.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"

namespace QM_FILE_LOCAL {

// Drives the flags pane and the flag editor by calling their handlers with widget ids, then checks
// the flag, the editor's state and the widgets. A test makes flags through the singleton manager,
// opens the editor on one by its id, and sends a click, a drop list choice or a list double-click.
// Edit has to come before Open, since Open fills the widgets from the flag chosen there. Popups
// are compared by their text, so the fixture first gives the message keys short texts.
enum : int32_t { kRadius = 46, kOk = 55, kDelete = 56 };

class FlagPanesTest : public EditorScreensFixture {
protected:
  void SetUp() override {
    EditorScreensFixture::SetUp();
    cTextLibrary* text = cTextLibrary::GetInstance();
    text->SetText("[NAME_INVALID]", "invalid");
    text->SetText("[FLAG_DULP]", "taken");
    text->SetText("[NEWSCRIPT_INVALID]", "bad script");
    // The %d is kept so that a test can see the limit filled in: a 17-letter script name is
    // expected to show "at most 16".
    text->SetText("[NAME_TOO_LONG]", "at most %d");
  }
  static cFlagInstanceManager* Flags() { return cFlagInstanceManager::GetInstance(); }
  // Writes the name straight into the flag, so the check behind the editor's OK button does not
  // run on it.
  static cFlagInstance* NewFlag(const char* name) {
    cFlagInstance* flag = Flags()->AddFlag();
    flag->m_flagName = name;
    return flag;
  }
  // The pane is a singleton: repeated calls return the same object, turned to the given flag,
  // unless a test destroys it in between.
  static cFlagEditorPane* EditorOn(cFlagInstance* flag) {
    cFlagEditorPane* pane = cFlagEditorPane::GetInstance();
    pane->Edit(flag->m_id);
    pane->Open(-1, -1);
    return pane;
  }
  // HasInstance is asked first so that looking for a popup does not create one. A closed popup
  // counts as no text, which keeps an old message from passing as a new one.
  static std::string PopupText() {
    return cPopupMenu::HasInstance() && cPopupMenu::GetInstance()->m_Open
               ? TextOf(cPopupMenu::GetInstance(), "str_message")
               : "";
  }
};

TEST_F(FlagPanesTest, TheListShowsTheFlagsAndAStaleLineRebuildsInsteadOfOpening) {
  cFlagInstance* gate = NewFlag("Gate");
  NewFlag("A_flag_with_a_name_longer_than_the_line_of_the_list");
  cFlagCtrlPane* pane = cFlagCtrlPane::GetInstance();
  pane->Open(-1, -1);
  cListBox* list = List(pane, "list_flags");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetLineCount(), 2);
  EXPECT_EQ(pane->FlagAtLine(1), gate);
  EXPECT_NE(pane->FlagAtLine(0), nullptr) << "a long name is matched whole, not by the cut line";
  EXPECT_EQ(pane->FlagAtLine(2), nullptr);
  EXPECT_EQ(pane->FlagAtLine(-1), nullptr);

  gate->m_flagName = "Renamed";
  pane->OnListDbl(20, 1);
  EXPECT_FALSE(cFlagEditorPane::HasInstance() && cFlagEditorPane::GetInstance()->m_Open);
  EXPECT_STREQ(list->LineText(1), "Renamed");

  pane->OnListDbl(20, 1);
  ASSERT_TRUE(cFlagEditorPane::GetInstance()->m_Open);
  EXPECT_FALSE(pane->m_Open);
  EXPECT_EQ(Editor()->m_flagOp, cEditorMain::OP_EDIT);
  EXPECT_EQ(Flags()->GetSelectedFlag(), gate) << "the edited flag's ring is drawn";
}

TEST_F(FlagPanesTest, TheModeButtonsSetTheFlagToolsOperationAndSurviveReopening) {
  cFlagCtrlPane* pane = cFlagCtrlPane::GetInstance();
  pane->Open(-1, -1);
  // Opening the pane is enough to switch the input tool; no radio has been pressed yet.
  EXPECT_EQ(cEditorInputHandler::GetInstance()->m_tool, 10);
  Tick(pane, "radio_delete", 31, true);
  EXPECT_EQ(Editor()->m_flagOp, cEditorMain::OP_DELETE);
  pane->Close();
  // Changed while the pane is closed, so the editor and the checked radio now disagree. Reopening
  // has to apply the radio's choice again, not take over the editor's.
  Editor()->SetFlagOp(cEditorMain::OP_ADD);
  pane->Open(-1, -1);
  EXPECT_EQ(Editor()->m_flagOp, cEditorMain::OP_DELETE);
  EXPECT_EQ(ValueOf(pane, "radio_delete"), 1);
}

TEST_F(FlagPanesTest, TheRadiusShownAndChosen) {
  struct Case {
    float radius;
    int16_t shown;
  } cases[] = {{3.7f, -1}, {5.0f, 0}, {12.5f, 7}, {25.9f, 20}, {26.0f, -1}};
  cFlagInstance* flag = NewFlag("Gate");
  for (const Case& c : cases) {
    flag->m_radius = c.radius;
    cFlagEditorPane* pane = EditorOn(flag);
    EXPECT_EQ(Drop(pane, "drop_radius")->GetSelection(), c.shown) << c.radius;
    // OK stores the whole radius shown; without one shown the stored radius stays.
    pane->OnClick(kOk, 0, 0);
    // 12.5 therefore comes back as 12.0, while 3.7 is left as it was.
    EXPECT_FLOAT_EQ(flag->m_radius, c.shown < 0 ? c.radius : static_cast<float>(c.shown + 5)) << c.radius;
  }
  cFlagEditorPane* pane = EditorOn(flag);
  Choose(pane, "drop_radius", kRadius, 3);
  EXPECT_FLOAT_EQ(flag->m_radius, 8.0f) << "the ring follows at once";
}

TEST_F(FlagPanesTest, OkChecksTheNameAndWritesEveryValue) {
  NewFlag("Taken");
  cFlagInstance* flag = NewFlag("Gate");
  cFlagEditorPane* pane = EditorOn(flag);
  struct Case {
    const char* name;
    // A space and a hyphen make a name invalid, while the third name is well formed but belongs to
    // the other flag, so it gets a different message.
    const char* popup;
  } refused[] = {{"Two words", "invalid"}, {"a-b", "invalid"}, {"Taken", "taken"}};
  for (const Case& c : refused) {
    frontend::SetWidgetText(pane, "name_box", c.name);
    pane->OnClick(kOk, 0, 0);
    EXPECT_EQ(PopupText(), c.popup) << c.name;
    EXPECT_TRUE(pane->m_Open);
    EXPECT_STREQ(flag->m_flagName.GetText(), "Gate");
  }
  frontend::SetWidgetText(pane, "name_box", "North_2");
  Drop(pane, "drop_owner")->SetSelection(3);
  Drop(pane, "drop_radius")->SetSelection(10);
  Tick(pane, "radio_team", 51, true);
  pane->OnClick(kOk, 0, 0);
  EXPECT_FALSE(pane->m_Open);
  EXPECT_TRUE(cFlagCtrlPane::GetInstance()->m_Open);
  EXPECT_STREQ(flag->m_flagName.GetText(), "North_2");
  EXPECT_EQ(flag->m_owner, 3);
  EXPECT_FLOAT_EQ(flag->m_radius, 15.0f);
  EXPECT_EQ(flag->m_scope, cFlagInstance::SCOPE_TEAM);
  EXPECT_EQ(Flags()->GetSelectedFlag(), nullptr) << "the ring goes with the pane";
}

TEST_F(FlagPanesTest, NewScriptNamesAreCheckedAndANewOneIsChosenForTheFlag) {
  cFlagInstance* flag = NewFlag("Gate");
  cFlagEditorPane* pane = EditorOn(flag);
  struct Case {
    const char* name;
    // The refused names are empty, hold a space, a hyphen or brackets, or start with a digit. The
    // last one is 17 letters, one over the limit, and is the only one to get the length message.
    const char* popup;
  } refused[] = {{"", "bad script"},       {"a b", "bad script"},  {"a-b", "bad script"},
                 {"9lives", "bad script"}, {"a[1]", "bad script"}, {"ABCDEFGHIJKLMNOPQ", "at most 16"}};
  for (const Case& c : refused) {
    cFlagEditorPane::OnNewScriptName(c.name);
    EXPECT_EQ(PopupText(), c.popup) << c.name;
  }
  EXPECT_EQ(pane->m_functions.Count(), 0);
  EXPECT_FALSE(editor::IsActive(pane, "butt_remove_script"));

  // Exactly 16 letters, the longest name accepted.
  cFlagEditorPane::OnNewScriptName("ABCDEFGHIJKLMNOP");
  cFlagEditorPane::OnNewScriptName("OnGate");
  EXPECT_STREQ(flag->m_script.GetText(), "OnGate") << "set before OK";
  EXPECT_EQ(Drop(pane, "drop_script")->GetSelection(), 1);
  EXPECT_TRUE(editor::IsActive(pane, "butt_remove_script"));

  // Removing keeps the place in the list, then the last one empties it and greys the button.
  cFlagEditorPane::OnRemoveAnswer(true);
  EXPECT_EQ(pane->m_functions.Count(), 1);
  EXPECT_EQ(Drop(pane, "drop_script")->GetSelection(), 0);
  EXPECT_STREQ(flag->m_script.GetText(), "ABCDEFGHIJKLMNOP");
  cFlagEditorPane::OnRemoveAnswer(true);
  EXPECT_EQ(pane->m_functions.Count(), 0);
  EXPECT_FALSE(editor::IsActive(pane, "butt_remove_script"));
}

TEST_F(FlagPanesTest, ANewMapsStubGoesToTheFolderTheNewMapScreenMade) {
  const std::string folder = editor::Folder(cDirectorySupport::kScenario) + "Fresh";
  CreateDirectoryTree(folder.c_str());
  // This box is what ties the unsaved map to the folder "Fresh"; the script stub is expected there
  // and not in a folder of another map.
  frontend::SetWidgetText(cSaveMapMenu::GetInstance(), "filename_box", "Fresh");
  cFlagInstance* flag = NewFlag("Gate");
  EditorOn(flag);
  cFlagEditorPane::OnNewScriptName("OnFresh");
  EXPECT_TRUE(FileExists((folder + "\\OnFresh.lua").c_str()));
  // A second list of that map offers it again.
  cFlagEditorPane::DestroyInstance();
  // The earlier pane was destroyed, so this is a new object whose function list is built afresh.
  cFlagEditorPane* pane = EditorOn(flag);
  ASSERT_EQ(pane->m_functions.Count(), 1);
  EXPECT_STREQ(pane->m_functions.GetName(0), "OnFresh");
}

TEST_F(FlagPanesTest, AFlagGoneClosesNothingOpenOnIt) {
  cFlagInstance* flag = NewFlag("Gate");
  cFlagEditorPane* pane = EditorOn(flag);
  pane->OnClick(kDelete, 0, 0);
  // Gate was the only flag, so deleting it empties the manager's list. The local flag pointer must
  // not be used from here on.
  EXPECT_EQ(Flags()->m_head, nullptr);
  EXPECT_FALSE(pane->m_Open);
  // The pane keeps the flag's id and looks it up, so a deleted flag shows as null and not as a
  // dangling pointer.
  EXPECT_EQ(pane->Flag(), nullptr);
  EXPECT_EQ(pane->OnClick(kOk, 0, 0), -1) << "a handler on a flag gone does nothing";
}

}  // namespace QM_FILE_LOCAL

// The editor's panes and screens over the editor fixture: the demo's own screen descriptions
// copied into the test's folder, a root window for their frames, the editor input handler and
// the texts the tests read back.
#pragma once

#include <cstdlib>
#include <string>

#include "EditorFixture.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cListBox.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/VQRMain/ScreenList.h"

class EditorScreensFixture : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    // A closing framework keeps a closed screen's frame among the root window's children, where
    // its hot keys take the keys of the screens opened after it.
    ASSERT_FALSE(g_Vorl && g_Vorl->m_Closing) << "a test before this one left the framework closing";
    ASSERT_NO_FATAL_FAILURE(CopySourceData("Assets/Screens", "*.xml"));
    // The game data's path was asked of the custom data screen before its description was here.
    DestroyAllScreens();
    ASSERT_EQ(RootWindow::Create(), 0);
    cDirectorySupport::GetInstance()->Init(true);
    cEditorInputHandler::GetInstance();
    cEditorMain::GetInstance();
    cTextLibrary* text = cTextLibrary::GetInstance();
    text->SetText("[BRUSHSIZE]", "Brush %d");
    text->SetText("[MAGNITUDE]", "Strength %d");
    text->SetText("[SIDEN]", "Side %d");
    text->SetText("[NONE]", "None");
    text->SetText("[DEFAULT]", "Default");
  }
  void TearDown() override {
    cVorlMenu::CloseAll();
    DestroyAllScreens();
    cScenarioFiles::DestroyInstance();
    cDirectorySupport::DestroyInstance();
    RootWindow::Destroy();
    cTextLibrary::DestroyInstance();
    EditorFixture::TearDown();
  }

  // The source tree's demo data files of that folder (data/<folder>/<files>) copied into the same
  // folder of the working folder.
  static void CopySourceData(const std::string& folder, const std::string& files) {
    const char* source = std::getenv("QM_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(
        std::system(("mkdir -p " + folder + " && cp '" + source + "/data/" + folder + "/'" + files + " " + folder + "/")
                        .c_str()),
        0);
    win32::ClearPathCache();
  }

  static std::string TextOf(cVorlMenu* menu, const char* name) {
    cWindow* w = menu->FindWidget(name);
    return w && w->m_Text ? w->m_Text : "";
  }
  static int32_t ValueOf(cVorlMenu* menu, const char* name) {
    cWindow* w = menu->FindWidget(name);
    return w ? w->m_Value : -99;
  }
  static cDropList* Drop(cVorlMenu* menu, const char* name) { return dynamic_cast<cDropList*>(menu->FindWidget(name)); }
  static cListBox* List(cVorlMenu* menu, const char* name) { return dynamic_cast<cListBox*>(menu->FindWidget(name)); }
  static cScrollbar* Bar(cVorlMenu* menu, const char* name) {
    return dynamic_cast<cScrollbar*>(menu->FindWidget(name));
  }
  // A drop list's choice made as the player makes it: the selection, then the event.
  static void Choose(cVorlMenu* menu, const char* name, int32_t widget, int16_t entry) {
    ASSERT_NE(Drop(menu, name), nullptr) << name;
    Drop(menu, name)->SetSelection(entry);
    menu->OnDropSel(widget, entry);
  }
  static void Slide(cVorlMenu* menu, const char* name, int32_t widget, int32_t position) {
    ASSERT_NE(Bar(menu, name), nullptr) << name;
    Bar(menu, name)->SetValue(position);
    menu->OnScroll(widget, position);
  }
  static void Tick(cVorlMenu* menu, const char* name, int32_t widget, bool on) {
    ASSERT_NE(menu->FindWidget(name), nullptr) << name;
    menu->FindWidget(name)->SetValue(on ? 1 : 0);
    menu->OnClick(widget, 0, 0);
  }
};

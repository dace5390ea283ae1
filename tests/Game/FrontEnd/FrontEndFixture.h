// The front-end screens over the demo game folder's own screen descriptions: a scratch working
// folder holding a copy of them, a root window for the frames and a few texts in the library.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/FrontEnd/cIntroSceneManager.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cNotifyMenu.h"
#include "Game/FrontEnd/cParchmentBackdrop.h"
#include "Game/FrontEnd/cTextEditMenu.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/Session/cCommandLine.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/VQRMain/ScreenList.h"
#include "Game/Map/cUtility.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"
#include "tests/Game/BuiltGameFolder.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Session/cScenarioLoader.h"

// Base for the screen tests. A derived SetUp must call this one first, as the widgets and tag
// texts exist only after it. TearDown destroys the shared instances so that no state reaches the
// next test.
class FrontEndTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed ASSERT returns from SetUp at once, so the screens are never copied unless the
    // scratch folder was entered.
    ASSERT_TRUE(temp_.Enter());
    home_ = temp_.Path();
    ASSERT_TRUE(CopyBuiltScreens());
    ASSERT_EQ(RootWindow::Create(), 0);
    cTextLibrary* text = cTextLibrary::GetInstance();
    // The tag is part of its own text, "[YES]" giving "text of [YES]", so a test can tell a
    // resolved tag from one shown raw.
    for (const char* tag : {"[YES]", "[NO]", "[OK]", "[OKAY]", "[CHEATENABLED]", "[DEFAULTPLAYERNAME]", "[COPYRIGHT]"})
      text->SetText(tag, (std::string("text of ") + tag).c_str());
    text->SetText("[VERSION2]", "Version %s");
  }
  void TearDown() override {
    // Menus are closed and the input holder is cleared while the screens still exist. The root
    // window and the text library go after the screens, and the folder is left last.
    cVorlMenu::CloseAll();
    cVorlMenu::TakesInput(nullptr);
    DestroyAllScreens();
    cGameSettings::DestroyInstance();
    // What a lobby start reaches.
    cCommandLine::DestroyInstance();
    cMultiplayerManager::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    cScenarioFiles::DestroyInstance();
    cAgeManager::DestroyInstance();
    cScenarioLoader::DestroyInstance();
    cEditorScenarioData::DestroyInstance();
    cDirectorySupport::DestroyInstance();
    RootWindow::Destroy();
    cTextLibrary::DestroyInstance();
    ASSERT_TRUE(temp_.Leave());
  }

  // A missing widget and one without text both give "". The null test is needed because a
  // std::string must not be built from a null pointer.
  static std::string TextOfWidget(cVorlMenu* menu, const char* name) {
    cWindow* w = menu->FindWidget(name);
    return w && w->m_Text ? w->m_Text : "";
  }

  // A file of the English texts' folder in the scratch game folder.
  void WriteEnglishFile(const char* name, const std::string& text) {
    ::mkdir((home_ + "/English").c_str(), 0755);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the path cache is cleared.
    std::ofstream(home_ + "/English/" + name) << text;
    win32::ClearPathCache();
  }

  TempFolder temp_;
  std::string home_;
};

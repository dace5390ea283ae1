// The options screens over the demo screen descriptions, with a registry store of the test's
// own, a run mode that a test may set, and the render device's gamma values put back after
// each test.
#pragma once

#include "Game/DynGrass/cDynGrassManager.h"
#include "Game/FrontEnd/FrontEndFixture.h"

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/ar3d/RenderDevice.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/FrontEnd/cCreditsMenu.h"
#include "Game/FrontEnd/cGameOptionsMenu.h"
#include "Game/FrontEnd/cGraphicsOptionsMenu.h"
#include "Game/FrontEnd/cOptionsMenu.h"
#include "Game/FrontEnd/cSoundOptionsMenu.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Settings/cSoundSettings.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/Win32Registry.h"
#include "Game/Settings/cGameSettings.h"

class OptionsTest : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // Settings another test left open hold keys of a store gone with its folder: these tests
    // start from settings read from their own.
    cVideoSettings::DestroyInstance();
    cSoundSettings::DestroyInstance();
    win32::ForgetRegistry();
    gamma_ = RenderDevice::gamma;
    contrast_ = RenderDevice::contrast;
    brightness_ = RenderDevice::brightness;
    windowed_ = RenderDevice::windowed;
    resolution_ = g_Vorl->m_Resolution;
    vorlWindowed_ = g_Vorl->m_Windowed;
    hadSoundSystem_ = cSoundSystem::HasInstance();
    // The display changes the screens ask the application for: "windowed resolution force".
    s_DisplayChanges.clear();
    ORVMain::SetResolutionObserverForTesting([](bool windowed, int16_t resolution, bool force) {
      s_DisplayChanges.push_back(std::to_string(windowed ? 1 : 0) + " " + std::to_string(resolution) + " " +
                                 std::to_string(force ? 1 : 0));
    });
  }
  void TearDown() override {
    ORVMain::SetResolutionObserverForTesting(nullptr);
    cVorlMenu::CloseAll();
    cOptionsMenu::DestroyInstance();
    cGameOptionsMenu::DestroyInstance();
    cGraphicsOptionsMenu::DestroyInstance();
    cSoundOptionsMenu::DestroyInstance();
    cCreditsMenu::DestroyInstance();
    ORVMain::DestroyInstance();
    cGameTimer::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    cSoundSettings::DestroyInstance();
    cVideoSettings::DestroyInstance();
    cPauseMenu::DestroyInstance();
    cDynGrassManager::DestroyInstance();
    RenderDevice::gamma = gamma_;
    RenderDevice::contrast = contrast_;
    RenderDevice::brightness = brightness_;
    RenderDevice::windowed = windowed_;
    g_Vorl->m_Resolution = resolution_;
    g_Vorl->m_Windowed = vorlWindowed_;
    // The sound screen makes the sound system; without a window it stays uninitialised, and
    // only deleting it ends it.
    if (!hadSoundSystem_ && cSoundSystem::HasInstance()) delete cSoundSystem::GetInstance();
    FrontEndTest::TearDown();
    win32::ForgetRegistry();
  }

  // The run mode the screens see.
  // A game's mode comes with the game's scenario data, as a game's level makes it.
  static void SetRunMode(int32_t mode) {
    cGameMode::SetRunMode(mode);
    if (cGameMode::Get().IsGame()) cGameScenarioData::GetInstance();
  }

  // Ends the program's settings and reads them again from the store, as a new run would.
  static void Restart() {
    cGameSettings::DestroyInstance();
    cSoundSettings::DestroyInstance();
    cVideoSettings::DestroyInstance();
    win32::ForgetRegistry();
  }

  static cScrollbar* Bar(cVorlMenu* menu, const char* name) {
    cScrollbar* bar = FindScrollbar(menu, name);
    EXPECT_NE(bar, nullptr) << name;
    return bar;
  }
  static cDropList* Drop(cVorlMenu* menu, const char* name) {
    cDropList* list = FindDropList(menu, name);
    EXPECT_NE(list, nullptr) << name;
    return list;
  }
  // What the player does: moves a bar or picks an entry, and the screen hears of it.
  static void Slide(cVorlMenu* menu, const char* name, int32_t position) {
    cScrollbar* bar = Bar(menu, name);
    if (!bar) return;
    bar->SetValue(position);
    menu->OnScroll(bar->m_Id, bar->m_Position);
  }
  static void Pick(cVorlMenu* menu, const char* name, int16_t entry) {
    cDropList* list = Drop(menu, name);
    if (!list) return;
    EXPECT_TRUE(list->SetSelection(entry)) << name << " " << entry;
    menu->OnDropSel(list->m_Id, entry);
  }
  // A row of a table of choices: a bar moved to `value` or a list's entry `value` picked, and the
  // setting it reaches, read back as `expected`.
  template <class Setting>
  struct Choice {
    const char* widget;
    bool bar;
    int32_t value;
    Setting (*setting)();
    Setting expected;
  };
  // Every row's move, in order.
  template <class Row, size_t N>
  static void MakeChoices(cVorlMenu* menu, const Row (&rows)[N]) {
    for (const Row& row : rows) {
      if (row.bar)
        Slide(menu, row.widget, row.value);
      else
        Pick(menu, row.widget, static_cast<int16_t>(row.value));
    }
  }
  // The scratch copy of the demo screen description without the line of the control that starts
  // with `control`, as a description that lacks the control would read.
  void LeaveOutControl(const std::string& screen, const std::string& control) {
    const std::string path = home_ + "/Assets/Screens/" + screen;
    std::ifstream in(path);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = xml.find(control);
    ASSERT_NE(at, std::string::npos) << control;
    xml.erase(at, xml.find('\n', at) - at);
    std::ofstream(path) << xml;
  }
  // The screen's accept pressed asks the application for exactly the display change `change`
  // ("windowed resolution force"), or for none when `change` is null.
  static void ExpectAcceptAsks(cVorlMenu* screen, int32_t accept, const char* change, const std::string& what) {
    ForgetAsked();
    screen->OnClick(accept, 0, 0);
    EXPECT_EQ(DisplayChangesAsked(), change ? 1 : 0) << what;
    if (change) {
      EXPECT_TRUE(DisplayChangeAsked(change)) << what;
    }
  }
  // Forgets the display changes so far.
  static void ForgetAsked() { s_DisplayChanges.clear(); }
  static int DisplayChangesAsked() { return static_cast<int>(s_DisplayChanges.size()); }
  static bool DisplayChangeAsked(const std::string& change) {
    for (const std::string& c : s_DisplayChanges)
      if (c == change) return true;
    return false;
  }
  static inline std::vector<std::string> s_DisplayChanges;

  float gamma_ = 0, contrast_ = 0, brightness_ = 0;
  bool windowed_ = true, vorlWindowed_ = true;
  int16_t resolution_ = 0;
  bool hadSoundSystem_ = false;
};

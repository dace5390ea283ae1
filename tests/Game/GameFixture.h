// The game application over a headless window system and the null device: a scratch user
// folder and working folder, the program's global objects, and the loop's sleeps noted rather
// than slept.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Services/cSoundSystem.h"
#include "Game/Session/cCommandLine.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/VQRMain/ScreenList.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Settings/cSoundSettings.h"
#include "Game/Settings/cVideoSettings.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Window.h"
#include "ProcessEnd.h"
#include "TempFolder.h"
#include "WholeFile.h"

// Builds the game's global objects before each test and takes them down after it, inside a
// temporary folder that is the working folder meanwhile. The dummy video driver and the null
// device are chosen before the globals are created. The sleep hook, the clock and the memory-size
// reader outlive a test, so TearDown sets them back to null. Tests read the sleeps asked for from
// a shared list, and the startup log from under the scratch folder.
inline uint64_t GameTestNoPrefetch() { return 0x0FEFFFFFu; }

class GameFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Enter());
    home_ = temp_.Path();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    win32::ResetWindowSystemForTesting();
    d3d9null::reset_adapter_profile();
    d3d9_set_backend("null");
    sys_set_memory_size_reader(&GameTestNoPrefetch);
    // With no framework object yet, the members keep their defaults, windowed and resolution 0,
    // and TearDown puts those back.
    if (g_Vorl) {
      vorlWindowed_ = g_Vorl->m_Windowed;
      vorlResolution_ = g_Vorl->m_Resolution;
    }
    cGameGlobals::Create();
    // The list is static and outlives the fixture object, so an earlier test's sleeps would still
    // be in it.
    sleeps.clear();
    ORVMain::SetSleepForTesting(&NoteSleep);
  }

  void TearDown() override {
    ORVMain::SetSleepForTesting(nullptr);
    ORVMain::DestroyInstance();
    DestroyAllScreens();
    cGameTimer::DestroyInstance();
    cGameTimer::SetClock(nullptr);
    cCommandLine::DestroyInstance();
    if (g_Vorl && g_Vorl->m_Opened) g_Vorl->Close();
    // The engine's shutdown destroys a window the test started it with, which reaches the framework.
    DeInitAM3();
    PutBackWindowState(vorlWindowed_, vorlResolution_);
    cDirectorySupport::DestroyInstance();
    cGameGlobals::Destroy();
    FreeSettingsAndSound();
    sys_set_memory_size_reader(nullptr);
    d3d9null::reset_adapter_profile();
    win32::ResetWindowSystemForTesting();
    ASSERT_TRUE(temp_.Leave());
  }

  std::string StartupLog() const { return ReadWholeFile(home_ + "/data/Quelmarch/Startup.log"); }

  // Returns at once: a loop that asks for 10 ms adds a 10 to the list and no time passes.
  static void NoteSleep(DWORD ms) { sleeps.push_back(ms); }
  static inline std::vector<DWORD> sleeps;

  TempFolder temp_;
  std::string home_;
  bool vorlWindowed_ = true;
  int16_t vorlResolution_ = 0;
};

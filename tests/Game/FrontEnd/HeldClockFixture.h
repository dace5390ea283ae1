// A scratch working folder and a system clock held still, which the test moves to the moment it
// wants (timeGetTime reads the offset alone): the cinematics' clocks are read from it.
#pragma once

#include <gtest/gtest.h>

#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Time.h"
#include "TempFolder.h"

class HeldClockTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ok());
    win32::ClearPathCache();
    win32::FreezeTimeGetTime(true);
    Clock(0);
  }
  void TearDown() override {
    Clock(0);
    win32::FreezeTimeGetTime(false);
    win32::ClearPathCache();
  }
  static void Clock(DWORD ms) { win32::SetTimeGetTimeOffset(ms); }
  // A file of the scratch folder, seen at once by the path layer.
  void MakeFile(const std::string& relative, const std::string& contents) {
    temp_.MakeFile(relative, contents);
    win32::ClearPathCache();
  }

  TempFolder temp_;
  CurrentFolder folder_{temp_.Path()};
};

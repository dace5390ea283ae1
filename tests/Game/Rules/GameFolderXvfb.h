// The effects drawn over the scene on the GL backend under a virtual X server: the test runs in
// the demo game folder (textures, definitions and the backend's fixed-function shaders come from
// it), looking through the main view of a 128-pixel square, with the game clock at 1000 ms.
#pragma once

#include <unistd.h>

#include "Engine/XvfbEngineDevice.h"
#include "Engine/ar3d/TestView.h"
#include "Engine/ar3d/View.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/win32/Win32Path.h"

#ifdef QM_GAME_DIR
class GameFolderXvfb : public xvfbtest::XvfbEngineTest {
protected:
  static constexpr UINT kSize = 128;
  GameFolderXvfb() : XvfbEngineTest({kSize, true, xvfbtest::Depth::Own, false, true, 0}) {}

  void SetUp() override {
    XvfbEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    moved_ = true;
    win32::ClearPathCache();
    aim_view(main_view, kSize, kSize, [](CameraParams&) {});
    main_view.update_matrices();
    device->SetTransform(D3DTS_VIEW, main_view.get_device_view_matrix());
    device->SetTransform(D3DTS_PROJECTION, main_view.get_device_projection_matrix());
    cGameTimer::GetInstance()->m_total = 1000;
  }
  void TearDown() override {
    cGameTimer::DestroyInstance();
    if (moved_ && chdir(previous_) != 0) ADD_FAILURE() << "cannot go back";
    win32::ClearPathCache();
    XvfbEngineTest::TearDown();
  }
  // The pixels of the picture read back that are not the clear colour.
  int NotCleared(D3DCOLOR clear) {
    int drawn = 0;
    for (D3DCOLOR c : pixels()) drawn += (c & 0xFFFFFF) != (clear & 0xFFFFFF);
    return drawn;
  }

private:
  char previous_[4096] = {};
  bool moved_ = false;
};
#endif

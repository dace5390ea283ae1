// The demo's arrow drawn on the GL backend: flying across the view with its trail, its quad and
// ribbon land on the picture read back, where nothing stood before; a missile behind the camera
// leaves the picture as it was.
// ctest runs this under a virtual X server with Mesa's software renderer; elsewhere it is
// skipped.
#include <unistd.h>

#include <string>
#include <vector>

#include "Engine/XvfbEngineDevice.h"
#include "Engine/ar3d/TestView.h"
#include "Engine/ar3d/View.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Rules/cTrail.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/win32/Win32Path.h"

namespace {

#ifdef QM_GAME_DIR
constexpr UINT kSize = 128;
constexpr D3DCOLOR kClear = 0xFFFF00FFu;

class MissileXvfb : public xvfbtest::XvfbEngineTest {
protected:
  MissileXvfb() : XvfbEngineTest({kSize, true, xvfbtest::Depth::Own, false, true, 0}) {}

  void SetUp() override {
    XvfbEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The missiles' textures and the backend's fixed-function shaders come from the game folder.
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    moved_ = true;
    win32::ClearPathCache();
    aim_view(main_view, kSize, kSize, [](CameraParams&) {});
    main_view.update_matrices();
    device->SetTransform(D3DTS_VIEW, main_view.get_device_view_matrix());
    device->SetTransform(D3DTS_PROJECTION, main_view.get_device_projection_matrix());
    cGameTimer::GetInstance()->m_total = 1000;
    cMissileManager::GetInstance()->LoadAll();
  }
  void TearDown() override {
    cMissileInstanceManager::DestroyInstance();
    cMissileManager::DestroyInstance();
    ParticleSystemManager::DestroyInstance();
    cGameTimer::DestroyInstance();
    if (moved_ && chdir(previous_) != 0) ADD_FAILURE() << "cannot go back";
    win32::ClearPathCache();
    XvfbEngineTest::TearDown();
  }
  // The frame: cleared, then the missiles' pass; the pixels that are not the clear colour.
  int Drawn() {
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
    cMissileManager::Render();
    int drawn = 0;
    for (D3DCOLOR c : pixels()) drawn += (c & 0xFFFFFF) != (kClear & 0xFFFFFF);
    return drawn;
  }

  char previous_[4096] = {};
  bool moved_ = false;
};

TEST_F(MissileXvfb, TheArrowAndItsTrailAreDrawnAcrossTheView) {
  cMissileManager* types = cMissileManager::GetInstance();
  const int16_t arrow = types->LookupMissileId("arrow");
  ASSERT_GE(arrow, 0);
  // Broad enough at this distance to cover a good many pixels.
  types->GetMissile(arrow)->m_width = 12;
  types->GetMissile(arrow)->m_length = 120;
  cMissileInstanceManager* missiles = cMissileInstanceManager::GetInstance();
  EXPECT_EQ(Drawn(), 0) << "nothing in flight";

  cMissileInstance* behind = missiles->ShootTowardsLocation(arrow, {-400, -50, 0}, {-400, 50, 0}, -1, 0, 0.0f);
  ASSERT_NE(behind, nullptr);
  EXPECT_EQ(Drawn(), 0) << "behind the camera";
  missiles->RemoveMissile(behind);

  cMissileInstance* shot = missiles->ShootTowardsLocation(arrow, {300, -150, 0}, {300, 150, 0}, -1, 0, 0.0f);
  ASSERT_NE(shot, nullptr);
  missiles->Update(1000);
  const int quad = Drawn();
  EXPECT_GT(quad, 20) << "the arrow's quad";
  ASSERT_EQ(shot->GetTrails().size(), 1u);
  missiles->Update(1150);
  ASSERT_FALSE(shot->GetTrails()[0]->GetSegments().empty());
  // The trail alone: the quad made too thin to cover a pixel.
  types->GetMissile(arrow)->m_width = 0;
  EXPECT_GT(Drawn(), 0) << "the trail's ribbon";
}
#endif

}  // namespace

// The construction sparkle of the demo game folder drawn on the GL backend: a system before the
// camera lands on the picture read back once it has released its particles; one behind the camera
// leaves the picture as it was.
// ctest runs this under a virtual X server with Mesa's software renderer; elsewhere it is
// skipped.
#include <unistd.h>

#include "Engine/XvfbEngineDevice.h"
#include "Engine/ar3d/TestView.h"
#include "Engine/ar3d/View.h"
#include "Game/Rules/ParticleRandom.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Rules/cParticleSystem.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/win32/Win32Path.h"

namespace {

#ifdef QM_GAME_DIR
constexpr UINT kSize = 128;
constexpr D3DCOLOR kClear = 0xFF000000u;

class GameParticleXvfb : public xvfbtest::XvfbEngineTest {
protected:
  GameParticleXvfb() : XvfbEngineTest({kSize, true, xvfbtest::Depth::Own, false, true, 0}) {}

  void SetUp() override {
    XvfbEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The definitions, their textures and the backend's fixed-function shaders come from the game folder.
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    moved_ = true;
    win32::ClearPathCache();
    aim_view(main_view, kSize, kSize, [](CameraParams&) {});
    main_view.update_matrices();
    device->SetTransform(D3DTS_VIEW, main_view.get_device_view_matrix());
    device->SetTransform(D3DTS_PROJECTION, main_view.get_device_projection_matrix());
    cGameTimer::GetInstance()->m_total = 1000;
    particle_random::Seed(11);
    cParticleRenderer::GetInstance()->Activate();
    ASSERT_TRUE(cParticleRenderer::GetInstance()->LoadDefinition("SwirlingSparkle.xml"));
  }
  void TearDown() override {
    cParticleRenderer::DestroyInstance();
    cGameTimer::DestroyInstance();
    if (moved_ && chdir(previous_) != 0) ADD_FAILURE() << "cannot go back";
    win32::ClearPathCache();
    XvfbEngineTest::TearDown();
  }
  // Half a second of frames, then the frame: cleared and the particles' pass; the pixels that
  // are not the clear colour.
  int Drawn() {
    for (int32_t end = now_ + 500; now_ < end; now_ += 20) cParticleRenderer::GetInstance()->Update(now_);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
    cParticleRenderer::GetInstance()->Render();
    int drawn = 0;
    for (D3DCOLOR c : pixels()) drawn += (c & 0xFFFFFF) != (kClear & 0xFFFFFF);
    return drawn;
  }

  char previous_[4096] = {};
  bool moved_ = false;
  int32_t now_ = 1000;
};

TEST_F(GameParticleXvfb, TheSparkleIsDrawnBeforeTheCameraAndNotBehindIt) {
  cParticleRenderer* renderer = cParticleRenderer::GetInstance();
  const float behind[3] = {-2000.0f, 0.0f, 0.0f};
  cParticleSystem* hidden = renderer->CreateSystemByName("SwirlingSparkle", behind, 0, -1);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(Drawn(), 0) << "behind the camera";
  renderer->RemoveSystem(hidden);

  const float ahead[3] = {300.0f, 0.0f, 0.0f};
  cParticleSystem* sparkle = renderer->CreateSystemByName("SwirlingSparkle", ahead, 0, -1);
  ASSERT_NE(sparkle, nullptr);
  sparkle->m_size = 30.0f;  // large enough at this distance to cover pixels whichever way it draws
  const int drawn = Drawn();
  EXPECT_GT(sparkle->m_liveCount, 0u);
  EXPECT_TRUE(sparkle->m_ready) << "its texture loaded";
  EXPECT_GT(drawn, 0) << "the sparkle's particles";
}
#endif

}  // namespace

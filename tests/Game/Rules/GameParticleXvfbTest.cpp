// The construction sparkle of the demo game folder drawn on the GL backend: a system before the
// camera lands on the picture read back once it has released its particles; one behind the camera
// leaves the picture as it was.
// ctest runs this under a virtual X server with Mesa's software renderer; elsewhere it is
// skipped.
#include "Game/Rules/ParticleRandom.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Rules/cParticleSystem.h"
#include "GameFolderXvfb.h"

namespace QM_FILE_LOCAL {

#ifdef QM_GAME_DIR
constexpr D3DCOLOR kClear = 0xFF000000u;

class GameParticleXvfb : public GameFolderXvfb {
protected:
  void SetUp() override {
    GameFolderXvfb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    particle_random::Seed(11);
    cParticleRenderer::GetInstance()->Activate();
    ASSERT_TRUE(cParticleRenderer::GetInstance()->LoadDefinition("SwirlingSparkle.xml"));
  }
  void TearDown() override {
    cParticleRenderer::DestroyInstance();
    GameFolderXvfb::TearDown();
  }
  // Half a second of frames, then the frame: cleared and the particles' pass.
  int Drawn() {
    for (int32_t end = now_ + 500; now_ < end; now_ += 20) cParticleRenderer::GetInstance()->Update(now_);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
    cParticleRenderer::GetInstance()->Render();
    return NotCleared(kClear);
  }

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

}  // namespace QM_FILE_LOCAL

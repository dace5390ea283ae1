// The demo's arrow drawn on the GL backend: flying across the view with its trail, its quad and
// ribbon land on the picture read back, where nothing stood before; a missile behind the camera
// leaves the picture as it was.
// ctest runs this under a virtual X server with Mesa's software renderer; elsewhere it is
// skipped.
#include <unistd.h>

#include <string>
#include <vector>

#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Rules/cTrail.h"
#include "GameFolderXvfb.h"

namespace QM_FILE_LOCAL {

#ifdef QM_GAME_DIR
constexpr D3DCOLOR kClear = 0xFFFF00FFu;

class MissileXvfb : public GameFolderXvfb {
protected:
  void SetUp() override {
    GameFolderXvfb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    cMissileManager::GetInstance()->LoadAll();
  }
  void TearDown() override {
    cMissileInstanceManager::DestroyInstance();
    cMissileManager::DestroyInstance();
    ParticleSystemManager::DestroyInstance();
    GameFolderXvfb::TearDown();
  }
  // The frame: cleared, then the missiles' pass.
  int Drawn() {
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
    cMissileManager::Render();
    return NotCleared(kClear);
  }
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

}  // namespace QM_FILE_LOCAL

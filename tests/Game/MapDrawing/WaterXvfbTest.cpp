// A wet sector's water drawn through the GL backend with the demo game folder's water shaders:
// two frames of the running wave field differ where the water is and nowhere else. ctest runs
// it under a virtual X server with Mesa's software renderer; elsewhere it is skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine/XvfbEngineDevice.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/View.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/MapDrawing/cWaterSurface.h"
#include "Game/Settings/cVideoSettings.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Time.h"
#include "TempFolder.h"

namespace QM_FILE_LOCAL {

constexpr UINT kSize = 110;  // 10 pixels a cell over the 11 x 11 map (60 world units)

class WaterXvfb : public xvfbtest::XvfbEngineTest {
protected:
  WaterXvfb() : XvfbEngineTest(Needs()) {}
  static xvfbtest::DeviceSetup Needs() {
    xvfbtest::DeviceSetup setup;
    setup.size = kSize;
    setup.last_reference = false;
    return setup;
  }

  void SetUp() override {
    if (!xvfbtest::under_xvfb()) GTEST_SKIP() << "runs under xvfb-run only";
#ifndef QM_GAME_DIR
    GTEST_SKIP() << "needs the demo game folder";
#else
    XvfbEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    temp_.SetHome();
    ASSERT_NE(getcwd(cwd_, sizeof(cwd_)), nullptr);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    win32::ClearPathCache();
#endif
  }

  void TearDown() override {
    cMapSystem::DestroyInstance();
    cTerrainSystem::DestroyInstance();
    cUtility::DestroyInstance();
    cVideoSettings::DestroyInstance();
    PixelShaderTable::instance()->release_all();
    win32::SetTimeGetTimeOffset(0);
    XvfbEngineTest::TearDown();
    if (cwd_[0]) {
      EXPECT_EQ(chdir(cwd_), 0);
    }
    win32::ClearPathCache();
  }

  std::vector<D3DCOLOR> Draw(Plane* plane) {
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), D3D_OK);
    View view;
    plane->draw(&view, cWaterSurface::kRenderLayer);  // the blended layer
    return pixels();
  }

  TempFolder temp_;
  char cwd_[PATH_MAX] = {};
};

// One sector of 11 x 11 cells, a pond of 3 x 3 low cells in the middle, seen from above.
TEST_F(WaterXvfb, AWetSectorDrawsMovingWaterWhereTheWaterIs) {
  cVideoSettings::GetInstance()->SetBump(1);
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(11, 11));
  for (int16_t x = 4; x <= 6; ++x)
    for (int16_t y = 4; y <= 6; ++y) map->GetGrid(x, y)->m_height = 100;
  map->SetupMapSectors();
  ASSERT_NE(GetWaterBumpTexture(), nullptr);
  cWaterSurface* water = cMapSector::At(map, 0)->m_waterSurface;
  ASSERT_NE(water, nullptr);
  Plane* plane = water->GetPlane();
  ASSERT_NE(plane, nullptr);

  // Looking down on world x 0..660 and y 0..660 (y up the screen), which fill the target.
  // The view turns z over (a mirror), so that the water faces the camera under the default culling.
  D3DMATRIX identity{}, down{}, projection{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  down._11 = 1, down._22 = 1, down._33 = -1, down._44 = 1;
  projection._11 = projection._22 = 2.0f / 660.0f;
  projection._41 = -1.0f;
  projection._42 = -1.0f;
  projection._33 = 0.001f;
  projection._43 = 0.5f;
  projection._44 = 1;
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTransform(D3DTS_VIEW, &down);
  device->SetTransform(D3DTS_PROJECTION, &projection);

  win32::SetTimeGetTimeOffset(100000);
  map->m_waterUpdateDue = static_cast<int32_t>(timeGetTime());
  map->UpdateWater();
  const std::vector<D3DCOLOR> first = Draw(plane);
  win32::SetTimeGetTimeOffset(100000 + 1500);
  map->UpdateWater();
  const std::vector<D3DCOLOR> second = Draw(plane);
  ASSERT_EQ(first.size(), kSize * kSize);
  ASSERT_EQ(second.size(), kSize * kSize);

  // The water spans cells 3..7: columns 30..70, rows 40..80 (a pixel's row is 110 - y / 6).
  int changedInside = 0, changedOutside = 0, drawn = 0;
  for (UINT y = 0; y < kSize; ++y)
    for (UINT x = 0; x < kSize; ++x) {
      const bool inside = x >= 29 && x <= 71 && y >= 39 && y <= 81;
      const bool changed = (first[y * kSize + x] & 0xFFFFFF) != (second[y * kSize + x] & 0xFFFFFF);
      if (inside) {
        changedInside += changed;
        drawn += (second[y * kSize + x] & 0xFFFFFF) != 0x102030;
      } else {
        changedOutside += changed;
      }
    }
  EXPECT_GT(drawn, 100) << "the water is drawn";
  EXPECT_GT(changedInside, 20) << "and moves";
  EXPECT_EQ(changedOutside, 0) << "nothing else changes";
}

}  // namespace QM_FILE_LOCAL

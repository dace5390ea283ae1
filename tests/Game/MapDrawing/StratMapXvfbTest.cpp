// The mini-map of a generated map drawn through the framework's sprite batch on the GL backend,
// into a target larger than the window: the picture read back shows the demo catalogue's
// mini-map colours where their terrains lie.
// ctest runs this under a virtual X server with Mesa's software renderer; elsewhere it is
// skipped.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/XvfbEngineDevice.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Map/MapFixture.h"
#include "Platform/d3dx/D3DX9Sprite.h"

namespace QM_FILE_LOCAL {

constexpr UINT kSize = 256;
constexpr int kLeft = 35, kTop = 20;  // where the mini-map's square lands, in real pixels

// The window is a quarter of the target's side, as a mini-map drawn off screen would be.
class StratMapXvfb : public xvfbtest::XvfbEngineTest {
protected:
  StratMapXvfb() : XvfbEngineTest({kSize, true, xvfbtest::Depth::None, false, true, 64}, {false, false}) {}

  void SetUp() override {
    XvfbEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    map_.SetUpForTest();
    map_ready = true;

    // The framework's display over this device in its 640 x 480 mode, which draws the virtual
    // 1024 x 768 screen at 0.625.
    ASSERT_NE(g_Vorl, nullptr);
    ASSERT_EQ(g_Vorl->m_Display, nullptr) << "the framework is not open in these tests";
    display = new cVorlDisplay(g_Vorl);
    display->m_Device = device;
    g_Vorl->m_Display = display;
    ID3DXSprite* sprite = nullptr;  // the display's, released with it
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
    g_VorlSprite = sprite;
    g_CursorDevice = device;
    saved_width = g_Vorl->m_Width;
    saved_height = g_Vorl->m_Height;
    saved_resolution = g_Vorl->m_Resolution;
    g_Vorl->m_Resolution = 0;
    g_Vorl->m_Width = static_cast<int16_t>(g_ScreenWidth = 256);
    g_Vorl->m_Height = static_cast<int16_t>(g_ScreenHeight = 192);
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
  }

  void TearDown() override {
    StratMap::DestroyInstance();
    ORVMain::DestroyInstance();
    if (display) {
      g_Vorl->m_Display = nullptr;
      g_Vorl->m_InSprites = false;
      delete display;
      g_VorlSprite = nullptr;
      g_CursorDevice = nullptr;
      g_Vorl->m_Width = saved_width;
      g_Vorl->m_Height = saved_height;
      g_Vorl->m_Resolution = saved_resolution;
      g_ScreenWidth = saved_width;
      g_ScreenHeight = saved_height;
    }
    if (map_ready) map_.TearDownForTest();
    XvfbEngineTest::TearDown();
  }

  HeldMapFixture map_;
  bool map_ready = false;

  cVorlDisplay* display = nullptr;
  int16_t saved_width = 0, saved_height = 0, saved_resolution = 0;
};

TEST_F(StratMapXvfb, AGeneratedMapShowsTheCataloguesTerrainColours) {
  // The demo game folder's catalogue.
  const std::string demo = ReadWholeFile(std::string(QM_GAME_DIR) + "/Assets/GameData.xml");
  ASSERT_FALSE(demo.empty());
  map_.temp_.MakeFile("Assets/GameData.xml", demo);
  win32::ClearPathCache();

  // West grass, east sand, high enough to show at full brightness; the south under deep water.
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(60, 60));
  for (int16_t x = 0; x < 60; ++x)
    for (int16_t y = 0; y < 60; ++y) {
      cMapGrid* cell = map->GetGrid(x, y);
      cell->m_terrain.m_baseTerrain = x < 30 ? 15 : 21;
      cell->m_height = y < 12 ? -400 : 1400;
    }
  const cTerrainSystem* catalogue = cTerrainSystem::GetInstance();
  auto colour = [&](uint8_t id) {
    const uint8_t* c = catalogue->GetTerrain(catalogue->GetTerrainIndex(id))->stratColour;
    return static_cast<D3DCOLOR>(c[0]) << 16 | static_cast<D3DCOLOR>(c[1]) << 8 | c[2];
  };
  const D3DCOLOR grass = colour(15), sand = colour(21), deep = colour(catalogue->GetWaterTerrainId(1));
  ASSERT_NE(grass, sand);

  StratMap* strat = StratMap::GetInstance();
  strat->m_terrainDirty = 1;
  strat->Initialize(150, 150);

  // The backend's fixed-function shaders come from the demo game folder.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(QM_GAME_DIR), 0);
  win32::ClearPathCache();
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FFu, 1.0f, 0), D3D_OK);
  g_Vorl->BeginSprites();
  // A widget 340 x 240 at (6, 32) holds a square of 240 virtual pixels (150 real) from (56, 32)
  // virtual, (35, 20) real.
  strat->Draw(6, 32, 340, 240, 0x10);
  g_Vorl->EndSprites();
  ASSERT_EQ(device->EndScene(), D3D_OK);
  ASSERT_EQ(chdir(previous), 0);
  win32::ClearPathCache();
  const std::vector<D3DCOLOR> picture = pixels();
  ASSERT_EQ(picture.size(), static_cast<size_t>(kSize) * kSize);

  auto near = [](D3DCOLOR a, D3DCOLOR b) {
    for (int shift : {0, 8, 16}) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d < -6 || d > 6) return false;
    }
    return true;
  };
  // Count each colour in the three regions of the drawn square, a few pixels in from their
  // edges where filtering mixes neighbours.
  struct Region {
    const char* what;
    int x0, y0, x1, y1;
    D3DCOLOR expected;
  } regions[] = {
      {"grass", kLeft + 4, kTop + 4, kLeft + 75 - 4, kTop + 120 - 4, grass},
      {"sand", kLeft + 75 + 4, kTop + 4, kLeft + 150 - 4, kTop + 120 - 4, sand},
      {"deep water", kLeft + 4, kTop + 120 + 4, kLeft + 150 - 4, kTop + 150 - 4, deep},
  };
  for (const Region& r : regions) {
    int match = 0, total = 0;
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) {
        ++total;
        match += near(picture[static_cast<size_t>(y) * kSize + x] & 0xFFFFFF, r.expected);
      }
    EXPECT_GT(match * 10, total * 9) << r.what << ": " << match << " of " << total << ", middle " << std::hex
                                     << picture[static_cast<size_t>((r.y0 + r.y1) / 2) * kSize + (r.x0 + r.x1) / 2]
                                     << " expected " << r.expected << std::dec;
  }
  // Outside the square the clear colour stays, up to the target's far corner.
  for (int at : {10 * kSize + 10, (kTop + 160) * kSize + kLeft + 160, kSize * kSize - 1})
    EXPECT_EQ(picture[static_cast<size_t>(at)] & 0xFFFFFF, 0xFF00FFu) << at;
}

}  // namespace QM_FILE_LOCAL

// A generated map's terrain drawn through the main scene and a view on the GL backend, with the
// demo game folder's shaders: the picture read back shows each terrain where it lies alone and
// a mixture of two where their layers blend, in the opaque first pass and the added second one.
// The terrains' textures are plain colours of our own under the demo catalogue's file names, so
// the pixel statistics can tell the layers apart. ctest runs this under a virtual X server with
// Mesa's software renderer; elsewhere it is skipped.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine/XvfbEngineDevice.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"
#include "Game/Map/cMapGrid.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/MapFixture.h"

namespace QM_FILE_LOCAL {

constexpr UINT kSize = 64;

// Three terrains of the demo catalogue: pass 0 pairs the two lowest ids, pass 1 adds the third.
const char* kDemoTerrains =
    "  <Terrain name=\"Short Grass hi\" file=\"Grass01\" id=\"15\" texturewidth=\"0.25\"/>\n"
    "  <Terrain name=\"Grey Rock\" file=\"Rock01\" id=\"30\" texturewidth=\"0.15\"/>\n"
    "  <Terrain name=\"Snow\" file=\"Snow01\" id=\"40\" texturewidth=\"0.2\"/>\n";

// Along x: grass alone, grass into rock, rock alone, rock into snow, snow alone.
struct Weights {
  uint8_t grass, rock, snow;
};
Weights WeightsAt(int x) {
  auto ramp = [](int x0, int x) { return static_cast<uint8_t>(std::clamp((x - x0) * 255 / 8, 0, 255)); };
  if (x < 30) {
    const uint8_t r = ramp(22, x);
    return {static_cast<uint8_t>(255 - r), r, 0};
  }
  const uint8_t s = ramp(36, x);
  return {0, static_cast<uint8_t>(255 - s), s};
}

class cMapSectorXvfb : public xvfbtest::XvfbEngineTest {
protected:
  cMapSectorXvfb() : XvfbEngineTest(Needs()) {}
  // The view begins and ends its own scene, on the device's own depth buffer.
  static xvfbtest::DeviceSetup Needs() {
    xvfbtest::DeviceSetup setup;
    setup.size = kSize;
    setup.depth = xvfbtest::Depth::Auto;
    setup.begin_scene = false;
    setup.last_reference = false;
    return setup;
  }

  void SetUp() override {
    if (!xvfbtest::under_xvfb()) GTEST_SKIP() << "runs under xvfb-run only";
    map_.SetUpForTest();
    map_ready = true;
    XvfbEngineTest::SetUp();
  }

  void TearDown() override {
    cMapSystem::DestroyInstance();
    for (Texture2DImage* t : textures) {
      t->texture = nullptr;
      t->base_texture = nullptr;
      TextureManager::release(t);
    }
    for (IDirect3DTexture9* t : d3d_textures) t->Release();
    VertexShaderSystem::destroy_instance();
    PixelShaderTable::instance()->release_all();
    XvfbEngineTest::TearDown();
    if (map_ready) map_.TearDownForTest();
  }

  // A texture of one colour under a terrain's file name, where the sectors' loads find it.
  void PlainTexture(const char* name, D3DCOLOR colour) {
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] = colour;
    t->UnlockRect(0);
    d3d_textures.push_back(t);
    Texture2DImage* image = TextureManager::create_2d();
    image->set_name(name);
    image->texture = t;
    image->base_texture = t;
    textures.push_back(image);
  }

  HeldMapFixture map_;
  bool map_ready = false;

  std::vector<IDirect3DTexture9*> d3d_textures;
  std::vector<Texture2DImage*> textures;
};

TEST_F(cMapSectorXvfb, AGeneratedMapShowsEachTerrainAndTheirBlendOnScreen) {
  map_.WriteGameData(kDemoTerrains);
  PlainTexture("Grass01", 0xFFC80000u);  // red
  PlainTexture("Rock01", 0xFF0000C8u);   // blue
  PlainTexture("Snow01", 0xFF00C800u);   // green

  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(64, 64));
  for (int16_t x = 0; x < 64; ++x)
    for (int16_t y = 0; y < 64; ++y) {
      cGridTerrain& t = map->GetGrid(x, y)->m_terrain;
      t.m_layerCount = 0;
      const Weights w = WeightsAt(x);
      if (w.grass) t.AddLayer(15, w.grass);
      if (w.rock) t.AddLayer(30, w.rock);
      if (w.snow) t.AddLayer(40, w.snow);
    }
  map->SetupMapSectors();

  // The shaders come from the demo game folder.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(QM_GAME_DIR), 0);
  win32::ClearPathCache();

  // Looking down on the middle of the map, cells 14 to 50 across.
  View view;
  view.init();
  view.set_scene(&main_scene);
  view.set_target(&colour, &depth, 0, 0, kSize - 1, kSize - 1);
  CameraParams cam;
  cam.init();
  cam.target = {32 * 60.0f, 32 * 60.0f, 300.0f};
  cam.pitch = 1.5707963f;
  cam.distance = 3000.0f;
  view.set_camera(&cam);
  ASSERT_TRUE(view.can_render());
  // The scene's only light: a grey ambient term, which the terrain's vertex stage reads.
  Light* ambient = main_scene.add_light();
  ambient->init(LIGHT_AMBIENT);
  ambient->colour[0] = ambient->colour[1] = ambient->colour[2] = 153;  // 0.6
  ambient->colour[3] = 255;
  ambient->set_dirty();
  view.render();
  const std::vector<D3DCOLOR> got = pixels();
  main_scene.remove_light(ambient);
  EXPECT_EQ(chdir(previous), 0);
  win32::ClearPathCache();
  ASSERT_EQ(got.size(), kSize * kSize);
  // Each pixel by its share of red (grass), blue (rock) and green (snow). The weights of a
  // cell add up to 255 however the passes split them, so every pixel is as bright as the
  // plain colours lit alike: 200 x 0.6 x the brightness 150 doubled.
  const float full = 200.0f * 0.6f * 300.0f / 255.0f;
  int grass = 0, rock = 0, snow = 0, grass_rock = 0, rock_snow = 0, off = 0, stray = 0;
  for (D3DCOLOR c : got) {
    const float r = static_cast<float>((c >> 16) & 0xFF), g = static_cast<float>((c >> 8) & 0xFF),
                b = static_cast<float>(c & 0xFF);
    const float sum = r + g + b;
    if (std::fabs(sum - full) > 6.0f) {
      ++off;
      continue;
    }
    const float rs = r / sum, gs = g / sum, bs = b / sum;
    if (rs > 0.05f && gs > 0.05f) ++stray;  // grass and snow never meet
    if (rs > 0.95f) ++grass;
    if (bs > 0.95f) ++rock;
    if (gs > 0.95f) ++snow;
    if (rs > 0.25f && bs > 0.25f) ++grass_rock;
    if (bs > 0.25f && gs > 0.25f) ++rock_snow;
  }
  const int share = kSize * kSize / 20;
  EXPECT_EQ(off, 0) << "every pixel holds the whole weight of its cell, once";
  EXPECT_EQ(stray, 0);
  EXPECT_GT(grass, share);
  EXPECT_GT(rock, share);
  EXPECT_GT(snow, share) << "the added second pass shows";
  EXPECT_GT(grass_rock, share) << "two layers of one pass blend";
  EXPECT_GT(rock_snow, share) << "a layer of the first pass blends with one added by the second";
}

}  // namespace QM_FILE_LOCAL

// The mini-map of a generated map on the GL backend: its terrain layer, filled through the
// device texture's lock and drawn on screen, shows the demo catalogue's mini-map colours where
// their terrains lie.
// ctest runs this under a virtual X server with Mesa's software renderer; elsewhere it is
// skipped.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/ar3d/RenderDevice.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/Map/StratMap.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/VQRMain/ORVMain.h"
#include "MapFixture.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3d9/GlD3D9.h"
#include "Platform/d3d9/TargetPixels.h"
#include "Platform/d3d9/WindowedPresent.h"
#include "Platform/win32/Win32WindowTestSupport.h"

namespace {

// Draws the terrain layer of a small hand-painted map as one quad into an offscreen target, reads
// the pixels back and compares three regions with the catalogue's colours. The fixture lends its
// device to the engine and the framework through globals, so setup fills them before the test
// makes a StratMap, and teardown empties them before the device is released. The map's own fixture
// is a member stepped by hand, because the class already derives from the window fixture. The test
// reads its catalogue from the scratch folder and its shaders from the demo folder, clearing the
// path cache after each change of folder.
constexpr UINT kSize = 256;

class StratMapXvfb : public win32test::WindowTest {
protected:
  void SetUp() override {
    if (std::getenv("QM_XVFB") == nullptr) GTEST_SKIP() << "runs under xvfb-run only";
    WindowTest::SetUp();
    map_.SetUpForTest();
    // Tells teardown that the map's fixture was set up; after a skip it stays false and the map's
    // teardown is left out.
    map_ready = true;
    win32::SetMessageClockForTesting(nullptr);
    hwnd = MakeWindow(CS_DBLCLKS, kSize, kSize);
    ASSERT_TRUE(d3d9_set_backend("gl"));
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = windowed_present(kSize, kSize, true);
    pp.hDeviceWindow = hwnd;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    ASSERT_NE(d3d9gl::device_of(device), nullptr) << "no GL device under the virtual display";
    ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr),
              D3D_OK);
    // GetSurfaceLevel adds a reference of its own, so teardown releases the surface as well as the
    // texture.
    ASSERT_EQ(target->GetSurfaceLevel(0, &target_surface), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, target_surface), D3D_OK);
    saved_caps = RenderDevice::caps;
    RenderDevice::device = device;
    ASSERT_EQ(device->GetDeviceCaps(&RenderDevice::caps), D3D_OK);

    // The framework's display over this device, which the layers' textures are made on.
    ASSERT_NE(g_Vorl, nullptr);
    // Teardown puts back null rather than a saved pointer, which is right only if no display was
    // there before.
    ASSERT_EQ(g_Vorl->m_Display, nullptr) << "the framework is not open in these tests";
    display = new cVorlDisplay(g_Vorl);
    display->m_Device = device;
    g_Vorl->m_Display = display;
    g_CursorDevice = device;
    saved_width = g_Vorl->m_Width;
    saved_height = g_Vorl->m_Height;
    g_Vorl->m_Width = static_cast<int16_t>(g_ScreenWidth = 256);
    g_Vorl->m_Height = static_cast<int16_t>(g_ScreenHeight = 192);
    // Has to follow the map fixture's setup, which destroys the ORVMain instance and would lose
    // the mode.
    ORVMain::GetInstance()->m_runMode = ORVMain::MODE_GAME;
  }

  // GoogleTest calls this even after a skip or a failed assertion in SetUp, hence the checks on
  // each pointer. The order runs from user to used: the mini-map goes while display and device
  // still exist, the display before the device, the target's surface and texture before the
  // device, and the window last.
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
      g_ScreenWidth = saved_width;
      g_ScreenHeight = saved_height;
    }
    RenderDevice::device = nullptr;
    RenderDevice::caps = saved_caps;
    if (device) {
      if (target_surface) target_surface->Release();
      if (target) target->Release();
      device->Release();
    }
    if (d3d) d3d->Release();
    if (map_ready) map_.TearDownForTest();
    WindowTest::TearDown();
  }

  // TestBody is pure virtual in GoogleTest's base class, so it needs a body before the fixture can
  // be a plain member. The two wrappers and the using line open up what MapFixture keeps
  // protected.
  struct Map : MapFixture {
    void TestBody() override {}
    void SetUpForTest() { SetUp(); }
    void TearDownForTest() { TearDown(); }
    using MapFixture::temp_;
  } map_;
  bool map_ready = false;

  HWND hwnd = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* target_surface = nullptr;
  D3DCAPS9 saved_caps{};
  cVorlDisplay* display = nullptr;
  int16_t saved_width = 0, saved_height = 0;
};

TEST_F(StratMapXvfb, AGeneratedMapShowsTheCataloguesTerrainColours) {
  // The demo game folder's catalogue.
  const std::string demo = ReadWholeText(std::string(QM_GAME_DIR) + "/Assets/GameData.xml");
  ASSERT_FALSE(demo.empty());
  // Must be in place before the map is initialized, since the map reads its game data then.
  map_.temp_.MakeFile("Assets/GameData.xml", demo);
  win32::ClearPathCache();

  // West grass, east sand, high enough to show at full brightness; the south under deep water.
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(60, 60));
  for (int16_t x = 0; x < 60; ++x)
    for (int16_t y = 0; y < 60; ++y) {
      cMapGrid* cell = map->GetGrid(x, y);
      cell->m_terrain.m_baseTerrain = x < 30 ? 15 : 21;
      // Twelve of 60 rows are a fifth of the map, so they take 30 of the layer's 150 pixel rows.
      // Low y lies at the bottom of the picture, which puts the water in rows 120 to 149.
      cell->m_height = y < 12 ? -400 : 1400;
    }
  const cTerrainSystem* catalogue = cTerrainSystem::GetInstance();
  // Packs the three bytes as 0xRRGGBB with zero alpha: 0x10, 0x20, 0x30 give 0x102030. Pixels read
  // back are therefore masked to 24 bits before comparing.
  auto colour = [&](uint8_t id) {
    const uint8_t* c = catalogue->GetTerrain(catalogue->GetTerrainIndex(id))->stratColour;
    return static_cast<D3DCOLOR>(c[0]) << 16 | static_cast<D3DCOLOR>(c[1]) << 8 | c[2];
  };
  const D3DCOLOR grass = colour(15), sand = colour(21), deep = colour(catalogue->GetWaterTerrainId(1));
  // With equal colours the test could not tell west from east.
  ASSERT_NE(grass, sand);

  StratMap* strat = StratMap::GetInstance();
  strat->m_terrainDirty = 1;
  strat->Initialize(150, 150);

  // The states the framework's display sets before its widgets draw.
  device->SetRenderState(D3DRS_ZENABLE, 0);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  // The backend's fixed-function shaders come from the demo game folder.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(QM_GAME_DIR), 0);
  // Drops paths resolved under the scratch folder, so that the shaders are looked up in the demo
  // folder.
  win32::ClearPathCache();
  const D3DVIEWPORT9 whole = {0, 0, kSize, kSize, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&whole), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FFu, 1.0f, 0), D3D_OK);
  // The terrain layer's own device texture, as the mini-map fills it, drawn one texel to a
  // pixel at (31, 21).
  IDirect3DTexture9* layer = strat->GetLayer(StratMap::SLOT_TERRAIN)->GetTexture()->GetTexture();
  ASSERT_NE(layer, nullptr);
  // The field order must match the FVF given below: transformed position with rhw, then diffuse,
  // then one texture coordinate pair.
  struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
  };
  // Direct3D 9 puts pixel centres at whole coordinates. Starting at 30.5 gives pixel 31 a u of
  // 0.5/150, the middle of the first texel; without the shift, samples would fall on texel
  // borders.
  const float x0 = 31 - 0.5f, y0 = 21 - 0.5f, x1 = x0 + 150, y1 = y0 + 150;
  // White diffuse leaves the texels unchanged when modulated.
  const ScreenVertex quad[4] = {{x0, y0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                {x1, y0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                {x0, y1, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                                {x1, y1, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  ASSERT_EQ(device->SetTexture(0, layer), D3D_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
  // Leaves the layer unbound, as teardown destroys the mini-map before the device.
  device->SetTexture(0, nullptr);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  ASSERT_EQ(chdir(previous), 0);
  win32::ClearPathCache();
  const std::vector<D3DCOLOR> pixels = target_pixels(device, target_surface, kSize);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize) * kSize);

  // Allows each colour channel to differ by up to 6 and ignores alpha: 0x64 matches 0x6A but not
  // 0x6B. The casts to int keep a negative difference from wrapping.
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
      {"grass", 31 + 4, 21 + 4, 31 + 75 - 4, 21 + 120 - 4, grass},
      {"sand", 31 + 75 + 4, 21 + 4, 31 + 150 - 4, 21 + 120 - 4, sand},
      {"deep water", 31 + 4, 21 + 120 + 4, 31 + 150 - 4, 21 + 150 - 4, deep},
  };
  for (const Region& r : regions) {
    int match = 0, total = 0;
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) {
        ++total;
        match += near(pixels[static_cast<size_t>(y) * kSize + x] & 0xFFFFFF, r.expected);
      }
    // More than nine tenths must match, kept in whole numbers: of 7504 grass pixels at least 6754.
    // Being an EXPECT, it lets the remaining regions report too.
    EXPECT_GT(match * 10, total * 9) << r.what << ": " << match << " of " << total << ", middle "
                                     << std::hex << pixels[static_cast<size_t>((r.y0 + r.y1) / 2) * kSize + (r.x0 + r.x1) / 2]
                                     << " expected " << r.expected << std::dec;
  }
  // Outside the square the clear colour stays.
  EXPECT_EQ(pixels[static_cast<size_t>(10) * kSize + 10] & 0xFFFFFF, 0xFF00FFu);
}

}  // namespace

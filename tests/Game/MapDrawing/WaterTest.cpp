// The water: the wave field's transform and spectrum, the sectors' wet rectangles and water
// surfaces, the wave and reset updates, and the map's paced water step.
#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Game/MapDrawing/WaveField.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/MapDrawing/cWaterSurface.h"
#include "Game/Map/MapFixture.h"
#include "Platform/win32/Win32Time.h"

namespace QM_FILE_LOCAL {

TEST(WaveFieldTest, ForwardThenInverseGivesTheInputBack) {
  struct Case {
    const char* name;
    float (*re)(int);
    float (*im)(int);
  };
  const Case cases[] = {
      {"impulse", [](int i) { return i == 3 ? 1.0f : 0.0f; }, [](int) { return 0.0f; }},
      {"mixed", [](int i) { return std::sin(0.7f * i) * 5.0f; }, [](int i) { return std::cos(1.3f * i) - 0.25f * i; }},
      {"constant", [](int) { return 2.5f; }, [](int) { return -1.0f; }},
  };
  for (const Case& c : cases) {
    float re[32], im[32], re0[32], im0[32];
    for (int i = 0; i < 32; ++i) re[i] = re0[i] = c.re(i), im[i] = im0[i] = c.im(i);
    WaveField::FFT(1, re, im);
    WaveField::FFT(-1, re, im);
    for (int i = 0; i < 32; ++i) {
      EXPECT_NEAR(re[i], re0[i], 1e-5f * (1.0f + std::fabs(re0[i]))) << c.name << " " << i;
      EXPECT_NEAR(im[i], im0[i], 1e-5f * (1.0f + std::fabs(im0[i]))) << c.name << " " << i;
    }
  }
}

// The forward transform scales by 1/32 and the inverse does not: a constant goes to entry 0
// alone, and a single wave of frequency 1 comes from entry 1 of the inverse.
TEST(WaveFieldTest, TheTransformsScaleAndTurnTheWayTheySay) {
  float re[32], im[32];
  for (int i = 0; i < 32; ++i) re[i] = 3.0f, im[i] = 0.0f;
  WaveField::FFT(1, re, im);
  EXPECT_NEAR(re[0], 3.0f, 1e-5f);
  for (int i = 1; i < 32; ++i) EXPECT_NEAR(std::hypot(re[i], im[i]), 0.0f, 1e-5f) << i;

  for (int i = 0; i < 32; ++i) re[i] = i == 1 ? 1.0f : 0.0f, im[i] = 0.0f;
  WaveField::FFT(-1, re, im);
  for (int i = 0; i < 32; ++i) {
    const double a = 2.0 * M_PI * i / 32.0;
    // e^{+i a}: the inverse turns counter-clockwise.
    EXPECT_NEAR(re[i], std::cos(a), 1e-5) << i;
    EXPECT_NEAR(im[i], std::sin(a), 1e-5) << i;
  }
}

TEST(WaveFieldTest, TheSpectrumIsEmptyAtTheOriginAndAcrossTheWind) {
  WaveField field;
  field.Seed(1234, 135.0f, 4.0f, 0.005f);
  EXPECT_EQ(field.GetInitial(0, 0).re, 0.0f);
  EXPECT_EQ(field.GetInitial(0, 0).im, 0.0f);
  int along = 0;
  for (int n = -16; n <= 16; ++n) {
    // At 135 degrees the waves with n = m travel across the wind.
    EXPECT_NEAR(field.GetInitial(n, n).re, 0.0f, 1e-9f) << n;
    EXPECT_NEAR(field.GetInitial(n, n).im, 0.0f, 1e-9f) << n;
    if (n != 0 && std::hypot(field.GetInitial(n, -n).re, field.GetInitial(n, -n).im) > 0.0f) ++along;
  }
  EXPECT_GT(along, 0) << "waves along the wind have height";

  // The same seed gives the same field; time moves it.
  WaveField again;
  again.Seed(1234, 135.0f, 4.0f, 0.005f);
  field.Advance(10.0);
  again.Advance(10.0);
  EXPECT_EQ(std::memcmp(field.GetHeights(), again.GetHeights(), sizeof(WaveComplex) * 32 * 32), 0);
  again.Advance(10.5);
  EXPECT_NE(std::memcmp(field.GetHeights(), again.GetHeights(), sizeof(WaveComplex) * 32 * 32), 0);
  for (int i = 0; i < 32 * 32; ++i) ASSERT_TRUE(std::isfinite(again.GetSlopes()[i].re)) << i;
}

class WaterTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    WriteGameData(kTwoTerrains);
    std::fill(GetWaveHeights(), GetWaveHeights() + 32 * 32, 0.0f);
    WaterResetFlag() = 0;
  }
  void TearDown() override {
    std::fill(GetWaveHeights(), GetWaveHeights() + 32 * 32, 0.0f);
    WaterResetFlag() = 0;
    win32::SetTimeGetTimeOffset(0);
    win32::FreezeTimeGetTime(false);
    MapFixture::TearDown();
  }
  // A 31 x 31 map of dry cells (300, above the water level 200) but the given ones.
  cMapSystem* MakeWaterMap(const std::vector<std::pair<GridPos, int16_t>>& low) {
    cMapSystem* map = cMapSystem::GetInstance();
    EXPECT_TRUE(map->Initialize(31, 31));
    for (const auto& cell : low) map->GetGrid(cell.first)->m_height = cell.second;
    map->SetupMapSectors();
    return map;
  }
  static const WaterVertex& Vertex(const cWaterSurface* s, int k) {
    return reinterpret_cast<const WaterVertex*>(s->GetPlane()->vertices)[k];
  }
};

// Sector 5 holds the cells 10..20 both ways.
TEST_F(WaterTest, OneWetCellGivesThreeByThreeVerticesAndEightTriangles) {
  ASSERT_EQ(plane_vertex_stride(cWaterSurface::kVertexType), 72);
  cMapSystem* map = MakeWaterMap({{GridPos(15, 15), 150}});
  cMapSector* sector = cMapSector::At(map, 5);
  ASSERT_NE(sector->m_waterSurface, nullptr);
  const cWaterSurface* water = sector->m_waterSurface;
  EXPECT_EQ(water->m_lowX, 14);
  EXPECT_EQ(water->m_lowY, 14);
  EXPECT_EQ(water->m_highX, 16);
  EXPECT_EQ(water->m_highY, 16);
  ASSERT_EQ(water->GetVertexCount(), 9);
  const Plane* plane = water->GetPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->vertex_count, 9);
  EXPECT_EQ(plane->triangle_count, 8);
  EXPECT_EQ(plane->materials[0].render_mode, cWaterSurface::kRenderMode);
  EXPECT_EQ(plane->materials[0].render_layer, cWaterSurface::kRenderLayer);

  // Vertex 4 is the wet cell: 200 - 150; the dry ones around it stand above the water.
  const WaterVertex& middle = Vertex(water, 4);
  EXPECT_EQ(middle.x, 15 * 60.0f);
  EXPECT_EQ(middle.y, 15 * 60.0f);
  EXPECT_EQ(middle.z, 200.0f);
  EXPECT_EQ(middle.alpha, 50);
  EXPECT_EQ(middle.nz, 1.0f);
  EXPECT_EQ(middle.blue, 255);
  EXPECT_EQ(Vertex(water, 0).alpha, 0);
  EXPECT_EQ(Vertex(water, 1).y, 15 * 60.0f) << "y runs fastest";
  EXPECT_FLOAT_EQ(middle.u0, 15 * 0.1171875f - 1.0f);
  EXPECT_FLOAT_EQ(middle.u1, middle.u0);
  // The first triangle: (k, k + R, k + 1).
  EXPECT_EQ(plane->triangles[0], 0);
  EXPECT_EQ(plane->triangles[1], 3);
  EXPECT_EQ(plane->triangles[2], 1);

  EXPECT_EQ(water->GetHeightAt(GridPos(15, 15)), 200);
  EXPECT_EQ(water->GetHeightAt(GridPos(2, 2)), 200) << "outside the rectangle: the level";
}

TEST_F(WaterTest, TheWetRectangleStaysInsideTheSector) {
  struct Case {
    GridPos wet;
    int lowX, lowY, highX, highY;
  };
  const Case cases[] = {
      {GridPos(10, 15), 10, 14, 11, 16},  // the sector's first column: no step back
      {GridPos(19, 10), 18, 10, 20, 11},  // the last quad's corner and the first row
      {GridPos(12, 13), 11, 12, 13, 14},
  };
  for (const Case& c : cases) {
    cMapSystem* map = MakeWaterMap({{c.wet, 216}});  // level + 16 is still wet
    const cWaterSurface* water = cMapSector::At(map, 5)->m_waterSurface;
    ASSERT_NE(water, nullptr) << c.wet.x << "," << c.wet.y;
    EXPECT_EQ(water->m_lowX, c.lowX);
    EXPECT_EQ(water->m_lowY, c.lowY);
    EXPECT_EQ(water->m_highX, c.highX);
    EXPECT_EQ(water->m_highY, c.highY);
    cMapSystem::DestroyInstance();
  }
}

TEST_F(WaterTest, ADrySectorGetsWaterOnlyOnceACellIsLowered) {
  cMapSystem* map = MakeWaterMap({{GridPos(15, 15), 217}});  // just above level + 16
  cMapSector* sector = cMapSector::At(map, 5);
  EXPECT_EQ(sector->m_waterSurface, nullptr);
  map->GetGrid(15, 15)->m_height = 100;
  sector->Reinitialize();
  ASSERT_NE(sector->m_waterSurface, nullptr);
  EXPECT_EQ(sector->m_waterSurface->GetVertexCount(), 9);
  EXPECT_EQ(Vertex(sector->m_waterSurface, 4).alpha, 100);
  map->GetGrid(15, 15)->m_height = 300;
  sector->Reinitialize();
  EXPECT_EQ(sector->m_waterSurface, nullptr) << "drained";
}

// With Bump 1 the vertices follow the wave heights table, 2 world units a sample, wrapped every
// 64; the depth alpha follows the water.
TEST_F(WaterTest, WavesLiftTheVerticesAndTheirDepthAlpha) {
  cVideoSettings::GetInstance()->SetBump(1);
  cMapSystem* map = MakeWaterMap({{GridPos(15, 15), 150}});
  cWaterSurface* water = cMapSector::At(map, 5)->m_waterSurface;
  ASSERT_NE(water, nullptr);
  // (900, 900): row (450 mod 32) = 2, column 2.
  GetWaveHeights()[2 * 32 + 2] = 7.5f;
  EXPECT_EQ(GetWaveHeight(900, 900), 7.5f);
  EXPECT_EQ(GetWaveHeight(900 + 64, 900 - 64), 7.5f);
  water->UpdateWaves();
  EXPECT_EQ(Vertex(water, 4).z, 207.5f);
  EXPECT_EQ(Vertex(water, 4).alpha, 57);
  EXPECT_EQ(water->GetHeightAt(GridPos(15, 15)), 207);
  EXPECT_EQ(WaterResetFlag(), 0);
}

// Bump 0 lays every surface flat, not just the first one the step reaches.
TEST_F(WaterTest, TheResetLaysEverySurfaceFlat) {
  cVideoSettings::GetInstance()->SetBump(1);
  std::fill(GetWaveHeights(), GetWaveHeights() + 32 * 32, 9.0f);
  cMapSystem* map = MakeWaterMap({{GridPos(5, 5), 150}, {GridPos(15, 15), 150}, {GridPos(25, 25), 150}});
  std::vector<cWaterSurface*> surfaces;
  for (int i = 0; i < map->m_sectorCount; ++i)
    if (cMapSector::At(map, static_cast<int16_t>(i))->m_waterSurface)
      surfaces.push_back(cMapSector::At(map, static_cast<int16_t>(i))->m_waterSurface);
  ASSERT_EQ(surfaces.size(), 3u);
  for (cWaterSurface* s : surfaces) ASSERT_EQ(Vertex(s, 4).z, 209.0f);

  cVideoSettings::GetInstance()->SetBump(0);
  map->m_waterUpdateDue = static_cast<int32_t>(timeGetTime());
  map->UpdateWater();
  for (cWaterSurface* s : surfaces) {
    for (int k = 0; k < s->GetVertexCount(); ++k) {
      EXPECT_EQ(Vertex(s, k).z, 200.0f) << k;
      EXPECT_EQ(Vertex(s, k).alpha, cWaterSurface::kFlatAlpha) << k;
      EXPECT_EQ(Vertex(s, k).red, 255) << k;
    }
  }
  EXPECT_EQ(WaterResetFlag(), 1);
  EXPECT_EQ(map->m_waterUpdateDue, -1);
}

// The step runs at most every 25 ms, unless the due time has come.
TEST_F(WaterTest, TheWaterStepIsPacedUnlessForced) {
  cMapSystem* map = MakeWaterMap({});
  auto heights = [] {
    const WaveComplex* h = GetWaveField().GetHeights();
    return std::vector<float>(&h[0].re, &h[0].re + 2 * 32 * 32);
  };
  DWORD offset = 100000;
  win32::FreezeTimeGetTime(true);
  win32::SetTimeGetTimeOffset(offset);
  map->UpdateWater();
  const std::vector<float> first = heights();
  win32::SetTimeGetTimeOffset(offset += 10);
  map->UpdateWater();
  EXPECT_EQ(heights(), first) << "10 ms later: not yet";
  map->m_waterUpdateDue = static_cast<int32_t>(timeGetTime());
  win32::SetTimeGetTimeOffset(offset += 1);
  map->UpdateWater();
  EXPECT_NE(heights(), first) << "forced";
  EXPECT_EQ(map->m_waterUpdateDue, -1);
  const std::vector<float> second = heights();
  win32::SetTimeGetTimeOffset(offset += 40);
  map->UpdateWater();
  EXPECT_NE(heights(), second);
}

TEST_F(WaterTest, ReleasingASurfaceTakesItsObjectOutOfTheScene) {
  cMapSystem* map = MakeWaterMap({{GridPos(15, 15), 150}});
  cWaterSurface* water = cMapSector::At(map, 5)->m_waterSurface;
  ASSERT_NE(water->m_sceneObject, nullptr);
  ASSERT_NE(water->m_resetListener, nullptr);
  EXPECT_NE(water->m_resetListener->owner, nullptr) << "registered with the device";
  water->Release();
  EXPECT_EQ(water->m_sceneObject, nullptr);
  EXPECT_EQ(water->m_resetListener, nullptr);
  EXPECT_EQ(water->GetPlane(), nullptr);
  EXPECT_EQ(water->GetHeightAt(GridPos(15, 15)), 200);
  water->UpdateWaves();  // nothing to move
  water->Release();      // twice is harmless
}

}  // namespace QM_FILE_LOCAL

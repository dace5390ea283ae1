// The strategic mini-map on the null device: its layers' pixels, its scheduler, its click
// mapping, its markers and its pings, drawn through the framework's recorded sprite batch.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Framework/Text/TextTestDisplay.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Map/MapFixture.h"

namespace QM_FILE_LOCAL {

uint32_t s_now = 0;
uint32_t FakeClock() { return s_now; }

// Dry grass, rock, and the two water terrains, each with its own mini-map colour.
const char* kColouredTerrains =
    "  <Terrain name=\"Short Grass hi\" file=\"Grass01\" id=\"15\"><StratColor red=\"200\" green=\"100\" "
    "blue=\"40\"/></Terrain>\n"
    "  <Terrain name=\"Rock\" file=\"Rock01\" id=\"30\"><StratColor red=\"100\" green=\"180\" "
    "blue=\"220\"/></Terrain>\n"
    "  <Water name=\"Shallow\" file=\"Water01\" id=\"60\"><StratColor red=\"10\" green=\"20\" blue=\"30\"/></Water>\n"
    "  <Water name=\"Deep\" file=\"Water02\" id=\"61\"><StratColor red=\"1\" green=\"2\" blue=\"3\"/></Water>\n";

class StratMapTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    map_.SetUpForTest();
    map_.WriteGameData(kColouredTerrains);
    saved_clock_ = StratMap::s_clock;
    StratMap::s_clock = &FakeClock;
    s_now = 1000;
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
  }
  void TearDown() override {
    StratMap::DestroyInstance();
    StratMap::s_clock = saved_clock_;
    GlobalVisibilityMap::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    ORVMain::DestroyInstance();
    map_.TearDownForTest();
    TextDisplayTest::TearDown();
  }

  // A map whose every cell stands dry at the given height on the base grass.
  cMapSystem* Map(int16_t w, int16_t h, int16_t height = 0) {
    cMapSystem* map = cMapSystem::GetInstance();
    EXPECT_TRUE(map->Initialize(w, h));
    for (int16_t x = 0; x < w; ++x)
      for (int16_t y = 0; y < h; ++y) {
        map->GetGrid(x, y)->m_height = height;
        map->GetGrid(x, y)->m_terrain.m_baseTerrain = 15;
      }
    return map;
  }

  // A copy of a layer's pixels, row by row.
  std::vector<uint32_t> Pixels(int slot) {
    StratMapLayer* layer = StratMap::GetInstance()->GetLayer(slot);
    std::vector<uint32_t> out;
    uint32_t* p = nullptr;
    int pitch = 0;
    if (!layer || !layer->Lock(&p, &pitch)) return out;
    for (uint32_t y = 0; y < layer->m_height; ++y)
      out.insert(out.end(), p + static_cast<ptrdiff_t>(y) * pitch,
                 p + static_cast<ptrdiff_t>(y) * pitch + layer->m_width);
    layer->Unlock();
    return out;
  }
  static uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y) * 150 + x]; }

  HeldMapFixture map_;
  uint32_t (*saved_clock_)() = nullptr;
};

// The grass colour at brightness 0.35 (height 0): each channel scaled and truncated.
constexpr uint32_t kDarkGrass = 0xFF000000u | (70u << 16) | (35u << 8) | 14u;

TEST_F(StratMapTest, AWideMapFillsTheMiddleRowsAndLeavesTheBordersBlack) {
  Map(200, 100);
  StratMap* strat = StratMap::GetInstance();
  strat->m_terrainDirty = 1;
  strat->Initialize(150, 150);
  const std::vector<uint32_t> p = Pixels(StratMap::SLOT_TERRAIN);
  ASSERT_EQ(p.size(), 150u * 150u);
  for (int y = 0; y < 150; ++y) {
    const bool inside = y >= 37 && y <= 111;
    for (int x : {0, 75, 149}) EXPECT_EQ(At(p, x, y), inside ? kDarkGrass : StratMap::kBlack) << x << "," << y;
  }
  EXPECT_EQ(strat->m_terrainDirty, 0);
}

TEST_F(StratMapTest, TerrainPixelsTakeWaterFirstThenTheMostCountedTerrainShadedByHeight) {
  cMapSystem* map = Map(300, 300, 1400);  // two cells per pixel each way; brightness 1.05, taken as 1
  auto cell = [&](int px, int py, int dx, int dy) {
    // Pixel row py counts from the top: its cells are map rows 299 - 2 py and the one below.
    return map->GetGrid(static_cast<int16_t>(2 * px + dx), static_cast<int16_t>(299 - 2 * py - dy));
  };
  // Pixel (0, 0): all four deep under water. Pixel (1, 0): one shallow cell among dry ones.
  for (int d = 0; d < 4; ++d) cell(0, 0, d & 1, d >> 1)->m_height = -300;
  cell(1, 0, 0, 0)->m_height = -100;
  // Pixel (2, 0): two rock and two grass, rock counted first. Pixel (3, 0): three rock.
  cell(2, 0, 0, 0)->m_terrain.m_baseTerrain = 30;
  cell(2, 0, 0, 1)->m_terrain.m_baseTerrain = 30;
  for (int d = 0; d < 3; ++d) cell(3, 0, d & 1, d >> 1)->m_terrain.m_baseTerrain = 30;
  // Pixel (4, 0): low ground, half as bright.
  for (int d = 0; d < 4; ++d) cell(4, 0, d & 1, d >> 1)->m_height = 300;

  StratMap* strat = StratMap::GetInstance();
  strat->m_terrainDirty = 1;
  strat->Initialize(150, 150);
  const std::vector<uint32_t> p = Pixels(StratMap::SLOT_TERRAIN);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(At(p, 0, 0), 0xFF010203u) << "deep water, unshaded";
  EXPECT_EQ(At(p, 1, 0), 0xFF0A141Eu) << "one shallow cell makes the pixel shallow water";
  EXPECT_EQ(At(p, 2, 0), 0xFF64B4DCu) << "a tie goes to the terrain counted first";
  EXPECT_EQ(At(p, 3, 0), 0xFF64B4DCu);
  // (300 * 4 / 4) / 2000 + 0.35 = 0.5
  EXPECT_EQ(At(p, 4, 0), 0xFF000000u | (100u << 16) | (50u << 8) | 20u);
  EXPECT_EQ(At(p, 5, 0), 0xFFC86428u) << "bright grass";

  // Clean terrain is not redrawn, not even locked.
  cell(5, 0, 0, 0)->m_height = -300;
  strat->UpdateTerrain(strat->GetLayer(StratMap::SLOT_TERRAIN));
  EXPECT_EQ(At(Pixels(StratMap::SLOT_TERRAIN), 5, 0), 0xFFC86428u);
}

TEST_F(StratMapTest, JobsFallingDueTogetherRunOnePerFrame) {
  Map(50, 50);
  StratMap* strat = StratMap::GetInstance();
  strat->Initialize(150, 150);
  ASSERT_EQ(strat->GetJobCount(), 4u) << "armies, buildings, features, camera frame";
  auto due = [&] {
    int n = 0;
    for (const StratMapJob& job : strat->m_jobs) n += job.due <= static_cast<int32_t>(s_now);
    return n;
  };
  EXPECT_EQ(due(), 4);
  for (int frame = 1; frame <= 4; ++frame) {
    strat->Tick();
    EXPECT_EQ(due(), 4 - frame) << "frame " << frame;
  }
  std::vector<int32_t> next;
  for (const StratMapJob& job : strat->m_jobs) next.push_back(job.due - static_cast<int32_t>(s_now));
  std::sort(next.begin(), next.end());
  EXPECT_EQ(next, (std::vector<int32_t>{100, 333, 1000, 2000})) << "each period counts from its run";
  strat->Tick();
  EXPECT_EQ(strat->GetJobCount(), 4u);
  s_now += 100;
  strat->Tick();
  EXPECT_EQ(due(), 0) << "the camera frame ran again";

  strat->Uninitialize();
  EXPECT_EQ(strat->GetJobCount(), 0u);
  EXPECT_EQ(strat->GetLayer(StratMap::SLOT_TERRAIN), nullptr);
  strat->Tick();
}

TEST_F(StratMapTest, TheEditorHasFlagsAndATerrainJobButNoFog) {
  Map(40, 40);
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  StratMap* strat = StratMap::GetInstance();
  strat->Initialize(150, 150);
  EXPECT_EQ(strat->GetJobCount(), 6u);
  EXPECT_NE(strat->GetLayer(StratMap::SLOT_FLAGS), nullptr);
  EXPECT_EQ(strat->GetLayer(StratMap::SLOT_FOG), nullptr);
  uint32_t* pixels = reinterpret_cast<uint32_t*>(1);
  int pitch = 7;
  EXPECT_FALSE(strat->LockFogLayer(&pixels, &pitch));
  EXPECT_EQ(pixels, nullptr);
  uint32_t buffer[4] = {};
  strat->PaintCellUnexplored(GridPos(1, 1), buffer, 2);
  EXPECT_EQ(buffer[0] | buffer[3], 0u) << "no fog layer, nothing painted";
  strat->UnlockFogLayer(false);

  sprite->draws.clear();
  strat->Draw(0, 0, 212, 212, StratMap::kWidgetBits);
  EXPECT_EQ(sprite->draws.size(), 6u) << "terrain, features, flags, buildings, armies, camera; never the fog";
}

TEST_F(StratMapTest, TheWidgetDrawsEveryLayerAsACentredSquareOfItsWidthOverRootTwo) {
  Map(40, 40);
  StratMap* strat = StratMap::GetInstance();
  strat->Initialize(150, 150);
  sprite->draws.clear();
  strat->Draw(10, 20, 212, 300, StratMap::kWidgetBits);
  ASSERT_EQ(sprite->draws.size(), 6u) << "every layer made, the fog among them";
  for (const SpriteDraw& d : sprite->draws) {
    const D3DXVECTOR2 a = d.At(0, 0), b = d.At(static_cast<float>(d.Width()), static_cast<float>(d.Height()));
    EXPECT_FLOAT_EQ(a.x, 10 + (212 - 149) / 2);
    EXPECT_FLOAT_EQ(a.y, 20 + (300 - 149) / 2);
    EXPECT_FLOAT_EQ(b.x - a.x, 149.0f);
    EXPECT_FLOAT_EQ(b.y - a.y, 149.0f);
  }
  strat->Uninitialize();
  sprite->draws.clear();
  strat->Draw(10, 20, 212, 300, StratMap::kWidgetBits);
  EXPECT_TRUE(sprite->draws.empty());
}

TEST_F(StratMapTest, ClickToWorldMeasuresFromTheSquaresCentreAndClampsInsideTheEdges) {
  struct Case {
    float px, py, x, y;
  } cases[] = {
      {100 + 106, 50 + 106, 3000, 1500},  // the centre of a 212 x 212 widget at (100, 50)
      {100, 50, 1, 2998},                 // the widget's corner lies outside the square
      {100 + 211, 50 + 211, 5998, 1},
      {100 + 106 + 212 / 1.414f / 4, 50 + 106, 4500, 1500},  // a quarter of the square right: N / 4
  };
  for (const Case& c : cases) {
    float x = 0, y = 0;
    StratMap::ClickToWorld(c.px, c.py, 6000, 3000, 100, 50, 212, 212, &x, &y);
    EXPECT_NEAR(x, c.x, 1.0f) << c.px << "," << c.py;
    EXPECT_NEAR(y, c.y, 1.0f) << c.px << "," << c.py;
  }
  float x = 0, y = 0;
  StratMap::ClickToWorld(206, 156, 6000, 3000, 100, 50, 212, 212, &x, &y);
  EXPECT_EQ(x, 3000.0f);
  EXPECT_EQ(y, 1500.0f);
}

// A 150-pixel square layer, locked and cleared, for the drawing calls to write into.
struct LockedLayer : StratMapLayer {
  LockedLayer() {
    Create(150, 150);
    ok = Lock(&p, &pitch);
    if (ok) FillRect(0, 0, 1, 1, 0, p, pitch);
  }
  ~LockedLayer() {
    if (ok) Unlock();
  }
  uint32_t* p = nullptr;
  int pitch = 0;
  bool ok = false;
};

TEST_F(StratMapTest, MarkersAreAnchoredInsideTheEdgesAndWriteTheirPattern) {
  LockedLayer layer;
  ASSERT_TRUE(layer.ok);
  uint32_t* p = layer.p;
  const int pitch = layer.pitch;
  const uint32_t blue = 0xFF0000FFu;
  layer.DrawMarker(0.0f, 0.0f, 6, blue, p, pitch);  // anchor (8, 8)
  layer.DrawMarker(1.0f, 1.0f, 6, blue, p, pitch);  // anchor (142, 142)
  layer.DrawMarker(0.5f, 0.5f, 9, blue, p, pitch);  // no such shape
  auto px = [&](int x, int y) { return p[y * pitch + x]; };
  for (int a : {8, 142}) {
    // Shape 6, row 0 "KCCCKK" from dx -2; row -2 ".KKK.." keeps its dots.
    EXPECT_EQ(px(a - 2, a), StratMap::kBlack);
    EXPECT_EQ(px(a - 1, a), blue);
    EXPECT_EQ(px(a + 1, a), blue);
    EXPECT_EQ(px(a + 2, a), StratMap::kBlack);
    EXPECT_EQ(px(a - 2, a - 2), 0u);
    EXPECT_EQ(px(a - 1, a - 2), StratMap::kBlack);
  }
  EXPECT_EQ(px(75, 75), 0u);
  // The largest pattern at the far corner stays inside the picture.
  layer.DrawMarker(1.0f, 1.0f, 3, blue, p, pitch);
  EXPECT_EQ(px(148, 140), StratMap::kBlack);
}

TEST_F(StratMapTest, LinesAreTwoPixelsThickAndClippedToThePicture) {
  LockedLayer layer;
  ASSERT_TRUE(layer.ok);
  uint32_t* p = layer.p;
  const int pitch = layer.pitch;
  // Far beyond the picture on both sides; the level part inside is drawn.
  layer.DrawLine(-3.0f, 0.5f, 4.0f, 0.5f, StratMap::kRed, p, pitch);
  const int row = static_cast<int>(149 * 0.5f);
  int drawn = 0;
  for (int x = 0; x < 150; ++x) drawn += p[row * pitch + x] == StratMap::kRed;
  EXPECT_EQ(drawn, 149);
  EXPECT_EQ(p[(row - 1) * pitch + 10], StratMap::kRed) << "the row above too";
  EXPECT_EQ(p[(row + 1) * pitch + 10], 0u);
  // A line that misses the square draws nothing.
  layer.FillRect(0, 0, 1, 1, 0, p, pitch);
  layer.DrawLine(1.5f, 0.2f, 2.0f, 0.8f, StratMap::kRed, p, pitch);
  layer.DrawLine(0.2f, 1.5f, 0.8f, 1.5f, StratMap::kRed, p, pitch);
  for (int i = 0; i < 150 * 150; ++i) ASSERT_EQ(p[(i / 150) * pitch + i % 150], 0u) << i;
}

TEST_F(StratMapTest, TheFogLayerShowsTheLocalSidesViewFramedInBlackAndSectorsRepaintCells) {
  Map(10, 10);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  cGameMode::SetLocalSide(0);
  game->m_fogOfWar = 1;
  game->m_hiddenMap = 1;
  GlobalVisibilityMap::Reset(10, 10);
  const uint32_t mask = GlobalVisibilityMap::GetVisionMask(0);
  // Every cell starts unexplored; (2, 2) in sight, (3, 3) seen before.
  GlobalVisibilityMap::SetVisibility(GridPos(2, 2), mask, 0);
  GlobalVisibilityMap::SetVisibility(GridPos(3, 3), mask, 0);
  GlobalVisibilityMap::SetVisibility(GridPos(3, 3), mask, 1);
  StratMap* strat = StratMap::GetInstance();
  strat->Initialize(150, 150);
  std::vector<uint32_t> p = Pixels(StratMap::SLOT_FOG);
  ASSERT_FALSE(p.empty());
  // Cell (x, y) spans columns 15 x .. 15 x + 14 and rows 150 - 15 (y + 1) .. 150 - 15 y - 1.
  EXPECT_EQ(At(p, 37, 150 - 38), 0u) << "in sight";
  EXPECT_EQ(At(p, 52, 150 - 53), StratMap::kFogged);
  EXPECT_EQ(At(p, 100, 50), StratMap::kBlack) << "unexplored";
  EXPECT_EQ(At(p, 0, 75), StratMap::kBlack) << "frame";

  // A sector's refresh paints cells one by one on the locked layer.
  uint32_t* pixels = nullptr;
  int pitch = 0;
  ASSERT_TRUE(strat->LockFogLayer(&pixels, &pitch));
  strat->PaintCellInSight(GridPos(6, 6), pixels, pitch);
  strat->PaintCellFogged(GridPos(2, 2), pixels, pitch);
  strat->PaintCellInSight(GridPos(0, 0), pixels, pitch);
  strat->UnlockFogLayer(true);
  p = Pixels(StratMap::SLOT_FOG);
  EXPECT_EQ(At(p, 97, 150 - 98), 0u);
  EXPECT_EQ(At(p, 37, 150 - 38), StratMap::kFogged);
  EXPECT_EQ(At(p, 7, 150 - 8), 0u);
  EXPECT_EQ(At(p, 0, 149), StratMap::kBlack) << "the frame survives a cell at the edge";
}

TEST_F(StratMapTest, SidesWithoutRecordsTakeTheNextColourAndTheNeutralSideGrey) {
  Map(20, 20);
  StratMap* strat = StratMap::GetInstance();
  strat->Initialize(150, 150);
  EXPECT_EQ(strat->SideColour(0), 0xFF0000FFu) << "side 0 -> index 1, blue";
  EXPECT_EQ(strat->SideColour(7), 0xFFFFFFFFu) << "side 7 -> index 0, white";
  EXPECT_EQ(strat->SideColour(8), 0xFF8C8C8Cu);
  EXPECT_EQ(strat->SideColour(9), StratMap::kBlack);
}

// The preview pictures the map as it stands: a marker the last scheduled redraw left, of a
// building gone since, is not in it.
TEST_F(StratMapTest, ThePreviewDrawsItsLayersAgainOverTheTerrain) {
  Map(150, 150);
  StratMap* strat = StratMap::GetInstance();
  strat->m_terrainDirty = 1;
  strat->Initialize(150, 150);
  StratMapLayer* buildings = strat->GetLayer(StratMap::SLOT_BUILDINGS);
  uint32_t* p = nullptr;
  int pitch = 0;
  ASSERT_TRUE(buildings->Lock(&p, &pitch));
  buildings->FillRect(0, 0, 1, 1, 0, p, pitch);
  p[10 * pitch + 20] = 0xFF123456u;
  buildings->Unlock();
  std::vector<uint32_t> preview(150 * 150, 0xDEADBEEFu);
  strat->ComposePreview(preview.data());
  EXPECT_EQ(At(preview, 20, 10), kDarkGrass);
  EXPECT_EQ(At(preview, 21, 10), kDarkGrass);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

TEST_F(StratMapTest, AfterAResolutionChangeTheTerrainIsDrawnAgainAndTheBudgetNeverDropsALayer) {
  cMapSystem* map = Map(150, 150);
  StratMap* strat = StratMap::GetInstance();
  strat->Initialize(150, 150);
  ASSERT_EQ(strat->m_terrainDirty, 0);
  map->GetGrid(0, 149)->m_terrain.m_baseTerrain = 30;
  strat->Reinitialize();
  EXPECT_EQ(At(Pixels(StratMap::SLOT_TERRAIN), 0, 0), 0xFF233E4Du) << "rock at brightness 0.35";

  // A texture budget that holds the six layers (87 KB each) and no more: drawing another
  // picture releases none of them, whose content only their jobs could paint again.
  for (int frame = 0; frame < 4; ++frame) strat->Tick();  // every layer's texture made
  SetBudget(6 * 87 + 10);
  cVorlTexture other;
  other.Create(64, 64, 1, false, 0, true);
  SetFrameTime(99999);
  EXPECT_EQ(other.DrawAll(0, 0, 64, 64, 0, false), 0);
  for (int slot = 0; slot < StratMap::kLayerCount; ++slot)
    if (StratMapLayer* layer = strat->GetLayer(slot)) {
      EXPECT_TRUE(layer->GetTexture()->IsCreated()) << slot;
    }
  EXPECT_EQ(At(Pixels(StratMap::SLOT_TERRAIN), 0, 0), 0xFF233E4Du);

  // Before any picture size is known there is nothing to make again.
  strat->Uninitialize();
  strat->Reinitialize();
  EXPECT_FALSE(strat->IsInitialized());
}

}  // namespace QM_FILE_LOCAL

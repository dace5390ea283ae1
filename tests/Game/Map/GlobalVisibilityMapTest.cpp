// The fog of war: what a set of sides knows of a cell, the grid a new map starts with, the
// allied masks, the sectors' refresh queue and the brightness a refresh gives the terrain.
#include <algorithm>
#include <vector>

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/View.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/MapDrawing/cWaterSurface.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"
#include "MapFixture.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using Fog = GlobalVisibilityMap;

class GlobalVisibilityMapTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    WriteGameData(kTwoTerrains);
    Fog::DestroyInstance();
    options_ = cGameScenarioData::GetInstance();
    options_->m_hiddenMap = 0;
    options_->m_fogOfWar = 1;
    options_->m_alliedVisionShared = 1;
    cGameMode::SetLocalSide(0);
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    savedFrustum_ = main_view.frustum_box;
    savedTarget_ = main_view.camera.target;
    SetViewBox(1.0e7f);
  }
  void TearDown() override {
    cMapSystem::DestroyInstance();
    Fog::DestroyInstance();
    main_view.frustum_box = savedFrustum_;
    main_view.camera.target = savedTarget_;
    cGameScenarioData::DestroyInstance();
    ORVMain::DestroyInstance();
    MapFixture::TearDown();
  }

  // Only boxes that meet this one count as in view (the view has no frustum planes of its own).
  static void SetViewBox(float from, float to = 0) {
    main_view.frustum_box.min = {from, from, -1.0e7f};
    main_view.frustum_box.max = {to > from ? to : from, to > from ? to : from, 1.0e7f};
  }

  // A map of grass cells of the given light, its sectors built on them.
  cMapSystem* MakeLitMap(int16_t w, int16_t h, int16_t light) {
    cMapSystem* map = cMapSystem::GetInstance();
    EXPECT_TRUE(map->Initialize(w, h));
    for (int16_t x = 0; x < w; ++x)
      for (int16_t y = 0; y < h; ++y) {
        cMapGrid* cell = map->GetGrid(x, y);
        cell->m_terrain.m_layerCount = 0;
        cell->m_terrain.AddLayer(15, 255);
        cell->m_terrain.m_light = light;
      }
    Fog::Reset();
    map->SetupMapSectors();
    return map;
  }

  static void SetAll(uint32_t mask, int mode) {
    const Fog* fog = Fog::GetInstance();
    for (int16_t x = 0; x < fog->GetWidth(); ++x)
      for (int16_t y = 0; y < fog->GetHeight(); ++y) Fog::SetVisibility(GridPos(x, y), mask, mode);
  }

  cGameScenarioData* options_ = nullptr;
  BoundingBox savedFrustum_{};
  D3DVECTOR savedTarget_{};
};

// Each side's pair: 0,0 in sight; 0,1 fogged; 1,0 unexplored; 1,1 reads as fogged. One side in
// sight is enough for 0, one that explored it for 1; 2 needs all of the mask unexplored.
TEST_F(GlobalVisibilityMapTest, VisibilityOfACellForASetOfSides) {
  Fog::Reset(4, 4);
  const GridPos cell(2, 3);
  const struct {
    uint32_t word;
    uint32_t mask;
    int expected;
  } cases[] = {
      {0x00000000u, 0x3, 0},
      {0x00000001u, 0x3, 1},
      {0x00000002u, 0x3, 2},
      {0x00000003u, 0x3, 1},
      {0xFFFFFFF0u, 0x3, 0},
      {0x00000008u, 0xC, 2},
      {0x00000004u, 0xC, 1},
      {0x00000002u, 0xC, 0},
      // Two allied sides: one in sight wins, one that explored it beats one that never saw it.
      {0x00000008u, 0xF, 0},
      {0x00000009u, 0xF, 1},
      {0x0000000Au, 0xF, 2},
      {0x00000005u, 0xF, 1},
      {0xAAAAAAAAu, 0xFFFF, 2},
      {0x55555555u, 0xFFFF, 1},
      {0xAAAA0AAAu, 0xFFFF, 0},
      // An empty mask knows nothing.
      {0x00000000u, 0x0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.word << " " << c.mask);
    Fog::SetVisibility(cell, 0xFFFFFFFFu, Fog::MODE_REVEAL);
    Fog::SetVisibility(cell, c.word & 0x55555555u, Fog::MODE_FOG);
    Fog::SetVisibility(cell, c.word & 0xAAAAAAAAu, Fog::MODE_HIDE);
    ASSERT_EQ(Fog::GetInstance()->GetWord(2, 3), c.word);
    EXPECT_EQ(Fog::GetVisibility(cell, c.mask), c.expected);
  }

  // No cell reads unexplored; disabled, everything is in sight.
  EXPECT_EQ(Fog::GetVisibility(GridPos(-1, -1), 0x3), 2);
  Fog::SetDisabled(1);
  EXPECT_EQ(Fog::GetVisibility(GridPos(-1, -1), 0x3), 0);
  EXPECT_EQ(Fog::GetVisibility(cell, 0), 0);
  EXPECT_EQ(Fog::IsDisabled(), 1);
}

// Every position is checked, not only (-1, -1): a cell off the grid reads unexplored and is
// never written.
TEST_F(GlobalVisibilityMapTest, CellsOffTheGridAreNeitherReadNorWritten) {
  Fog::Reset(4, 3);
  for (GridPos p :
       {GridPos(4, 0), GridPos(0, 3), GridPos(-1, 0), GridPos(0, -1), GridPos(-1, -1), GridPos(32767, 32767)}) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    EXPECT_FALSE(Fog::SetVisibility(p, 0xFFFFFFFFu, Fog::MODE_REVEAL));
    EXPECT_EQ(Fog::GetVisibility(p, 0x3), 2);
  }
  for (int16_t x = 0; x < 4; ++x)
    for (int16_t y = 0; y < 3; ++y) EXPECT_EQ(Fog::GetInstance()->GetWord(x, y), 0x55555555u);
  Fog::DestroyInstance();
  EXPECT_EQ(Fog::GetVisibility(GridPos(0, 0), 0x3), 2) << "before the first reset there is no grid";
}

TEST_F(GlobalVisibilityMapTest, SettingAPairReportsWhetherTheWordChanged) {
  Fog::Reset(2, 2);  // fogged
  const GridPos cell(1, 1);
  const struct {
    uint32_t mask;
    int mode;
    bool changed;
    uint32_t word;
  } steps[] = {
      {0x3, Fog::MODE_REVEAL, true, 0x55555554u},
      {0x3, Fog::MODE_REVEAL, false, 0x55555554u},
      {0x3, Fog::MODE_FOG, true, 0x55555555u},
      {0xC, Fog::MODE_HIDE, true, 0x55555559u},
      {0xC, 7, false, 0x55555559u},
      {0xF, Fog::MODE_REVEAL, true, 0x55555550u},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(Fog::SetVisibility(cell, s.mask, s.mode), s.changed);
    EXPECT_EQ(Fog::GetInstance()->GetWord(1, 1), s.word);
  }
  EXPECT_EQ(Fog::GetInstance()->GetWord(0, 0), 0x55555555u) << "only the cell asked for";
}

// A new map is unexplored under the hidden map (even with fog of war), fogged under fog of war
// alone, in sight without either; the reset also clears the disabled flag and the queue.
TEST_F(GlobalVisibilityMapTest, ResetFillsTheWordOfTheOptions) {
  const struct {
    uint8_t hidden, fog;
    uint32_t word;
  } cases[] = {{0, 0, 0u}, {0, 1, 0x55555555u}, {1, 0, 0xAAAAAAAAu}, {1, 1, 0xAAAAAAAAu}};
  cMapSystem* map = MakeLitMap(12, 12, 150);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.hidden) << int(c.fog));
    options_->m_hiddenMap = c.hidden;
    options_->m_fogOfWar = c.fog;
    Fog::SetDisabled(1);
    Fog::QueueSector(cMapSector::At(map, 0));
    Fog::Reset();
    const Fog* fog = Fog::GetInstance();
    EXPECT_EQ(fog->GetWidth(), 12);
    EXPECT_EQ(fog->GetHeight(), 12);
    EXPECT_EQ(fog->GetWord(0, 0), c.word);
    EXPECT_EQ(fog->GetWord(11, 11), c.word);
    EXPECT_EQ(Fog::IsDisabled(), 0);
    EXPECT_EQ(fog->GetQueuedCount(), 0);
    EXPECT_EQ(cMapSector::At(map, 0)->m_fogRefresh, 0) << "the dropped sector can be queued again";
    // Neither option: the local view reads in sight without looking at the grid.
    EXPECT_EQ(Fog::GetLocalVisibility(GridPos(3, 3)), c.word == 0 ? 0 : (c.hidden ? 2 : 1));
  }
}

// Allied masks follow the alliances once told they changed; shared vision decides whether the
// terrain draws through them, while the local view always does.
TEST_F(GlobalVisibilityMapTest, AlliedAndVisionMasks) {
  for (int16_t s = 0; s < 3; ++s) options_->CreateSide(s);
  Fog::Reset(4, 4);
  EXPECT_EQ(Fog::GetAlliedMask(0), 0x3u);
  EXPECT_EQ(Fog::GetAlliedMask(2), 0x30u);
  options_->GetGameSide(0)->m_team = 5;
  options_->GetGameSide(2)->m_team = 5;
  EXPECT_EQ(Fog::GetAlliedMask(0), 0x3u) << "cached until told";
  Fog::InvalidateSideMasks(0, 9);
  EXPECT_EQ(Fog::GetAlliedMask(0), 0x33u);
  EXPECT_EQ(Fog::GetAlliedMask(2), 0x30u);
  Fog::InvalidateSideMasks(-1, 2);
  EXPECT_EQ(Fog::GetAlliedMask(2), 0x33u);
  EXPECT_EQ(Fog::GetAlliedMask(-1), 0u) << "no side, no pair";
  EXPECT_EQ(Fog::GetAlliedMask(8), 0x30000u);

  EXPECT_EQ(Fog::GetVisionMask(0), 0x33u);
  options_->m_alliedVisionShared = 0;
  EXPECT_EQ(Fog::GetVisionMask(0), 0x3u);

  // Side 2 sees the cell, side 0 has it fogged: the local view shows it anyway.
  Fog::SetVisibility(GridPos(1, 1), 0x30, Fog::MODE_REVEAL);
  EXPECT_EQ(Fog::GetVisibility(GridPos(1, 1), Fog::GetVisionMask(0)), 1);
  EXPECT_EQ(Fog::GetLocalVisibility(GridPos(1, 1)), 0);
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  EXPECT_EQ(Fog::GetLocalVisibility(GridPos(2, 2)), 0) << "the editor sees everything";
}

// A sector is queued once; a refresh in the game takes every sector in view, then budget + 1 of
// the rest nearest to the camera target first.
TEST_F(GlobalVisibilityMapTest, UpdateFogRefreshesTheNearestOutOfViewSectorsFirst) {
  cMapSystem* map = MakeLitMap(51, 41, 150);  // 6 x 5 sectors
  ASSERT_EQ(map->m_sectorCount, 30);
  const Fog* fog = Fog::GetInstance();
  ASSERT_EQ(fog->GetQueuedCount(), 30) << "every build in the game queues its sector";
  Fog::QueueSector(cMapSector::At(map, 4));
  Fog::QueueSector(nullptr);
  EXPECT_EQ(fog->GetQueuedCount(), 30);

  main_view.camera.target = {1000.0f, 2300.0f, 0.0f};
  Fog::UpdateFog(10);
  EXPECT_EQ(fog->GetQueuedCount(), 19);
  const auto distance = [](const cMapSector* s) {
    const BoundingBox& b = s->GetWorkingBox();
    const float dx = (b.min.x + b.max.x) / 2 - 1000.0f, dy = (b.min.y + b.max.y) / 2 - 2300.0f,
                dz = (b.min.z + b.max.z) / 2;
    return dx * dx + dy * dy + dz * dz;
  };
  float farthestDone = 0, nearestLeft = 1e30f;
  for (int16_t i = 0; i < 30; ++i) {
    const cMapSector* s = cMapSector::At(map, i);
    if (s->m_fogRefresh)
      nearestLeft = std::min(nearestLeft, distance(s));
    else
      farthestDone = std::max(farthestDone, distance(s));
  }
  EXPECT_LT(farthestDone, nearestLeft);

  // In view: all of them at once, and then none of the others once the budget is spent.
  Fog::RefreshAllSectors();
  ASSERT_EQ(fog->GetQueuedCount(), 30);
  SetViewBox(-1.0e6f, 1.0e6f);
  Fog::UpdateFog(10);
  EXPECT_EQ(fog->GetQueuedCount(), 0);
  Fog::RefreshAllSectors();
  SetViewBox(-1.0e6f, 1200.0f);  // the sectors that begin below x and y 1200: 3 x 3 of them
  Fog::UpdateFog(5);
  EXPECT_EQ(fog->GetQueuedCount(), 21);

  // Outside the game the rest go in queue order.
  SetViewBox(1.0e7f);
  Fog::Reset();  // empties the queue, leaving the flags to the sectors' rebuild
  for (int16_t i = 29; i >= 0; --i) {
    cMapSector::At(map, i)->m_fogRefresh = 0;
    Fog::QueueSector(cMapSector::At(map, i));
  }
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  Fog::UpdateFog(1);
  ASSERT_EQ(fog->GetQueuedCount(), 28);
  // The first entry, then the last one that took its place.
  EXPECT_EQ(cMapSector::At(map, 29)->m_fogRefresh, 0);
  EXPECT_EQ(cMapSector::At(map, 0)->m_fogRefresh, 0);
  EXPECT_EQ(cMapSector::At(map, 28)->m_fogRefresh, 1);

  // A sector whose flag was cleared by another is dropped without a refresh.
  cMapSector::At(map, 5)->m_fogRefresh = 0;
  Fog::UpdateFog(100);
  EXPECT_EQ(fog->GetQueuedCount(), 0);
}

// Vertices on cell corners take the brightness of the cells around them: nothing where it was
// never seen, 100 / 255 of the light where it is fogged, the whole light in sight.
TEST_F(GlobalVisibilityMapTest, ApplyFogShadesTheTerrainByWhatTheLocalSideSees) {
  options_->m_hiddenMap = 1;
  cMapSystem* map = MakeLitMap(31, 31, 150);
  cMapSector* sector = cMapSector::At(map, 5);
  const Plane* plane = sector->GetPlane();
  ASSERT_NE(plane, nullptr);
  const auto reds = [&] {
    std::vector<int> out;
    const TerrainVertex* v = reinterpret_cast<const TerrainVertex*>(plane->vertices);
    for (int i = 0; i < plane->vertex_count; ++i) {
      const float fx = v[i].x / kCellSize, fy = v[i].y / kCellSize;
      if (fx != static_cast<int>(fx) || fy != static_cast<int>(fy) || !map->GetGrid(int16_t(fx), int16_t(fy))) continue;
      out.push_back(v[i].red);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  const struct {
    int mode;
    int red;
  } steps[] = {{-1, 0}, {Fog::MODE_FOG, 58}, {Fog::MODE_REVEAL, 150}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.red);
    if (s.mode >= 0) SetAll(0x3, s.mode);
    Fog::QueueSector(sector);
    sector->ApplyFog();
    EXPECT_EQ(sector->m_fogRefresh, 0);
    EXPECT_EQ(reds(), std::vector<int>{s.red});
  }

  // The corner sector's apron lies beyond the map: it keeps the colour its build gave it, as dim
  // as fogged ground whatever the side sees.
  cMapSector* corner = cMapSector::At(map, 0);
  corner->ApplyFog();
  const Plane* cornerPlane = corner->GetPlane();
  const TerrainVertex* cv = reinterpret_cast<const TerrainVertex*>(cornerPlane->vertices);
  int apron = 0, lit = 0;
  for (int i = 0; i < cornerPlane->vertex_count; ++i) {
    if (cv[i].x < 0 || cv[i].y < 0) {
      ++apron;
      EXPECT_EQ(cv[i].red, 58) << cv[i].x << "," << cv[i].y;
    } else if (cv[i].x == 0 && cv[i].y == 0) {
      lit += cv[i].red == 150;
    }
  }
  EXPECT_GT(apron, 0);
  EXPECT_GT(lit, 0);

  // Without either option a refresh only clears the flag.
  SetAll(0x3, Fog::MODE_HIDE);
  options_->m_hiddenMap = options_->m_fogOfWar = 0;
  sector->m_fogRefresh = 1;
  sector->ApplyFog();
  EXPECT_EQ(sector->m_fogRefresh, 0);
  EXPECT_EQ(reds(), std::vector<int>{150});
  Fog::DropSector(sector);
}

// Water under the fog of war keeps a dark-blue tint, so that a known river still reads as water;
// water never seen stays black, so that it tells nothing; in sight it shows whole.
TEST_F(GlobalVisibilityMapTest, ApplyFogTintsTheWaterByWhatTheLocalSideSees) {
  options_->m_hiddenMap = 1;
  cMapSystem* map = MakeLitMap(31, 31, 150);
  map->GetGrid(15, 15)->m_height = 150;  // below the water level
  cMapSector* sector = cMapSector::At(map, 5);
  sector->RefreshWater();
  ASSERT_NE(sector->m_waterSurface, nullptr);
  const Plane* plane = sector->m_waterSurface->GetPlane();
  ASSERT_NE(plane, nullptr);
  const struct {
    int mode;
    uint8_t red, green, blue;
  } steps[] = {{-1, 0, 0, 0}, {Fog::MODE_FOG, 70, 100, 150}, {Fog::MODE_REVEAL, 255, 255, 255}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.mode);
    if (s.mode >= 0) SetAll(0x3, s.mode);
    sector->ApplyFog();
    const WaterVertex* v = reinterpret_cast<const WaterVertex*>(plane->vertices);
    for (int i = 0; i < plane->vertex_count; ++i) {
      EXPECT_EQ(v[i].red, s.red) << i;
      EXPECT_EQ(v[i].green, s.green) << i;
      EXPECT_EQ(v[i].blue, s.blue) << i;
    }
  }
}

// The grid block of a saved game: row by row, little-endian; a short block keeps the reset
// grid rather than revealing the cells the file ran out of.
TEST_F(GlobalVisibilityMapTest, GridBlockRoundTripsAndAShortOneKeepsTheReset) {
  cMapSystem* map = MakeLitMap(12, 12, 150);
  (void)map;
  Fog::SetVisibility(GridPos(1, 0), 0x3, Fog::MODE_REVEAL);
  Fog::SetVisibility(GridPos(0, 1), 0xC, Fog::MODE_HIDE);
  cMemoryFile file;
  file.Open("fog", kFileReadWrite);
  ASSERT_EQ(Fog::Save(file, SavedGameAt(91)), kStoredOk);
  ASSERT_EQ(file.GetSize(), 4 * 144);
  file.Seek(0, 0);
  uint8_t first[8];
  ASSERT_EQ(file.Read(first, 8), 8);
  EXPECT_EQ(std::vector<uint8_t>(first, first + 8),
            (std::vector<uint8_t>{0x55, 0x55, 0x55, 0x55, 0x54, 0x55, 0x55, 0x55}));

  file.Seek(0, 0);
  ASSERT_EQ(Fog::Load(file, SavedGameAt(91)), kStoredOk);
  EXPECT_EQ(Fog::GetInstance()->GetWord(1, 0), 0x55555554u);
  EXPECT_EQ(Fog::GetInstance()->GetWord(0, 1), 0x55555559u);

  cMemoryFile shortFile;
  shortFile.Open("short", kFileReadWrite);
  const uint8_t some[12] = {};
  shortFile.Write(some, sizeof(some));
  shortFile.Seek(0, 0);
  EXPECT_EQ(Fog::Load(shortFile, SavedGameAt(91)), kStoredTruncated);
  EXPECT_EQ(Fog::GetInstance()->GetWord(0, 0), 0x55555555u);
  EXPECT_EQ(Fog::GetInstance()->GetWord(1, 0), 0x55555555u);
}

// The block under each option: one word per cell while a fog is kept, nothing without one or
// before version 18.
TEST_F(GlobalVisibilityMapTest, TheGridBlockRoundTripsUnderEveryOption) {
  FogGridBlock block;
  block.width = 3;
  block.height = 2;
  block.words = {0x55555555u, 0xAAAAAAAAu, 0u, 1u, 0x80000000u, 0x12345678u};
  for (const bool fog : {true, false})
    for (const int32_t version : {91, 18, 17}) {
      SCOPED_TRACE(testing::Message() << "version " << version << (fog ? " fog" : ""));
      options_->m_fogOfWar = fog ? 1 : 0;
      FogGridBlock fresh;
      fresh.width = 3;
      fresh.height = 2;
      EXPECT_TRUE(FieldsRoundTrip(block, fresh, SavedGameAt(version)));
    }
  // A size below zero (a damaged map size) holds no cells and reads nothing.
  cMemoryFile some;
  some.Open("fog", kFileReadWrite);
  const uint8_t bytes[8] = {};
  some.Write(bytes, sizeof bytes);
  some.Seek(0, 0);
  options_->m_fogOfWar = 1;
  EXPECT_EQ(Fog::Load(some, SavedGameAt(91), -1, 3), kStoredOk);
  EXPECT_EQ(Fog::GetInstance()->GetWidth(), 0);
  EXPECT_EQ(some.Seek(0, 1), 0);
}

}  // namespace QM_FILE_LOCAL

#include "Game/DynGrass/cDynGrassManager.h"
#include "Game/Map/cMapSystem.h"

#include "Game/MapDrawing/StratMap.h"
#include "Game/DynGrass/DynGrassMapListener.h"
#include "Game/MapDrawing/StratMapListener.h"
#include "Game/Map/cMapListener.h"
#include "Game/VQRMain/Globals.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"
#include "MapFixture.h"
#include "Platform/win32/Win32Time.h"
#include "Game/MapDrawing/cMapSector.h"

namespace QM_FILE_LOCAL {

using cMapSystemTest = MapFixture;

// Cell and sector lookups on the smallest kind of map the editor offers and on the largest
// square map the sector table holds.
TEST_F(cMapSystemTest, CellAndSectorIndexingHoldOnSmallAndLargestSquareMaps) {
  for (int16_t size : {25, 500}) {
    SCOPED_TRACE(size);
    cMapSystem* map = MakeMap(size, size);
    const int16_t down = static_cast<int16_t>((size - 1) / 10 + 1);
    EXPECT_EQ(map->m_sectorsAcross, down);
    EXPECT_EQ(map->m_sectorsDown, down);
    EXPECT_EQ(map->m_sectorCount, down * down);

    const struct {
      int16_t x, y;
      bool exists;
    } cells[] = {{0, 0, true},   {size, 0, false},
                 {-1, 0, false}, {0, size, false},
                 {0, -1, false}, {static_cast<int16_t>(size - 1), static_cast<int16_t>(size - 1), true}};
    for (const auto& c : cells) {
      cMapGrid* cell = map->GetGrid(c.x, c.y);
      ASSERT_EQ(cell != nullptr, c.exists) << c.x << "," << c.y;
      if (!cell) continue;
      EXPECT_EQ(cell, &map->m_cells[c.x * size + c.y]);
      EXPECT_EQ(cell->m_position, GridPos(c.x, c.y));
      EXPECT_EQ(cell->m_height, 300);
      EXPECT_FLOAT_EQ(cell->m_worldPosition.x, c.x * 60.0f);
      EXPECT_FLOAT_EQ(cell->m_worldPosition.z, 300.0f);
    }

    // World points truncate toward zero: -59 .. 59 all fall in the first cell.
    EXPECT_EQ(map->GetGridAtWorldPos(-30, 30), map->GetGrid(0, 0));
    EXPECT_EQ(map->GetGridAtWorldPos(-59, 59), map->GetGrid(0, 0));
    EXPECT_EQ(map->GetGridAtWorldPos(60, 119), map->GetGrid(1, 1));
    EXPECT_EQ(map->GetGridAtWorldPos(-60, 0), nullptr);

    const struct {
      int16_t x, y;
      int index;
    } sectors[] = {
        {10, 25, 1 * down + 2},  // a cell on a shared edge belongs to the sector that begins there
        {9, 9, 0},
        {0, 10, 1},
        {static_cast<int16_t>(size - 1), static_cast<int16_t>(size - 1), down * down - 1},
        {-5, -5, 0},  // clamped
        {10000, 0, (down - 1) * down},
    };
    for (const auto& s : sectors) EXPECT_EQ(map->GetSectorIndex(GridPos(s.x, s.y)), s.index) << s.x << "," << s.y;

    // Sectors begin every 10 cells and share their edges; the last ones hold the remainder.
    const cMapSector* last = cMapSector::At(map, static_cast<int16_t>(down * down - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_x, (down - 1) * 10);
    EXPECT_EQ(last->m_width, size - (down - 1) * 10);
    EXPECT_EQ(cMapSector::At(map, 0)->m_width, 11);
    EXPECT_EQ(cMapSector::At(map, 0)->m_waterLevel, 200);
    cMapSystem::DestroyInstance();
  }
}

// A size from a file is checked before anything is made: a refused size leaves no map.
TEST_F(cMapSystemTest, SizesBeyondTheSectorTableOrBelowTwoCellsAreRefused) {
  const struct {
    int32_t width, height;
    bool valid;
  } sizes[] = {{2, 2, true},      {500, 500, true},   {1000, 250, true}, {24991, 10, true},
               {501, 501, false}, {1001, 250, false}, {1, 100, false},   {100, 1, false},
               {0, 0, false},     {-500, 500, false}, {32767, 2, false}, {25001, 10, false}};
  for (const auto& s : sizes) {
    EXPECT_EQ(cMapSystem::IsValidMapSize(s.width, s.height), s.valid) << s.width << "x" << s.height;
    if (s.width < -32768 || s.width > 32767 || s.height > 32767) continue;
    cMapSystem* map = cMapSystem::GetInstance();
    EXPECT_EQ(map->Initialize(static_cast<int16_t>(s.width), static_cast<int16_t>(s.height)), s.valid);
    if (!s.valid) {
      EXPECT_FALSE(map->m_initialised);
      EXPECT_EQ(map->m_cells, nullptr);
      EXPECT_EQ(map->GetGrid(0, 0), nullptr);
    }
    cMapSystem::DestroyInstance();
  }
}

TEST_F(cMapSystemTest, InitializeOnASetUpMapIsRefusedAndChangesNothingAndUninitializeDropsTheCells) {
  cMapSystem* map = MakeMap(30, 20);
  cMapGrid* cells = map->m_cells;
  map->GetGrid(3, 4)->m_height = 77;
  EXPECT_FALSE(map->Initialize(50, 50));
  EXPECT_FALSE(map->Initialize(30, 20));
  EXPECT_EQ(map->m_cells, cells);
  EXPECT_EQ(map->m_width, 30);
  EXPECT_EQ(map->GetGridHeight(3, 4), 77);
  EXPECT_EQ(map->GetGridHeight(30, 4), 0);
  EXPECT_FLOAT_EQ(map->GetCellWorldPosition(GridPos(3, 4)).z, 77.0f);
  EXPECT_FLOAT_EQ(map->GetCellWorldPosition(GridPos(-1, 4)).z, 0.0f);

  map->Uninitialize();
  EXPECT_EQ(map->GetGrid(0, 0), nullptr);
  EXPECT_EQ(cMapSector::At(map, 0), nullptr);
  EXPECT_EQ(map->GetGridHeight(3, 4), 0);
  // The size stays until the next set-up.
  EXPECT_EQ(map->m_width, 30);
  EXPECT_EQ(map->m_height, 20);
  map->Uninitialize();  // a second time does nothing
}

// The set-up loads the catalogue from the game data and starts every cell on the base grass.
TEST_F(cMapSystemTest, SetUpLoadsTheCatalogueAndEveryCellStartsOnTheBaseTerrain) {
  WriteGameData(kTwoTerrains);
  cMapSystem* map = MakeMap(12, 12);
  EXPECT_EQ(cTerrainSystem::GetInstance()->m_terrainCount, 3);
  EXPECT_EQ(map->GetGrid(5, 5)->m_terrain.m_baseTerrain, 15);
  EXPECT_EQ(map->GetGrid(5, 5)->m_terrain.m_light, 150);
  ASSERT_TRUE(cDynGrassManager::HasInstance());
  EXPECT_EQ(cDynGrassManager::GetInstance()->m_radius, 1000.0f);
  EXPECT_TRUE(cDynGrassManager::GetInstance()->IsEnabled());
  ASSERT_EQ(map->m_sectorCount, 4);
  for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(cMapSector::At(map, i)->m_meshBuilt, 1);
}

// The application's own listeners of the map, registered with the game's static objects: the
// grass comes with the map's cells and goes before them, and redrawn terrain dirties the
// strategic map. Without them the map sets up all the same.
TEST_F(cMapSystemTest, TheGrassAndTheStrategicMapFollowTheMapWhileTheGamesStaticObjectsExist) {
  cMapListeners::Remove(DynGrassMapListener());
  cMapListeners::Remove(StratMapListener());
  MakeMap(12, 12);
  EXPECT_FALSE(cDynGrassManager::HasInstance());
  cMapSystem::DestroyInstance();

  cGameGlobals::Create();
  cMapSystem* map = MakeMap(12, 12);
  EXPECT_TRUE(cDynGrassManager::HasInstance());
  StratMap::GetInstance()->m_terrainDirty = 0;
  map->RefreshSectorsInRect(GridPos(0, 0), GridPos(3, 3));
  EXPECT_EQ(StratMap::GetInstance()->m_terrainDirty, 1);
  map->Uninitialize();
  EXPECT_FALSE(cDynGrassManager::HasInstance());
  cGameGlobals::Destroy();
}

// The sectors rebuilt since the last look: a rebuild clears the fog-refresh flag, which is set
// again here on every sector.
std::vector<int> RebuiltSectors(cMapSystem* map) {
  std::vector<int> out;
  for (int16_t i = 0; i < map->m_sectorCount; ++i) {
    if (!cMapSector::At(map, i)->m_fogRefresh) out.push_back(i);
    cMapSector::At(map, i)->m_fogRefresh = 1;
  }
  return out;
}

// A change of the terrain's bump quality rebuilds every sector once, at the map's next step.
TEST_F(cMapSystemTest, ABumpQualityChangeRebuildsEverySectorAtTheNextStep) {
  cMapSystem* map = MakeMap(30, 30);
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  RebuiltSectors(map);
  map->RequestSectorRebuild();
  map->RequestSectorRebuild();
  EXPECT_TRUE(RebuiltSectors(map).empty()) << "nothing before the step";
  map->Update();
  EXPECT_EQ(RebuiltSectors(map), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  map->Update();
  EXPECT_TRUE(RebuiltSectors(map).empty()) << "once for any number of requests";
}

// In the editor the sectors a brush left pending are rebuilt one at a time, at least 50 ms
// apart; a save rebuilds all that are left at once, whatever the pace.
TEST_F(cMapSystemTest, EditorRefreshesPendingSectorsOneAtATimeAndASaveDoesAllAtOnce) {
  cMapSystem* map = MakeMap(40, 40);
  for (int16_t i : {1, 5, 9, 12}) cMapSector::At(map, i)->m_blendPending = 1;
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  RebuiltSectors(map);
  map->RefreshEditorSectors(false);
  EXPECT_TRUE(RebuiltSectors(map).empty()) << "only the editor paces rebuilds";

  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  DWORD offset = 0;
  win32::FreezeTimeGetTime(true);
  win32::SetTimeGetTimeOffset(offset);
  map->RefreshEditorSectors(false);
  map->RefreshEditorSectors(false);  // too soon
  EXPECT_EQ(RebuiltSectors(map), std::vector<int>{1});
  offset += 60;
  win32::SetTimeGetTimeOffset(offset);
  map->RefreshEditorSectors(false);
  EXPECT_EQ(RebuiltSectors(map), std::vector<int>{5});
  map->RefreshEditorSectors(true);
  EXPECT_EQ(RebuiltSectors(map), (std::vector<int>{9, 12}));
  for (int16_t i : {1, 5, 9, 12}) EXPECT_EQ(cMapSector::At(map, i)->m_blendPending, 0);
  win32::SetTimeGetTimeOffset(0);
  win32::FreezeTimeGetTime(false);
  ORVMain::DestroyInstance();
}

// A rectangle rebuilds the sectors that hold its cells, widened by one cell below, and no
// index beyond the last column or row.
TEST_F(cMapSystemTest, RefreshSectorsInRectRebuildsTheSectorsOfTheRectangle) {
  cMapSystem* map = MakeMap(25, 25);  // 3 x 3 sectors
  const struct {
    GridPos low, high;
    std::vector<int> rebuilt;
  } cases[] = {
      {{0, 0}, {5, 5}, {0}},
      {{10, 10}, {12, 12}, {0, 1, 3, 4}},
      {{21, 21}, {40, 40}, {8}},
  };
  for (const auto& c : cases) {
    RebuiltSectors(map);
    StratMap::GetInstance()->m_terrainDirty = 0;
    map->RefreshSectorsInRect(c.low, c.high);
    EXPECT_EQ(RebuiltSectors(map), c.rebuilt) << c.low.x << "," << c.low.y;
    EXPECT_EQ(StratMap::GetInstance()->m_terrainDirty, 1);
  }
}

// The map makes its sectors through the maker registered with it: the drawing's, or, with none
// (the fuzzers, a program without the game's static objects), sectors of the model alone, which
// still hold their objects and water level and take actors and rebuilds without drawing.
TEST_F(cMapSystemTest, SectorsAreMadeByTheRegisteredMakerOrOfTheModelAloneWithoutOne) {
  cMapSystem* map = MakeMap(25, 25);
  ASSERT_NE(cMapSector::At(map, 4), nullptr);
  EXPECT_EQ(map->GetSectorData(4), cMapSector::At(map, 4));
  map->Uninitialize();

  cMapSectorMaker::Register(nullptr);
  map = MakeMap(25, 25);
  cMapSectorData* sector = map->GetSectorData(4);
  ASSERT_NE(sector, nullptr);
  EXPECT_EQ(cMapSector::At(map, 4), nullptr);
  EXPECT_EQ(map->GetSectorScene(4), nullptr);
  map->AddSectorObject(GridPos(12, 12), 7);
  ASSERT_EQ(sector->m_objects.size(), 1);
  map->RemoveSectorObject(GridPos(12, 12), 7);
  EXPECT_EQ(sector->m_objects.size(), 0);
  map->GetGrid(12, 12)->m_height = 100;
  EXPECT_TRUE(map->GetGrid(12, 12)->IsUnderWater());
  map->RefreshSectorsInRect(GridPos(0, 0), GridPos(24, 24));
  map->Update();
  map->Uninitialize();
  cMapSectorMaker::Register(DrawingSectorMaker());
}

}  // namespace QM_FILE_LOCAL

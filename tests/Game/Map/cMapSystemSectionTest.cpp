// The map section: what it writes, what it reads back, and that a damaged section is refused
// whole with the current map, fog and sides untouched.
#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "MapFixture.h"
#include "Game/MapDrawing/cMapSector.h"
#include "DebugLogFile.h"
#include "Platform/win32/LittleEndian.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

// Bytes of a section (or anything) as a stream to read.
class ByteStream : public cMemoryFile {
public:
  explicit ByteStream(const Bytes& bytes) {
    Open("section", kFileReadWrite);
    if (!bytes.empty()) Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    Seek(0, 0);
  }
};

class cMapSystemSectionTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    WriteGameData(kTwoTerrains);
    // The fog's options are a game's.
    cGameMode::SetRunMode(cGameMode::MODE_GAME);
    options_ = cGameScenarioData::GetInstance();
    options_->m_hiddenMap = 0;
    options_->m_fogOfWar = 0;
    kind_ = StoredFile::kScenario;
    GlobalVisibilityMap::DestroyInstance();
  }
  void TearDown() override {
    GlobalVisibilityMap::DestroyInstance();
    kind_ = StoredFile::kScenario;
    cGameScenarioData::DestroyInstance();
    MapFixture::TearDown();
  }

  // A map whose every cell tells where it lies: height 100 x + 10 y, base terrain 15 or 7 by
  // column, one blend layer, and the cell (1, 2) blocked.
  cMapSystem* MakeMarkedMap(int16_t width, int16_t height) {
    cMapSystem* map = MakeMap(width, height);
    for (int16_t x = 0; x < width; ++x)
      for (int16_t y = 0; y < height; ++y) {
        cMapGrid* cell = map->GetGrid(x, y);
        cell->m_height = static_cast<int16_t>(100 * x + 10 * y);
        cell->m_terrain.m_baseTerrain = x % 2 ? 7 : 15;
        cell->m_terrain.ResetToBase();
        cell->UpdateWorldPosition();
      }
    if (cMapGrid* cell = map->GetGrid(1, 2)) cell->m_flags |= cMapGrid::FLAG_BLOCKED;
    return map;
  }

  Bytes Save(cMapSystem* map, int32_t version, bool* ok = nullptr) const {
    cMemoryFile out;
    out.Open("saved", kFileReadWrite);
    const bool saved = map->Save(out, StoredContext{version, kind_}) == kStoredOk;
    if (ok) *ok = saved;
    Bytes bytes(static_cast<size_t>(out.GetSize()));
    out.Seek(0, 0);
    if (!bytes.empty()) out.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
  }

  bool Load(const Bytes& bytes, int32_t version) const {
    ByteStream in(bytes);
    return cMapSystem::GetInstance()->Load(&in, StoredContext{version, kind_}) == kStoredOk;
  }

  cGameScenarioData* options_ = nullptr;
  // The kind of file the section stands in.
  StoredFile kind_ = StoredFile::kScenario;
};

TEST_F(cMapSystemSectionTest, TwoByThreeMapRoundTripsByteForByteInColumnOrder) {
  const Bytes saved = Save(MakeMarkedMap(2, 3), 91);
  // Size, then six records of 11 bytes: terrain (count, base, class, one pair, light), height,
  // flag byte.
  ASSERT_EQ(saved.size(), 4u + 6u * 11u);
  EXPECT_EQ(le_i16(&saved[0]), 2);
  EXPECT_EQ(le_i16(&saved[2]), 3);
  const int16_t heightsInOrder[] = {0, 10, 20, 100, 110, 120};  // (0,0) (0,1) (0,2) (1,0) (1,1) (1,2)
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(le_i16(&saved[4 + i * 11 + 8]), heightsInOrder[i]) << i;
  EXPECT_EQ(saved[4 + 5 * 11 + 10], 0xFF);  // (1, 2) blocked
  EXPECT_EQ(saved[4 + 4 * 11 + 10], 0x00);

  cMapSystem::DestroyInstance();
  // The sides' vision counts of the last map go; the cells are not built yet when the sides
  // are reset, and the counts still take the new map's size.
  cVisionMap* vision = SideManager::GetVisionMap(2);
  vision->SetCount(GridPos(0, 0), 4);
  ASSERT_TRUE(Load(saved, 91));
  cMapSystem* map = cMapSystem::GetInstance();
  EXPECT_EQ(map->m_width, 2);
  EXPECT_EQ(map->m_height, 3);
  EXPECT_EQ(map->m_sectorCount, 1);
  const cMapGrid* cell = map->GetGrid(1, 2);
  EXPECT_EQ(cell->m_position, GridPos(1, 2));
  EXPECT_FLOAT_EQ(cell->m_worldPosition.z, 120.0f);
  EXPECT_EQ(cell->m_terrain.m_x, 1);
  EXPECT_TRUE(cell->IsBlocked());
  EXPECT_EQ(Save(map, 91), saved);

  // A scenario carries no fog: the grid is reset to the new map's size.
  EXPECT_EQ(GlobalVisibilityMap::GetInstance()->GetWidth(), 2);
  EXPECT_EQ(GlobalVisibilityMap::GetInstance()->GetHeight(), 3);
  EXPECT_EQ(vision->GetColumns(), 2);
  EXPECT_EQ(vision->GetRows(), 3);
  EXPECT_EQ(vision->GetCount(GridPos(0, 0)), 0);
  SideManager::DestroyInstance();
  ASSERT_EQ(map->m_sectorCount, 1);
  EXPECT_EQ(cMapSector::At(map, 0)->m_meshBuilt, 1);

  // Each load leaves the time of each of its five steps.
  const std::string log = ReadWholeFile(DebugLogFile("map_system_time_stamp.txt"));
  for (const char* step : {"Completed Uninitialize - Time: ", "Completed GlobalVisibilityMap::Load - Time: ",
                           "Completed SideManager::Reset - Time: ", "Completed Initialize - Time: ",
                           "Completed GRID_DATA_SETUP - Time: ", "Completed SetupMapSectors - Time: "})
    EXPECT_NE(log.find(step), std::string::npos) << step;
}

// The flag byte came in with version 22: before it a record has none and the blocked flag stays
// clear; from it on bit 0 of the byte blocks the cell.
TEST_F(cMapSystemSectionTest, FlagByteByVersion) {
  const struct {
    int32_t version;
    int flagByte;  // -1: none written
    bool blocked;
  } cases[] = {
      {21, -1, false}, {22, 0xFF, true}, {22, 0x01, true}, {22, 0x00, false}, {91, 0xFF, true}, {18, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // A 2 x 2 map whose cells have no layers: count, base, class, light, height [, flag].
    Bytes bytes = {2, 0, 2, 0};
    for (int i = 0; i < 4; ++i) {
      const Bytes record = {0, 15, 0, 255, 150, 0, static_cast<uint8_t>(40 + i), 1};
      bytes.insert(bytes.end(), record.begin(), record.end());
      if (c.flagByte >= 0) bytes.push_back(static_cast<uint8_t>(c.flagByte));
    }
    ASSERT_TRUE(Load(bytes, c.version));
    cMapSystem* map = cMapSystem::GetInstance();
    for (int16_t x = 0; x < 2; ++x)
      for (int16_t y = 0; y < 2; ++y) {
        EXPECT_EQ(map->GetGrid(x, y)->IsBlocked(), c.blocked);
        EXPECT_EQ(map->GetGrid(x, y)->m_height, 256 + 40 + 2 * x + y);  // records read in column order
      }
    if (c.flagByte != 0x01) {
      EXPECT_EQ(Save(map, c.version), bytes);
    }
    cMapSystem::DestroyInstance();
  }
}

// In a saved game of version 19 or later the fog grid lies between the size and the first
// cell, row by row; scenario files and older saved games carry none.
TEST_F(cMapSystemSectionTest, SavedGameCarriesTheFogWords) {
  options_->m_fogOfWar = 1;
  const Bytes scenario = Save(MakeMarkedMap(2, 3), 91);
  GlobalVisibilityMap::Reset();
  ASSERT_TRUE(GlobalVisibilityMap::SetVisibility(GridPos(1, 0), 3u << 2, GlobalVisibilityMap::MODE_REVEAL));
  ASSERT_TRUE(GlobalVisibilityMap::SetVisibility(GridPos(0, 2), 3u, GlobalVisibilityMap::MODE_HIDE));
  kind_ = StoredFile::kSavedGame;
  const Bytes saved = Save(cMapSystem::GetInstance(), 91);
  ASSERT_EQ(saved.size(), scenario.size() + 6 * 4);
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 4), Bytes(scenario.begin(), scenario.begin() + 4));
  EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 12), (Bytes{0x55, 0x55, 0x55, 0x55, 0x51, 0x55, 0x55, 0x55}));
  EXPECT_EQ(Bytes(saved.begin() + 4 + 16, saved.begin() + 24), (Bytes{0x56, 0x55, 0x55, 0x55}));  // (0, 2)
  EXPECT_EQ(Bytes(saved.begin() + 4 + 24, saved.end()), Bytes(scenario.begin() + 4, scenario.end()));
  EXPECT_EQ(Save(cMapSystem::GetInstance(), 18).size(), 4u + 6u * 10u);  // too old for fog

  GlobalVisibilityMap::Reset();
  ASSERT_TRUE(Load(saved, 91));
  const GlobalVisibilityMap* fog = GlobalVisibilityMap::GetInstance();
  EXPECT_EQ(fog->GetWord(1, 0), 0x55555551u);
  EXPECT_EQ(fog->GetWord(0, 2), 0x55555556u);
  EXPECT_EQ(fog->GetWord(1, 2), 0x55555555u);
  EXPECT_EQ(cMapSystem::GetInstance()->GetGrid(1, 2)->m_height, 120);

  // A saved game too old for the block, or a scenario, resets the grid from the options.
  options_->m_hiddenMap = 1;
  ASSERT_TRUE(Load(Save(cMapSystem::GetInstance(), 18), 18));
  EXPECT_EQ(fog->GetWord(1, 0), 0xAAAAAAAAu);
  kind_ = StoredFile::kScenario;
  options_->m_hiddenMap = 0;
  ASSERT_TRUE(Load(scenario, 91));
  EXPECT_EQ(fog->GetWord(1, 0), 0x55555555u);

  // With neither fog option the block is empty.
  kind_ = StoredFile::kSavedGame;
  options_->m_fogOfWar = 0;
  EXPECT_EQ(Save(cMapSystem::GetInstance(), 91), scenario);
  ASSERT_TRUE(Load(scenario, 91));
  EXPECT_EQ(cMapSystem::GetInstance()->GetGrid(1, 2)->m_height, 120);
  EXPECT_EQ(fog->GetWord(1, 0), 0u);
}

// A grid that does not match the map would write a block no load could read back: the save
// says so.
TEST_F(cMapSystemSectionTest, SavedGameWithAGridOfAnotherSizeIsRefused) {
  options_->m_hiddenMap = 1;
  MakeMarkedMap(2, 3);
  GlobalVisibilityMap::Reset(3, 3);
  kind_ = StoredFile::kSavedGame;
  bool ok = true;
  Save(cMapSystem::GetInstance(), 91, &ok);
  EXPECT_FALSE(ok);
  GlobalVisibilityMap::Reset();
  Save(cMapSystem::GetInstance(), 91, &ok);
  EXPECT_TRUE(ok);
  kind_ = StoredFile::kScenario;
  GlobalVisibilityMap::Reset(3, 3);
  Save(cMapSystem::GetInstance(), 91, &ok);
  EXPECT_TRUE(ok) << "a scenario carries no grid";
}

// A section cut anywhere, or holding a size or version that does not fit, is refused before
// anything changes: the map that stood before is still there, cell for cell, and neither the
// fog nor the sides were reset.
TEST_F(cMapSystemSectionTest, DamagedSectionIsRefusedWholeAndLosesNothing) {
  options_->m_fogOfWar = 1;
  kind_ = StoredFile::kSavedGame;
  MakeMarkedMap(2, 3);
  GlobalVisibilityMap::Reset();
  const Bytes good = Save(cMapSystem::GetInstance(), 91);
  ASSERT_EQ(good.size(), 4u + 24u + 66u);
  cMapSystem::DestroyInstance();

  struct Case {
    const char* what;
    Bytes bytes;
    int32_t version;
  };
  std::vector<Case> cases;
  for (size_t cut :
       {size_t(0), size_t(1), size_t(3), size_t(4), size_t(27), size_t(28), size_t(29), size_t(38), good.size() - 1})
    cases.push_back({"cut short", Bytes(good.begin(), good.begin() + static_cast<long>(cut)), 91});
  const auto withSize = [&](int16_t w, int16_t h) {
    Bytes b = good;
    b[0] = static_cast<uint8_t>(w & 0xFF);
    b[1] = static_cast<uint8_t>((w >> 8) & 0xFF);
    b[2] = static_cast<uint8_t>(h & 0xFF);
    b[3] = static_cast<uint8_t>((h >> 8) & 0xFF);
    return b;
  };
  cases.push_back({"width 0", withSize(0, 3), 91});
  cases.push_back({"width 1", withSize(1, 3), 91});
  cases.push_back({"negative height", withSize(2, -5), 91});
  cases.push_back({"more sectors than the table", withSize(501, 501), 91});
  cases.push_back({"larger than its records", withSize(3, 3), 91});
  cases.push_back({"unknown version", good, 92});
  cases.push_back({"negative version", good, -1});
  // Eight layers of the nine a record claims, then the data ends (after the 2 x 2 fog block).
  Bytes layers = withSize(2, 2);
  layers.resize(4 + 16);
  const Bytes cell = {9, 15, 0, 255, 15, 200, 7, 100, 15, 1, 7, 1, 15, 1, 7, 1, 15, 1, 7, 1};
  layers.insert(layers.end(), cell.begin(), cell.end());
  cases.push_back({"layer count beyond the record", layers, 91});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " (" + std::to_string(c.bytes.size()) + " bytes)");
    cMapSystem* before = MakeMarkedMap(4, 5);
    before->GetGrid(3, 4)->m_blockerCount = 2;
    GlobalVisibilityMap::Reset();
    GlobalVisibilityMap::SetVisibility(GridPos(3, 4), 3, GlobalVisibilityMap::MODE_REVEAL);
    EXPECT_FALSE(Load(c.bytes, c.version));
    cMapSystem* map = cMapSystem::GetInstance();
    ASSERT_EQ(map, before);
    ASSERT_TRUE(map->m_initialised);
    EXPECT_EQ(map->m_width, 4);
    EXPECT_EQ(map->m_height, 5);
    EXPECT_EQ(map->GetGrid(3, 4)->m_height, 340);
    EXPECT_EQ(map->GetGrid(3, 4)->m_blockerCount, 2);
    EXPECT_TRUE(map->GetGrid(1, 2)->IsBlocked());
    EXPECT_EQ(GlobalVisibilityMap::GetInstance()->GetWidth(), 4);
    EXPECT_EQ(GlobalVisibilityMap::GetInstance()->GetWord(3, 4), 0x55555554u);
    cMapSystem::DestroyInstance();
  }
}

// Without a stream (a new map in the editor, its screen not open) the map is 500 x 500 cells of
// height 350, with the catalogue's terrain for flat ground at that height.
TEST_F(cMapSystemSectionTest, NewMapWithoutStreamIsFlatAndOfDefaultSize) {
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_EQ(map->Load(nullptr, ScenarioAt(91)), kStoredOk);
  EXPECT_EQ(map->m_width, 500);
  EXPECT_EQ(map->m_height, 500);
  EXPECT_EQ(map->m_sectorCount, 2500);
  for (GridPos p : {GridPos(0, 0), GridPos(499, 499), GridPos(250, 13)}) {
    const cMapGrid* cell = map->GetGrid(p);
    EXPECT_EQ(cell->m_height, 350);
    EXPECT_FLOAT_EQ(cell->m_worldPosition.z, 350.0f);
    EXPECT_EQ(cell->m_position, p);
    EXPECT_EQ(cell->m_terrain.m_baseTerrain, 15);
    EXPECT_EQ(cell->m_terrain.m_layerCount, 1);
  }
}

// The undo restore takes back heights, ground and blocked flags; occupants stay. A snapshot of
// another size or cut short changes nothing.
TEST_F(cMapSystemSectionTest, UndoRestoreTakesBackGroundAndKeepsOccupants) {
  cMapSystem* map = MakeMarkedMap(3, 4);
  const Bytes snapshot = Save(map, 91);
  cMapGrid* cell = map->GetGrid(2, 1);
  cell->m_height = 999;
  cell->m_terrain.m_baseTerrain = 7;
  cell->m_terrain.m_layerCount = 0;
  cell->m_flags |= cMapGrid::FLAG_BLOCKED;
  cell->m_blockerCount = 3;
  map->GetGrid(1, 2)->m_flags &= static_cast<uint8_t>(~cMapGrid::FLAG_BLOCKED);

  const struct {
    const char* what;
    Bytes bytes;
  } refused[] = {
      {"cut short", Bytes(snapshot.begin(), snapshot.end() - 1)},
      {"other size",
       [&] {
         Bytes b = snapshot;
         b[2] = 5;
         return b;
       }()},
      {"empty", Bytes()},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    ByteStream in(r.bytes);
    EXPECT_NE(map->LoadTerrain(in, ScenarioAt(91)), kStoredOk);
    EXPECT_EQ(cell->m_height, 999);
    EXPECT_TRUE(cell->IsBlocked());
  }

  cMapSector::At(map, 0)->m_fogRefresh = 1;  // a rebuild clears it
  ByteStream in(snapshot);
  ASSERT_EQ(map->LoadTerrain(in, ScenarioAt(91)), kStoredOk);
  EXPECT_EQ(cell->m_height, 210);
  EXPECT_FLOAT_EQ(cell->m_worldPosition.z, 210.0f);
  EXPECT_EQ(cell->m_terrain.m_baseTerrain, 15);
  EXPECT_EQ(cell->m_terrain.m_layerCount, 1);
  EXPECT_EQ(cell->m_terrain.m_x, 2);
  EXPECT_FALSE(cell->IsBlocked());
  EXPECT_EQ(cell->m_blockerCount, 3);
  EXPECT_TRUE(map->GetGrid(1, 2)->IsBlocked());
  EXPECT_EQ(cMapSector::At(map, 0)->m_fogRefresh, 0);
}

// Saved, loaded into the map again and saved again, the section gives the same bytes, for a
// scenario, a saved game with its fog words and one too old for them.
TEST_F(cMapSystemSectionTest, TheSectionRoundTripsForEveryKindOfFile) {
  options_->m_hiddenMap = 1;
  for (const StoredContext at : {ScenarioAt(91), SavedGameAt(91), SavedGameAt(18), ScenarioAt(21)}) {
    SCOPED_TRACE(testing::Message() << at.version << (at.SavedGame() ? " saved game" : " scenario"));
    cMapSystem* map = MakeMarkedMap(3, 2);
    GlobalVisibilityMap::Reset();
    GlobalVisibilityMap::SetVisibility(GridPos(2, 1), 0x3, GlobalVisibilityMap::MODE_REVEAL);
    EXPECT_TRUE(SaveLoadRoundTrip(
        *map, *map, [&](cMapSystem& m, cFile& f) { return m.Save(f, at); },
        [&](cMapSystem& m, cFile& f) { return m.Load(&f, at); }));
    cMapSystem::DestroyInstance();
  }
}

TEST_F(cMapSystemSectionTest, SavingWithoutAMapWritesNothing) {
  bool ok = true;
  EXPECT_TRUE(Save(cMapSystem::GetInstance(), 91, &ok).empty());
  EXPECT_FALSE(ok);
}

}  // namespace QM_FILE_LOCAL

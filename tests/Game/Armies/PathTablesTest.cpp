// The path finder's tables: where beacons stand, which cells get none, the link widths between
// regions, and the path cache file that keeps them between loads of one scenario and is built
// again when it is stale or damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Platform/win32/Win32Path.h"
#include "tests/Game/Armies/PathFixture.h"

namespace QM_FILE_LOCAL {

class PathTablesTest : public PathFixture {
protected:
  // The beacons of the table by index, as (index, cell) pairs.
  std::vector<std::pair<int32_t, GridPos>> Beacons() const {
    std::vector<std::pair<int32_t, GridPos>> out;
    for (const Beacon* b : finder_->Tables().BeaconTable())
      if (b) out.emplace_back(b->index, b->cell);
    return out;
  }
};

TEST_F(PathTablesTest, OpenAreasGetABeaconAtTheirCentreAndCountTheirContacts) {
  Land(50, 50);
  Build();
  // Each area's one region is seeded from its last cell and its beacon stands at its centroid.
  EXPECT_EQ(Beacons(), (std::vector<std::pair<int32_t, GridPos>>{
                           {0, GridPos(12, 12)}, {5, GridPos(37, 12)}, {10, GridPos(12, 37)}, {15, GridPos(37, 37)}}));
  EXPECT_EQ(BeaconAt(0, 0), BeaconAt(24, 24));
  EXPECT_NE(BeaconAt(24, 24), BeaconAt(25, 24));

  // Two areas side by side or one above the other touch along 25 cells: 25 straight and 48
  // diagonal contacts, kept by the first area's beacon in the group of the other's direction.
  const Beacon* upperLeft = BeaconAt(0, 0);
  const Beacon* right = BeaconAt(30, 0);
  const Beacon* below = BeaconAt(0, 30);
  const PathTables& t = finder_->Tables();
  EXPECT_EQ(upperLeft->linkWidth[2][0], 73);
  EXPECT_EQ(upperLeft->linkWidth[1][0], 73);
  EXPECT_EQ(t.LinkWidth(upperLeft, right), 73);
  EXPECT_EQ(t.LinkWidth(below, upperLeft), 73) << "either order";
  EXPECT_EQ(t.LinkWidth(right, below), 0) << "diagonal areas keep no link";
  EXPECT_EQ(finder_->Tables().OverfullAreas(), 0);
}

TEST_F(PathTablesTest, RegionsFollowLandAndWaterAndTakeEvenTheNarrowestGround) {
  const struct {
    const char* what;
    std::vector<std::string> rows;
  } cases[] = {
      {"corridor", std::vector<std::string>(25, std::string(25, '#'))},
      {"land and water", std::vector<std::string>(25, std::string(12, '~') + std::string(13, '.'))},
      {"six regions", std::vector<std::string>(25, "...#...#...#...#...#.....")},
  };
  // The corridor: one open row, walled above and below; one region takes it all.
  std::vector<std::string> corridor = cases[0].rows;
  corridor[12] = std::string(25, '.');

  Draw(corridor);
  Build();
  EXPECT_EQ(Beacons(), (std::vector<std::pair<int32_t, GridPos>>{{0, GridPos(12, 12)}}));
  for (int x = 0; x < 25; ++x) EXPECT_EQ(BeaconAt(x, 12), BeaconAt(0, 12)) << x;

  // Land and water touch along a column: two regions, the later one (water) counting the
  // contacts into the earlier one's entry for it. The lookup reads from the lower slot only.
  Draw(cases[1].rows);
  Build();
  const Beacon* land = BeaconAt(24, 24);
  const Beacon* water = BeaconAt(0, 0);
  ASSERT_TRUE(land && water);
  EXPECT_EQ(land->slot, 0);
  EXPECT_EQ(water->slot, 1);
  EXPECT_EQ(finder_->Tables().LinkWidth(land, water), 73);
  EXPECT_EQ(finder_->Tables().LinkWidth(water, land), 0);
  EXPECT_TRUE(map_->GetGrid(water->cell)->IsUnderWater());
  EXPECT_FALSE(map_->GetGrid(land->cell)->IsUnderWater());

  // Six regions in one area: five beacons, the warning once, the first region without one.
  Draw(cases[2].rows);
  Build();
  EXPECT_EQ(Beacons().size(), 5u);
  EXPECT_EQ(finder_->Tables().OverfullAreas(), 1);
  EXPECT_EQ(BeaconAt(1, 1), nullptr);
  EXPECT_NE(BeaconAt(5, 1), nullptr);
}

// Corridors one cell wide that wind across the areas' borders: a strip of six cells that a
// border cuts off into an area of its own, a dead end, turns in every direction. Every open cell
// has a beacon, and a mover following the path finder reaches the far ends from the start.
TEST_F(PathTablesTest, EveryCellOfAWindingCorridorIsReachable) {
  std::vector<std::string> rows(50, std::string(50, '#'));
  const auto open = [&rows](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '.';
  };
  open(1, 2, 24, 2);     // along the top of the first area, into its last column
  open(24, 2, 24, 30);   // down that column: cells 25 to 30 are the next area's only ground
  open(24, 30, 48, 30);  // right across the next border
  open(40, 10, 40, 30);  // up to a dead end in the area above
  open(48, 30, 48, 47);  // down the last column
  open(10, 47, 48, 47);  // and back along the bottom row to the far end
  Draw(rows);
  Build();
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x)
      if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '.')
        EXPECT_NE(BeaconAt(x, y), nullptr) << x << "," << y;
  EXPECT_EQ(finder_->Tables().OverfullAreas(), 0);

  const GridPos goals[] = {GridPos(24, 27), GridPos(40, 10), GridPos(10, 47)};
  for (const GridPos goal : goals) {
    GridPos at(1, 2);
    for (int asks = 0; at != goal && asks < 40; ++asks) {
      PathRequest step = Request(at.x, at.y, goal.x, goal.y);
      GridPath path;
      finder_->FindPath(step, path);
      ASSERT_TRUE(path.IsValid()) << "from " << at << " to " << goal;
      const GridPos before = at;
      while (path.GetCount() > 0) {
        const GridPos next = path.PeekNext();
        if (std::max(std::abs(next.x - at.x), std::abs(next.y - at.y)) > 1) break;
        ASSERT_FALSE(map_->GetGrid(next)->IsBlocked()) << next;
        at = next;
        path.PopNext();
        if (path.NeedsRecalc()) break;
      }
      if (at == before) break;
    }
    EXPECT_EQ(at, goal);
  }
}

// ---- The path cache file ----

class PathCacheFileTest : public PathTablesTest {
protected:
  void SetUp() override {
    PathTablesTest::SetUp();
    temp_.MakeFile("Scenario/Field/Field.qsc", "a scenario's bytes");
    win32::ClearPathCache();
    scenario_ = "Scenario\\Field\\Field.qsc";
    Land(50, 50);
    // A wall, so that the tables have more than one shape to get right.
    for (int y = 0; y < 40; ++y) Mark(20, y, '#');
  }
  void TearDown() override {
    cDirectorySupport::DestroyInstance();
    PathTablesTest::TearDown();
  }
  PathFinder::LoadResult Load() {
    finder_.reset(new PathFinder());
    return finder_->LoadOrBuild(scenario_.c_str(), *map_);
  }
  std::string CacheFile() const { return win32::ResolvePath(PathFinder::CacheFileName(scenario_.c_str()).c_str()); }
  // The file's bytes inside its compressed stream.
  std::string Raw() const {
    cCompressedFile in;
    std::string bytes;
    if (!in.Open(PathFinder::CacheFileName(scenario_.c_str()).c_str(), kFileRead)) return bytes;
    bytes.resize(static_cast<size_t>(in.GetSize()));
    in.Read(&bytes[0], static_cast<int32_t>(bytes.size()));
    return bytes;
  }
  void WriteRaw(const std::string& bytes) const {
    cCompressedFile out;
    ASSERT_TRUE(out.Open(PathFinder::CacheFileName(scenario_.c_str()).c_str(), kFileWrite));
    out.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(out.Close());
  }
  // Everything the searches read, as text.
  std::string Tables() const {
    std::string text;
    const PathTables& t = finder_->Tables();
    for (const Beacon* b : t.BeaconTable()) {
      if (!b) continue;
      text += std::to_string(b->index) + "@" + std::to_string(b->cell.x) + "," + std::to_string(b->cell.y) + ":";
      for (const auto& group : b->linkWidth)
        for (uint8_t w : group) text += std::to_string(w) + " ";
      text += "\n";
    }
    for (const GridNode& n : t.Nodes()) text += std::to_string(n.beacon ? n.beacon->index : -1) + ",";
    return text;
  }
  static void Put32(std::string& bytes, size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }

  std::string scenario_;
};

TEST_F(PathCacheFileTest, TheFirstLoadBuildsAndWritesTheNextReadsTheSameTables) {
  ASSERT_EQ(Load(), PathFinder::kBuilt);
  const std::string built = Tables();
  std::ifstream file(CacheFile());
  ASSERT_TRUE(file.good()) << CacheFile();
  EXPECT_NE(CacheFile().find("/PATH/Field.path"), std::string::npos) << CacheFile();

  ASSERT_EQ(Load(), PathFinder::kRead);
  EXPECT_EQ(Tables(), built);
  // The searches run on what was read.
  GridPath path;
  finder_->FindPath(Request(5, 5, 45, 5), path);
  EXPECT_TRUE(path.IsValid());

  // One byte of the scenario changed: its key changes and the tables are built again.
  temp_.MakeFile("Scenario/Field/Field.qsc", "a scenario's bytez");
  EXPECT_EQ(Load(), PathFinder::kBuilt);
  EXPECT_EQ(Load(), PathFinder::kRead);

  // A scenario that cannot be read has the key -1, and a file of that key is taken.
  scenario_ = "Scenario\\Gone\\Gone.qsc";
  EXPECT_EQ(Load(), PathFinder::kBuilt);
  EXPECT_EQ(Load(), PathFinder::kRead);
}

TEST_F(PathCacheFileTest, ADamagedOrForeignFileIsBuiltAgainAndRewritten) {
  ASSERT_EQ(Load(), PathFinder::kBuilt);
  const std::string good = Raw();
  const std::string built = Tables();
  // After the version and key: width, height, slots, the beacon count, the beacons of 69 bytes
  // (index, slot, x, y, 15 link widths), the node count and the nodes of 8 bytes.
  const size_t beacons = 24, beaconCount = 20, nodes = beacons + 69 * static_cast<size_t>(good[20]) + 4;
  ASSERT_GE(good[20], 2);
  const struct {
    const char* what;
    size_t at;
    int32_t value;
  } cases[] = {
      {"another version", 0, 90},
      {"another key", 4, 12345},
      {"wrong width", 8, 49},
      {"wrong height", 12, 51},
      {"wrong slot count", 16, 25},
      {"more beacons than slots", beaconCount, 21},
      {"index past the table", beacons + 69, 20},
      {"index out of order", beacons + 69, 0},
      {"beacon off the map", beacons + 5, 60},
      {"beacon in another area", beacons + 5, 30},
      {"link width above 127", beacons + 9, 200},
      {"negative link width", beacons + 9, -1},
      {"node count not the map's", nodes - 4, 2499},
      {"node naming an empty slot", nodes, 4},
      {"node naming past the table", nodes, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    Put32(bytes, c.at, c.value);
    WriteRaw(bytes);
    EXPECT_EQ(Load(), PathFinder::kBuilt);
    EXPECT_EQ(Tables(), built);
    EXPECT_EQ(Raw(), good) << "rewritten";
  }
  for (const auto& damage : {std::string("slot 5"), std::string("cut"), std::string("not compressed")}) {
    SCOPED_TRACE(damage);
    std::string bytes = good;
    if (damage == "slot 5") bytes[beacons + 4] = 5;
    if (damage == "cut") bytes.resize(bytes.size() - 4);
    if (damage == "not compressed")
      std::ofstream(CacheFile(), std::ios::binary) << good;
    else
      WriteRaw(bytes);
    EXPECT_EQ(Load(), PathFinder::kBuilt);
    EXPECT_EQ(Raw(), good);
  }
}

}  // namespace QM_FILE_LOCAL

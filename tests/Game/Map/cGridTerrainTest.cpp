#include "Game/Map/cGridTerrain.h"

#include <utility>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "MapFixture.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using Layers = std::vector<std::pair<int, int>>;

Layers LayersOf(const cGridTerrain& t) {
  Layers out;
  for (int i = 0; i < t.m_layerCount; ++i) out.emplace_back(t.m_layerTerrain[i], t.m_layerWeight[i]);
  return out;
}

TEST(cGridTerrainLayers, AddLayerKeepsFallingWeightsAndTheEightStrongest) {
  cGridTerrain t;
  for (auto [id, weight] : Layers{{1, 50}, {2, 80}, {3, 80}, {4, 30}})
    t.AddLayer(static_cast<int16_t>(id), static_cast<uint8_t>(weight));
  EXPECT_EQ(LayersOf(t), (Layers{{2, 80}, {3, 80}, {1, 50}, {4, 30}}));
  EXPECT_EQ(t.GetLayerWeight(3), 80);
  EXPECT_EQ(t.GetLayerWeight(9), 0);

  cGridTerrain full;
  for (int i = 0; i < 8; ++i) full.AddLayer(static_cast<int16_t>(i), static_cast<uint8_t>(90 - 10 * i));  // weakest 20
  const Layers before = LayersOf(full);
  full.AddLayer(50, 20);
  EXPECT_EQ(LayersOf(full), before);
  full.AddLayer(51, 21);
  ASSERT_EQ(full.m_layerCount, 8);
  EXPECT_EQ(full.m_layerTerrain[7], 51);
  EXPECT_EQ(full.GetLayerWeight(7), 0);  // the weakest went
  full.AddLayer(52, 255);
  EXPECT_EQ(full.m_layerTerrain[0], 52);

  int16_t counts[256] = {};
  t.AddLayer(2, 5);  // the same terrain may stand twice
  t.CountLayers(counts);
  EXPECT_EQ(counts[2], 2);
  EXPECT_EQ(counts[1], 1);
}

// The record in map files: pairs stored out of order come back sorted; a count above eight is
// read whole, so the stream stays in step, and keeps the eight strongest; a record cut short
// is refused by both readers.
TEST(cGridTerrainLayers, RecordsRoundTripAndMalformedOnesAreReadSafely) {
  cGridTerrain t;
  t.m_baseTerrain = 15;
  t.m_blendClass = 4;
  t.m_light = -3;
  t.AddLayer(15, 200);
  t.AddLayer(7, 55);
  cMemoryFile out;
  out.Open("cell", kFileReadWrite);
  ASSERT_EQ(t.Save(out, ScenarioAt(91)), kStoredOk);
  EXPECT_EQ(out.GetSize(), 1 + 2 + 1 + 2 * 2 + 2);
  for (bool direct : {false, true}) {
    out.SeekStart();
    cGridTerrain back;
    ASSERT_EQ(direct ? back.LoadDirect(out, ScenarioAt(91)) : back.Load(out, ScenarioAt(91)), kStoredOk);
    EXPECT_EQ(LayersOf(back), LayersOf(t));
    EXPECT_EQ(back.m_baseTerrain, 15);
    EXPECT_EQ(back.m_blendClass, 4);
    EXPECT_EQ(back.m_light, -3);
  }

  // Ten pairs in rising weight, then the light, then one more byte that must stay unread.
  std::vector<uint8_t> bytes = {10, 15, 0, 255};
  for (int i = 0; i < 10; ++i) {
    bytes.push_back(static_cast<uint8_t>(100 + i));
    bytes.push_back(static_cast<uint8_t>(10 + i));
  }
  bytes.insert(bytes.end(), {0x96, 0x00, 0xAB});
  for (bool direct : {false, true}) {
    cMemoryFile in;
    in.Open("cell", kFileReadWrite);
    in.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    in.SeekStart();
    cGridTerrain back;
    ASSERT_EQ(direct ? back.LoadDirect(in, ScenarioAt(91)) : back.Load(in, ScenarioAt(91)), kStoredOk);
    ASSERT_EQ(back.m_layerCount, 8);
    EXPECT_EQ(back.m_layerTerrain[0], 109);
    EXPECT_EQ(back.m_layerWeight[0], 19);
    EXPECT_EQ(back.m_layerWeight[7], 12);
    EXPECT_EQ(back.m_light, 150);
    uint8_t rest = 0;
    EXPECT_EQ(in.Read(&rest, 1), 1);
    EXPECT_EQ(rest, 0xAB);

    for (size_t cut : {size_t{0}, size_t{3}, size_t{9}, bytes.size() - 2}) {
      cMemoryFile shortIn;
      shortIn.Open("cell", kFileReadWrite);
      shortIn.Write(bytes.data(), static_cast<int32_t>(cut));
      shortIn.SeekStart();
      cGridTerrain t2;
      EXPECT_EQ(direct ? t2.LoadDirect(shortIn, ScenarioAt(91)) : t2.Load(shortIn, ScenarioAt(91)), kStoredTruncated)
          << cut;
    }
  }
}

// Every field of the record comes back, at the newest version and at version 0, and a dump
// names them.
TEST(cGridTerrainLayers, TheRecordRoundTripsFieldByField) {
  cGridTerrain t;
  t.m_baseTerrain = 200;
  t.m_blendClass = 9;
  t.m_light = 240;
  for (uint8_t i = 0; i < 8; ++i) t.AddLayer(static_cast<int16_t>(10 + i), static_cast<uint8_t>(250 - 20 * i));
  for (const StoredContext at : {ScenarioAt(91), SavedGameAt(91), ScenarioAt(0)}) {
    SCOPED_TRACE(at.version);
    EXPECT_TRUE(FieldsRoundTrip(t, cGridTerrain(), at));
  }
  EXPECT_NE(DumpRecord(t, ScenarioAt(91)).find("light = 240"), std::string::npos);
}

class cGridTerrainBlend : public MapFixture {
protected:
  // A 20 x 20 map of terrain A (15); cells with x > `edge` are terrain B (7).
  cMapSystem* MapWithEdge(int edge, uint8_t blendClass) {
    WriteGameData(kTwoTerrains);
    cMapSystem* map = MakeMap(20, 20);
    for (int16_t x = 0; x < 20; ++x)
      for (int16_t y = 0; y < 20; ++y) {
        cGridTerrain& t = map->GetGrid(x, y)->m_terrain;
        t.m_baseTerrain = x > edge ? 7 : 15;
        t.m_blendClass = blendClass;
      }
    return map;
  }
};

TEST_F(cGridTerrainBlend, BlendsFollowTheWorkedExamples) {
  cMapSystem* map = MapWithEdge(10, 3);
  cGridTerrain& edge = map->GetGrid(10, 10)->m_terrain;
  edge.ComputeBlend();
  EXPECT_EQ(LayersOf(edge), (Layers{{15, 160}, {7, 94}}));

  cGridTerrain& inside = map->GetGrid(3, 10)->m_terrain;
  inside.ComputeBlend();
  EXPECT_EQ(LayersOf(inside), (Layers{{15, 255}}));

  // Only the one cell east of it is B.
  for (int16_t x = 11; x < 20; ++x)
    for (int16_t y = 0; y < 20; ++y) map->GetGrid(x, y)->m_terrain.m_baseTerrain = 15;
  map->GetGrid(11, 10)->m_terrain.m_baseTerrain = 7;
  edge.ComputeBlend();
  EXPECT_EQ(LayersOf(edge), (Layers{{15, 240}, {7, 14}}));

  // The cell's own blend, through the cell.
  map->GetGrid(10, 10)->m_blendPending = 1;
  map->GetGrid(10, 10)->ResetTerrainBlend();
  EXPECT_EQ(map->GetGrid(10, 10)->m_blendPending, 0);
}

TEST_F(cGridTerrainBlend, UniformGroundAndUnusualReachesGiveOneFullLayer) {
  cMapSystem* map = MapWithEdge(100, 15);
  cGridTerrain& t = map->GetGrid(10, 10)->m_terrain;
  t.ComputeBlend();
  EXPECT_EQ(LayersOf(t), (Layers{{15, 255}}));

  // Reach 0 (a file may hold it) weighs nothing: the cell keeps its own terrain.
  t.m_blendClass = 0;
  t.ComputeBlend();
  EXPECT_EQ(LayersOf(t), (Layers{{15, 255}}));

  // The corners of the square lie 4 cells away; with a reach of their own that comes this far
  // they add -1 each. Corners of another terrain then lower the total below the sum of the
  // rest, whose weight stays at 255.
  map = MapWithEdge(100, 15);
  for (GridPos corner : {GridPos(7, 7), GridPos(7, 13), GridPos(13, 7), GridPos(13, 13)})
    map->GetGrid(corner)->m_terrain.m_baseTerrain = 7;
  cGridTerrain& middle = map->GetGrid(10, 10)->m_terrain;
  middle.m_blendClass = 3;
  middle.ComputeBlend();
  EXPECT_EQ(LayersOf(middle), (Layers{{15, 255}}));
}

// A file may give a reach of up to 254 cells: over a large map the sums grow past what 32 bits
// hold once multiplied, and the weights must still come out right.
TEST_F(cGridTerrainBlend, TheWidestReachAFileCanGiveStillWeighsRight) {
  WriteGameData(kTwoTerrains);
  cMapSystem* map = MakeMap(300, 300);
  for (int16_t x = 0; x < 300; ++x)
    for (int16_t y = 0; y < 300; ++y) map->GetGrid(x, y)->m_terrain.m_blendClass = 254;
  cGridTerrain& t = map->GetGrid(150, 150)->m_terrain;
  t.ComputeBlend();
  EXPECT_EQ(LayersOf(t), (Layers{{15, 255}}));
}

}  // namespace QM_FILE_LOCAL

// The editor's brushes, the import of a new map from pictures, the preprocessing of a loaded
// level and the building shadows.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Text/TextTestDisplay.h"
#include "Game/Editor/EditorMapListener.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Map/cMapListener.h"
#include "Game/MapDrawing/cMapSector.h"
#include "MapFixture.h"
#include "MapImportFiles.h"

namespace QM_FILE_LOCAL {

// Supplies a map whose ground lies at height 0, so that the heights, means and shadow tops in the
// tests below can be read as absolute numbers.
class MapEditTest : public MapFixture {
protected:
  cMapSystem* FlatMap(int16_t w, int16_t h) {
    WriteGameData(kTwoTerrains);
    cMapSystem* map = MakeMap(w, h);
    for (int16_t x = 0; x < w; ++x)
      for (int16_t y = 0; y < h; ++y) map->GetGrid(x, y)->m_height = 0;
    return map;
  }
};

// The brush covers the cells nearer than its radius, while the mark for blending again reaches 4
// cells further: with radius 2 around row 10, row 16 (10 + 2 + 4) is the last one marked. Strength
// 6 still paints the terrain but leaves the blend class and the cell marks alone.
TEST_F(MapEditTest, BrushStrengthChoosesTheBlendClassAndTheMarginBlendsAgain) {
  cMapSystem* map = FlatMap(30, 30);
  struct Case {
    int16_t strength;
    uint8_t blendClass;
    bool marked;
  } cases[] = {{7, 1, true}, {6, cGridTerrain::kBlendClassDefault, false}, {99, 5, true}};
  for (const Case& c : cases) {
    // A fresh map for each case, since paint and marks left by the case before would satisfy the
    // checks. The pointer from FlatMap stays in use, which relies on MakeMap setting up the same
    // map object again.
    map->Uninitialize();
    MakeMap(30, 30);
    map->PaintTerrain(10, 10, 2, c.strength, 7, true);
    const cMapGrid* centre = map->GetGrid(10, 10);
    EXPECT_EQ(centre->m_terrain.m_baseTerrain, 7) << c.strength;
    EXPECT_EQ(centre->m_terrain.m_blendClass, c.blendClass) << c.strength;
    EXPECT_EQ(map->GetGrid(12, 10)->m_terrain.m_baseTerrain, 15) << "distance 2 is outside a radius of 2";
    EXPECT_EQ(map->GetGrid(10, 16)->m_blendPending, c.marked ? 1 : 0) << "the ring of 4 cells";
    EXPECT_EQ(map->GetGrid(10, 17)->m_blendPending, 0) << c.strength;
    EXPECT_EQ(map->GetGrid(10, 10)->m_blendPending, c.marked ? 1 : 0) << c.strength;
    // The marked square runs from 4 to 16 in both directions, so it reaches into sector 0 although
    // the centre (10, 10) lies outside that sector.
    EXPECT_EQ(cMapSector::At(map, 0)->m_blendPending, 1) << "the sectors are marked either way";
    EXPECT_EQ(cMapSector::At(map, 8)->m_blendPending, 0) << "(20, 20) lies beyond the square";
  }
  // This works on the marks left by the last case of the loop, so that case has to be one that
  // marks. Marked cells take class 3 and lose their mark; unmarked ones keep their class.
  map->ApplyPendingBlends(3);
  EXPECT_EQ(map->GetGrid(10, 16)->m_terrain.m_blendClass, 3);
  EXPECT_EQ(map->GetGrid(10, 16)->m_blendPending, 0);
  EXPECT_EQ(map->GetGrid(10, 17)->m_terrain.m_blendClass, cGridTerrain::kBlendClassDefault);

  // A square brush of radius 2 paints the 3 x 3 cells around its centre.
  map->PaintTerrain(20, 20, 2, 0, 7, false);
  int painted = 0;
  // The scan is wider than the brush, so a cell painted too far out would raise the count above 9.
  for (int16_t x = 15; x <= 25; ++x)
    for (int16_t y = 15; y <= 25; ++y) painted += map->GetGrid(x, y)->m_terrain.m_baseTerrain == 7;
  EXPECT_EQ(painted, 9);
  EXPECT_EQ(map->GetGrid(21, 21)->m_terrain.m_baseTerrain, 7);

  // Here a distance equal to the radius is inside, unlike with the paint brush: radius 1 reaches
  // (5, 6).
  map->SetBlockedInCircle(5, 5, 1, 1);
  EXPECT_TRUE(map->GetGrid(5, 6)->IsBlocked());
  EXPECT_FALSE(map->GetGrid(5, 7)->IsBlocked());
  map->SetBlockedInCircle(5, 5, 1, 2);
  EXPECT_FALSE(map->GetGrid(5, 6)->IsBlocked()) << "only bit 0 blocks";
}

TEST_F(MapEditTest, ElevationIsAboveTheBlockMeanAndCoverSurroundsBlockers) {
  cMapSystem* map = FlatMap(60, 10);
  // Block 0 holds x 0..49: one cell 21 above the others' 0 is elevated, one 20 above is not.
  map->GetGrid(5, 5)->m_height = 21;
  map->GetGrid(8, 5)->m_height = 20;
  // Block 1 holds x 50..59 (100 cells): its mean is 1000 / 100 = 10.
  map->GetGrid(55, 5)->m_height = 1000;
  // These two cells lift the block's sum to 1061, a mean of 10.61. With or without the fraction,
  // 30 is not more than 20 above it and 31 is.
  map->GetGrid(56, 5)->m_height = 30;
  map->GetGrid(57, 5)->m_height = 31;
  // The blocker stands in the map's first row, so its neighbours in the row before lie off the
  // map.
  map->GetGrid(20, 0)->m_blockerCount = 1;
  map->PreProcessCoverAndElevation();
  auto elevated = [&](int16_t x, int16_t y) { return (map->GetGrid(x, y)->m_flags & cMapGrid::FLAG_ELEVATED) != 0; };
  auto cover = [&](int16_t x, int16_t y) { return (map->GetGrid(x, y)->m_flags & cMapGrid::FLAG_COVER) != 0; };
  EXPECT_TRUE(elevated(5, 5));
  EXPECT_FALSE(elevated(8, 5));
  EXPECT_FALSE(elevated(56, 5));
  EXPECT_TRUE(elevated(57, 5));
  // This mean is taken over all 600 cells instead of per block, and in integers: 1102 / 600 = 1.
  EXPECT_EQ(map->m_meanHeight, (21 + 20 + 1000 + 30 + 31) / 600);
  EXPECT_TRUE(cover(20, 0));
  EXPECT_TRUE(cover(21, 1)) << "a free neighbour of a blocker has cover";
  EXPECT_FALSE(cover(22, 1));
}

TEST_F(MapEditTest, BuildingShadowsFollowTheSunAndStopWhereTheGroundRises) {
  cMapSystem* map = FlatMap(40, 20);
  map->GetGrid(10, 10)->m_buildingHeight = 30;
  // Elevation 0: the full line of 8 cells beyond the building, unless the ground rises above
  // the building's top.
  map->AddBuildingShadow(GridPos(10, 10), 0.0f, 0.0f);
  for (int16_t x = 10; x <= 18; ++x) EXPECT_EQ(map->GetGrid(x, 10)->m_shadowCount, 1) << x;
  EXPECT_EQ(map->GetGrid(19, 10)->m_shadowCount, 0);

  map->GetGrid(15, 10)->m_height = 31;
  // Flag 3 sets both bits, so the counts from the call above are reset before shadows are added
  // again; without the reset cell 14 would read 2. The region is only the building's cell, yet the
  // cells along its shadow line are redone too.
  map->RecomputeShadows(GridPos(10, 10), GridPos(10, 10), 0.0f, 0.0f, 3);
  EXPECT_EQ(map->GetGrid(14, 10)->m_shadowCount, 1);
  EXPECT_EQ(map->GetGrid(15, 10)->m_shadowCount, 0) << "above the building's top";
  EXPECT_EQ(map->GetGrid(16, 10)->m_shadowCount, 1) << "each cell looks for its own caster";

  // A steep sun: one step of 60 units at a slope of 5.67 rises 340, above a top of 30.
  map->RecomputeShadows(GridPos(10, 10), GridPos(10, 10), 0.0f, 1.5f, 3);
  EXPECT_EQ(map->GetGrid(10, 10)->m_shadowCount, 1);
  EXPECT_EQ(map->GetGrid(11, 10)->m_shadowCount, 0);
  // The region is now the whole map, so no count outside a shadow line can survive the reset.
  map->RecomputeShadows(GridPos(0, 0), GridPos(39, 19), 0.0f, 1.5f, 1);
  EXPECT_EQ(map->GetGrid(10, 10)->m_shadowCount, 0) << "flag 1 alone only resets";
}

// A patch is dropped when the cells it covers touch the region, even if its own corner lies
// outside: the patch at 0 goes although the region starts at cell 3. No building is needed for the
// region to grow by the 8 cells of a shadow line, from 7 to 15.
TEST_F(MapEditTest, RecomputingShadowsDropsTheGrassPatchesOfTheRegion) {
  cMapSystem* map = FlatMap(40, 40);
  std::vector<GrassPatch>& patches = cDynGrassManager::GetInstance()->m_patches;
  for (int16_t x : {0, 5, 10, 20})
    for (int16_t y : {0, 5, 10, 20}) {
      patches.emplace_back();
      patches.back().x = x;
      patches.back().y = y;
    }
  // Cells 3..7 with the sun to the east: the region runs to x 15 and touches the patches of
  // columns 0, 5 and 10 in rows 0 and 5.
  map->RecomputeShadows(GridPos(3, 3), GridPos(7, 7), 0.0f, 0.5f, 2);
  std::vector<std::pair<int, int>> left;
  for (const GrassPatch& p : patches) left.emplace_back(p.x, p.y);
  // The order matters: the patches that remain must keep the order in which they were added, so a
  // removal that moves the last patch into the gap would fail here.
  const std::vector<std::pair<int, int>> expected = {{0, 10},  {0, 20}, {5, 10}, {5, 20},  {10, 10},
                                                     {10, 20}, {20, 0}, {20, 5}, {20, 10}, {20, 20}};
  EXPECT_EQ(left, expected);
}

// --- Import from pictures, on the null device ------------------------------------------------

std::string Bmp(int side, const std::vector<uint32_t>& rgb) {
  // The string is built from a range, so zero bytes inside the picture are kept.
  const std::vector<uint8_t> b = map_import_files::Bmp24(side, rgb);
  return std::string(b.begin(), b.end());
}

std::string Dds565() {
  const std::vector<uint8_t> b = map_import_files::Dds565White(4);
  return std::string(b.begin(), b.end());
}

// Joins the text display with the map fixture. The map fixture is held as a member, so its set-up
// and tear-down have to be called by hand, inside those of the display.
class MapImportTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    map_.SetUpForTest();
    map_.WriteGameData(kTwoTerrains);
    // The editor hears of a refused picture as the game's static objects make it.
    cMapListeners::Add(EditorMapListener());
  }
  void TearDown() override {
    cMapListeners::Remove(EditorMapListener());
    // A refused import leaves its dialog behind; ErrorShown would report it again in a later test.
    cMessageBoxMenu::DestroyInstance();
    map_.TearDownForTest();
    TextDisplayTest::TearDown();
  }
  void Picture(const char* name, const std::string& bytes) {
    map_.temp_.MakeFile(name, bytes);
    // A path looked up before the file was written could otherwise still be answered from the
    // cache.
    win32::ClearPathCache();
  }
  static bool ErrorShown() {
    // HasInstance comes first so that GetInstance is reached only when a box exists. A box in
    // another button mode does not count as the error.
    return cMessageBoxMenu::HasInstance() &&
           cMessageBoxMenu::GetInstance()->m_ButtonMode == cMessageBoxMenu::kOneButton;
  }

  HeldMapFixture map_;
};

TEST_F(MapImportTest, HeightsComeFromTheSumOfEachPixelsBytesStretchedOverTheMap) {
  cMapSystem* map = map_.MakeMap(8, 8);
  // Left half white, right half black, one grey pixel: each pixel covers 2 x 2 cells.
  std::vector<uint32_t> rgb(16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) rgb[static_cast<size_t>(y * 4 + x)] = x < 2 ? 0xFFFFFF : 0x000000;
  // Pixel 3 of the first row covers cells x 6..7, y 0..1, and its bytes add up to 1 + 2 + 3 = 6.
  rgb[3] = 0x010203;
  Picture("height.bmp", Bmp(4, rgb));
  ASSERT_TRUE(map->ImportMaps("height.bmp", nullptr, -1));
  EXPECT_FALSE(ErrorShown());
  // White sums to 3 * 255 = 765, and 765 * 5 / 3 - 200 = 1075; black gives 0 - 200 = -200.
  EXPECT_EQ(map->GetGrid(0, 0)->m_height, 1075);
  EXPECT_EQ(map->GetGrid(3, 7)->m_height, 1075);
  EXPECT_EQ(map->GetGrid(4, 7)->m_height, -200);
  EXPECT_EQ(map->GetGrid(6, 1)->m_height, 6 * 5 / 3 - 200);
  EXPECT_EQ(map->GetGrid(0, 0)->m_worldPosition.z, 1075.0f);
  EXPECT_EQ(map->GetGrid(4, 7)->m_terrain.m_baseTerrain, 15) << "no scheme: the ground stays";
}

TEST_F(MapImportTest, TheFirstSchemeCanBeChosenAndTheColourMapPaintsTerrainIds) {
  cMapSystem* map = map_.MakeMap(8, 8);
  // Starting without a scheme shows that the import itself selects scheme 0.
  cTerrainSystem::GetInstance()->m_currentScheme = -1;
  // A cliff down the middle: the scheme puts the rock terrain (id 7) on its slope.
  std::vector<uint32_t> rgb(16, 0x000000);
  // Pixel column 2 covers cells x 4..5, which rise to 1075 while the rest lie at -200. Cell (3, 3)
  // borders a step of 1275 over 60 units, about 87 degrees; the neighbours of (0, 3) are all level
  // with it.
  for (int y = 0; y < 4; ++y) rgb[static_cast<size_t>(y * 4 + 2)] = 0xFFFFFF;
  Picture("height.bmp", Bmp(4, rgb));
  ASSERT_TRUE(map->ImportMaps("height.bmp", nullptr, 0));
  EXPECT_EQ(cTerrainSystem::GetInstance()->m_currentScheme, 0);
  EXPECT_EQ(map->GetGrid(3, 3)->m_terrain.m_baseTerrain, 7);
  EXPECT_EQ(map->GetGrid(0, 3)->m_terrain.m_baseTerrain, 15);

  // Colours: the catalogue's second terrain (index 1) has id 7.
  map_.WriteGameData(
      "  <Terrain name=\"Short Grass hi\" file=\"Grass01\" id=\"15\"><StratColor red=\"0\" green=\"200\" "
      "blue=\"0\"/></Terrain>\n"
      "  <Terrain name=\"Cliff\" file=\"Rock01\" id=\"7\"><StratColor red=\"200\" green=\"200\" "
      "blue=\"200\"/></Terrain>\n");
  // The terrain table was loaded before the colours were written, so it has to be read again.
  cTerrainSystem::GetInstance()->LoadTerrainData(nullptr);
  // 0x00C800 is red 0, green 200, blue 0, the colour of terrain 15; 0xC8C8C8 is 200 in each
  // channel, that of terrain 7.
  std::vector<uint32_t> colours(16, 0x00C800);
  colours[0] = 0xC8C8C8;
  Picture("colour.bmp", Bmp(4, colours));
  ASSERT_TRUE(map->ImportMaps(nullptr, "colour.bmp", -1));
  EXPECT_EQ(map->GetGrid(0, 0)->m_terrain.m_baseTerrain, 7) << "the id, not the catalogue index 1";
  EXPECT_EQ(map->GetGrid(0, 3)->m_terrain.m_baseTerrain, 15);
  // This cell held 7 after the height import, so the colour map must have painted over it.
  EXPECT_EQ(map->GetGrid(3, 3)->m_terrain.m_baseTerrain, 15);
}

TEST_F(MapImportTest, APictureOfAnotherFormatOrNoneIsRefusedWithTheDialogAndChangesNothing) {
  cMapSystem* map = map_.MakeMap(8, 8);
  // The value marks the cell: an import that wrote heights before refusing the picture would
  // overwrite it.
  map->GetGrid(2, 2)->m_height = 42;
  Picture("height.dds", Dds565());
  for (const char* file : {"height.dds", "missing.bmp"}) {
    // Without this the dialog of the first file would pass for that of the second.
    cMessageBoxMenu::DestroyInstance();
    EXPECT_FALSE(map->ImportMaps(file, "missing.bmp", 0)) << file;
    EXPECT_TRUE(ErrorShown()) << file;
    EXPECT_EQ(map->GetGrid(2, 2)->m_height, 42) << file;
  }
}

}  // namespace QM_FILE_LOCAL

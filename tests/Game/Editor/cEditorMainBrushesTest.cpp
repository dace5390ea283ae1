/*
 * Pins down the editor's terrain brushes by exact cell values: height, smoothing, noise, light,
 * blocking and texture. The usual course is to level the map, apply one brush and compare cells at
 * chosen offsets from its centre, so both the profile and the reach are fixed. Results are whole
 * numbers, which makes truncation part of what is checked. Roughening draws from the shared die,
 * so its exact heights need a known seed. Height brushes also retexture the ground, but only when
 * the terrain pane has automatic texturing on, and then by the catalogue's current scheme.
 */
#include <functional>

#include "Game/Map/cTerrainSystem.h"
#include "Game/Objects/cScenarioObjects.h"

#include "EditorFixture.h"

namespace QM_FILE_LOCAL {

class EditorBrushes : public EditorFixture {};

constexpr int kX = 24, kY = 24;

// The offsets count from the centre (kX, kY), and expected is the cell's value after the brush.
struct CellCase {
  int dx, dy;
  int expected;
};

// The reader is passed in, so one kind of table serves heights and light alike. Offsets are not
// checked against the map, so they have to stay inside it.
void ExpectCells(const std::vector<CellCase>& cases, const std::function<int(int, int)>& value, const char* what) {
  for (const CellCase& c : cases)
    EXPECT_EQ(value(kX + c.dx, kY + c.dy), c.expected) << what << " at offset " << c.dx << "," << c.dy;
}

// The profile is a height in itself, not an amount to add: it starts at 300 + 10 = 310 and falls
// outwards, and a cell takes it only where it is higher than the ground. That is why a radius of
// 10 leaves the cell at distance 10, and even the one at 3,3, at 300.
TEST_F(EditorBrushes, RaiseLiftsTheCentreAndOnlyTheCellsItsProfileOvertops) {
  Flat(300);
  Editor()->RaiseTerrain(kX, kY, 10, 10);
  // d2 = 1, 16, 17 rise; from d2 = 18 the profile stays under 300.
  ExpectCells({{0, 0, 310}, {1, 0, 309}, {4, 0, 302}, {4, 1, 301}, {3, 3, 300}, {0, 10, 300}, {11, 0, 300}}, HeightAt,
              "raise");
  EXPECT_FLOAT_EQ(At(kX, kY)->m_worldPosition.z, 310.0f) << "the world position follows";
}

TEST_F(EditorBrushes, LowerRunsFromTheCentreToTwiceItsHeightAtTheRimWithinTheLimit) {
  Flat(-150);
  Editor()->LowerTerrain(kX, kY, 10, 10);
  // Offset 6,8 is exactly on the rim, as 36 + 64 = 100. The centre goes to -150 - 10 = -160, twice
  // that is -320, and the limit holds the rim at -200. At 11,0 the cell is outside the radius and
  // stays.
  ExpectCells({{0, 0, -160}, {1, 0, -160}, {5, 0, -172}, {6, 8, -200}, {10, 0, -200}, {11, 0, -150}}, HeightAt,
              "lower");
}

TEST_F(EditorBrushes, HeightsStopAtTheLimitsAndRadiusZeroTouchesOnlyTheCentre) {
  struct Case {
    int16_t start;
    bool raise;
    int16_t expected;
  };
  // The first two cases would pass a limit: 1995 + 10 = 2005 is held at 2000, and -195 - 10 = -205
  // at -200. The other two move by the full 10.
  for (const Case& c : {Case{1995, true, 2000}, Case{-195, false, -200}, Case{300, true, 310}, Case{300, false, 290}}) {
    Flat(c.start);
    if (c.raise)
      Editor()->RaiseTerrain(kX, kY, 0, 10);
    else
      Editor()->LowerTerrain(kX, kY, 0, 10);
    EXPECT_EQ(HeightAt(kX, kY), c.expected) << c.start;
    EXPECT_EQ(HeightAt(kX + 1, kY), c.start) << "radius 0";
    EXPECT_EQ(HeightAt(kX, kY - 1), c.start) << "radius 0";
  }
}

TEST_F(EditorBrushes, FlattenBlendsLinearlyWithoutAnInnerRadiusAndLevelsWithAFullOne) {
  Flat(300);
  At(kX, kY)->m_height = 500;
  Editor()->FlattenTerrain(kX, kY, 0, 10);
  // The blend is linear in the squared distance, not in the distance: the centre's share is 1 - d2
  // / 100. Offset 1,0 gives 300 + 200 * 0.99 = 498, offset 3,4 with d2 = 25 gives 450, and 5,5
  // with d2 = 50 gives 400.
  ExpectCells({{0, 0, 500}, {1, 0, 498}, {3, 4, 450}, {5, 5, 400}, {10, 0, 300}}, HeightAt, "inner 0");

  Flat(300);
  At(kX, kY)->m_height = 500;
  Editor()->FlattenTerrain(kX, kY, 10, 10);
  // Cells inside the radius take the centre's full height, and the rim itself is left out: 7,7 has
  // d2 = 98 and is levelled, while 10,0 has d2 = 100 and is not.
  ExpectCells({{1, 0, 500}, {7, 7, 500}, {0, 9, 500}, {10, 0, 300}}, HeightAt, "inner = outer");

  Flat(300);
  At(kX, kY)->m_height = 500;
  Editor()->FlattenTerrain(kX, kY, 0, 0);
  // Compares the whole map, so a stray write far from the centre would show. The list runs along y
  // within each x, which puts cell (x, y) at x * kMapSize + y.
  EXPECT_EQ(Heights(), [] {
    std::vector<int16_t> v(kMapSize * kMapSize, 300);
    v[kX * kMapSize + kY] = 500;
    return v;
  }()) << "radius 0 flattens nothing";
}

TEST_F(EditorBrushes, SmoothTakesEveryResultFromTheHeightsBeforeIt) {
  Flat(100);
  At(kX, kY)->m_height = 500;
  Editor()->SmoothTerrain(kX, kY, 1, 0.0f);  // magnitude 50: the plain mean
  // The mean is over the four side neighbours, without the cell itself. The centre sees four times
  // 100, and the cell beside it (500 + 3 * 100) / 4 = 200. Offset 1,1 stays at 100 although both
  // cells next to it become 200: working in place would have carried the new values on.
  ExpectCells({{0, 0, 100}, {1, 0, 200}, {0, -1, 200}, {1, 1, 100}}, HeightAt, "keep 0");

  // At the corner only the existing neighbours count.
  Flat(100);
  At(0, 0)->m_height = 500;
  Editor()->SmoothTerrain(0, 0, 1, 0.0f);
  EXPECT_EQ(HeightAt(0, 0), 100);
  // This edge cell has three neighbours: (500 + 100 + 100) / 3 = 233.3, truncated to 233.
  EXPECT_EQ(HeightAt(1, 0), 233);
  EXPECT_EQ(HeightAt(1, 1), 100);

  // Magnitude 0 (keep 1 becomes 0.99): a hundredth of the difference, truncated.
  struct Case {
    int16_t centre, around, expected;
  };
  // 500 among 100 loses 400 / 100 = 4, 100 among 150 would gain 0.5 and so stays, and 100 among
  // 300 gains 2.
  for (const Case& c : {Case{500, 100, 496}, Case{100, 150, 100}, Case{100, 300, 102}}) {
    Flat(c.around);
    At(kX, kY)->m_height = c.centre;
    Editor()->SmoothTerrain(kX, kY, 0, 1.0f);
    EXPECT_EQ(HeightAt(kX, kY), c.expected) << c.centre << " among " << c.around;
    EXPECT_EQ(HeightAt(kX + 1, kY), c.around) << "radius 0 smooths the centre alone";
  }
}

TEST_F(EditorBrushes, RoughenDrawsOncePerCellInOrderAndSmoothsOneCellFurther) {
  Flat(300);
  cDice* dice = cDice::GetInstance();
  Editor()->RoughenTerrain(kX, kY, 1, 0);
  EXPECT_EQ(Heights(), std::vector<int16_t>(kMapSize * kMapSize, 300)) << "magnitude 0 leaves a flat map flat";
  const uint32_t after = dice->Next16();
  dice->Seed(1234);
  // Repeats the draws from seed 1234 to reach the same place in the sequence. The comparison
  // therefore needs the die to have been at that seed when the brush ran, and a range of 0 to 0
  // has to use up a number as well.
  for (int i = 0; i < 9; ++i) dice->RandomRange(0, 0);
  EXPECT_EQ(dice->Next16(), after) << "one draw for each of the 9 cells";

  // Magnitude 50 with the die seeded: the noise, then smoothing with keep 0.7 over radius 2.
  Flat(300);
  dice->Seed(1234);
  Editor()->RoughenTerrain(kX, kY, 1, 50);
  std::vector<int> row;
  for (int dx = -3; dx <= 3; ++dx) row.push_back(HeightAt(kX + dx, kY));
  // The entries run from dx = -3 to 3. Noise of radius 1 covers the middle three, smoothing
  // carries it one cell further to 302 and 298, and the ends stay at 300.
  EXPECT_EQ(row, (std::vector<int>{300, 302, 325, 337, 293, 298, 300})) << "the seeded heights";
  EXPECT_EQ(HeightAt(kX + 3, kY + 3), 300) << "beyond the smoothing";
}

TEST_F(EditorBrushes, RoughenedHeightsStayInSixteenBits) {
  // The largest 16-bit height: adding even 1 without a limit would wrap to -32768, which the lower
  // bound of 32717 would catch.
  Flat(32767);
  Editor()->RoughenTerrain(kX, kY, 2, 50);
  for (int dx = -3; dx <= 3; ++dx)
    for (int dy = -3; dy <= 3; ++dy) EXPECT_GE(HeightAt(kX + dx, kY + dy), 32767 - 50) << dx << "," << dy;
}

TEST_F(EditorBrushes, LightChangesAlongTheSineProfileWithinItsLimits) {
  AllLight(100);
  Editor()->LightenTerrain(kX, kY, 10, 40);
  const auto light = [](int x, int y) { return static_cast<int>(At(x, y)->m_terrain.m_light); };
  ExpectCells({{0, 0, 140}, {1, 0, 139}, {5, 5, 111}, {10, 0, 100}, {11, 0, 100}}, light, "lighten");
  AllLight(100);
  Editor()->DarkenTerrain(kX, kY, 10, 40);
  // Darkening mirrors lightening: at the same offsets both change the light by 40, 39, 11 and 0.
  ExpectCells({{0, 0, 60}, {1, 0, 61}, {5, 5, 89}, {10, 0, 100}}, light, "darken");

  AllLight(240);
  Editor()->LightenTerrain(kX, kY, 0, 40);
  // 240 + 40 = 280 is held at the upper limit of 250. Below, 30 - 40 = -10 is held at the lower
  // limit of 20, and with radius 3 the cell beside the centre reaches that limit too.
  EXPECT_EQ(light(kX, kY), 250);
  EXPECT_EQ(light(kX + 1, kY), 240) << "radius 0";
  AllLight(30);
  Editor()->DarkenTerrain(kX, kY, 3, 40);
  EXPECT_EQ(light(kX, kY), 20);
  EXPECT_EQ(light(kX + 1, kY), 20);

  Editor()->ResetLighting();
  EXPECT_EQ(light(0, 0), 150);
  EXPECT_EQ(light(kMapSize - 1, kMapSize - 1), 150);
}

TEST_F(EditorBrushes, ABuildingsCellKeepsItsHeightUnderEveryHeightBrushButFlatten) {
  cBuildingInstance* town = cScenarioObjects(*Data()).AddCity(kFenTown, 8, GridPos(20, 20));
  ASSERT_NE(town, nullptr);
  ASSERT_EQ(At(20, 20)->m_building, town);
  int free = 1;
  while (At(20 + free, 20)->m_building) ++free;
  const int16_t cx = static_cast<int16_t>(20 + free), r = static_cast<int16_t>(free + 2);
  struct Case {
    const char* name;
    std::function<void()> brush;
    bool changesBuildingCell;
  };
  const std::vector<Case> cases = {
      {"raise", [&] { Editor()->RaiseTerrain(cx, 20, r, 50); }, false},
      {"lower", [&] { Editor()->LowerTerrain(cx, 20, r, 50); }, false},
      {"smooth", [&] { Editor()->SmoothTerrain(cx, 20, r, 0.0f); }, false},
      {"roughen", [&] { Editor()->RoughenTerrain(cx, 20, r, 50); }, false},
      {"flatten", [&] { Editor()->FlattenTerrain(cx, 20, r, r); }, true},
  };
  for (const Case& c : cases) {
    Flat(100);
    // The building's cell, the brush's centre and the ground get three different heights, so a
    // brush that did not spare the building's cell would have something to change there.
    At(20, 20)->m_height = 130;
    At(cx, 20)->m_height = 400;
    c.brush();
    EXPECT_EQ(HeightAt(20, 20) != 130, c.changesBuildingCell) << c.name;
    // Guards against a brush that does nothing at all, which would also leave the building's cell
    // at 130.
    EXPECT_TRUE(HeightAt(cx, 20) != 400 || HeightAt(cx + 1, 20) != 100) << c.name << " changed other cells";
  }
  AllLight(100);
  Editor()->LightenTerrain(cx, 20, r, 40);
  EXPECT_GT(At(20, 20)->m_terrain.m_light, 100) << "the light brushes do not stop at buildings";
}

TEST_F(EditorBrushes, NonWalkablePaintingCoversAQuarterOfTheSizePlusOne) {
  struct Case {
    int16_t size;
    int radius;
  };
  // The division is in whole numbers: 10 / 4 + 1 = 3, 3 / 4 + 1 = 1 and 4 / 4 + 1 = 2. The cell at
  // exactly that distance is still blocked and the next one is free.
  for (const Case& c : {Case{10, 3}, Case{0, 1}, Case{3, 1}, Case{4, 2}}) {
    Editor()->PaintNonWalkable(kX, kY, c.size, true);
    EXPECT_TRUE(At(kX + c.radius, kY)->IsBlocked()) << c.size;
    EXPECT_TRUE(At(kX, kY - c.radius)->IsBlocked()) << c.size;
    EXPECT_FALSE(At(kX + c.radius + 1, kY)->IsBlocked()) << c.size;
    Editor()->PaintNonWalkable(kX, kY, c.size, false);
    EXPECT_FALSE(At(kX, kY)->IsBlocked()) << "cleared again";
  }
}

TEST_F(EditorBrushes, BrushesAtTheEdgeClipTheirSquare) {
  Flat(300);
  // No values are expected here; the loop is about radii far larger than the room left at the
  // corner. The third corner has a small x and a large y, which would expose a mix-up of the two
  // axes.
  for (const GridPos corner : {GridPos(0, 0), GridPos(kMapSize - 1, kMapSize - 1), GridPos(0, kMapSize - 1)}) {
    Editor()->RaiseTerrain(corner.x, corner.y, 30, 10);
    Editor()->LowerTerrain(corner.x, corner.y, 30, 10);
    Editor()->FlattenTerrain(corner.x, corner.y, 5, 30);
    Editor()->SmoothTerrain(corner.x, corner.y, 30, 0.5f);
    Editor()->RoughenTerrain(corner.x, corner.y, 30, 20);
    Editor()->LightenTerrain(corner.x, corner.y, 30, 10);
    Editor()->PaintNonWalkable(corner.x, corner.y, 40, true);
  }
  // 24 + 32767 = 32791 does not fit in 16 bits, so the edges of the square have to be worked out
  // in a wider type before they are clipped.
  Editor()->RaiseTerrain(kX, kY, 32767, 10);  // a radius beyond any map: squares cannot overflow
  EXPECT_EQ(HeightAt(kX, kY) > 300, true);
}

TEST_F(EditorBrushes, TexturePaintingTakesThePanesTerrainAndHeightBrushesTheAutomaticOneWhenOn) {
  const TerrainType* terrain = cTerrainSystem::GetInstance()->GetTerrain(1);
  ASSERT_NE(terrain, nullptr);
  Editor()->m_terrainId = static_cast<int16_t>(terrain->id);
  Editor()->PaintTexture(kX, kY, 2, 10, true);
  EXPECT_EQ(At(kX + 1, kY)->m_terrain.m_baseTerrain, terrain->id);
  EXPECT_NE(At(kX + 6, kY)->m_terrain.m_baseTerrain, terrain->id);

  // The automatic scheme picks by height and slope: the painted cells change again.
  cTerrainSystem* catalogue = cTerrainSystem::GetInstance();
  ASSERT_GT(catalogue->m_schemeCount, 0);
  // Choosing a scheme is not enough: the next raise still leaves the texture alone, because the
  // pane's switch is off.
  catalogue->m_currentScheme = 0;
  Editor()->RaiseTerrain(kX, kY, 3, 500);
  EXPECT_EQ(At(kX + 1, kY)->m_terrain.m_baseTerrain, terrain->id) << "automatic texturing is off";
  const auto grounds = [] {
    std::vector<int16_t> out;
    for (int dx = -3; dx <= 3; ++dx)
      for (int dy = -3; dy <= 3; ++dy) out.push_back(At(kX + dx, kY + dy)->m_terrain.m_baseTerrain);
    return out;
  };
  // Taken after the raise with the switch off, so a difference from it comes from the raise with
  // the switch on. The whole 7 by 7 block is compared, since which cells change depends on the
  // scheme's rules.
  const std::vector<int16_t> painted = grounds();
  cTerrainPane::GetInstance()->m_autoTexturing = true;
  Editor()->RaiseTerrain(kX, kY, 3, 500);
  EXPECT_NE(grounds(), painted) << "the scheme's terrains by height and slope";
}

}  // namespace QM_FILE_LOCAL

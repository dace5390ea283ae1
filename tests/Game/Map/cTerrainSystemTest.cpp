#include "Game/Map/cTerrainSystem.h"

#include <cstring>
#include <string>

#include "MapFixture.h"

namespace QM_FILE_LOCAL {

class cTerrainSystemTest : public MapFixture {
protected:
  cTerrainSystem* Load(const std::string& terrainPart) {
    WriteGameData(terrainPart);
    cTerrainSystem* t = cTerrainSystem::GetInstance();
    t->LoadTerrainData(nullptr);
    return t;
  }
};

// A scheme that stands before the terrains still names them: every kind of element is read
// in its own pass, categories first, then land, water, schemes and grass.
TEST_F(cTerrainSystemTest, ASchemeBeforeItsTerrainsResolvesTheirNames) {
  cTerrainSystem* t = Load(
      "  <Terrain_scheme text=\"[SCHEME]\">\n"
      "    <terrain name=\"Rock\" min_height=\"500\" min_slope=\"-1\"/>\n"
      "    <water name=\"Lake\"/>\n"
      "    <terrain name=\"Short Grass hi\" min_height=\"-1\" min_slope=\"-1\"/>\n"
      "    <terrain name=\"Nowhere\" min_height=\"-1\" min_slope=\"-1\"/>\n"
      "    <terrain min_height=\"-1\" min_slope=\"-1\"/>\n"
      "  </Terrain_scheme>\n"
      "  <Water name=\"Lake\" file=\"Water01\" id=\"60\"><StratColor red=\"1\" green=\"2\" blue=\"3\"/></Water>\n"
      "  <Terrain name=\"Short Grass hi\" file=\"Grass01\" id=\"15\" category=\"Green\" grass=\"Meadow\" "
      "texturewidth=\"0.25\"/>\n"
      "  <Terrain_category name=\"Green\" text=\"[GREEN]\"/>\n"
      "  <Terrain name=\"Rock\" file=\"Rock01\" id=\"30\" category=\"Grey\">\n"
      "    <StratColor red=\"9\" green=\"9\" blue=\"9\"/><StratColor red=\"120\" green=\"118\" blue=\"300\"/>\n"
      "  </Terrain>\n");
  ASSERT_EQ(t->m_terrainCount, 3);
  EXPECT_EQ(t->m_landCount, 2);
  EXPECT_STREQ(t->GetTerrain(2)->name, "Lake");  // water after every land terrain
  EXPECT_EQ(t->GetTerrainId("Rock"), 30);
  EXPECT_EQ(t->GetTerrainId("rock"), 255);  // names match exactly
  EXPECT_EQ(t->GetTerrain(0)->category, 0);
  EXPECT_EQ(t->GetTerrain(1)->category, -1);  // no such category
  EXPECT_FLOAT_EQ(t->GetTerrain(0)->textureWidth, 0.25f);
  // The last colour counts, each channel cut to 8 bits; alpha is always 255.
  const uint8_t* rock = t->GetTerrain(1)->stratColour;
  EXPECT_EQ(rock[0], 120);
  EXPECT_EQ(rock[2], 300 & 0xFF);
  EXPECT_EQ(rock[3], 255);

  ASSERT_EQ(t->m_schemeCount, 1);
  const TerrainScheme* s = t->m_schemes[0];
  ASSERT_EQ(s->terrainRuleCount, 4);
  EXPECT_EQ(s->terrainRules[0].terrainId, 30);
  EXPECT_EQ(s->terrainRules[1].terrainId, 15);
  EXPECT_EQ(s->terrainRules[2].terrainId, 255);  // unknown name
  EXPECT_EQ(s->terrainRules[3].terrainId, 255);  // no name
  ASSERT_EQ(s->waterRuleCount, 1);
  EXPECT_EQ(s->waterRules[0].terrainId, 60);
  EXPECT_EQ(s->waterRules[0].minHeight, -1);

  // The scheme chooses: height 499 falls through to grass, 500 takes rock; slope is no bar.
  EXPECT_EQ(t->GetSchemeTerrain(499, 0), 255);  // no scheme chosen yet
  t->m_currentScheme = 0;
  EXPECT_EQ(t->GetSchemeTerrain(499, 0), 15);
  EXPECT_EQ(t->GetSchemeTerrain(500, 0), 30);
  EXPECT_EQ(t->GetSchemeTerrain(499, 89), 15);
  t->m_currentScheme = 5;
  EXPECT_EQ(t->GetSchemeTerrain(500, 0), 255);
}

// Ids map to indexes; two terrains of one id leave the later one under the id, each still
// found by name; an unknown id resolves as id 15, and as the first terrain when 15 is unknown.
TEST_F(cTerrainSystemTest, IdsResolveToIndexesWithTheBaseGrassAsFallback) {
  cTerrainSystem* t = Load(
      "  <Terrain name=\"Mud\" id=\"4\"/>\n"
      "  <Terrain name=\"Short Grass hi\" id=\"15\"/>\n"
      "  <Terrain name=\"Old Moss\" id=\"9\"/>\n"
      "  <Terrain name=\"New Moss\" id=\"9\"/>\n"
      "  <Terrain name=\"Wrapped\" id=\"300\"/>\n");
  const struct {
    int id;
    int index;
  } ids[] = {{4, 0}, {15, 1}, {9, 3}, {300 & 0xFF, 4}, {200, 1}, {255, 1}};
  for (const auto& i : ids) EXPECT_EQ(t->GetTerrainIndex(static_cast<uint8_t>(i.id)), i.index) << i.id;
  EXPECT_EQ(t->GetTerrainId("Old Moss"), 9);
  EXPECT_EQ(t->GetTerrainId("New Moss"), 9);

  t = Load("  <Terrain name=\"Mud\" id=\"4\"/>\n  <Terrain name=\"Sand\" id=\"5\"/>\n");
  EXPECT_EQ(t->GetTerrainIndex(5), 1);
  EXPECT_EQ(t->GetTerrainIndex(200), 0);
  t = Load("");
  EXPECT_EQ(t->GetTerrainIndex(200), 255);
  EXPECT_EQ(t->GetTerrain(0), nullptr);
}

TEST_F(cTerrainSystemTest, WaterIdsComeFromTheSchemeWhenOneIsChosen) {
  cTerrainSystem* t = Load(
      "  <Terrain name=\"Short Grass hi\" id=\"15\"/>\n"
      "  <Water name=\"Pond\" id=\"60\"/><Water name=\"Sea\" id=\"61\"/>\n"
      "  <Terrain_scheme><water name=\"Sea\"/></Terrain_scheme>\n");
  EXPECT_EQ(t->GetWaterTerrainId(0), 60);
  EXPECT_EQ(t->GetWaterTerrainId(1), 61);
  EXPECT_EQ(t->GetWaterTerrainId(2), 255);
  EXPECT_EQ(t->GetWaterTerrainId(-1), 255);
  t->m_currentScheme = 0;
  EXPECT_EQ(t->GetWaterTerrainId(0), 61);
  EXPECT_EQ(t->GetWaterTerrainId(1), 255);
  // A reload forgets the chosen scheme; a plain load keeps it.
  t->LoadTerrainData(nullptr);
  EXPECT_EQ(t->m_currentScheme, 0);
  t->Reload(nullptr);
  EXPECT_EQ(t->m_currentScheme, -1);
}

// Detail 2, 0 and 1 give Grass01_low, Grass01_high and Grass01; loading again keeps exactly
// one suffix.
TEST_F(cTerrainSystemTest, TextureDetailSwapsTheFileSuffix) {
  cTerrainSystem* t = Load("  <Terrain name=\"Short Grass hi\" file=\"Grass01\" id=\"15\"/>\n");
  EXPECT_STREQ(t->GetTerrain(0)->file, "Grass01");
  const struct {
    int level;
    const char* file;
  } steps[] = {{2, "Grass01_low"}, {0, "Grass01_high"}, {0, "Grass01_high"},
               {1, "Grass01"},     {7, "Grass01"},      {2, "Grass01_low"}};
  for (const auto& s : steps) {
    t->SetTextureDetail(s.level);
    EXPECT_STREQ(t->GetTerrain(0)->file, s.file) << s.level;
  }
  cVideoSettings::GetInstance()->SetDetailedTextures(0);
  t->LoadTerrainData(nullptr);
  t->LoadTerrainData(nullptr);
  EXPECT_STREQ(t->GetTerrain(0)->file, "Grass01_high");
}

// Values longer than their fields are cut, never written past them; a file name keeps room
// for its longest suffix.
TEST_F(cTerrainSystemTest, LongValuesAreCutToTheirFields) {
  const std::string longName(300, 'n'), longFile(300, 'f');
  cTerrainSystem* t = Load("  <Terrain name=\"" + longName + "\" text=\"" + longName + "\" file=\"" + longFile +
                           "\" id=\"15\" grass=\"" + longName +
                           "\"/>\n"
                           "  <Terrain_category name=\"" +
                           longName +
                           "\"/>\n"
                           "  <DynamicGrass name=\"" +
                           longName + "\"><grass_element model=\"" + longName + "\"/></DynamicGrass>\n");
  ASSERT_EQ(t->m_terrainCount, 1);
  EXPECT_EQ(std::strlen(t->GetTerrain(0)->name), 99u);
  EXPECT_EQ(std::strlen(t->GetTerrain(0)->grassSetName), 99u);
  EXPECT_EQ(std::strlen(t->GetTerrain(0)->file), 94u);
  t->SetTextureDetail(0);
  EXPECT_EQ(std::strlen(t->GetTerrain(0)->file), 99u);
  EXPECT_EQ(std::strlen(t->m_categories[0].name), 99u);
  EXPECT_EQ(std::strlen(t->m_grassSets[0]->elements[0].model), 99u);
  // The grass set's name was cut the same way, so the terrain still finds it.
  EXPECT_EQ(t->GetTerrain(0)->GetGrassSet(), 0);
}

TEST_F(cTerrainSystemTest, GrassSetsSkipUnnamedEntriesAndAreLookedUpOnce) {
  cTerrainSystem* t = Load(
      "  <Terrain name=\"Short Grass hi\" id=\"15\" grass=\"Meadow\"/>\n"
      "  <Terrain name=\"Bare\" id=\"16\" grass=\"Nothing\"/>\n"
      "  <DynamicGrass><grass_element model=\"lost\"/></DynamicGrass>\n"
      "  <DynamicGrass name=\"Meadow\">\n"
      "    <grass_element model=\"tuft\" count=\"3\" probability=\"40\" hdeg=\"90\" vdeg=\"10\" max_blend=\"0.5\"/>\n"
      "    <grass_element count=\"9\"/>\n"
      "  </DynamicGrass>\n");
  ASSERT_EQ(t->m_grassSetCount, 1);
  const DynamicGrassSet* set = t->m_grassSets[0];
  ASSERT_EQ(set->elementCount, 1);
  const GrassElement& e = set->elements[0];
  EXPECT_STREQ(e.model, "tuft");
  EXPECT_EQ(e.modelSlot, -1);
  EXPECT_EQ(e.count, 3);
  EXPECT_EQ(e.probability, 40);
  EXPECT_NEAR(e.heading, 1.5707963f, 1e-6f);
  EXPECT_NEAR(e.tilt, 0.17453292f, 1e-6f);
  EXPECT_FLOAT_EQ(e.maxBlend, 0.5f);
  EXPECT_EQ(t->GetTerrain(0)->GetGrassSet(), 0);
  EXPECT_EQ(t->GetTerrain(1)->GetGrassSet(), -2);
  EXPECT_EQ(t->GetTerrain(1)->grassSetIndex, -2);
}

TEST_F(cTerrainSystemTest, ColoursFindTheNearestTerrainFirstOfEqualDistances) {
  cTerrainSystem* t = cTerrainSystem::GetInstance();
  EXPECT_EQ(t->FindTerrainByColour(1, 2, 3), -1);  // empty catalogue
  t = Load(
      "  <Terrain name=\"A\" id=\"1\"><StratColor red=\"100\" green=\"0\" blue=\"0\"/></Terrain>\n"
      "  <Terrain name=\"B\" id=\"2\"><StratColor red=\"0\" green=\"100\" blue=\"0\"/></Terrain>\n"
      "  <Water name=\"W\" id=\"3\"><StratColor red=\"0\" green=\"0\" blue=\"100\"/></Water>\n");
  EXPECT_EQ(t->FindTerrainByColour(90, 0, 0), 0);
  EXPECT_EQ(t->FindTerrainByColour(0, 0, 250), 2);
  EXPECT_EQ(t->FindTerrainByColour(50, 50, 0), 0);
}

// A file that cannot be read, or is not game data, leaves the catalogue empty; a given path
// that fails the game data check falls back to the default file.
TEST_F(cTerrainSystemTest, UnreadableOrForeignFilesLeaveAnEmptyCatalogue) {
  cTerrainSystem* t = cTerrainSystem::GetInstance();
  t->LoadTerrainData(nullptr);
  EXPECT_EQ(t->m_terrainCount, 0);
  temp_.MakeFile("Assets/GameData.xml", "<Other><Terrain name=\"x\" id=\"15\"/></Other>");
  win32::ClearPathCache();
  t->LoadTerrainData(nullptr);
  EXPECT_EQ(t->m_terrainCount, 0);
  temp_.MakeFile("Assets/GameData.xml", "<GameData><Terrain name=\"x\" id=\"15\"");
  win32::ClearPathCache();
  t->LoadTerrainData(nullptr);
  EXPECT_EQ(t->m_terrainCount, 0);

  WriteGameData("  <Terrain name=\"Default\" id=\"15\"/>\n");
  temp_.MakeFile("custom.xml", "<GameData><Terrain name=\"Custom\" id=\"15\"/></GameData>");  // lacks sections
  t->LoadTerrainData((temp_.Path() + "/custom.xml").c_str());
  ASSERT_EQ(t->m_terrainCount, 1);
  EXPECT_STREQ(t->GetTerrain(0)->name, "Default");
  temp_.MakeFile("custom.xml",
                 "<GameData>" + std::string(kRequiredSections) + "<Terrain name=\"Custom\" id=\"15\"/></GameData>");
  win32::ClearPathCache();
  t->LoadTerrainData((temp_.Path() + "/custom.xml").c_str());
  EXPECT_STREQ(t->GetTerrain(0)->name, "Custom");
}

// The demo game data: the base grass is id 15, two water terrains follow the land, a scheme
// chooses land and water, and every terrain has a colour of its own.
TEST_F(cTerrainSystemTest, TheDemoGameDataHoldsTheBaseGrassWaterAndAScheme) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string demo = ReadWholeFile(std::string(source) + "/data/Assets/GameData.xml");
  ASSERT_FALSE(demo.empty());
  temp_.MakeFile("Assets/GameData.xml", demo);
  win32::ClearPathCache();
  cTerrainSystem* t = cTerrainSystem::GetInstance();
  t->LoadTerrainData(nullptr);
  ASSERT_GT(t->m_landCount, 0);
  EXPECT_EQ(t->m_terrainCount - t->m_landCount, 2);
  EXPECT_EQ(t->GetTerrainId(cTerrainSystem::kBaseTerrainName), 15);
  EXPECT_STREQ(t->GetTerrain(t->GetTerrainIndex(15))->file, "Grass01");
  ASSERT_GE(t->m_schemeCount, 1);
  const TerrainScheme* s = t->m_schemes[0];
  EXPECT_EQ(s->waterRuleCount, 2);
  for (int i = 0; i < s->terrainRuleCount; ++i) EXPECT_NE(s->terrainRules[i].terrainId, 255) << i;
  for (int i = 0; i < s->waterRuleCount; ++i) EXPECT_NE(s->waterRules[i].terrainId, 255) << i;
  for (int i = 0; i < t->m_terrainCount; ++i) {
    EXPECT_GE(t->GetTerrain(i)->category, 0) << t->GetTerrain(i)->name;
    const uint8_t* c = t->GetTerrain(i)->stratColour;
    EXPECT_EQ(t->FindTerrainByColour(c[0], c[1], c[2]), i) << t->GetTerrain(i)->name;
  }
  // A new map at height 350 on flat ground gets the base grass from the scheme.
  t->m_currentScheme = 0;
  EXPECT_EQ(t->GetSchemeTerrain(350, 0), 15);
}

}  // namespace QM_FILE_LOCAL

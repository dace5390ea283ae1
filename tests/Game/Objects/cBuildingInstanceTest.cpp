#include "Game/Objects/cBuildingInstance.h"

#include "Game/GameData/cMapObjectActive.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "ObjectsFixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

const int16_t kLairType = 2000;

class BuildingTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
  }
  // A lair of side 2 whose type takes that many seconds to build.
  static cBuildingInstance* Lair(int16_t buildSeconds, uint8_t complete, InstanceId id = -1) {
    auto* type = dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(kLairType));
    if (!type) return nullptr;
    type->m_stats.m_time = buildSeconds;
    return Table()->CreateLair(kLairType, 2, complete, id);
  }
  static bool s_savedGame;
  static Bytes SaveOf(cBuildingInstance* b, int32_t version, bool savedGame) {
    s_savedGame = savedGame;
    g_BuildingNeeds.isSavedGame = [] { return s_savedGame; };
    cMemoryFile out;
    Empty(out);
    b->Save(out, version);
    return Contents(out);
  }
  static std::unique_ptr<cBuildingInstance> LoadOf(const Bytes& bytes, int32_t version, bool savedGame,
                                                   bool* ok) {
    s_savedGame = savedGame;
    g_BuildingNeeds.isSavedGame = [] { return s_savedGame; };
    cMemoryFile in;
    Fill(in, bytes);
    std::unique_ptr<cBuildingInstance> b(new cLairInstance());
    *ok = b->Load(in, version);
    return b;
  }
};
bool BuildingTest::s_savedGame = false;

TEST_F(BuildingTest, ConstructionRaisesLifeWithTheWorkDone) {
  cBuildingInstance* lair = Lair(10, 0);
  ASSERT_NE(lair, nullptr);
  const float max = lair->m_stats.m_maxLife[cObjectStats::FINAL];
  EXPECT_FLOAT_EQ(lair->m_stats.m_life, max * 0.25f) << "an unfinished building starts at a quarter";
  EXPECT_EQ(lair->m_constructionLeft, 10000);
  Table()->m_previousTickTime = 0;
  lair->UpdateConstruction(6000);
  EXPECT_EQ(lair->m_constructionPercent, 60);
  EXPECT_NEAR(lair->m_stats.m_life, max * 0.7f, 0.01f);
  EXPECT_EQ(lair->m_complete, 0);
  Table()->m_previousTickTime = 6000;
  lair->UpdateConstruction(16000);
  EXPECT_EQ(lair->m_constructionPercent, 100);
  EXPECT_EQ(lair->m_complete, 1);
  EXPECT_FLOAT_EQ(lair->m_stats.m_life, max) << "never beyond the maximum";
}

TEST_F(BuildingTest, TheConstructFactorScalesTheBuildTime) {
  const struct {
    float factor;
    int32_t elapsed;
    int16_t percent;
  } cases[] = {{2.0f, 5000, 100}, {2.0f, 2500, 50}, {1.0f, 5000, 50}, {0.0f, 9000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    cBuildingInstance* lair = Lair(10, 0);
    ASSERT_NE(lair, nullptr);
    for (float& f : lair->m_values.constructFactor) f = c.factor;
    Table()->m_previousTickTime = 0;
    lair->UpdateConstruction(c.elapsed);
    EXPECT_EQ(lair->m_constructionPercent, c.percent);
    EXPECT_EQ(lair->m_complete, c.percent == 100 ? 1 : 0);
    Table()->DeleteObject(lair->m_id);
  }
}

TEST_F(BuildingTest, FinishingTheLastAttachedBuildingFreesTheParent) {
  cBuildingInstance* parent = Lair(10, 1);
  cBuildingInstance* first = Lair(10, 0);
  cBuildingInstance* second = Lair(10, 0);
  ASSERT_TRUE(parent && first && second);
  for (int16_t& m : parent->m_values.maxBuildings) m = 2;
  parent->AttachBuilding(first->m_id);
  parent->AttachBuilding(second->m_id);
  parent->m_attachReady = 0;
  Table()->m_previousTickTime = 0;
  first->UpdateConstruction(20000);
  EXPECT_EQ(parent->m_attachReady, 0) << "another is still unfinished";
  second->UpdateConstruction(20000);
  EXPECT_EQ(parent->m_attachReady, 1);
}

TEST_F(BuildingTest, AttachedBuildingsKeepTheirLimitAndParent) {
  cBuildingInstance* parent = Lair(1, 1);
  cBuildingInstance* a = Lair(1, 1);
  cBuildingInstance* b = Lair(1, 1);
  cBuildingInstance* c = Lair(1, 1);
  ASSERT_TRUE(parent && a && b && c);
  for (int16_t& m : parent->m_values.maxBuildings) m = 2;
  parent->AttachBuilding(a->m_id);
  parent->AttachBuilding(b->m_id);
  parent->AttachBuilding(c->m_id);
  EXPECT_EQ(parent->m_attachedCount, 2);
  EXPECT_FALSE(parent->CanAttachMore());
  EXPECT_EQ(c->m_parent, kNoInstance);
  EXPECT_EQ(a->m_parent, parent->m_id);
  parent->AttachBuilding(12345);
  EXPECT_EQ(parent->m_attachedCount, 2) << "an id of no object";
  c->m_parent = parent->m_id;
  parent->DetachBuilding(c->m_id);
  EXPECT_EQ(c->m_parent, kNoInstance) << "not in the list, still cleared";
  EXPECT_EQ(parent->m_attachedCount, 2);
  Table()->DeleteObject(a->m_id);
  EXPECT_EQ(parent->m_attachedCount, 1) << "a deleted building leaves its parent";
}

TEST_F(BuildingTest, RallyLinesStartAtTheBuildingThenChainThePoints) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  lair->m_position[0] = 7.0f;
  lair->AddRallyPoint(GridPos(3, 4));
  lair->AddRallyPoint(GridPos(5, 4));
  ASSERT_EQ(lair->m_rallyLines.size(), 2u);
  EXPECT_EQ(lair->m_rallyLines[0]->m_start[0], 7.0f) << "from the actor's position";
  EXPECT_EQ(lair->m_rallyLines[1]->m_start[0], 180.0f);
  EXPECT_EQ(lair->m_rallyLines[1]->m_end[0], 300.0f);
  lair->m_rallyLines.clear();
  lair->UpdateRallyLines(true);
  ASSERT_EQ(lair->m_rallyLines.size(), 2u) << "rebuilt after a load";
  EXPECT_EQ(lair->m_rallyLines[0]->m_visible, 1);
  lair->UpdateRallyLines(false);
  EXPECT_EQ(lair->m_rallyLines[1]->m_visible, 0);
  lair->ClearRallyPoints();
  EXPECT_TRUE(lair->m_rallyPoints.empty());
}

TEST_F(BuildingTest, ProductionOptionsAreFoundMortalRowFirst) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  for (auto& row : lair->m_productionOptions)
    for (auto& list : row) list.clear();
  ProductionOption mortal, demon;
  mortal.id = demon.id = 77;
  mortal.limit = 1.9f;
  demon.limit = 5.0f;
  lair->m_productionOptions[0][1].push_back(mortal);
  lair->m_productionOptions[1][1].push_back(demon);
  ProductionOption* found = lair->FindProductionOption(1, 77);
  ASSERT_NE(found, nullptr);
  EXPECT_FLOAT_EQ(found->limit, 1.9f);
  EXPECT_EQ(lair->FindProductionOption(4, 77), nullptr) << "a kind outside 0..3";
  EXPECT_EQ(lair->FindProductionOption(0, 77), nullptr);
  std::vector<int32_t> ids;
  EXPECT_EQ(lair->GetAvailableProductionIds(0, 2, &ids, true, 2), 0) << "an empty list";
}

TEST_F(BuildingTest, TheBlockRoundTripsForScenariosAndSavedGames) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  lair->m_heading = 1.5f;
  lair->m_garrisonBonus = 4;
  lair->m_spawnHold = 3;
  lair->m_disposition[5] = -9;
  lair->m_damageBySide[2] = 40;
  lair->m_repairable = 0;
  lair->AddRallyPoint(GridPos(9, 8));
  lair->m_campRecord.reset(new CampRecord());
  lair->m_campRecord->countdown[3] = 1234;
  for (bool savedGame : {false, true}) {
    SCOPED_TRACE(savedGame ? "saved game" : "scenario");
    const Bytes bytes = SaveOf(lair, 91, savedGame);
    bool ok = false;
    std::unique_ptr<cBuildingInstance> copy = LoadOf(bytes, 91, savedGame, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->m_heading, savedGame ? 1.5f : 0.0f) << "a scenario stores no heading";
    EXPECT_EQ(copy->m_disposition[5], savedGame ? -9 : 0);
    EXPECT_EQ(copy->m_garrisonBonus, 4);
    EXPECT_EQ(copy->m_spawnHold, 3);
    EXPECT_EQ(copy->m_damageBySide[2], 40);
    EXPECT_EQ(copy->m_repairable, 0);
    ASSERT_TRUE(copy->m_campRecord);
    EXPECT_EQ(copy->m_campRecord->countdown[3], 1234);
    EXPECT_EQ(copy->m_rallyPoints.size(), 1u);
    EXPECT_EQ(copy->m_complete, 1);
    EXPECT_EQ(copy->m_side, 2);
  }
}

// The tail of the block: version 80 carries spawnHold only, later versions the garrison bonus too.
TEST_F(BuildingTest, OlderVersionsCarryTheirOwnTail) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  lair->m_spawnHold = 0x0103;
  lair->m_garrisonBonus = 0x0204;
  const Bytes v76 = SaveOf(lair, 76, true), v80 = SaveOf(lair, 80, true), v91 = SaveOf(lair, 91, true);
  // Without rally points the block before the tail ends with their count, 0.
  EXPECT_EQ(Bytes(v76.end() - 2, v76.end()), (Bytes{0x00, 0x00}));
  EXPECT_EQ(Bytes(v80.end() - 2, v80.end()), (Bytes{0x03, 0x01}));
  EXPECT_EQ(Bytes(v91.end() - 4, v91.end()), (Bytes{0x03, 0x01, 0x04, 0x02}));
  bool ok = false;
  std::unique_ptr<cBuildingInstance> copy = LoadOf(v91, 91, true, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(copy->m_spawnHold, 0x0103);
  EXPECT_EQ(copy->m_garrisonBonus, 0x0204);
}

TEST_F(BuildingTest, ATruncatedBlockIsRefusedWithoutDroppingTheSection) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  const Bytes bytes = SaveOf(lair, 91, true);
  for (size_t cut : {bytes.size() - 1, bytes.size() - 30, bytes.size() / 2}) {
    SCOPED_TRACE(cut);
    bool ok = true;
    std::unique_ptr<cBuildingInstance> copy = LoadOf(Bytes(bytes.begin(), bytes.begin() + cut), 91, true, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(copy->m_loadRefused, 0) << "a damaged stream is no refused record";
  }
}

// The damage loop is heard by the local player: the fog is asked with his bit pair, not a side number.
TEST_F(BuildingTest, TheLoopSoundAsksTheFogWithTheLocalPlayersMask) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  cGameScenarioData::GetInstance()->m_localSide = 2;
  static uint32_t s_mask;
  s_mask = 0;
  cMapObjectInstance::s_cellVisibility = [](GridPos, uint32_t mask) {
    s_mask = mask;
    return 0;
  };
  g_BuildingNeeds.startLoopSound = [](cBuildingInstance*, int32_t variant) -> int16_t { return variant == 3 ? 5 : -1; };
  lair->m_lightDamageShown = 1;
  Table()->m_previousTickTime = 0;
  lair->Update(16, 16);
  cMapObjectInstance::s_cellVisibility = &GlobalVisibilityMap::GetVisibility;
  EXPECT_EQ(s_mask, 3u << 4);
  EXPECT_EQ(lair->m_loopSound, 5);
  EXPECT_EQ(lair->m_loopSoundKind, 3);
}

// A building whose parent is missing is dropped alone: the section reads on and says so.
TEST_F(BuildingTest, AMissingParentDropsOnlyThatBuilding) {
  cBuildingInstance* site = Table()->CreateBlankBuilding(BK_SITE, 21);
  cBuildingInstance* stone = Table()->CreateBlankBuilding(BK_DEMONSTONE, 30);
  ASSERT_TRUE(site && stone);
  site->m_parent = 99;
  site->m_complete = stone->m_complete = 1;
  site->m_lastAttackTime = site->m_refireDelay = stone->m_lastAttackTime = stone->m_refireDelay = 0;
  s_savedGame = true;
  g_BuildingNeeds.isSavedGame = [] { return s_savedGame; };
  cMemoryFile out;
  Empty(out);
  ASSERT_TRUE(Table()->Save(out, 91));
  const Bytes section = Contents(out);
  cActiveObjectInstanceManager::DestroyInstance();
  cMemoryFile in;
  Fill(in, section);
  ASSERT_TRUE(Table()->Load(in, 91));
  EXPECT_EQ(Table()->GetObject(21), nullptr);
  EXPECT_NE(Table()->GetObject(30), nullptr) << "the record after it is read";
  EXPECT_EQ(Table()->m_droppedOnLoad, 1);
}

}  // namespace

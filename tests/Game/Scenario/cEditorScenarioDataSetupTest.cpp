/*
 * Checks how option records become live buildings when a scenario is set up for a game or for the
 * editor. A test adds records to the scenario data, runs cScenarioObjects over them and looks the
 * results up in the object table by the id each record was given. The dice, the game data and the
 * object table are shared, so a test that runs the setup again first clears the buildings, and
 * reseeds the dice where it compares draws.
 */
#include "tests/Game/Scenario/EditorScenarioFixture.h"

namespace QM_FILE_LOCAL {

class BuildingSetupTest : public EditorScenarioFixture {
protected:
  // Game loading is the mode for all tests here except the editor one, which switches it itself.
  // The defaults are set before the two sides and the age, so that they cannot overwrite them.
  void SetUp() override {
    EditorScenarioFixture::SetUp();
    cGameMode::SetRunMode(ORVMain::MODE_LOADING_GAME);
    cGameScenarioData* game = cGameScenarioData::GetInstance();
    game->SetDefaults();
    TwoSides(game);
    game->m_age = 0;
    // A fixed seed makes the random types the same in each run of the tests.
    cDice::GetInstance()->Seed(1234);
  }
  static cGameScenarioData* Game() { return cGameScenarioData::GetInstance(); }

  // A record of the kind at a cell, with the id the editor gave its building.
  template <class Record>
  static Record& Add(int16_t x, int16_t y, int16_t id, int16_t owner = 8) {
    auto record = std::make_unique<Record>();
    record->m_position = GridPos(x, y);
    record->m_instanceId = id;
    record->m_owner = owner;
    // The reference is taken before the pointer is moved into the list. It stays good when the
    // list grows, because the record itself does not move, but ends when the list is cleared.
    Record& kept = *record;
    Data()->m_buildingOptions.push_back(std::move(record));
    return kept;
  }
  // Returns -1 for an id without an object, which the comparisons below use as "not made".
  static int16_t TypeOf(InstanceId id) {
    const cMapObjectActiveInstance* o = Table()->GetObject(id);
    return o ? o->m_typeId : -1;
  }
  // Gives -1 both for an empty id and for an object that is not a building.
  static int32_t KindOf(InstanceId id) {
    const auto* b = dynamic_cast<const cBuildingInstance*>(Table()->GetObject(id));
    return b ? b->m_kind : -1;
  }
  // Removes the live objects only. The records stay, so the setup can be run over the same list
  // again.
  static void ClearBuildings() {
    for (InstanceId id = 0; id <= Table()->m_highestId; ++id) Table()->DeleteObject(id);
  }
};

TEST_F(BuildingSetupTest, ACityAlignedToADemonSlotBecomesThatRealmsLair) {
  Game()->CreateSide(2);
  Game()->GetSide(2)->m_race = cSide::kDemon;
  Game()->GetSide(2)->m_civilisation = 1;  // the second realm
  cCityOptions& city = Add<cCityOptions>(10, 10, 5, 2);
  city.m_aligned = 1;
  city.m_alignedSide = 2;
  // The city's site count must reach the lair as its building limit, checked below as 3.
  city.m_siteCount = 3;
  cScenarioObjects(*Data()).SetupGameBuildings();
  const auto* lair = dynamic_cast<const cBuildingInstance*>(Table()->GetObject(5));
  ASSERT_NE(lair, nullptr);
  EXPECT_EQ(lair->m_kind, BK_LAIR);
  // The type is drawn by dice from the realm's lairs, so either one is right here; the second run
  // below checks that the draw repeats.
  EXPECT_TRUE(lair->m_typeId == kDrLair || lair->m_typeId == kDrGreatLair) << lair->m_typeId;
  EXPECT_EQ(lair->m_side, 2);
  EXPECT_EQ(lair->m_values.maxBuildings[0], 3);
  EXPECT_EQ(lair->m_editorIndex, 0);
  EXPECT_GE(lair->m_gridPos.x, 0) << "placed";
  EXPECT_EQ(Game()->GetGameSide(2)->m_startCity, 5) << "a city record is no lair record: the owner's first record";

  // The same seed draws the same realm type again.
  const int16_t first = lair->m_typeId;
  ClearBuildings();
  cDice::GetInstance()->Seed(1234);
  cScenarioObjects(*Data()).SetupGameBuildings();
  EXPECT_EQ(TypeOf(5), first);
}

TEST_F(BuildingSetupTest, TwoMachinesWithTheSameSeedBuildTheSameTowns) {
  Game()->m_age = 2;  // the number of ages: a random age
  for (int16_t i = 0; i < 6; ++i) {
    // Cities get ids 10 to 15 and lairs 20 to 25, in two rows with 7 cells between neighbours.
    cCityOptions& city = Add<cCityOptions>(static_cast<int16_t>(6 + 7 * i), 8, static_cast<int16_t>(10 + i));
    city.m_typeMode = i % 2 ? cCityOptions::kRandomOfAge : cCityOptions::kRandomOfAll;
    cLairOptions& lair = Add<cLairOptions>(static_cast<int16_t>(6 + 7 * i), 30, static_cast<int16_t>(20 + i));
    lair.m_typeMode = cLairOptions::kRandomType;
  }
  const auto build = [](uint32_t seed) {
    ClearBuildings();
    cDice::GetInstance()->Seed(seed);
    // The cursor lives in the scenario data and is not touched by the seed, so it is put back to
    // give both runs the same start.
    Data()->m_villageAgeCursor = 0;
    cScenarioObjects(*Data()).SetupGameBuildings();
    std::vector<int16_t> types;
    // Ids 16 to 19 have no record and give -1 in both runs.
    for (InstanceId id = 10; id < 26; ++id) types.push_back(TypeOf(id));
    return types;
  };
  const std::vector<int16_t> a = build(77), b = build(77);
  EXPECT_EQ(a, b);
  // The first six entries are the cities. Without this check two runs that built nothing would
  // also count as equal.
  for (int i = 0; i < 6; ++i) EXPECT_NE(a[static_cast<size_t>(i)], -1) << i;
}

TEST_F(BuildingSetupTest, VillagesFollowTheAgeRules) {
  // Random-age game: the villages cycle through the two ages.
  Game()->m_age = 2;
  for (int16_t i = 0; i < 4; ++i)
    Add<cVillageOptions>(static_cast<int16_t>(6 + 10 * i), 6, static_cast<int16_t>(30 + i));
  cScenarioObjects(*Data()).SetupGameBuildings();
  // Villages 30 and 32 take the first age, 31 and 33 the second; four steps over two ages bring
  // the cursor back to 0.
  EXPECT_EQ(TypeOf(30), kFenVillage);
  EXPECT_EQ(TypeOf(31), kClVillage);
  EXPECT_EQ(TypeOf(32), kFenVillage);
  EXPECT_EQ(TypeOf(33), kClVillage);
  EXPECT_EQ(Data()->m_villageAgeCursor, 0) << "wrapped";

  // First age: one roll of ten, 1 and 2 take the next age's villages.
  const struct { uint32_t seed; } seeds[] = {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}};
  Game()->m_age = 0;
  for (const auto& s : seeds) {
    SCOPED_TRACE(s.seed);
    ClearBuildings();
    Data()->m_buildingOptions.clear();
    Add<cVillageOptions>(6, 30, 40);
    cDice::GetInstance()->Seed(s.seed);
    const int32_t roll = cDice::GetInstance()->RollDie(10);
    // Seeding again lets the setup draw the number just rolled. This holds only while the
    // village's roll is the first draw the setup makes, hence the single record.
    cDice::GetInstance()->Seed(s.seed);
    cScenarioObjects(*Data()).SetupGameBuildings();
    // A roll of 2 gives the next age's village, a roll of 3 the current one.
    EXPECT_EQ(TypeOf(40), roll >= 3 ? kFenVillage : kClVillage) << roll;
  }

  // A camp type is kept as it is.
  ClearBuildings();
  Data()->m_buildingOptions.clear();
  Add<cVillageOptions>(6, 30, 41).m_typeId = kCamp;
  cScenarioObjects(*Data()).SetupGameBuildings();
  EXPECT_EQ(TypeOf(41), kCamp);
}

TEST_F(BuildingSetupTest, StartCitiesComeFromCandidatesThenFromOwners) {
  cCityOptions& a = Add<cCityOptions>(8, 8, 50);
  cCityOptions& b = Add<cCityOptions>(8, 30, 51);
  // Both cities are neutral and equally fit to be the start of side 0, so the test accepts either.
  for (cCityOptions* city : {&a, &b}) {
    city->m_typeId = kFenTown;
    city->m_alignedSide = 0;
    city->m_startCandidate = 1;
  }
  Add<cVillageOptions>(30, 30, 52, 1).m_typeId = kFenVillage;
  cScenarioObjects(*Data()).SetupGameBuildings();
  const int32_t start = Game()->GetGameSide(0)->m_startCity;
  EXPECT_TRUE(start == 50 || start == 51) << start;
  ASSERT_NE(Table()->GetObject(start), nullptr);
  EXPECT_EQ(Table()->GetObject(start)->m_side, 0) << "the start city is the side's";
  // Side 1 has no candidate, so the search falls back to what it owns, here a village.
  EXPECT_EQ(Game()->GetGameSide(1)->m_startCity, 52) << "no lair: the side's first record";
}

TEST_F(BuildingSetupTest, RecordsThatMakeNoBuilding) {
  const struct {
    const char* what;
    uint8_t victory;
    int32_t kind;
  } cases[] = {
      {"a strategic point in an annihilation game", cScenarioData::kAnnihilation, cBuildingOptions::kStrategicPoint},
      {"a lair tied to an empty slot without a type", cScenarioData::kAnnihilation, cBuildingOptions::kLair},
      {"a site whose parent was not made", cScenarioData::kAnnihilation, cBuildingOptions::kSite},
      {"a portal of a mortal parent", cScenarioData::kAnnihilation, cBuildingOptions::kPortal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBuildings();
    Data()->m_buildingOptions.clear();
    Game()->m_victoryType = c.victory;
    // The town is made in every case. It shows that the setup did run and that only record 61 was
    // turned down.
    Add<cCityOptions>(8, 8, 60).m_typeId = kFenTown;
    switch (c.kind) {
      case cBuildingOptions::kStrategicPoint: Add<cStrategicPointOptions>(30, 30, 61).m_typeId = kPoint; break;
      case cBuildingOptions::kLair: {
        cLairOptions& lair = Add<cLairOptions>(30, 30, 61);
        lair.m_aligned = 1;
        // No side was created in slot 6, and the lair has no type of its own to fall back on.
        lair.m_alignedSide = 6;
        break;
      }
      case cBuildingOptions::kSite: {
        cSiteOptions& site = Add<cSiteOptions>(30, 30, 61);
        site.m_typeId = kFarm;
        site.m_parentId = 99;
        break;
      }
      default: {
        cPortalOptions& portal = Add<cPortalOptions>(30, 30, 61);
        portal.m_typeId = kRift;
        // The parent exists this time, but it is a town, and a portal is not made for one.
        portal.m_parentId = 60;
        break;
      }
    }
    cScenarioObjects(*Data()).SetupGameBuildings();
    EXPECT_NE(Table()->GetObject(60), nullptr);
    EXPECT_EQ(Table()->GetObject(61), nullptr);
  }
  // The same strategic point stands in a king-of-the-hill game, a site beside a made town.
  ClearBuildings();
  Data()->m_buildingOptions.clear();
  // Only the victory type changes for the strategic point, so that alone decides whether it is
  // made.
  Game()->m_victoryType = cScenarioData::kKingOfTheHill;
  Add<cCityOptions>(8, 8, 60).m_typeId = kFenTown;
  Add<cStrategicPointOptions>(30, 30, 61).m_typeId = kPoint;
  cSiteOptions& site = Add<cSiteOptions>(12, 14, 62);
  site.m_typeId = kMine;
  site.m_parentId = 60;
  cScenarioObjects(*Data()).SetupGameBuildings();
  EXPECT_EQ(KindOf(61), BK_STRATEGIC_POINT);
  EXPECT_EQ(KindOf(62), BK_SITE);
}

TEST_F(BuildingSetupTest, TheEditorMakesEachRecordAsStored) {
  cGameMode::SetRunMode(ORVMain::MODE_LOADING_EDITOR);
  cCityOptions& town = Add<cCityOptions>(8, 8, 70, 2);
  town.m_typeId = kFenTown;
  town.m_aligned = 1;  // no alignment in the editor
  // In a game this could hand the town to side 1; here it must keep its owner 2.
  town.m_alignedSide = 1;
  cSiteOptions& foreign = Add<cSiteOptions>(12, 12, 71, 3);
  foreign.m_typeId = kFarm;
  foreign.m_parentId = 70;
  cSiteOptions& own = Add<cSiteOptions>(12, 4, 72, 2);
  own.m_typeId = kMine;
  own.m_parentId = 70;
  // The town comes earlier in the list and gets id 70 first. The setup writes the new id back into
  // this record, which is why the checks read it from there.
  cVillageOptions& renumbered = Add<cVillageOptions>(30, 30, 70);  // its id is taken
  renumbered.m_typeId = kFenVillage;
  cScenarioObjects(*Data()).SetupEditorBuildings();
  EXPECT_EQ(TypeOf(70), kFenTown);
  EXPECT_EQ(Table()->GetObject(70)->m_side, 2);
  EXPECT_EQ(foreign.m_instanceId, cBuildingOptions::kParentMissing) << "its parent belongs to another side";
  EXPECT_EQ(Table()->GetObject(71), nullptr);
  EXPECT_EQ(TypeOf(72), kMine);
  EXPECT_NE(renumbered.m_instanceId, 70);
  EXPECT_EQ(TypeOf(renumbered.m_instanceId), kFenVillage) << "made again under a new id";
  const auto* village = dynamic_cast<const cBuildingInstance*>(Table()->GetObject(renumbered.m_instanceId));
  ASSERT_NE(village, nullptr);
  // The index counts records, not buildings: the foreign site made no building but still holds
  // place 1.
  EXPECT_EQ(village->m_editorIndex, 3);
}

}  // namespace QM_FILE_LOCAL

// The city: its stored block in today's form and the two older ones, the neutral city's own
// stock, the ambassador figures drawn from its attitudes, its own modifications, its look and
// economy under each kind of owner, and the line its tooltip shows.
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "tests/Game/StoredRoundTrip.h"
#include "Game/GameData/cCity.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/GameData/cModificationManager.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

// Object types for a city and for the smaller building that gets attached to it.
const int16_t kCity = 2020, kSite = 2050;

class CityTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    // Adds one city modification to the demo data: 5 more people, and gold doubled and then raised
    // by 1. The modification test below works out its numbers from it.
    LoadDemoWith(R"(<Mod type="cityvillage" maxpopulation_add="5" goldfraction_multiply="2" goldfraction_add="1"/>)");
  }
  void TearDown() override {
    cGameTimer::DestroyInstance();
    cTextLibrary::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  // Sides 0..3: 0 to 2 mortal, 3 demon.
  static void MakeSides() {
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    ASSERT_NO_FATAL_FAILURE(CreateSides(4));
    scenario->GetGameSide(3)->m_race = cSide::kDemon;
  }
  // Gives the fields of the block distinct, recognisable values, so that a field read from the
  // wrong place shows up as a wrong number. Each triple starts one higher than the triple before
  // it.
  static void Fingerprint(cCityInstance* city) {
    CityValues& v = city->m_city;
    for (int i = 0; i < 3; ++i) {
      v.maxPopulation[i] = static_cast<int16_t>(40 + i);
      v.growth[i] = 1.5f + i;
      v.goldRate[i] = 2.5f + i;
      v.foodRate[i] = 3.5f + i;
      v.decline[i] = 4.5f + i;
      v.soulsRate[i] = 5.5f + i;
      v.bloodRate[i] = 6.5f + i;
    }
    v.population = 33.25f;
    v.demonHeld = 1;
    for (int s = 0; s < 8; ++s) v.ambassadorCost[s] = 30 + s;
    // Counts from 1, so that a reserved byte kept from the file differs from one left at zero.
    for (int b = 0; b < CityValues::kReservedBytes; ++b) v.reserved[b] = static_cast<uint8_t>(b + 1);
    v.creationShort = -7;
    v.creationByte = 9;
  }
};

TEST_F(CityTest, TakesItsValuesFromTheType) {
  cCityInstance* city = Table()->CreateCity(kCity, 8, 1);
  ASSERT_TRUE(city);
  const cCityValues& own = dynamic_cast<const cCity*>(city->m_type)->m_own;
  EXPECT_EQ(city->m_kind, BK_CITY);
  EXPECT_EQ(city->m_attachFlag, 1);
  EXPECT_EQ(city->m_destroyOnDeath, 0);
  // The three stages of a value, base, modified and final, start out equal because no modification
  // has been applied yet.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(city->m_city.maxPopulation[i], own.max);
    EXPECT_FLOAT_EQ(city->m_city.goldRate[i], own.mortalGold);
    EXPECT_FLOAT_EQ(city->m_city.foodRate[i], own.mortalFood);
    EXPECT_FLOAT_EQ(city->m_city.soulsRate[i], 0.0f);
  }
  EXPECT_FLOAT_EQ(city->m_city.population, own.start);
}

TEST_F(CityTest, TheBlockRoundTripsAndOlderVersionsLoad) {
  cCityInstance* city = Table()->CreateCity(kCity, 8, 1);
  ASSERT_TRUE(city);
  Fingerprint(city);
  std::unique_ptr<cCityInstance> back = ReloadKeepingBlock(city, CityValues::kBlockSize);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->m_city.creationShort, -7);
  EXPECT_EQ(back->m_city.ambassadorCost[7], 37);

  // The older forms of the block: shorter, the food triple missing before version 11.
  ExpectEachBlockLayoutLoads(city->m_city, [](const CityValues& v, int32_t version) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(v.foodRate[i], version == 10 ? 0.0f : 3.5f + i);
      EXPECT_FLOAT_EQ(v.decline[i], 4.5f + i) << "the triples after the missing one keep their place";
      EXPECT_FLOAT_EQ(v.bloodRate[i], 6.5f + i);
    }
    EXPECT_FLOAT_EQ(v.population, 33.25f);
    EXPECT_EQ(v.demonHeld, 1);
    for (int s = 0; s < 8; ++s) EXPECT_EQ(v.ambassadorCost[s], version >= 14 ? 30 + s : 10);
    EXPECT_EQ(v.reserved[0], version >= 14 ? 1 : 50);
    EXPECT_EQ(v.reserved[4], version >= 14 ? 5 : 50);
  });
}

TEST_F(CityTest, ATruncatedBlockIsRefusedAndChangesNothing) {
  cCityInstance* city = Table()->CreateCity(kCity, 8, 1);
  ASSERT_TRUE(city);
  Fingerprint(city);
  std::vector<unsigned char> bytes = SaveOf(city, 91);
  // The block is the last part of the record, so cutting 10 bytes off the end cuts the block.
  bytes.resize(bytes.size() - 10);
  cMemoryFile in;
  Fill(in, bytes);
  CityValues values;
  // A value to recognise afterwards: a load that fails must not leave part of the block in the
  // object.
  values.population = 12.0f;
  // The 10 bytes are added back because the block's start is counted from the end of the uncut
  // record.
  const size_t blockAt = bytes.size() + 10 - CityValues::kBlockSize;
  in.Seek(static_cast<int32_t>(blockAt), 0);
  EXPECT_EQ(values.Load(in, ScenarioAt(91)), kStoredTruncated);
  EXPECT_FLOAT_EQ(values.population, 12.0f);
  bool ok = true;
  // The same bytes read as a whole city fail as well, so the block's error is passed on.
  LoadOf<cCityInstance>(bytes, 91, &ok);
  EXPECT_FALSE(ok);
}

TEST_F(CityTest, ANeutralCityGainsFifteenGoldAndTwentyFiveFoodAMinute) {
  cCityInstance* city = Table()->CreateCity(kCity, 8, 1);
  ASSERT_TRUE(city);
  // Emptied, so that the amounts below are the gain alone.
  city->m_stock = cResourceAmounts();
  city->ApplyUpkeep(5000);  // the first call only marks the time
  EXPECT_FLOAT_EQ(city->m_stock.m_amount[cResourceAmounts::GOLD], 0.0f);
  // 60000 ms after the first call, exactly one minute's yield.
  city->ApplyUpkeep(65000);
  EXPECT_FLOAT_EQ(city->m_stock.m_amount[cResourceAmounts::GOLD], 15.0f);
  EXPECT_FLOAT_EQ(city->m_stock.m_amount[cResourceAmounts::FOOD], 25.0f);
  // Another 30000 ms adds half of 15, which makes 22.5, so the gain follows the elapsed time and
  // does not wait for whole minutes.
  city->ApplyUpkeep(95000);
  EXPECT_FLOAT_EQ(city->m_stock.m_amount[cResourceAmounts::GOLD], 22.5f);
  EXPECT_EQ(city->m_incomePerMinute[cResourceAmounts::GOLD], 0);

  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  // A further minute passes with the editor as run mode and adds nothing.
  city->ApplyUpkeep(155000);
  EXPECT_FLOAT_EQ(city->m_stock.m_amount[cResourceAmounts::GOLD], 22.5f) << "nothing outside a game";
}

TEST_F(CityTest, AmbassadorFiguresFollowTheAttitude) {
  cCityInstance* city = Table()->CreateCity(kCity, 8, 1);
  ASSERT_TRUE(city);
  // From 5 up the figure is 0, and from 1 to 4 it is 10. At 0 and below it is 20 plus 10 for each
  // point under zero, so -7 gives 90.
  const int32_t attitudes[8] = {5, 4, 1, 0, -1, -7, -8, 3};
  const int32_t expected[8] = {0, 10, 10, 20, 30, 90, 100, 10};
  for (int s = 0; s < 8; ++s) city->m_disposition[s] = attitudes[s];
  city->UpdateAmbassadorCosts();
  for (int s = 0; s < 8; ++s) EXPECT_EQ(city->m_city.ambassadorCost[s], expected[s]) << s;
  EXPECT_EQ(city->m_city.ambassadorCost[7] / 2, 5) << "the price shown for attitude 3";
}

TEST_F(CityTest, AttitudesFavourTheCitysCivilisationAndShunDemons) {
  cCityInstance* city = Table()->CreateCity(kCity, 8, 1);
  ASSERT_TRUE(city);
  const int16_t civ = dynamic_cast<const cCity*>(city->m_type)->m_own.civ;
  ASSERT_NO_FATAL_FAILURE(CreateSides(3));
  // One side of the city's own civilisation, one of another and one demon, in the order of the
  // expected ranges.
  MakeSide(0, cSide::kMortal)->m_civilisation = civ;
  MakeSide(1, cSide::kMortal)->m_civilisation = static_cast<int16_t>(civ + 1);
  MakeSide(2, cSide::kDemon);
  // The lowest and highest attitude rolled for each side. A foreign civilisation shifts the range
  // down by 3, and demons get -20 without any spread.
  const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 7}, {-3, 4}, {-20, -20}};
  EXPECT_EQ(RolledAttitudeRanges(city), expected);
}

TEST_F(CityTest, ACityModificationChangesItsOwnValuesOnceAndComesOffAgain) {
  cCityInstance* city = Table()->CreateCity(kCity, 8, 1);
  ASSERT_TRUE(city);
  // A modification in force for this one object. The city is handed the record and is expected to
  // hold it no more than once.
  LiveModification* record =
      cModificationManager::GetInstance()->AddLiveModification(0, MOD_CITYVILLAGE, city->m_id, MOD_TARGET_OBJECT, 1);
  ASSERT_NE(record, nullptr);
  // A copy taken before anything is applied, which the later figures are worked out from.
  const CityValues before = city->m_city;
  const float gold = before.goldRate[CityValues::BASE];
  EXPECT_TRUE(city->AddModification(record));
  EXPECT_FALSE(city->AddModification(record)) << "held once";
  EXPECT_EQ(city->m_cityModCount, 1);
  EXPECT_EQ(city->m_city.maxPopulation[CityValues::MODIFIED], before.maxPopulation[CityValues::BASE] + 5);
  // The factor is applied before the addition: a rate of 3 would become 7, not 8.
  EXPECT_FLOAT_EQ(city->m_city.goldRate[CityValues::MODIFIED], 2 * gold + 1);
  EXPECT_FLOAT_EQ(city->m_city.goldRate[CityValues::FINAL], gold) << "final values follow at the next update";
  EXPECT_FLOAT_EQ(city->m_city.foodRate[CityValues::MODIFIED], before.foodRate[CityValues::MODIFIED]);

  city->RecomputeValues();
  EXPECT_FLOAT_EQ(city->m_city.goldRate[CityValues::FINAL], 2 * gold + 1);
  // Asks for the values to be built again from the base. Applying the record to values already
  // modified would double the gold a second time.
  city->m_rebuildCityValues = 1;
  city->RecomputeValues();
  EXPECT_FLOAT_EQ(city->m_city.goldRate[CityValues::FINAL], 2 * gold + 1) << "a rebuild applies the list again";
  EXPECT_EQ(city->m_city.maxPopulation[CityValues::FINAL], before.maxPopulation[CityValues::BASE] + 5);

  city->RemoveModification(record);
  // Taking it off twice must not lower the count below 0 or subtract its effect again.
  city->RemoveModification(record);
  city->RecomputeValues();
  EXPECT_EQ(city->m_cityModCount, 0);
  EXPECT_FLOAT_EQ(city->m_city.goldRate[CityValues::FINAL], gold);
  EXPECT_EQ(city->m_city.maxPopulation[CityValues::FINAL], before.maxPopulation[CityValues::BASE]);
}

TEST_F(CityTest, ASideChangeRedressesTheCityAndItsGrowthFollowsTheOwner) {
  MakeSides();
  cCityInstance* city = Table()->CreateCity(kCity, 1, 1);
  ASSERT_TRUE(city);
  EXPECT_EQ(city->m_city.demonHeld, 0);
  EXPECT_EQ(city->m_flashOn, 0);
  cGameSide* owner = cGameScenarioData::GetInstance()->GetGameSide(1);
  // Some food in the owner's stock, as the growth under a mortal owner is multiplied by the side's
  // food factor.
  owner->m_resources.m_amount[cResourceAmounts::FOOD] = 10.0f;
  EXPECT_FLOAT_EQ(city->GetPopulationGrowth(), city->m_city.growth[CityValues::FINAL] * owner->GetFoodFactor());

  // A made-up due time, so that its clearing by the change of side can be seen.
  city->m_nextAttachedLoss = 12345;
  city->ChangeSide(3, 1, 0);
  EXPECT_EQ(city->m_city.demonHeld, 1);
  EXPECT_EQ(city->m_flashOn, 1) << "a demon-held city flashes red";
  EXPECT_EQ(city->m_flashColour[0], 240);
  EXPECT_EQ(city->m_nextAttachedLoss, -1);
  // Under a demon owner the city shrinks by its decline rate, whatever its growth rate is.
  EXPECT_FLOAT_EQ(city->GetPopulationGrowth(), -city->m_city.decline[CityValues::FINAL]);

  city->ChangeSide(2, 3, 0);
  EXPECT_EQ(city->m_city.demonHeld, 0);
  EXPECT_EQ(city->m_flashOn, 0);
}

TEST_F(CityTest, AMortalOwnerSchedulesGoldAndAnEmptyDemonCityLosesItsAttachmentsOneByOne) {
  MakeSides();
  cCityInstance* city = Table()->CreateCity(kCity, 1, 1);
  ASSERT_TRUE(city);
  city->ClearModifications();  // a town whose type yields nothing
  city->ApplyUpkeep(1000);
  EXPECT_EQ(city->m_kindTimers[cCityInstance::kGoldDelivery], -1) << "no gold income, no delivery";
  EXPECT_EQ(city->m_incomePerMinute[cResourceAmounts::FOOD], 0);

  city->m_values = cBuildingValueTriples::FromBase(5, 1.0f, 1.0f);
  std::vector<cBuildingInstance*> sites;
  for (int i = 0; i < 3; ++i) {
    sites.push_back(Table()->CreateSite(kSite, 3, 1));
    ASSERT_TRUE(sites.back());
    // The order matters: attached buildings are lost from the end of the list, so sites[2] goes
    // first.
    city->AttachBuilding(sites.back()->m_id);
  }
  city->ChangeSide(3, 1, 0);
  city->m_city.population = 0.0f;
  // A delivery time planted here to show when upkeep clears it. Side 3 is not the local player's
  // yet.
  city->m_kindTimers[1] = 500;
  city->ApplyUpkeep(10000);
  EXPECT_EQ(city->m_nextAttachedLoss, 30000) << "the loss is due 20 s after it is first seen";
  EXPECT_EQ(city->m_kindTimers[1], 500) << "deliveries are only cleared for the local player's city";
  // At exactly 30000 nothing falls; the time has to be past the due time, as it is 1 ms later.
  city->ApplyUpkeep(30000);
  EXPECT_EQ(sites[2]->m_alive, 1);
  city->ApplyUpkeep(30001);
  EXPECT_EQ(sites[2]->m_alive, 0) << "the last attached building goes first";
  EXPECT_EQ(sites[2]->m_destroyOnDeath, 1);
  EXPECT_EQ(sites[1]->m_alive, 1);
  // The next countdown starts with the first upkeep after the loss, so it is due at 30002 + 20000
  // = 50002.
  city->ApplyUpkeep(30002);
  EXPECT_EQ(city->m_nextAttachedLoss, 50002);
  city->ApplyUpkeep(50003);
  EXPECT_EQ(sites[1]->m_alive, 0) << "a falling building is not lost twice";
  EXPECT_EQ(sites[0]->m_alive, 1);

  // People in the city again cancel the pending loss.
  city->m_city.population = 4.0f;
  city->ApplyUpkeep(50004);
  EXPECT_EQ(city->m_nextAttachedLoss, -1) << "not while people live there";
  // The city now belongs to the side played here, so the next upkeep clears its delivery timers.
  cGameMode::SetLocalSide(3);
  city->ApplyUpkeep(90000);
  EXPECT_EQ(city->m_kindTimers[1], -1);
}

TEST_F(CityTest, PopulationMovesFollowTheCitysOwnFigure) {
  MakeSides();
  cCityInstance* city = Table()->CreateCity(kCity, 1, 1);
  ASSERT_TRUE(city);
  // Far above what the city can hold, so the update has to cut it down to the maximum.
  city->m_city.population = 1000000.0f;
  cGameSide* owner = cGameScenarioData::GetInstance()->GetGameSide(1);
  owner->m_population = 2000000.0f;
  city->UpdatePopulation(0);
  const float max = city->m_city.maxPopulation[CityValues::FINAL];
  EXPECT_FLOAT_EQ(city->m_city.population, max);
  EXPECT_FLOAT_EQ(city->m_initialPopulation, max) << "a capture moves what the city holds now";
  // The city loses 1000000 - max, and the side's 2000000 falls by the same amount, which leaves
  // 1000000 + max.
  EXPECT_FLOAT_EQ(owner->m_population, 1000000.0f + max) << "the side counts what the city lost";
}

TEST_F(CityTest, TheTooltipLineShowsTheAmbassadorPriceOrThePopulation) {
  MakeSides();
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  cGameMode::SetLocalSide(0);
  cCityInstance* neutral = Table()->CreateCity(kCity, 8, 1);
  cCityInstance* demonOwned = Table()->CreateCity(kCity, 3, 1);
  cCityInstance* mortalOwned = Table()->CreateCity(kCity, 2, 1);
  ASSERT_TRUE(neutral && demonOwned && mortalOwned);
  // The fraction is dropped and not rounded, so 17 is shown and not 18.
  neutral->m_city.population = 17.6f;
  // The text holds a bare percent sign. Used directly as a printf format, it would start a
  // conversion of its own and spoil the line.
  cTextLibrary::GetInstance()->SetText("[POPULATIONN]", "People: %d (100%)");
  const std::string population = neutral->CityLine();
  EXPECT_NE(population.find("17"), std::string::npos) << "without an ambassador: the population, " << population;
  EXPECT_EQ(population, "People: 17 (100%)") << "the text is no format of its own";

  const int16_t ambassador = cActiveObjectManager::GetInstance()->GetTypeId("ambassador");
  ASSERT_GE(ambassador, 0);
  // From here on the local side has an ambassador, and the line shows a price in place of the
  // population.
  ASSERT_TRUE(Table()->CreateArmy(ambassador, 0));
  // An odd cost, to show that halving drops the remainder: 11 / 2 gives 5.
  neutral->m_city.ambassadorCost[0] = 11;
  // The price that owner 2 asks of side 0, the index being the side that pays.
  scenario->GetGameSide(2)->m_ambassadorCost[0] = 40;
  const struct {
    cCityInstance* city;
    int16_t localRace;
    const char* line;
  } cases[] = {
      {neutral, cSide::kMortal, " : 5 "},       // half the neutral price
      {mortalOwned, cSide::kMortal, " : 40 "},  // the owner's price for us
      {mortalOwned, cSide::kDemon, " : 0 "},    // demons pay nothing
      {demonOwned, cSide::kMortal, ""},         // a demon city takes no ambassador
  };
  for (const auto& c : cases) {
    // The same city gives a different line depending on the race of the side played here, so it is
    // set again for each row.
    scenario->GetGameSide(0)->m_race = c.localRace;
    const std::string line = c.city->CityLine();
    // An empty text is found in any string, so the empty case needs an exact comparison.
    if (*c.line)
      EXPECT_NE(line.find(c.line), std::string::npos) << line;
    else
      EXPECT_EQ(line, "");
  }
  char name[64], line[64];
  scenario->GetGameSide(0)->m_race = cSide::kMortal;
  neutral->GetDisplayName(name, sizeof name, line, sizeof line);
  EXPECT_EQ(std::string(line), neutral->CityLine());
  // Room for three characters and the terminating zero.
  char tiny[4];
  neutral->GetDisplayName(name, sizeof name, tiny, sizeof tiny);
  EXPECT_EQ(std::string(tiny).size(), 3u) << "cut to fit";
}

}  // namespace QM_FILE_LOCAL

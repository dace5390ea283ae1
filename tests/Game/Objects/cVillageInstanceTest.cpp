// The village and the mercenary camp: ambassador prices from attitudes and the half price a
// neutral village shows, the demon owner's yield, city-and-village modifications held once and
// undone exactly, and the stored block in today's and older forms, damaged blocks refused.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "tests/Game/StoredRoundTrip.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/GameData/cVillage.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameSide.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

const int16_t kVillage = 2030, kCamp = 2035, kAmbassador = 611;  // the demo data's ambassador

// The one city-and-village modification the tests apply, added to the demo data. It mixes
// additions with a multiplication, and 0.3 and 0.1 have no exact binary form, so undoing them by
// reverse arithmetic could leave rounding errors.
const char* const kExtra =
    R"(<Mod type="cityvillage" maxpopulation_add="5" goldfraction_multiply="1.5" incomeblood_add="0.3" regeneration_add="0.1"/>)";

// Villages and camps are made from the demo data's types, and the tests then write straight into
// m_village, whose triples hold a base value at index 0 and the CURRENT and FINAL values derived
// from it.
class VillageTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemoWith(kExtra);
  }
  void TearDown() override { ObjectsFixture::TearDown(); }
  // Gives the fields of a block recognisable values, so that a load which swaps neighbours or
  // loses a triple is caught. At one index the triples differ from each other, and the side
  // figures start at 30 and 60, so side 3 has a price of 33 and a value of 63. The fractions are
  // exact in binary and survive storing unchanged.
  static void Fingerprint(VillageValues& v) {
    for (int i = 0; i < 3; ++i) {
      v.maxPopulation[i] = static_cast<int16_t>(40 + i);
      v.goldFraction[i] = 1.5f + i;
      v.foodFraction[i] = 2.5f + i;
      v.regeneration[i] = 3.5f + i;
      v.demonDegen[i] = 4.5f + i;
      v.soulsIncome[i] = 5.5f + i;
      v.bloodIncome[i] = 6.5f + i;
    }
    v.demonOwned = 1;
    v.population = 17.25f;
    for (int s = 0; s < 8; ++s) {
      v.ambassadorCost[s] = 30 + s;
      v.sideValue[s] = 60 + s;
    }
  }
};

TEST_F(VillageTest, TakesItsValuesFromTheTypeAndCountsAsAVillage) {
  cVillageInstance* village = Table()->CreateVillage(kVillage, 8, 1);
  ASSERT_TRUE(village);
  // The expected numbers are read from the type itself, so the test holds when the demo data
  // changes. A new village starts with the three slots of each triple equal.
  const cVillageValues& own = dynamic_cast<const cVillage*>(village->m_type)->m_own;
  EXPECT_EQ(village->m_kind, BK_VILLAGE);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(village->m_village.maxPopulation[i], own.max);
    EXPECT_FLOAT_EQ(village->m_village.goldFraction[i], own.mortalGold);
    EXPECT_FLOAT_EQ(village->m_village.soulsIncome[i], own.demonSouls);
    EXPECT_FLOAT_EQ(village->m_village.bloodIncome[i], own.demonBlood);
  }
  EXPECT_FLOAT_EQ(village->m_village.population, own.start);
  EXPECT_FALSE(village->IsCampType());
  cVillageInstance* camp = Table()->CreateVillage(kCamp, 8, 1);
  ASSERT_TRUE(camp);
  EXPECT_TRUE(camp->IsCampType());
  ASSERT_TRUE(camp->m_campRecord);
  EXPECT_EQ(camp->m_campRecord->id, -1);
  // Attaching the actors again, as after a load, keeps the record's state.
  camp->m_campRecord->countdown[3] = 4000;
  camp->AttachActors();
  ASSERT_TRUE(camp->m_campRecord);
  EXPECT_EQ(camp->m_campRecord->countdown[3], 4000);
}

TEST_F(VillageTest, AmbassadorPricesFollowTheAttitudeAndANeutralVillageShowsHalf) {
  // From attitude 5 upward the ambassador is free and from 1 to 4 he costs 10. At 0 the price is
  // 20 and each step below adds 10, so -3 gives 20 + 30 = 50. At -8 it reaches 100 and stays
  // there, as -30 shows.
  const struct {
    int32_t attitude, cost;
  } table[] = {{9, 0}, {5, 0}, {4, 10}, {1, 10}, {0, 20}, {-1, 30}, {-3, 50}, {-7, 90}, {-8, 100}, {-30, 100}};
  for (const auto& c : table) EXPECT_EQ(cVillageInstance::AmbassadorCostFor(c.attitude), c.cost) << c.attitude;

  cVillageInstance* village = Table()->CreateVillage(kVillage, 8, 1);
  ASSERT_TRUE(village);
  MakeSide(0, cSide::kMortal);
  cGameMode::SetLocalSide(0);
  // The table above turns -3 into 50, the price the next update has to store for side 0.
  village->m_disposition[0] = -3;
  village->Update(100, 100);  // a neutral village prices itself each update
  EXPECT_EQ(village->m_village.ambassadorCost[0], 50);

  char name[128], tip[256];
  village->GetDisplayName(name, sizeof name, tip, sizeof tip);
  EXPECT_EQ(std::string(tip).find("[AMBASSADOR_COST]"), std::string::npos) << "no ambassador of the side on the map";
  EXPECT_NE(std::string(tip).find("[POPULATIONN]"), std::string::npos);

  cArmyInstance* ambassador = Army(500, 0);
  ASSERT_TRUE(ambassador);
  // The type id alone makes this army an ambassador; with one on the map the tip switches from the
  // population to the price.
  ambassador->m_typeId = kAmbassador;
  village->GetDisplayName(name, sizeof name, tip, sizeof tip);
  // Half of the stored 50. The halving belongs to the display, as ambassadorCost itself still held
  // the full price after the update.
  EXPECT_STREQ(tip, "[AMBASSADOR_COST] : 25 [GOLD]");
  MakeSide(0, cSide::kDemon);
  village->GetDisplayName(name, sizeof name, tip, sizeof tip);
  EXPECT_STREQ(tip, "[AMBASSADOR_COST] : 0 [BLOOD]") << "a demon side pays nothing";
}

TEST_F(VillageTest, ADemonOwnedVillageWithoutPeopleYieldsHalf) {
  cVillageInstance* village = Table()->CreateVillage(kVillage, 8, 1);
  ASSERT_TRUE(village);
  VillageValues& v = village->m_village;
  // Only the FINAL slots are set, so the getters must read those and not the base or current
  // values.
  v.soulsIncome[VillageValues::FINAL] = 3.0f;
  v.bloodIncome[VillageValues::FINAL] = 10.0f;
  v.demonDegen[VillageValues::FINAL] = 0.75f;
  v.population = 4.0f;
  EXPECT_FLOAT_EQ(village->GetSoulsIncome(), 0.0f) << "only a demon owner takes souls";
  EXPECT_FLOAT_EQ(village->GetBloodIncome(), 0.0f);
  v.demonOwned = 1;
  EXPECT_FLOAT_EQ(village->GetSoulsIncome(), 3.0f);
  EXPECT_FLOAT_EQ(village->GetBloodIncome(), 10.0f);
  // Under a demon owner the growth is the degeneration with its sign turned, so 0.75 makes the
  // population shrink.
  EXPECT_FLOAT_EQ(village->GetPopulationGrowth(), -0.75f);
  // With nobody left the yield is halved and not stopped: 3 souls become 1.5 and 10 blood become
  // 5.
  v.population = 0.0f;
  EXPECT_FLOAT_EQ(village->GetSoulsIncome(), 1.5f);
  EXPECT_FLOAT_EQ(village->GetBloodIncome(), 5.0f);
}

TEST_F(VillageTest, AModificationIsHeldOnceAndItsRemovalRestoresTheValuesExactly) {
  MakeSide(2, cSide::kMortal);
  cVillageInstance* village = Table()->CreateVillage(kVillage, 2, 1);
  ASSERT_TRUE(village);
  VillageValues& v = village->m_village;
  // Neither 0.3 nor 0.7 is exact in binary, so dividing by 1.5 or subtracting 0.1 again might miss
  // the starting value by a bit.
  for (int i = 0; i < 3; ++i) {
    v.goldFraction[i] = 0.3f;
    v.regeneration[i] = 0.7f;
  }
  // A copy, whereas v refers to the village's own values and changes with them.
  const VillageValues before = v;
  cModificationManager* mods = cModificationManager::GetInstance();
  LiveModification* record = mods->AddLiveModification(0, MOD_CITYVILLAGE, village->m_id, MOD_TARGET_OBJECT, 2);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(village->m_villageModCount, 1) << "the manager hands the record to its target";
  // Adding the record by hand a second time must fail, or the bonus of 5 people would be applied
  // twice and a single removal would leave one behind.
  EXPECT_FALSE(village->AddModification(record)) << "held once";
  EXPECT_EQ(village->m_villageModCount, 1);
  // The current values follow at once and are worked out from the base: 0.3 * 1.5 = 0.45 for gold.
  // The base slot is not touched, which is what makes an exact return possible.
  EXPECT_EQ(v.maxPopulation[VillageValues::CURRENT], before.maxPopulation[0] + 5);
  EXPECT_FLOAT_EQ(v.goldFraction[VillageValues::CURRENT], 0.45f);
  EXPECT_FLOAT_EQ(v.bloodIncome[VillageValues::CURRENT], before.bloodIncome[0] + 0.3f);
  EXPECT_EQ(v.maxPopulation[VillageValues::FINAL], before.maxPopulation[2]) << "final values wait for the refresh";
  village->RefreshValues();
  EXPECT_EQ(v.maxPopulation[VillageValues::FINAL], before.maxPopulation[0] + 5);

  mods->RemoveLiveModification(record);  // the manager takes it back from the village
  EXPECT_EQ(village->m_villageModCount, 0);
  // Needed before comparing, since the final values change only in a refresh and would still
  // include the modification.
  village->RefreshValues();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(v.maxPopulation[i], before.maxPopulation[i]);
    // Compared with EXPECT_EQ on purpose: EXPECT_FLOAT_EQ accepts a few units of rounding and
    // would let a small drift pass, which could grow with each modification gained and lost.
    EXPECT_EQ(v.goldFraction[i], before.goldFraction[i]) << "bit for bit";
    EXPECT_EQ(v.regeneration[i], before.regeneration[i]);
    EXPECT_EQ(v.bloodIncome[i], before.bloodIncome[i]);
  }
}

TEST_F(VillageTest, ANeutralVillageFillsItsOwnStoreAndAnOwnedOneClearsItsFigures) {
  cVillageInstance* village = Table()->CreateVillage(kVillage, 8, 1);
  cVillageInstance* camp = Table()->CreateVillage(kCamp, 8, 1);
  ASSERT_TRUE(village && camp);
  for (cVillageInstance* b : {village, camp}) {
    // Emptied first, so the amounts below are purely what upkeep added. From 1000 to 121000 is
    // 120000 ms, and the table gives the gain of those two minutes.
    b->m_stock = cResourceAmounts();
    b->ApplyUpkeep(1000);  // the first call only marks the time
    b->ApplyUpkeep(121000);
  }
  const struct {
    int resource;
    float village, camp;
  } table[] = {{cResourceAmounts::GOLD, 16, 100},       {cResourceAmounts::FOOD, 10, 100},
               {cResourceAmounts::REPUTATION, 10, 120}, {cResourceAmounts::STONE, 10, 140},
               {cResourceAmounts::BLOOD, 10, 140},      {cResourceAmounts::SOULS, 0, 0}};
  for (const auto& c : table) {
    EXPECT_FLOAT_EQ(village->m_stock.m_amount[c.resource], c.village) << c.resource;
    EXPECT_FLOAT_EQ(camp->m_stock.m_amount[c.resource], c.camp) << c.resource;
  }
  MakeSide(1, cSide::kMortal);
  cVillageInstance* owned = Table()->CreateVillage(kVillage, 1, 1);
  ASSERT_TRUE(owned);
  // A leftover figure that upkeep has to clear for an owned village, while still noting the time
  // of the call.
  owned->m_incomePerMinute[cResourceAmounts::GOLD] = 7;
  owned->ApplyUpkeep(5000);
  EXPECT_EQ(owned->m_incomePerMinute[cResourceAmounts::GOLD], 0);
  EXPECT_EQ(owned->m_lastIncomeTime, 5000);
}

TEST_F(VillageTest, ThePopulationTickClampsAndTellsTheOwner) {
  cGameSide* side = MakeSide(1, cSide::kMortal);
  ASSERT_TRUE(side);
  cVillageInstance* village = Table()->CreateVillage(kVillage, 1, 1);
  ASSERT_TRUE(village);
  side->m_population = 20.0f;
  // The population of 14 is over the limit of 10 and loses 4. The side's total drops by the same
  // 4, from 20 to 16, so the owner is told the change that really happened after clamping.
  village->m_village.maxPopulation[VillageValues::FINAL] = 10;
  village->m_village.population = 14.0f;
  village->TickPopulation();
  EXPECT_FLOAT_EQ(village->m_village.population, 10.0f);
  EXPECT_FLOAT_EQ(side->m_population, 16.0f);
}

TEST_F(VillageTest, TheBlockRoundTripsAndOlderFormsLoad) {
  cVillageInstance* village = Table()->CreateVillage(kVillage, 8, 1);
  ASSERT_TRUE(village);
  Fingerprint(village->m_village);
  std::unique_ptr<cVillageInstance> back = ReloadKeepingBlock(village, VillageValues::kBlockSize);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->m_village.sideValue[7], 67);

  // Runs once for each layout of the block with the version it was stored in. Up to version 10 the
  // food triple is absent and loads as zero. Before version 14 the side figures are absent and
  // take the defaults of 10 for the price and 50 for the value.
  ExpectEachBlockLayoutLoads(village->m_village, [](const VillageValues& v, int32_t version) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(v.foodFraction[i], version <= 10 ? 0.0f : 2.5f + i);
      EXPECT_FLOAT_EQ(v.regeneration[i], 3.5f + i) << "the values after the missing triple keep their place";
      EXPECT_FLOAT_EQ(v.bloodIncome[i], 6.5f + i);
    }
    EXPECT_FLOAT_EQ(v.population, 17.25f);
    EXPECT_EQ(v.demonOwned, 1);
    EXPECT_EQ(v.ambassadorCost[3], version >= 14 ? 33 : 10);
    EXPECT_EQ(v.sideValue[3], version >= 14 ? 63 : 50);
  });
}

TEST_F(VillageTest, ADamagedBlockIsRefusedAndChangesNothing) {
  cVillageInstance* village = Table()->CreateVillage(kVillage, 8, 1);
  ASSERT_TRUE(village);
  Fingerprint(village->m_village);
  cMemoryFile file;
  Empty(file);
  ASSERT_EQ(village->m_village.Save(file, ScenarioAt(91)), kStoredOk);
  const std::vector<unsigned char> good = Contents(file);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Writes a float over a good block at a byte offset. The block is packed: three 16-bit limits
  // take 6 bytes, then six float triples of 12 bytes each. This puts regeneration at 30, the demon
  // flag at 6 + 72 = 78 and the population at 79. That last offset is not aligned for a float,
  // hence the memcpy. A new or resized field shifts the later offsets.
  auto withFloat = [&](size_t at, float f) {
    std::vector<unsigned char> b = good;
    std::memcpy(&b[at], &f, 4);
    return b;
  };
  std::vector<unsigned char> badFlag = good;
  badFlag[78] = 7;
  const std::vector<NamedBytes> cases = {
      {"cut in the triples", std::vector<unsigned char>(good.begin(), good.begin() + 40)},
      {"cut in the side figures", std::vector<unsigned char>(good.begin(), good.end() - 1)},
      {"empty", {}},
      {"population not a number", withFloat(79, nan)},
      {"endless regeneration", withFloat(30, inf)},
      {"demon flag out of range", badFlag}};
  // The population of 3 would be lost if a refused load had cleared the target or written to it
  // before finding the damage.
  VillageValues start;
  start.population = 3.0f;
  ExpectEachRefusedUnchanged(start, cases, ScenarioAt(91));
  // The whole record cut short is refused as well.
  std::vector<unsigned char> record = SaveOf(village, 91);
  record.resize(record.size() - 5);
  // Starts as true, so the test passes only if the load itself reports the failure.
  bool ok = true;
  LoadOf<cVillageInstance>(record, 91, &ok);
  EXPECT_FALSE(ok);
}

TEST_F(VillageTest, TheCampAlwaysStoresTheWholeBlockAndKeepsNoVillageModifications) {
  std::unique_ptr<cMerCampInstance> camp(new cMerCampInstance());
  EXPECT_EQ(camp->m_kind, BK_MERCAMP);
  Fingerprint(camp->m_village);
  cMemoryFile block;
  Empty(block);
  ASSERT_EQ(camp->m_village.Save(block, ScenarioAt(91)), kStoredOk);
  const std::vector<unsigned char> whole = Contents(block);
  // At version 12 a village's block would lack the side figures, which makes it a good version to
  // show that a camp's does not.
  const std::vector<unsigned char> old = SaveOf(camp.get(), 12);
  // Keeps the next line from stepping back past the start of the record. The comparison relies on
  // the block being the last thing a camp stores.
  ASSERT_GE(old.size(), whole.size());
  EXPECT_EQ(std::vector<unsigned char>(old.end() - whole.size(), old.end()), whole)
      << "no shorter layout for a camp, whatever the version";
  LiveModification record;
  // The same kind of record that a village accepts, so the refusal comes from the building being a
  // camp.
  record.kind = MOD_CITYVILLAGE;
  EXPECT_FALSE(camp->AddModification(&record));
  EXPECT_EQ(camp->m_villageModCount, 0);
}

TEST_F(VillageTest, OnlyACampIsEnlistedAndNeverByADemonSide) {
  MakeSide(1, cSide::kMortal);
  MakeSide(2, cSide::kMortal);
  cVillageInstance* village = Table()->CreateVillage(kVillage, 8, 1);
  cVillageInstance* camp = Table()->CreateVillage(kCamp, 8, 1);
  ASSERT_TRUE(village && camp);
  EXPECT_FALSE(village->RequestEnlist(1));
  // A request only answers whether enlisting is possible. The camp stays neutral until
  // HandleEnlist runs, as the checks below still find it on side 8.
  EXPECT_TRUE(camp->RequestEnlist(1));

  village->HandleEnlist(1);
  EXPECT_EQ(village->m_side, 8) << "a village that is no camp";
  // Side 2 was made mortal and only its entry in the statistics is changed, so that is where
  // HandleEnlist looks for a demon side.
  cStatisticsManager::GetInstance()->m_sides[2].m_isDemon = 1;
  camp->HandleEnlist(2);
  EXPECT_EQ(camp->m_side, 8) << "a demon side is refused";
  // Put back so that the last refusal of side 2, further down, can be due only to the camp having
  // an owner by then.
  cStatisticsManager::GetInstance()->m_sides[2].m_isDemon = 0;
  camp->HandleEnlist(5);
  EXPECT_EQ(camp->m_side, 8) << "a side not in the game changes nothing";

  camp->HandleEnlist(1);
  EXPECT_EQ(camp->m_side, 1) << "a neutral camp is taken by the side";
  ASSERT_TRUE(camp->m_campRecord);
  // Being taken leaves the camp's record in place but with no capture mark or countdown for any of
  // the eight sides.
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(camp->m_campRecord->captured[s], 0);
    EXPECT_EQ(camp->m_campRecord->countdown[s], 0);
  }
  EXPECT_EQ(camp->m_campRecord->id, -1);
  camp->HandleEnlist(2);
  EXPECT_EQ(camp->m_side, 1) << "an owned camp is only answered";
}

}  // namespace QM_FILE_LOCAL

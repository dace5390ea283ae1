// The resource site: gold and food from the resource modifications on it for a mortal owner, the
// demon owner's fixed rate, and its stored block (none before version 9), damaged ones refused.
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "tests/Game/StoredRoundTrip.h"
#include "Game/GameData/cSite.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameSide.h"
#include "ResourceModFixture.h"

namespace QM_FILE_LOCAL {

const int16_t kFarm = 2050, kAltar = 2053;

// Both modification records come from the XML given to SetUpWithMods and stay in the fixture's
// m_records; the tests lend their addresses to a building instead of creating live modifications.
class SiteTest : public ResourceModFixture {
protected:
  void SetUp() override {
    SetUpWithMods(R"(<Mod type="resource" goldincome_add="4" foodincome_add="1"/>
                  <Mod type="resource" goldincome_add="2"/>)");
  }
  // Puts one record in each of the two lists, so an income that read a single list would give 4 or
  // 2 gold and not 6. Only the first record carries food, which keeps the food sum at 1.
  void HoldBoth(cBuildingInstance* b) {
    b->m_typeMods.push_back(&m_records[0]);
    b->m_statMods.push_back(&m_records[1]);
  }
  // Empties both lists whole, including records the building's type put there itself. The lists
  // hold bare addresses of the fixture's records, so a test that called HoldBoth calls this before
  // it ends.
  static void Release(cBuildingInstance* b) {
    b->m_typeMods.clear();
    b->m_statMods.clear();
  }
};

TEST_F(SiteTest, AMortalOwnerEarnsOneGoldEveryTenSecondsFromFourAndTwo) {
  MakeSide(1, cSide::kMortal);
  cSiteInstance* site = Table()->CreateSite(kFarm, 1, 1);
  ASSERT_TRUE(site);
  site->ClearModifications();  // without the demo farm's own yield: only the test's records count
  EXPECT_EQ(site->m_site.demonOwned, 0);
  EXPECT_FLOAT_EQ(site->GetGoldIncome(), 0.0f);
  site->ApplyUpkeep(3000);
  EXPECT_EQ(site->m_kindTimers[0], -1) << "no gold, no income time";
  HoldBoth(site);
  EXPECT_FLOAT_EQ(site->GetGoldIncome(), 6.0f) << "both lists summed";
  EXPECT_FLOAT_EQ(site->GetFoodIncome(), 1.0f);
  // Six gold a minute is one gold every 60000 / 6 = 10000 ms, so the first upkeep at 5000 sets the
  // timer to 15000.
  site->ApplyUpkeep(5000);
  EXPECT_EQ(site->m_kindTimers[0], 15000);
  EXPECT_EQ(site->m_incomePerMinute[cResourceAmounts::GOLD], 6);
  EXPECT_EQ(site->m_incomePerMinute[cResourceAmounts::FOOD], 1);
  // Were the timer set afresh on each call, it would now stand at 17000 and the gold would keep
  // moving out of reach.
  site->ApplyUpkeep(7000);
  EXPECT_EQ(site->m_kindTimers[0], 15000) << "a set time is kept";
  Release(site);
}

TEST_F(SiteTest, ADemonOwnerTakesItsFixedRateAndNothingFromTheModifications) {
  MakeSide(1, cSide::kMortal);
  MakeSide(3, cSide::kDemon);
  cSiteInstance* site = Table()->CreateSite(kAltar, 1, 1);
  ASSERT_TRUE(site);
  EXPECT_FLOAT_EQ(site->m_site.demonIncome, 5.0f) << "the type's demon rate";
  site->ChangeSide(3, 1, 0);
  // Held after the side change, so the zero gold and food below come from the demon owner and not
  // from empty lists.
  HoldBoth(site);
  EXPECT_EQ(site->m_site.demonOwned, 1);
  EXPECT_FLOAT_EQ(site->GetGoldIncome(), 0.0f);
  EXPECT_FLOAT_EQ(site->GetFoodIncome(), 0.0f);
  EXPECT_FLOAT_EQ(site->GetDemonIncome(), 5.0f);
  // Differs from the demon rate of 5, so the 9 expected as blood per minute shows that the figure
  // is taken from demonSecond.
  site->m_site.demonSecond = 9;
  // A gold timer left over from a mortal owner; upkeep under a demon owner has to put it back to
  // -1.
  site->m_kindTimers[0] = 1234;
  cGameMode::SetLocalSide(3);
  site->ApplyUpkeep(5000);
  EXPECT_EQ(site->m_incomePerMinute[cResourceAmounts::GOLD], 0);
  EXPECT_EQ(site->m_incomePerMinute[cResourceAmounts::BLOOD], 9);
  EXPECT_EQ(site->m_kindTimers[0], -1);
  site->ChangeSide(1, 3, 0);
  Release(site);  // the side change renews the type's records
  HoldBoth(site);
  EXPECT_FLOAT_EQ(site->GetDemonIncome(), 0.0f);
  EXPECT_FLOAT_EQ(site->GetGoldIncome(), 6.0f);
  Release(site);
}

TEST_F(SiteTest, TheBlockRoundTripsAndAnOldSiteKeepsItsTypesValues) {
  cSiteInstance* site = Table()->CreateSite(kAltar, 8, 1);
  ASSERT_TRUE(site);
  // Counting bytes from 1 to 8 make a lost or shifted byte visible, which zeros would hide.
  for (int i = 0; i < 8; ++i) site->m_site.typeHead[i] = site->m_site.typeMiddle[i] = static_cast<uint8_t>(i + 1);
  site->m_site.demonIncome = 12.5f;
  site->m_site.demonSecond = -4;
  site->m_site.demonOwned = 1;
  std::unique_ptr<cSiteInstance> back = ReloadKeepingBlock(site, SiteValues::kBlockSize);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->m_site.demonSecond, -4);

  // The two versions may differ by the block alone; a larger gap would mean that some other part
  // of the record also changed at version 9.
  EXPECT_EQ(SaveOf(site, 9).size() - SaveOf(site, 8).size(), size_t(SiteValues::kBlockSize));
  // A version-8 site stores no block of its own and takes its type's values.
  for (int32_t version : {8, 9}) {
    SCOPED_TRACE(version);
    bool ok = false;
    std::unique_ptr<cSiteInstance> loaded = LoadOf<cSiteInstance>(SaveOf(site, version), version, &ok);
    ASSERT_TRUE(ok);
    // 12.5 was set on the instance and 5 is the altar type's own rate, so the number tells which
    // source the load used.
    EXPECT_FLOAT_EQ(loaded->m_site.demonIncome, version == 8 ? 5.0f : 12.5f);
  }
  EXPECT_TRUE(FieldsRoundTrip(site->m_site, SiteValues(), ScenarioAt(91)));
}

TEST_F(SiteTest, ADamagedBlockIsRefused) {
  SiteValues values;
  values.demonIncome = 2.0f;
  cMemoryFile out;
  Empty(out);
  ASSERT_EQ(values.Save(out, ScenarioAt(91)), kStoredOk);
  const std::vector<unsigned char> good = Contents(out);
  ASSERT_EQ(good.size(), size_t(SiteValues::kBlockSize));
  std::vector<unsigned char> nan = good, flag = good;
  const float bad = std::numeric_limits<float>::quiet_NaN();
  // The offsets follow the stored layout, with the demon rate at byte 8 and the demon flag at byte
  // 24. A change to the layout must move them too, or the cases damage the wrong field.
  std::memcpy(&nan[8], &bad, 4);
  flag[24] = 2;
  const std::vector<NamedBytes> cases = {{"cut short", std::vector<unsigned char>(good.begin(), good.end() - 1)},
                                         {"empty", {}},
                                         {"demon rate not a number", nan},
                                         {"demon flag out of range", flag}};
  // The 77 marks the target, so a refused load that had already reset or partly filled it would be
  // noticed.
  SiteValues start;
  start.demonSecond = 77;
  ExpectEachRefusedUnchanged(start, cases, ScenarioAt(91));
}

}  // namespace QM_FILE_LOCAL

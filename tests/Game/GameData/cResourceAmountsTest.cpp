/*
 * A cResourceAmounts holds six amounts and an owner, and these tests check its arithmetic together
 * with what it reports to cStatisticsManager. Add, += and -= on a record owned by a side book
 * whole units as gained or spent, while unowned records and the other operations book nothing. The
 * owner also decides, through the race of its side in the scenario, which resources a cost asks
 * for and which preset applies. The last test runs a cResourceAccount, which adds income to such a
 * record as the game timer advances.
 */
#include "Game/GameData/cResourceAmounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/GameData/cResourceAccount.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "GameDataFixture.h"

namespace QM_FILE_LOCAL {

// Side 0 is mortal, side 1 a demon side with 3 armies; side 2 is not in the scenario.

class ResourceAmountsTest : public GameDataFixture {
protected:
  // Defaults come first, then the races and the removal of side 2 are laid over them. The
  // statistics are reset and their race flags refreshed only once the sides are final.
  void SetUp() override {
    GameDataFixture::SetUp();
    // The resources of a game's sides.
    cGameMode::SetRunMode(cGameMode::MODE_GAME);
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    scenario->SetDefaults();
    scenario->GetGameSide(0)->m_race = cSide::kMortal;
    scenario->GetGameSide(1)->m_race = cSide::kDemon;
    scenario->DeleteSide(2);
    cStatisticsManager::Reset();
    cStatisticsManager::RefreshRaceFlags();
    // The object table's counts of this tick.
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (int16_t side = 0; side < 9; ++side) table->m_populationCount[side] = side == 1 ? 3 : 0;
  }
  void TearDown() override {
    cGameMode::Reset();
    cStatisticsManager::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    cActiveObjectInstanceManager::DestroyInstance();
    GameDataFixture::TearDown();
  }
  // The whole units of a resource that the statistics counted as gained (kind 12) or spent (13).
  static int32_t Gained(int side, int resource) { return cStatisticsManager::GetStat(12, side, resource); }
  static int32_t Spent(int side, int resource) { return cStatisticsManager::GetStat(13, side, resource); }
  // Only whole units are visible here, so a carried fraction would not make this false.
  static bool NothingBooked() {
    for (int side = 0; side < 8; ++side)
      for (int r = 0; r < 6; ++r)
        if (Gained(side, r) != 0 || Spent(side, r) != 0) return false;
    return true;
  }
  // The owner is written straight into a copy, so the opening amounts are not booked as a gain and
  // the record passed in stays unowned.
  static cResourceAmounts Owned(int16_t owner, cResourceAmounts amounts = cResourceAmounts()) {
    amounts.m_owner = owner;
    return amounts;
  }
};

TEST_F(ResourceAmountsTest, AnOwnedRecordBooksGainsAndLossesInWholeUnitsCarryingTheFractions) {
  cResourceAmounts stock = Owned(0);
  stock.Add(cResourceAmounts::GOLD, 2.5f);
  stock.Add(cResourceAmounts::GOLD, -0.25f);
  EXPECT_EQ(Gained(0, cResourceAmounts::GOLD), 2);  // the half waits for the next gain
  EXPECT_EQ(Spent(0, cResourceAmounts::GOLD), 0);
  // Gains and losses carry their fractions apart. The first gain left 0.5, and 0.5 + 0.5 completes
  // the third unit. Had the loss of 0.25 been set against it, only 0.75 would be there and the
  // count would stay at 2.
  stock.Add(cResourceAmounts::GOLD, 0.5f);
  EXPECT_EQ(Gained(0, cResourceAmounts::GOLD), 3);
  EXPECT_FLOAT_EQ(stock.m_amount[cResourceAmounts::GOLD], 2.75f);

  // += and -= book each resource that changed, and only those.
  stock += cResourceAmounts(1, 0, 0, 0, 0, 3);
  stock -= cResourceAmounts(0, 0, 0, 0, 0, 1.5f);
  EXPECT_EQ(Gained(0, cResourceAmounts::FOOD), 1);
  EXPECT_EQ(Gained(0, cResourceAmounts::STONE), 3);
  // Of the 1.5 stone taken away, one whole unit is booked and the half is carried.
  EXPECT_EQ(Spent(0, cResourceAmounts::STONE), 1);
  EXPECT_EQ(Gained(0, cResourceAmounts::REPUTATION), 0);

  // A neutral record still offers its changes; the statistics keep no neutral side.
  cResourceAmounts neutral = Owned(cResourceAmounts::NEUTRAL);
  neutral.Add(cResourceAmounts::STONE, 1);
  EXPECT_EQ(Gained(0, cResourceAmounts::STONE), 3);
  EXPECT_EQ(Gained(1, cResourceAmounts::STONE), 0);
}

TEST_F(ResourceAmountsTest, UnownedRecordsNewRecordsAndOddChangesBookNothing) {
  cResourceAmounts unowned;
  unowned.Add(cResourceAmounts::FOOD, 10);
  cResourceAmounts a = Owned(0, cResourceAmounts(1, 2, 3, 4, 5, 6));
  const cResourceAmounts b = Owned(0, cResourceAmounts(1, 1, 1, 1, 1, 1));
  // Both operands belong to side 0, yet the results of + and * are unowned. Changing a result
  // later therefore books nothing.
  const cResourceAmounts sum = a + b;
  const cResourceAmounts scaled = a * 2;
  // Halving gives 0.5 to 3, the clamp brings all but the first amount to 1, and the cap of zeros
  // leaves nothing. None of these steps books, though the record is owned.
  a *= 0.5f;
  a.Clamp(0, 1);
  a.CapAt(cResourceAmounts());
  a.Add(cResourceAmounts::GOLD, 0);
  a.Add(6, 100);  // no such resource
  a.Add(-1, 100);
  EXPECT_TRUE(NothingBooked());
  EXPECT_EQ(sum.m_owner, cResourceAmounts::NO_OWNER);
  EXPECT_EQ(scaled.m_owner, cResourceAmounts::NO_OWNER);
  EXPECT_TRUE(sum == cResourceAmounts(2, 3, 4, 5, 6, 7));
  // This also shows that the two calls with a resource outside 0 to 5 wrote to none of the
  // amounts.
  EXPECT_TRUE(a == cResourceAmounts());
}

TEST_F(ResourceAmountsTest, AHugeChangeBooksTheMostTheStatisticsHoldRatherThanAWrappedAmount) {
  cResourceAmounts stock = Owned(2);
  stock.Add(cResourceAmounts::BLOOD, 100000);
  // The booked amount stops at the 16-bit maximum. Wrapped to 16 bits, 100000 would come out as
  // -31072. The stock itself keeps the full value.
  EXPECT_EQ(Gained(2, cResourceAmounts::BLOOD), 32767);
  EXPECT_FLOAT_EQ(stock.m_amount[cResourceAmounts::BLOOD], 100000);
}

TEST_F(ResourceAmountsTest, AffordabilityFollowsThePayersRace) {
  // The shortfall is the index of the resource that is lacking, in the order food, gold,
  // reputation, blood, souls, stone, or -1 for none.
  struct Case {
    const char* what;
    int16_t owner;
    cResourceAmounts stock;
    cResourceAmounts cost;
    bool affordable;
    int shortfall;
  };
  // A mortal is asked for the first three amounts only, so a cost of blood, souls and stone is
  // free to it. Without a race every amount but souls counts.
  const Case cases[] = {
      {"demon: blood short", 1, {0, 0, 0, 5, 0, 0}, {0, 0, 0, 6, 0, 0}, false, 3},
      {"mortal: a cost of blood alone", 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 50, 10, 50}, true, -1},
      {"mortal: gold short", 0, {10, 10, 10, 0, 0, 0}, {10, 11, 10, 0, 0, 0}, false, 1},
      {"mortal: all zero", 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, true, -1},
      {"unowned: souls are never asked", -1, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 9, 0}, true, -1},
      {"unowned: stone short", -1, {1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 0, 1}, false, 5},
      {"unowned: a zero cost with a debt falls short only for the shortfall",
       -1,
       {0, -1, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0},
       true,
       1},
      {"neutral pays as unowned", 8, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const cResourceAmounts payer = Owned(c.owner, c.stock);
    EXPECT_EQ(payer.CanAfford(c.cost), c.affordable);
    // The two answers are checked apart because they can differ. Gold of -1 against a cost of 0 is
    // affordable, yet it is reported as short.
    EXPECT_EQ(payer.GetShortfall(c.cost), c.shortfall);
  }
}

TEST_F(ResourceAmountsTest, PresetsGiveTheStartingAmountsOfTheOwnersRace) {
  struct Case {
    int16_t owner;
    int preset;
    cResourceAmounts expected;
  };
  // Without a race, all six amounts get one value: 20 for presets 0 and 2, 80 for 1 and 3.
  const Case cases[] = {
      {-1, 2, {20, 20, 20, 20, 20, 20}}, {-1, 3, {80, 80, 80, 80, 80, 80}},
      {8, 1, {80, 80, 80, 80, 80, 80}},  {2, 0, {20, 20, 20, 20, 20, 20}},  // not in the scenario
      {0, 2, {600, 900, 150, 0, 0, 0}},  {1, 0, {0, 0, 50, 300, 0, 200}},
      {1, 3, {0, 0, 100, 600, 0, 400}},  {0, 4, {7, 7, 7, 7, 7, 7}},  // no such preset: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "owner " << c.owner << " preset " << c.preset);
    // No preset yields 7, so an amount that was left untouched stands out.
    cResourceAmounts amounts = Owned(c.owner, {7, 7, 7, 7, 7, 7});
    amounts.SetPreset(c.preset);
    EXPECT_TRUE(amounts == c.expected);
    EXPECT_EQ(amounts.m_owner, c.owner);
  }
  // Starting amounts are not income, even for an owned record.
  EXPECT_TRUE(NothingBooked());
}

TEST_F(ResourceAmountsTest, ComparisonsLookAtTheSixAmountsOnly) {
  const cResourceAmounts low(1, 1, 1, 1, 1, 1), high(2, 2, 2, 2, 2, 2), mixed(0, 2, 2, 2, 2, 2);
  EXPECT_TRUE(low < high);
  EXPECT_FALSE(mixed < high);  // one equal amount
  EXPECT_TRUE(low <= low);
  EXPECT_TRUE(low <= high);
  EXPECT_FALSE(mixed <= high);  // neither all less nor all equal
  // Here > is true although food is 0 against 2 and the other five amounts are equal. It answers
  // as the opposite of <= and must not be read as "more of everything".
  EXPECT_TRUE(mixed > high);
  EXPECT_TRUE(high >= mixed);
  // Food of 0 is below 2, and one smaller amount is enough to make >= false.
  EXPECT_FALSE(mixed >= high);
  EXPECT_TRUE(Owned(3, low) == low);
}

TEST_F(ResourceAmountsTest, TheRaceConstructorFillsItsRacesThreeResources) {
  EXPECT_TRUE(cResourceAmounts(0, 1, 2, 3) == cResourceAmounts(1, 2, 3, 0, 0, 0));
  EXPECT_TRUE(cResourceAmounts(1, 1, 2, 3) == cResourceAmounts(0, 0, 0, 1, 2, 3));
  // A race other than 0 or 1 leaves all six amounts at 0.
  EXPECT_TRUE(cResourceAmounts(5, 1, 2, 3) == cResourceAmounts());
}

TEST_F(ResourceAmountsTest, AnAccountAddsItsIncomeAtMostEveryFiveSecondsClampedAndCapped) {
  cGameTimer* timer = cGameTimer::GetInstance();
  // The arguments are the stock, the income per minute and the cap. The timer counts milliseconds,
  // so the first update covers 10 s, a sixth of a minute.
  cResourceAccount account(Owned(0, {10, 0, 0, 0, 0, 0}), cResourceAmounts(60, 6000, -60, 0, 0, 0), 100);
  timer->m_total = 10000;
  account.Update();  // 10 s: food +10, gold +50 (of 1000), reputation not below 0
  timer->m_total = 14000;
  account.Update();  // 4 s later: nothing
  EXPECT_TRUE(account.m_stock == cResourceAmounts(20, 50, 0, 0, 0, 0));
  // The update that came too early leaves the time alone, so its 4 s count towards the next one.
  EXPECT_EQ(account.m_lastUpdate, 10000);
  EXPECT_EQ(Gained(0, cResourceAmounts::FOOD), 10);
  // What is booked is the 50 really added, not the 1000 earned.
  EXPECT_EQ(Gained(0, cResourceAmounts::GOLD), 50);
  timer->m_total = 600000;
  account.Update();
  // 590 s have passed since 10000, which would be 590 food, but one update again adds no more than
  // 50: 20 + 50 = 70.
  EXPECT_TRUE(account.m_stock == cResourceAmounts(70, 100, 0, 0, 0, 0));  // capped at 100
  // TearDown does not destroy the timer, so its advanced time would otherwise reach the next test.
  cGameTimer::DestroyInstance();
}

}  // namespace QM_FILE_LOCAL

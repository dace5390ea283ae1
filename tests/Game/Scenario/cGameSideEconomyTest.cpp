/*
 * Checks the economy of a single side: how modifications change its incomes, how payments reach
 * its stock, and how food and population behave. The fixture sets up a level and puts the side in
 * slot 2 of the shared scenario. Define registers a resource definition and returns its index, and
 * Live wraps that index in a record a side can hold. Tests usually set base rates, add records and
 * recompute, then read the current rates.
 */
#include <optional>
#include <gtest/gtest.h>

#include <memory>

#include "Game/Level/cLevel.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cModification.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/GameMode.h"

namespace QM_FILE_LOCAL {

class cGameSideEconomyTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The sides of a game, in a level.
    cGameMode::SetRunMode(cGameMode::MODE_GAME);
    level_.emplace();
    // A failure here is fatal to SetUp, so the test body does not run with a null side.
    ASSERT_TRUE(cGameScenarioData::GetInstance()->CreateSide(2));
    side = cGameScenarioData::GetInstance()->GetGameSide(2);
    // With the stock emptied, a test does not depend on what a new side starts with.
    side->m_resources.m_amount[cResourceAmounts::GOLD] = 0;
    side->m_resources.m_amount[cResourceAmounts::FOOD] = 0;
  }
  void TearDown() override {
    // The sides were made after the level and go before it. The side pointer belongs to the
    // scenario and must not be used after this.
    cGameScenarioData::DestroyInstance();
    level_.reset();
  }
  std::optional<cLevel> level_;
  // A resource definition with one value set by the caller; its index in the resource kind.
  static int16_t Define(void (*set)(cResourceModification&)) {
    auto def = std::make_unique<cResourceModification>();
    set(*def);
    cModificationManager* mods = cModificationManager::GetInstance();
    mods->AddDefinition(std::move(def));
    // A new definition goes to the end of its kind, so counting after the add gives its index
    // however many were there before.
    return static_cast<int16_t>(mods->GetDefinitionCount(MOD_RESOURCE) - 1);
  }
  // The index counts within one kind, so defIndex and kind have to match for the record to find
  // its definition.
  static std::shared_ptr<LiveModification> Live(int16_t defIndex, int32_t kind = MOD_RESOURCE) {
    auto live = std::make_shared<LiveModification>();
    live->defIndex = defIndex;
    live->kind = kind;
    return live;
  }
  cGameSide* side = nullptr;
};

TEST_F(cGameSideEconomyTest, ModifierEffectsAddUpRatherThanMultiply) {
  const int16_t half = Define([](cResourceModification& d) { d.goldIncome.multiply = 1.5f; });
  side->AddModification(Live(half));
  // A second record of the same definition counts again; it is not dropped as a duplicate.
  side->AddModification(Live(half));
  side->m_goldIncome.base = 10.0f;
  side->RecomputeIncomes();
  EXPECT_FLOAT_EQ(side->m_goldIncome.current, 20.0f) << "10 x (1 + 0.5 + 0.5), not 22.5";
}

TEST_F(cGameSideEconomyTest, SoulsIgnoreTheirKeysAndPerEventPairsGatherFromTheDefault) {
  const int16_t d = Define([](cResourceModification& m) {
    m.soulsIncome.add = 7.0f;
    m.soulsPerEvent.multiply = 3.0f;
    m.goldPerEvent.multiply = 1.25f;
    m.goldPerEvent.add = 2.0f;
    m.foodIncome.add = 4.0f;
  });
  side->m_soulsIncome.base = 6.0f;
  side->AddModification(Live(d));
  side->RecomputeIncomes();
  // Neither the base of 6 nor the added 7 reaches the current souls income, and the multiplier of
  // 3 below is ignored too.
  EXPECT_FLOAT_EQ(side->m_soulsIncome.current, 0.0f);
  EXPECT_FLOAT_EQ(side->m_soulsPerEvent.multiplier, 1.0f);
  EXPECT_FLOAT_EQ(side->m_goldPerEvent.multiplier, 1.25f);
  EXPECT_FLOAT_EQ(side->m_goldPerEvent.addend, 2.0f);
  EXPECT_FLOAT_EQ(side->m_foodIncome.current, 4.0f);
  // Recomputing starts again from the base, so a second pass does not pile up.
  side->RecomputeIncomes();
  // Gathering on top of the last result would give 1.25 + 0.25 = 1.5 here.
  EXPECT_FLOAT_EQ(side->m_goldPerEvent.multiplier, 1.25f);
}

TEST_F(cGameSideEconomyTest, OnlyResourceRecordsHeldByTheSideAreAddedOrTakenBack) {
  const int16_t d = Define([](cResourceModification& m) { m.goldIncome.add = 1.0f; });
  auto held = Live(d);
  side->AddModification(held);
  // A record of another kind is ignored, since its index would refer to a different set of
  // definitions.
  side->AddModification(Live(d, MOD_COST));
  EXPECT_EQ(side->m_sideModificationCount, 1);
  // Same definition and kind as the held record but another object: removal goes by the record's
  // address, not by its content.
  auto stranger = Live(d);
  side->RemoveModification(stranger.get());
  auto costLike = Live(d, MOD_COST);
  side->RemoveModification(costLike.get());
  EXPECT_EQ(side->m_sideModificationCount, 1);
  side->RemoveModification(held.get());
  EXPECT_EQ(side->m_sideModificationCount, 0);
}

// One payment to the side. The gold rate is per minute, and the starting gold replaces the stock,
// so rows do not build on each other.
struct PaymentCase {
  int aiLevel;
  bool computer;
  float goldRate;
  float startGold;
  double minutes;
  float expectedGold;
};

TEST_F(cGameSideEconomyTest, PaymentsTakeTheComputerBonusAndStayWithinTheStockLimits) {
  // The computer bonus multiplies the payment: 10 x 2 = 20 at level 4 and 10 x 1.3 = 13 at level
  // 2. The limits apply to the resulting stock: 9990 + 100 is cut to 9999, and 10 - 50 is raised
  // to 0.
  const PaymentCase cases[] = {
      {4, true, 10.0f, 0.0f, 1.0, 20.0f},         // the hardest computer player earns double
      {2, true, 10.0f, 0.0f, 1.0, 13.0f},         // a level between takes its own bonus
      {4, false, 10.0f, 0.0f, 1.0, 10.0f},        // a human side on any level gets no bonus
      {1, false, 100.0f, 9990.0f, 1.0, 9999.0f},  // cut at 9999, not 10000
      {1, false, -50.0f, 10.0f, 1.0, 0.0f},       // a loss never leaves a debt
  };
  for (const PaymentCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.aiLevel << " computer " << c.computer << " rate " << c.goldRate);
    side->m_aiLevel = c.aiLevel;
    side->m_resources.m_amount[cResourceAmounts::GOLD] = c.startGold;
    side->m_goldIncome.base = c.goldRate;
    side->ApplyIncomes(c.minutes, c.computer);
    EXPECT_FLOAT_EQ(side->m_resources.m_amount[cResourceAmounts::GOLD], c.expectedGold);
    // The bonus goes into the payment only, so the current rate stays at the plain value. Only the
    // base was set above, so ApplyIncomes must work out the current rate itself.
    EXPECT_FLOAT_EQ(side->m_goldIncome.current, c.goldRate);
  }
  side->ResetIncomes();
  EXPECT_FLOAT_EQ(side->m_goldIncome.base, 0.0f);
}

TEST_F(cGameSideEconomyTest, FoodFactorStarvationAndPopulation) {
  // The factor follows 0.2 + 0.04 x food: 0.6 at 10, 1.0 at 20 and 0 at -5. At 40 that would be
  // 1.8, but it stops at 1.5.
  const struct {
    float food;
    float factor;
  } cases[] = {{0.0f, 0.2f}, {40.0f, 1.5f}, {20.0f, 1.0f}, {10.0f, 0.6f}, {-5.0f, 0.0f}};
  for (const auto& c : cases) {
    side->m_resources.m_amount[cResourceAmounts::FOOD] = c.food;
    EXPECT_NEAR(side->GetFoodFactor(), c.factor, 1e-5f) << "food " << c.food;
  }
  side->m_resources.m_amount[cResourceAmounts::FOOD] = 0.0f;
  // Starvation is judged by the current income, so the test sets it directly; a recompute would
  // overwrite it from the base.
  side->m_foodIncome.current = -1.0f;
  EXPECT_TRUE(side->IsStarving());
  side->m_race = cSide::kDemon;
  EXPECT_FALSE(side->IsStarving()) << "a demon side lives on blood";
  side->m_bloodIncome.current = -1.0f;
  EXPECT_TRUE(side->IsStarving());

  side->m_population = 3.0f;
  // 3 - 5 would be -2, but the population stops at zero.
  side->AddPopulation(-5.0f);
  EXPECT_FLOAT_EQ(side->m_population, 0.0f);
}

TEST_F(cGameSideEconomyTest, TheModificationManagerHandsRecordsToTheSidesEconomy) {
  const int16_t d = Define([](cResourceModification& m) { m.goldIncome.add = 3.0f; });
  auto record = Live(d);
  AddSideResourceModification(2, record);
  // The same record offered to an empty slot must neither fail nor be counted for side 2.
  AddSideResourceModification(5, record);  // no such side: nothing
  EXPECT_EQ(side->m_sideModificationCount, 1);
  side->RecomputeIncomes();
  EXPECT_FLOAT_EQ(side->m_goldIncome.current, 3.0f);
  // Removal takes the bare pointer, so it has to be the very record that was added.
  RemoveSideResourceModification(2, record.get());
  EXPECT_EQ(side->m_sideModificationCount, 0);
}

}  // namespace QM_FILE_LOCAL

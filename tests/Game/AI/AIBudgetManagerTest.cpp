// The budget manager on the demo game data: requests granted from per-purpose pools that last one
// think, requests kept or dropped by their building, granted ones settled by the unit they made,
// and the nearest producer.
#include <gtest/gtest.h>

#include "AIPlayerFixture.h"
#include "Game/AI/AIBudgetManager.h"
#include "Game/Objects/cProductionInfo.h"

namespace QM_FILE_LOCAL {

// The tests add requests to the player's own budget manager, call Think by hand and count the
// items that reach the town's production. No unit has to be finished, so the grants stay in
// m_granted until a test settles them.
class BudgetTest : public AIPlayerFixture {
protected:
  AIBudgetManager& Budget() { return player->m_budget; }
  // A placed town whose spearmen cost the amounts given.
  cCityInstance* TownCharging(const cResourceAmounts& cost, int x = 20, int y = 20) {
    cCityInstance* town = PlacedTown(x, y);
    ProductionOption* option = town->FindProductionOption(cProductionInfo::ITEM_UNIT, kSpearman);
    EXPECT_NE(option, nullptr);
    // The price is set on this town's own option, not on the type, so other towns keep theirs.
    if (option) option->cost = cost;
    // Production starts empty, so the item count equals the number of granted requests.
    ClearProduction(town);
    return town;
  }
};

TEST_F(BudgetTest, EachPurposeSpendsTwoThousandAThinkAndWhatDoesNotFitWaits) {
  Budget().Think();
  EXPECT_EQ(Budget().m_granted.size(), 0) << "empty lists change nothing";
  // The kind 3 is none of the three purposes, so the request is dropped and enters no list.
  Budget().AddRequest(kSpearman, 3, 0.0f, 0);
  EXPECT_EQ(Budget().m_attackRequests.size() + Budget().m_defenceRequests.size() + Budget().m_resourceRequests.size(),
            0);

  cCityInstance* town = TownCharging(cResourceAmounts(0, 800, 0, 0, 0, 0));
  // The keys are added out of order. Two units cost 1600 of the 2000 in the pool; the third would
  // bring it to 2400, so the request with key 3 waits.
  for (float key : {3.0f, 1.0f, 2.0f}) Budget().AddRequest(kSpearman, AIBudgetManager::kAttack, key, town->m_id);
  const float gold = StockGold();
  Budget().Think();
  EXPECT_EQ(town->m_production.GetItemCount(), 2);
  ASSERT_EQ(Budget().m_granted.size(), 2);
  EXPECT_EQ(Budget().m_granted[0].sortKey, 1.0f) << "the lowest key first";
  EXPECT_EQ(Budget().m_granted[1].sortKey, 2.0f);
  ASSERT_EQ(Budget().m_attackRequests.size(), 1);
  EXPECT_EQ(StockGold(), gold) << "the pools are not the side's stock";
  // The pools start afresh with each think and nothing is carried over, so the waiting request now
  // fits.
  Budget().Think();
  EXPECT_EQ(town->m_production.GetItemCount(), 3);
  EXPECT_EQ(Budget().m_attackRequests.size(), 0);
}

TEST_F(BudgetTest, ABiasOfZeroGrantsOnlyWhatSoulsPayFor) {
  struct Case {
    cResourceAmounts cost;
    bool granted;
  };
  // With this bias at zero the defence pool holds nothing but souls. A price of 50 souls is
  // granted, 1 gold is refused, and a price of nothing fits even an empty pool.
  player->SetBias(1, 0.0f);
  for (const Case& c :
       {Case{cResourceAmounts(0, 0, 0, 0, 50, 0), true}, Case{cResourceAmounts(0, 1, 0, 0, 0, 0), false},
        Case{cResourceAmounts(0, 0, 0, 0, 0, 0), true}}) {
    // A new town for each row, so its item count starts at 0.
    cCityInstance* town = TownCharging(c.cost);
    Budget().AddRequest(kSpearman, AIBudgetManager::kDefence, 0.0f, town->m_id);
    Budget().Think();
    EXPECT_EQ(town->m_production.GetItemCount(), c.granted ? 1 : 0);
    EXPECT_EQ(Budget().m_defenceRequests.size(), c.granted ? 0 : 1);
    // The refused request would otherwise wait on and be counted in the next row.
    Budget().m_defenceRequests.resize(0);
  }
}

TEST_F(BudgetTest, ACapturedBuildingsRequestWaitsAndADestroyedOnesGoes) {
  cCityInstance* town = TownCharging(cResourceAmounts(0, 10, 0, 0, 0, 0));
  Budget().AddRequest(kSpearman, AIBudgetManager::kResource, 0.0f, town->m_id);
  // The side is written directly, so the building stays the same object under the same id. The
  // request finds its building in other hands and waits, through two thinks, instead of being
  // dropped.
  town->m_side = 2;
  Budget().Think();
  Budget().Think();
  EXPECT_EQ(Budget().m_resourceRequests.size(), 1);
  EXPECT_EQ(town->m_production.GetItemCount(), 0);
  // With the object gone the id leads nowhere, so the request is removed and not granted.
  Table()->DeleteObject(town->m_id);
  Budget().Think();
  EXPECT_EQ(Budget().m_resourceRequests.size(), 0);
  EXPECT_EQ(Budget().m_granted.size(), 0);
}

TEST_F(BudgetTest, AProducedUnitSettlesTheOldestGrantOfItsType) {
  cCityInstance* town = TownCharging(cResourceAmounts(0, 10, 0, 0, 0, 0));
  Budget().AddRequest(kSpearman, AIBudgetManager::kAttack, 0.0f, town->m_id);
  // A think after each request puts the attack grant in first, which makes it the older of the
  // two.
  Budget().Think();
  Budget().AddRequest(kSpearman, AIBudgetManager::kResource, 0.0f, town->m_id);
  Budget().Think();
  ASSERT_EQ(Budget().m_granted.size(), 2);
  cArmyInstance* made = PlacedArmy(kSide, 30, 30);
  cArmyInstance* other = Table()->CreateArmy(2, kSide);
  ASSERT_NE(other, nullptr);
  Budget().OnUnitProduced(other);
  EXPECT_EQ(Budget().m_granted.size(), 2) << "no grant of that type";
  // Both grants are for the same type, so the unit settles just one, the older; the resource grant
  // stays for the next unit.
  Budget().OnUnitProduced(made);
  ASSERT_EQ(Budget().m_granted.size(), 1);
  EXPECT_EQ(Budget().m_granted[0].kind, AIBudgetManager::kResource);
}

TEST_F(BudgetTest, TheNearestProducerIsTheNearestBaseOfferingTheType) {
  EXPECT_EQ(Budget().FindNearestProducer(GridPos(30, 30), kSpearman), nullptr);
  cCityInstance* west = PlacedTown(20, 30);
  cCityInstance* east = PlacedTown(40, 30);
  ASSERT_NE(east, nullptr);
  // The point is 5 cells from the west town and 15 from the east one; in the next check it is the
  // other way round.
  EXPECT_EQ(Budget().FindNearestProducer(GridPos(25, 30), kSpearman), west);
  EXPECT_EQ(Budget().FindNearestProducer(GridPos(35, 30), kSpearman), east);
  // The result points at the option inside the town itself, not at a copy.
  EXPECT_EQ(Budget().FindNearestProductionOption(GridPos(35, 30), kSpearman),
            east->FindProductionOption(cProductionInfo::ITEM_UNIT, kSpearman));
  // Both towns stand, but neither offers this id, so the answer is null, as it is with no towns at
  // all.
  EXPECT_EQ(Budget().FindNearestProducer(GridPos(30, 30), 9999), nullptr);
}

}  // namespace QM_FILE_LOCAL

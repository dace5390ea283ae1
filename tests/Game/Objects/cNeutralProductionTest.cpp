// A neutral building's own production: it buys what it wants and no more, one unit per option,
// never a special unit, only while nothing waits in its queue, and holds its garrison at higher
// levels as the game goes on; strengths and game times beyond the tables stay in them.
#include <algorithm>
#include <vector>

#include "BuildingTestGroups.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Session/cGameTimer.h"
#include "ObjectsFixture.h"

namespace {

// These are type ids: 2020 goes to CreateCity and 1 to CreateArmy, so both have to be in the data
// that LoadDemo loads.
const int16_t kTown = 2020, kSpearman = 1;

// The queue and promotion hooks in g_BuildingNeeds are replaced here, so a purchase shows only as
// an id in s_queued and does not pass through the real queue. That lets one call to
// UpdateNeutralProduction be checked for everything it wanted to buy.
class NeutralProductionTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    TestGroups::Install();
    s_queued.clear();
    // Answering true accepts the item, yet nothing is added to m_production. The lambda captures
    // nothing, which is why s_queued is a static member and has to be cleared for each test.
    g_BuildingNeeds.addItem = [](cProductionInfo*, const ProductionOption& option) {
      s_queued.push_back(option.id);
      return true;
    };
    // Each call raises the army by exactly one level, so a test can read the promotions from
    // m_level.
    g_BuildingNeeds.promote = [](cArmyInstance* army) {
      ++army->m_stats.m_level;
      return true;
    };
    cGameTimer::GetInstance()->m_total = 1000;
    town = Table()->CreateCity(kTown, 8, 1);
    ASSERT_TRUE(town);
    // A limit of 1 makes an option ready, and the large stock keeps cost from being the reason an
    // option is passed over.
    for (ProductionOption& option : town->m_productionOptions[0][0]) option.limit = 1.0f;
    for (float& amount : town->m_stock.m_amount) amount = 100000.0f;
  }
  void TearDown() override {
    // The timer is a singleton; destroying it keeps the time set by one test from reaching the
    // next.
    cGameTimer::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  static std::vector<int32_t> s_queued;
  cBuildingInstance* town = nullptr;
};
std::vector<int32_t> NeutralProductionTest::s_queued;

// Strength 2 wants 8 units and the garrison counts 5, so 8 - 5 = 3 are bought. They are the first
// three options in list order, since one option gives one unit per call.
TEST_F(NeutralProductionTest, ItBuysWhatItWantsAndNoMoreOnePerOption) {
  // With four or more options, stopping at three shows the wanted number at work and not the end
  // of the list.
  ASSERT_GE(town->m_productionOptions[0][0].size(), 4u);
  cGameScenarioData::GetInstance()->m_neutralStrength = 2;  // 8 wanted
  town->m_garrisonLoad = 5;
  // This is a copy by value, so it keeps the amounts from before the purchase.
  const cResourceAmounts before = town->m_stock;
  town->UpdateNeutralProduction();
  ASSERT_EQ(s_queued.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(s_queued[i], town->m_productionOptions[0][0][i].id);
  float paid = 0.0f;
  for (int r = 0; r < 6; ++r) paid += before.m_amount[r] - town->m_stock.m_amount[r];
  EXPECT_GT(paid, 0.0f) << "the stock pays the base costs";
}

// After the partition the list runs special, spy, unaffordable, then ordinary units. Strength 0
// wants 3, and the purchases start at index 3: options passed over do not use up the wanted
// number.
TEST_F(NeutralProductionTest, SpecialUnitsAndUnaffordableOptionsAreSkipped) {
  // The town's own agents are special units; put them first.
  const int16_t spy = cActiveObjectManager::GetInstance()->GetTypeId("ag_spy");
  ASSERT_GE(spy, 0);
  ASSERT_TRUE(
      dynamic_cast<const cArmy*>(cActiveObjectManager::GetInstance()->GetTypeById(spy))->HasUnitFlag(UF_SPECIAL));
  ProductionOptionList& options = town->m_productionOptions[0][0];
  // The partition is stable, so the ordinary units keep their order behind the specials.
  std::stable_partition(options.begin(), options.end(), [](const ProductionOption& o) {
    return dynamic_cast<const cArmy*>(cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(o.id)))
        ->HasUnitFlag(UF_SPECIAL);
  });
  ASSERT_EQ(options[1].id, spy);
  // The stock holds 100000 of each resource, far below this price.
  options[2].baseCost.m_amount[cResourceAmounts::GOLD] = 1e9f;  // cannot be paid
  cGameScenarioData::GetInstance()->m_neutralStrength = 0;      // 3 wanted
  town->UpdateNeutralProduction();
  ASSERT_EQ(s_queued.size(), 3u);
  EXPECT_EQ(s_queued[0], options[3].id) << "the specials and the unpaid option are passed over";
}

// Every case starts from a town that would buy and changes one condition, which alone has to stop
// the purchase.
TEST_F(NeutralProductionTest, NothingIsBoughtOrPromotedWhenItMayNot) {
  const struct {
    const char* what;
    void (*set)(cBuildingInstance*);
  } cases[] = {
      {"something is queued", [](cBuildingInstance* b) { b->m_production.m_itemCount = 1; }},
      {"no garrison room", [](cBuildingInstance* b) { b->m_garrisonBonus = -4; }},
      {"spawning is held", [](cBuildingInstance* b) { b->m_spawnHold = 1; }},
      {"production paused", [](cBuildingInstance* b) { b->m_noAutoSpawn = 1; }},
      {"a client", [](cBuildingInstance*) { ORVMain::GetInstance()->m_multiplayerGame = 1; }},
      {"it sees enough friends",
       [](cBuildingInstance*) {
         // 20 is the highest number wanted at any strength in the table test below, so this many
         // friends is enough whatever the strength is.
         g_BuildingNeeds.visibleAllies = [](cBuildingInstance*, int32_t* allied, int32_t*) {
           *allied = 20;
           return true;
         };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new town for each case keeps the fields set by an earlier case out of this one. It needs
    // the same limits and stock as in SetUp, or an empty queue would prove nothing.
    cBuildingInstance* b = Table()->CreateCity(kTown, 8, 1);
    for (ProductionOption& option : b->m_productionOptions[0][0]) option.limit = 1.0f;
    for (float& amount : b->m_stock.m_amount) amount = 100000.0f;
    c.set(b);
    s_queued.clear();
    b->UpdateNeutralProduction();
    EXPECT_TRUE(s_queued.empty());
    // The multiplayer flag and the hook are global and outlive the building. Left set, they would
    // stop the purchases of later cases too.
    ORVMain::GetInstance()->m_multiplayerGame = 0;
    g_BuildingNeeds.visibleAllies = nullptr;
  }
}

// Strengths above 5 give the 20 of strength 5, and -1 gives the 3 of strength 0. The promotion row
// no longer changes from minute 49 on, so minutes 50 and 75 read the same four numbers.
TEST_F(NeutralProductionTest, StrengthsAndTimesBeyondTheTablesStayInThem) {
  const struct {
    int32_t strength, wanted;
  } strengths[] = {{0, 3}, {2, 8}, {5, 20}, {6, 20}, {9, 20}, {255, 20}, {-1, 3}};
  for (const auto& c : strengths) EXPECT_EQ(cBuildingInstance::NeutralWantedUnits(c.strength), c.wanted) << c.strength;
  const struct {
    int32_t minute;
    int32_t row[4];
  } times[] = {{5, {30, 0, 0, 0}},     {10, {20, 20, 0, 0}},   {20, {30, 25, 20, 0}},
               {49, {30, 20, 10, 10}}, {50, {30, 20, 10, 10}}, {75, {30, 20, 10, 10}}};
  for (const auto& c : times) {
    int32_t row[4];
    // Game time is in milliseconds, hence 60000 for each minute.
    cBuildingInstance::NeutralPromotionRow(c.minute * 60000, row);
    EXPECT_TRUE(std::equal(row, row + 4, c.row)) << c.minute;
  }
  cGameScenarioData::GetInstance()->m_neutralStrength = 9;
  cGameTimer::GetInstance()->m_total = 75 * 60000;
  town->UpdateNeutralProduction();
  EXPECT_EQ(s_queued.size(), town->m_productionOptions[0][0].size() - 2) << "20 wanted: one of every unit not special";
}

// The row for minute 20 is 30, 25, 20, 0, read as percentages of the garrison for levels 2 to 5.
// Of 10 units that gives 3 at level 2, 2 at level 3 (2.5 rounded down), 2 at level 4 and none at
// level 5; the other 3 stay at level 1.
TEST_F(NeutralProductionTest, TheGarrisonIsHeldAtHigherLevelsAsTimeGoesOn) {
  town->m_garrisonGroup = UnitGroupManager::GetInstance()->CreateGroup();
  TestUnitGroup* group = TestGroups::Table()[town->m_garrisonGroup].get();
  for (int i = 0; i < 10; ++i) group->AddUnit(Table()->CreateArmy(kSpearman, 8)->m_id);
  ASSERT_TRUE(dynamic_cast<const cArmy*>(Table()->GetObject(group->members[0])->m_type)->m_canPromote);
  town->m_garrisonLoad = 10;
  // The hold stops purchases but not promotions, so the garrison alone changes in this update.
  town->m_spawnHold = 1;
  cGameTimer::GetInstance()->m_total = 20 * 60000;
  town->UpdateNeutralProduction();
  // Indexed by level, 0 to 5.
  int32_t byLevel[6] = {};
  for (int32_t id : group->members) ++byLevel[Table()->GetObject(id)->m_stats.m_level];
  EXPECT_EQ(byLevel[2], 3);
  EXPECT_EQ(byLevel[3], 2);
  EXPECT_EQ(byLevel[4], 2);
  EXPECT_EQ(byLevel[1], 3);
}

// Reading the hold also repairs it: a negative value is returned as 0 and the field itself is set
// to 0.
TEST_F(NeutralProductionTest, TheSpawnHoldReadsNeverBelowZero) {
  town->m_spawnHold = -3;
  EXPECT_EQ(town->GetSpawnHold(), 0);
  EXPECT_EQ(town->m_spawnHold, 0);
}

}  // namespace

namespace {

// The techs a building could still research for its owner: each once, none researched or
// researching, none whose option is not ready.
TEST_F(NeutralProductionTest, TheTechsLeftToResearchAreThoseNotStartedOrDone) {
  ASSERT_TRUE(cTechManager::HasInstance());
  cTech* masonry = cTechManager::GetInstance()->GetTech("Masonry");
  ASSERT_TRUE(masonry);
  // The fixture's town belongs to side 8, the neutral one, so a town with a real owner is needed.
  cBuildingInstance* town2 = Table()->CreateCity(kTown, 2, 1);
  ProductionOption option;
  option.kind = 2;
  option.id = masonry->m_id;
  option.limit = 1.0f;
  // Replacing the whole list leaves Masonry as the only candidate, so the count can only be 1 or
  // 0.
  town2->m_productionOptions[0][2] = {option};
  std::vector<std::pair<int32_t, int16_t>> out;
  EXPECT_EQ(town2->GetResearchableTechs(&out), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], std::make_pair(int32_t(2), masonry->m_id));
  // The mark is kept per side, so index 2 is the owner of town2. It is cleared again below, so
  // that the limit of 0.5 is the only thing left to rule the tech out.
  masonry->m_researching[2] = 1;
  EXPECT_EQ(town2->GetResearchableTechs(&out), 0);
  masonry->m_researching[2] = 0;
  town2->m_productionOptions[0][2][0].limit = 0.5f;
  EXPECT_EQ(town2->GetResearchableTechs(&out), 0);
  EXPECT_EQ(town->GetResearchableTechs(&out), 0) << "a neutral building researches for nobody";
  town2->AddLocalTech(masonry->m_id);
  EXPECT_TRUE(town2->HasLocalTech(masonry->m_id));
  EXPECT_EQ(town2->SumIncomeBonus(1), 0) << "a local tech without modifications adds nothing";
}

}  // namespace

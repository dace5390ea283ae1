// A neutral building's own production: the tables of strengths and game times, which hold beyond
// their ends; the stock pays only for what the queue took (a town on no cell can queue nothing, so
// its stock pays nothing); the spawn hold; and the techs a building could still research.
#include <algorithm>
#include <vector>

#include "Game/GameData/cArmy.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameTimer.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

const int16_t kTown = 2020;

class NeutralProductionTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    cGameTimer::GetInstance()->m_total = 1000;
    town = Table()->CreateCity(kTown, 8, 1);
    ASSERT_TRUE(town);
    for (ProductionOption& option : town->m_productionOptions[0][0]) option.limit = 1.0f;
    for (float& amount : town->m_stock.m_amount) amount = 100000.0f;
  }
  void TearDown() override {
    cGameTimer::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  cBuildingInstance* town = nullptr;
};

TEST_F(NeutralProductionTest, TheStockPaysOnlyForWhatTheQueueTook) {
  ASSERT_GE(town->m_productionOptions[0][0].size(), 4u);
  cGameScenarioData::GetInstance()->m_neutralStrength = 2;  // 8 wanted
  const cResourceAmounts before = town->m_stock;
  town->UpdateNeutralProduction();
  EXPECT_EQ(town->m_production.GetItemCount(), 0);
  for (int r = 0; r < 6; ++r) EXPECT_FLOAT_EQ(town->m_stock.m_amount[r], before.m_amount[r]) << r;
}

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
    cBuildingInstance::NeutralPromotionRow(c.minute * 60000, row);
    EXPECT_TRUE(std::equal(row, row + 4, c.row)) << c.minute;
  }
}

TEST_F(NeutralProductionTest, TheSpawnHoldReadsNeverBelowZero) {
  town->m_spawnHold = -3;
  EXPECT_EQ(town->GetSpawnHold(), 0);
  EXPECT_EQ(town->m_spawnHold, 0);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// The techs a building could still research for its owner: each once, none researched or
// researching, none whose option is not ready.
TEST_F(NeutralProductionTest, TheTechsLeftToResearchAreThoseNotStartedOrDone) {
  ASSERT_TRUE(cTechManager::HasInstance());
  cTech* masonry = cTechManager::GetInstance()->GetTech("Masonry");
  ASSERT_TRUE(masonry);
  cBuildingInstance* town2 = Table()->CreateCity(kTown, 2, 1);
  ProductionOption option;
  option.kind = 2;
  option.id = masonry->m_id;
  option.limit = 1.0f;
  town2->m_productionOptions[0][2] = {option};
  std::vector<std::pair<int32_t, int16_t>> out;
  EXPECT_EQ(town2->GetResearchableTechs(&out), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], std::make_pair(int32_t(2), masonry->m_id));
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

}  // namespace QM_FILE_LOCAL

// Strategic points: the held point's score at the game data's pace (one period per update, the
// fraction dropped), a new period at each change of hands, none after the game is over, and the
// capture in place of death with its notices.
#include <string>
#include <vector>

#include "Framework/Text/cTextLibrary.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Session/cGameSide.h"
#include "ObjectsFixture.h"

namespace {

const int16_t kPoint = 2080;

struct Posted {
  std::string text;
  GridPos cell;
};
std::vector<Posted> g_posted;
bool g_over = false;

class StrategicPointTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    cActiveObjectManager* data = LoadDemo();
    data->m_strategicPointGenerateTime = 10000.0f;
    data->m_strategicPointPerTime = 1.5f;
    g_posted.clear();
    g_over = false;
    g_BuildingNeeds.notice = [](const char* text, const GridPos* cell) {
      g_posted.push_back({text ? text : "", cell ? *cell : GridPos()});
    };
    g_BuildingNeeds.gameOver = [] { return g_over; };
    for (int16_t s = 0; s < 3; ++s) Side(s);
  }
  void TearDown() override {
    cTextLibrary::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  static cGameSide* Side(int16_t side) {
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    if (!scenario->GetGameSide(side)) scenario->CreateSide(side);
    return scenario->GetGameSide(side);
  }
};

TEST_F(StrategicPointTest, AHeldPointAddsOneAndAHalfEachPeriodDroppingTheFraction) {
  cStrategicPointInstance* point = Table()->CreateStrategicPoint(kPoint, 0, 1);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->m_holderSide, -1);
  EXPECT_EQ(point->m_destroyOnDeath, 0);
  cGameSide* side = Side(0);
  const struct {
    int32_t time, score;
  } steps[] = {{0, 0}, {5000, 0}, {10000, 0}, {10001, 1}, {15000, 1}, {20001, 2}, {30001, 3}};
  for (const auto& s : steps) {
    point->Update(s.time, s.time);
    EXPECT_EQ(side->m_victoryPoints, s.score) << s.time;
  }
  // A lag is made up one period per update.
  point->Update(60001, 60001);
  EXPECT_EQ(side->m_victoryPoints, 4);
  point->Update(60002, 60002);
  EXPECT_EQ(side->m_victoryPoints, 5);
}

TEST_F(StrategicPointTest, AChangeOfHandsRestartsThePeriodAndTheEndOfTheGameStopsTheScore) {
  cStrategicPointInstance* point = Table()->CreateStrategicPoint(kPoint, 0, 1);
  ASSERT_TRUE(point);
  point->Update(0, 0);
  point->Update(9000, 9000);
  point->m_side = 1;
  point->Update(9500, 9500);
  EXPECT_EQ(point->m_holderSide, 1);
  point->Update(10500, 10500);
  EXPECT_EQ(Side(0)->m_victoryPoints, 0) << "the former holder's period ended with it";
  EXPECT_EQ(Side(1)->m_victoryPoints, 0);
  point->Update(19501, 19501);
  EXPECT_EQ(Side(1)->m_victoryPoints, 1);
  // Captured back: the former holder starts a new period too.
  point->m_side = 0;
  point->Update(20000, 20000);
  point->Update(29000, 29000);
  EXPECT_EQ(Side(0)->m_victoryPoints, 0);
  g_over = true;
  point->Update(30001, 30001);
  point->Update(90000, 90000);
  EXPECT_EQ(Side(0)->m_victoryPoints, 0) << "no points once the game is over";
  // A neutral point scores for nobody.
  point->m_side = 8;
  g_over = false;
  point->Update(200000, 200000);
  EXPECT_EQ(point->m_holderSide, 0);
}

TEST_F(StrategicPointTest, ACaptureInADominationGamePostsTheComputerSidesNumber) {
  cTextLibrary::GetInstance()->SetText("[AI_CAPTURED_SP]", "Side %s took a point");
  cTextLibrary::GetInstance()->SetText("[AI_LOST_SP]", "Side %s lost a point");
  cTextLibrary::GetInstance()->SetText("[AI_CAPTURED_HILL]", "Side %s took the hill");
  g_ObjectsNeeds.isAIPlayer = [](int side) { return side == 2; };
  cGameScenarioData::GetInstance()->m_victoryType = 3;
  cStrategicPointInstance* point = Table()->CreateStrategicPoint(kPoint, 8, 1);
  ASSERT_TRUE(point);
  point->m_gridPos = GridPos(12, 7);
  point->m_stats.m_life = 1.0f;
  cArmyInstance* killer = Army(900, 2);
  ASSERT_TRUE(killer);
  point->Die(killer);
  ASSERT_EQ(g_posted.size(), size_t(1)) << "a neutral point has no loser";
  EXPECT_EQ(g_posted[0].text, "Side 3 took a point");
  EXPECT_EQ(g_posted[0].cell, GridPos(12, 7));
  EXPECT_EQ(point->m_side, 2);
  EXPECT_FLOAT_EQ(point->m_stats.m_life, point->m_stats.m_maxLife[cObjectStats::FINAL]);
  EXPECT_EQ(Table()->GetObject(point->m_id), point) << "never destroyed";

  // Taken by the neutral side in a king-of-the-hill game: the computer texts with number 9.
  g_posted.clear();
  cGameScenarioData::GetInstance()->m_victoryType = 1;
  cArmyInstance* neutral = Army(901, 8);
  ASSERT_TRUE(neutral);
  point->Die(neutral);
  ASSERT_EQ(g_posted.size(), size_t(2));
  EXPECT_EQ(g_posted[0].text, "Side 9 took the hill");
  EXPECT_EQ(g_posted[1].text, "[AI_LOST_HILL]");

  // Life run out with nobody to blame: the point goes back to the neutral side.
  g_posted.clear();
  point->m_side = 2;
  point->Die(nullptr);
  EXPECT_EQ(point->m_side, 8);
  EXPECT_EQ(point->m_alive, 1);
  // While the point is marked to be destroyed its death does nothing.
  g_posted.clear();
  point->m_destroyOnDeath = 1;
  point->m_side = 2;
  point->Die(killer);
  EXPECT_TRUE(g_posted.empty());
  EXPECT_EQ(point->m_side, 2);
}

}  // namespace

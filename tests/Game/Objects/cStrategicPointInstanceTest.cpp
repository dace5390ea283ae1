// Strategic points: the held point's score at the game data's pace (one period per update, the
// fraction dropped), a new period at each change of hands, the capture in place of death and the
// notices it posts, which name the sides as the score screens do.
#include <string>
#include <vector>

#include "Framework/Text/cTextLibrary.h"
#include "Game/Scenario/cGameSide.h"
#include "NoticeLog.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

const int16_t kPoint = 2080;

class StrategicPointTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    cActiveObjectManager* data = LoadDemo();
    data->m_strategicPointGenerateTime = 10000.0f;
    data->m_strategicPointPerTime = 1.5f;
    for (int16_t s = 0; s < 3; ++s) Side(s);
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

TEST_F(StrategicPointTest, AChangeOfHandsRestartsThePeriod) {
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
  // A neutral point scores for nobody.
  point->m_side = 8;
  point->Update(200000, 200000);
  EXPECT_EQ(point->m_holderSide, 0);
}

TEST_F(StrategicPointTest, ACaptureTakesThePointWithItsLifeRestoredAndNeverDestroysIt) {
  cStrategicPointInstance* point = Table()->CreateStrategicPoint(kPoint, 8, 1);
  ASSERT_TRUE(point);
  point->m_gridPos = GridPos(12, 7);
  point->m_stats.m_life = 1.0f;
  cArmyInstance* killer = Army(900, 2);
  ASSERT_TRUE(killer);
  point->Die(killer);
  EXPECT_EQ(point->m_side, 2);
  EXPECT_FLOAT_EQ(point->m_stats.m_life, point->m_stats.m_maxLife[cObjectStats::FINAL]);
  EXPECT_EQ(Table()->GetObject(point->m_id), point) << "never destroyed";

  // Life run out with nobody to blame: the point goes back to the neutral side.
  point->Die(nullptr);
  EXPECT_EQ(point->m_side, 8);
  EXPECT_EQ(point->m_alive, 1);
  // While the point is marked to be destroyed its death does nothing.
  point->m_destroyOnDeath = 1;
  point->m_side = 2;
  point->Die(killer);
  EXPECT_EQ(point->m_side, 2);
}

// In a network game a player knows another player by his name and a computer by its side's
// number; the neutral side, a player who gave no name and the one player of a game without a
// network have only the number.
TEST_F(StrategicPointTest, TheCaptureNoticesNameThePlayersAndNumberTheComputers) {
  cTextLibrary* text = cTextLibrary::GetInstance();
  const char* const texts[][2] = {
      {"[AI_CAPTURED_HILL]", "Side %s has taken the hill"},       {"[AI_LOST_HILL]", "Side %s has lost the hill"},
      {"[PLAYER_CAPTURED_HILL]", "Player %s has taken the hill"}, {"[PLAYER_LOST_HILL]", "Player %s has lost the hill"},
      {"[AI_CAPTURED_SP]", "Side %s has taken a point"},          {"[AI_LOST_SP]", "Side %s has lost a point"},
      {"[PLAYER_CAPTURED_SP]", "Player %s has taken a point"},    {"[PLAYER_LOST_SP]", "Player %s has lost a point"},
  };
  for (const auto& t : texts) text->SetText(t[0], t[1]);
  // Side 0 the local player, 1 a computer, 2 a named player, 3 a player without a name.
  Side(0)->m_controller = cSide::kHuman;
  Side(0)->m_name = "Wren";
  Side(1)->m_controller = cSide::kComputer;
  Side(1)->m_name = "AI";  // the computer's own name, shown nowhere
  Side(2)->m_controller = cSide::kHuman;
  Side(2)->m_name = "Alice";
  Side(3)->m_controller = cSide::kHuman;
  const struct {
    bool network;
    uint8_t victoryType;
    int16_t owner, killer;
    std::vector<std::string> notices;
  } cases[] = {
      {true, 1, 8, 1, {"Side 2 has taken the hill"}},
      {true, 1, 1, 2, {"Player Alice has taken the hill", "Side 2 has lost the hill"}},
      {true, 1, 2, 0, {"Player Wren has taken the hill", "Player Alice has lost the hill"}},
      {true, 1, 0, 3, {"Side 4 has taken the hill", "Player Wren has lost the hill"}},
      {true, 1, 2, 8, {"Side 9 has taken the hill", "Player Alice has lost the hill"}},
      {true, 3, 1, 2, {"Player Alice has taken a point", "Side 2 has lost a point"}},
      {true, 3, 2, 1, {"Side 2 has taken a point", "Player Alice has lost a point"}},
      // Without a network the one player's side carries the battle's name, not his.
      {false, 1, 1, 0, {"Side 1 has taken the hill", "Side 2 has lost the hill"}},
  };
  InstanceId armyId = 900;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.victoryType) << ", " << c.owner << " to " << c.killer);
    cGameMode::SetRole(c.network ? cGameMode::ROLE_HOST : cGameMode::ROLE_SINGLE);
    cGameScenarioData::GetInstance()->m_victoryType = c.victoryType;
    cStrategicPointInstance* point = Table()->CreateStrategicPoint(kPoint, c.owner, 1);
    ASSERT_TRUE(point);
    cArmyInstance* killer = Army(armyId++, c.killer);
    ASSERT_TRUE(killer);
    NoticeLog notices;
    point->Die(killer);
    EXPECT_EQ(notices.texts, c.notices);
  }
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

}  // namespace QM_FILE_LOCAL

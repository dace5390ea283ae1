// The computer player's threat and standing queries on the demo game data and a flat map: the
// population limit, the threat near a base and the threatened base, an army's threat and life
// ratio, the points standing and the two list filters.
#include "../Armies/ArmyFixture.h"
#include "Game/AI/AIQueries.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/Objects/cCityInstance.h"

namespace QM_FILE_LOCAL {

// Builds small worlds by hand and compares the answers of the computer player's queries with
// figures worked out beforehand. The fixture adds a player of side 1 to the army world and gives
// four sides a team each, so they start out hostile. Tests then write stats, teams, points or unit
// counts straight into the shared game data and ask the player or the free query functions, which
// read that same data.
const int16_t kTown = 2020, kPoint = 2080, kSide = 1, kFoe = 2, kFriend = 3;

class AIQueriesTest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    for (int16_t side = 0; side < 4; ++side) Side(side)->m_team = side;
    player = std::make_unique<cAIPlayer>(kSide);
  }
  // Undoes SetUp in reverse: the player goes first, then the side manager, then the world beneath
  // them.
  void TearDown() override {
    player.reset();
    SideManager::DestroyInstance();
    ArmyFixture::TearDown();
  }
  static cGameSide* Side(int16_t side) { return cGameScenarioData::GetInstance()->GetGameSide(side); }
  // The default population of 0 lets a test place a second town without raising the side's limit.
  static cCityInstance* PlacedTown(int x, int y, float population = 0.0f) {
    cCityInstance* town = Table()->CreateCity(kTown, kSide, 1);
    EXPECT_TRUE(town && town->PlaceAt(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    town->m_city.population = population;
    return town;
  }
  // An army at work on the cell, of the given class, flags and level.
  static cArmyInstance* Working(int16_t side, int x, int y, uint16_t unitClass, uint32_t flags, int16_t level) {
    cArmyInstance* army = PlacedArmy(side, x, y);
    army->m_stats.m_class = unitClass;
    army->m_stats.m_flags = flags;
    army->m_stats.m_level = level;
    // Without an action the threat query would pass the army over, as it does the one reset to 0
    // in the threat test.
    army->m_action.action = ACTION_MOVE;
    return army;
  }
  std::unique_ptr<cAIPlayer> player;
};

TEST_F(AIQueriesTest, ArmiesAndQueuedOnesAtThePopulationLimit) {
  struct Case {
    float population;
    bool atLimit;
  };
  for (const Case& c : {Case{22.0f, true}, Case{23.0f, false}}) {
    SCOPED_TRACE(c.population);
    // The qualified calls rebuild only the base world for each case; the player made in SetUp
    // lives on.
    ArmyFixture::TearDown();
    ArmyFixture::SetUp();
    // Each building counts its first queued unit: two towns with one each.
    cCityInstance* towns[2] = {PlacedTown(30, 30, c.population), PlacedTown(45, 45)};
    for (cCityInstance* town : towns) {
      ProductionOption* spearman = town->FindProductionOption(0, 1);
      ASSERT_TRUE(spearman);
      town->m_production.AddItem(*spearman);
    }
    // Two rows of ten armies, two cells apart. With the two queued units they make 22, which
    // reaches a population of 22 but leaves one place at 23.
    for (int i = 0; i < 20; ++i) PlacedArmy(kSide, 2 + (i % 10) * 2, 2 + (i / 10) * 2);
    EXPECT_EQ(Table()->GetArmyCountWithQueued(kSide), 22);
    EXPECT_EQ(player->IsAtPopulationLimit(), c.atLimit);
  }
}

TEST_F(AIQueriesTest, TheThreatNearABaseSumsHostileArmiesAtWorkAndNamesTheNearest) {
  cCityInstance* town = PlacedTown(10, 10);
  const cArmyInstance* near = Working(kFoe, 20, 10, 0, UF_MOUNTED, 2);  // 8 + 1 = 9, 10 cells
  Working(kFoe, 25, 25, 2, 0, 4);                                       // 20 + 4 = 24, 30 cells
  Working(kFriend, 14, 10, 7, 0, 0);
  // Set after the army was placed, so the query has to read the teams when it is asked. This
  // army's threat must not enter the 33.
  Side(kFriend)->m_team = Side(kSide)->m_team;
  Working(kFoe, 14, 14, 7, 0, 0)->m_action.action = 0;
  Working(kFoe, 55, 10, 7, 0, 0);  // outside the 40-cell box
  int16_t side = -1;
  int32_t threat = -1;
  GridPos cell;
  EXPECT_EQ(player->GetThreatNearBase(town->m_id, &side, &threat, &cell), 33);
  EXPECT_EQ(threat, 33);
  EXPECT_EQ(side, kFoe);
  EXPECT_EQ(cell, near->m_gridPos);
  EXPECT_EQ(player->FindThreatenedBase(&side, &threat, &cell), town->m_id);

  // An unknown base still has its threat written as 0, while the cell keeps the caller's value.
  threat = -1;
  cell = GridPos(3, 3);
  EXPECT_EQ(player->GetThreatNearBase(99999, &side, &threat, &cell), 0);
  EXPECT_EQ(threat, 0);
  EXPECT_EQ(cell, GridPos(3, 3)) << "nothing else written";
}

// The threat is written even when no base is returned, so a caller must test the returned id and
// not the threat.
TEST_F(AIQueriesTest, ABaseUnderAThreatOfOneIsPassedOver) {
  PlacedTown(20, 20);
  Working(kFoe, 25, 20, 0, 0, -6);  // 4 - 3
  int16_t side = -1;
  int32_t threat = 0;
  GridPos cell;
  EXPECT_EQ(player->FindThreatenedBase(&side, &threat, &cell), -1);
  EXPECT_EQ(threat, 1);
}

TEST_F(AIQueriesTest, ArmyThreatsAndLifeRatios) {
  struct Case {
    uint16_t unitClass;
    uint32_t flags;
    int16_t level;
    int32_t threat;
  };
  // Class 0 adds half its level, rounded towards zero: mounted 8 + 8/2 = 12, plain 4 + 5/2 = 6.
  // Class 2 adds the whole level, 20 + 3 = 23. A mounted hero's 13 is above the 9 that mounted
  // alone would give at level 3.
  const Case cases[] = {
      {0, UF_MOUNTED, 8, 12}, {2, 0, 3, 23},          {1, 0, 0, 20},
      {7, UF_GREATER, 9, 20}, {0, UF_GREATER, 1, 15}, {0, UF_HERO | UF_MOUNTED, 3, 13},
      {0x107, 0, 0, 20},      {0, 0, 5, 6},
  };
  for (const Case& c : cases) {
    cArmyInstance* army = Working(kFoe, 10, 10, c.unitClass, c.flags, c.level);
    EXPECT_EQ(GetArmyThreat(army), c.threat) << c.unitClass << " " << c.flags << " " << c.level;
    // Each case stands on the same cell, so the army is removed before the next one is placed.
    Table()->DeleteObject(army->m_id);
  }
  EXPECT_EQ(GetArmyThreat(nullptr), 0);

  cArmyInstance* army = PlacedArmy(kSide, 5, 5);
  army->m_stats.m_maxLife[0] = 8;
  // Life over maximum would be 12.5 here, yet the answer is 0.1: a maximum this small does not go
  // through the plain division.
  army->m_stats.m_life = 100.0f;
  EXPECT_FLOAT_EQ(GetLifeRatio(army), 0.1f);
  army->m_stats.m_maxLife[0] = 40;
  // The fraction of a life point is dropped before dividing: 10 / 40 = 0.25, not 10.9 / 40.
  army->m_stats.m_life = 10.9f;
  EXPECT_FLOAT_EQ(GetLifeRatio(army), 0.25f);
  EXPECT_FLOAT_EQ(GetLifeRatio(nullptr), 0.0f);
  EXPECT_EQ(GetLiveArmyCountOfSide(kSide), 1);
}

TEST_F(AIQueriesTest, ThePointsStandingAgainstTheOtherSides) {
  const int32_t points[4] = {50, 200, 300, 10};
  for (int16_t side = 0; side < 4; ++side) Side(side)->m_victoryPoints = points[side];
  PointsStanding standing;
  cGameScenarioData::GetInstance()->m_victoryType = cScenarioData::kAnnihilation;
  // Only the 300 of side 2 beats side 1's 200, hence second place.
  GetPointsStanding(kSide, &standing);
  EXPECT_EQ(standing.points, 200);
  EXPECT_EQ(standing.place, 2);
  EXPECT_EQ(standing.best, 300);
  EXPECT_EQ(standing.sides, 4);
  EXPECT_EQ(standing.toWin, 98765);
  cGameScenarioData::GetInstance()->m_victoryType = cScenarioData::kDomination;
  cGameScenarioData::GetInstance()->m_dominationPoints = 5000;
  GetPointsStanding(kSide, &standing);
  EXPECT_EQ(standing.toWin, 5000);

  PointsStanding none;
  none.points = -7;
  GetPointsStanding(6, &none);
  EXPECT_EQ(none.points, -7) << "no such side: nothing written";
  EXPECT_EQ(none.place, 1);
}

TEST_F(AIQueriesTest, TheFiltersDropCappedTypesAndKeepOtherSidesStrategicPoints) {
  cUnitCount* count = cUnitCapManager::GetInstance()->GetCount(kSide);
  ASSERT_TRUE(count);
  count->Add(7);  // capped at 1
  count->Add(5);
  count->Add(5);  // capped at 2
  VectorDynArray<int32_t> types;
  for (int32_t type : {7, 5, 1, 4}) types.push_back(type);
  // Type 7 has used its one place and type 5 both of its two, so they go; the rest keep their
  // order.
  RemoveCappedTypes(kSide, types);
  ASSERT_EQ(types.size(), 2);
  EXPECT_EQ(types[0], 1);
  EXPECT_EQ(types[1], 4);

  cCityInstance* town = PlacedTown(20, 20);
  cBuildingInstance* points[3] = {Table()->CreateStrategicPoint(kPoint, kSide, 1),
                                  Table()->CreateStrategicPoint(kPoint, kFoe, 1),
                                  Table()->CreateStrategicPoint(kPoint, 8, 1)};
  for (cBuildingInstance* point : points) ASSERT_TRUE(point);
  VectorDynArray<int32_t> ids;
  for (int32_t id : {town->m_id, points[0]->m_id, 99999, points[1]->m_id, points[2]->m_id}) ids.push_back(id);
  // The side passed is the one looking for targets. For side 2 the point of side 1 is an enemy's
  // and stays, while its own goes.
  KeepEnemyStrategicPoints(ids, kFoe);
  ASSERT_EQ(ids.size(), 2) << "a city, a missing object and the side's own point go";
  EXPECT_EQ(ids[0], points[0]->m_id);
  EXPECT_EQ(ids[1], points[2]->m_id) << "neutral points stay";

  EXPECT_EQ(PickRandomPlayerSettlement(false, kSide), -1) << "outside a campaign";
  // The town is the one candidate, so the random pick has a fixed answer. Strategic points do not
  // count as settlements: side 2 owns one and still gets -1.
  EXPECT_EQ(PickRandomPlayerSettlement(true, kSide), town->m_id);
  EXPECT_EQ(PickRandomPlayerSettlement(true, kFoe), -1) << "no settlement";
}

}  // namespace QM_FILE_LOCAL

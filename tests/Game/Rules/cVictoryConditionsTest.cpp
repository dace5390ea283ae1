// The victory conditions and the objectives' check on a small map: the standard objectives a
// victory type gives, which passes end a game, who announces and who only marks.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "../Armies/ArmyFixture.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cVictoryConditions.h"

namespace QM_FILE_LOCAL {

class VictoryTest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    cVictoryConditions::DestroyInstance();
    cObjectivesManager::DestroyInstance();
  }
  void TearDown() override {
    cObjectivesManager::DestroyInstance();
    cVictoryConditions::DestroyInstance();
    ArmyFixture::TearDown();
  }
  // Only these sides stay in the scenario.
  static void KeepSides(std::initializer_list<int16_t> sides) {
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    for (int16_t s = 0; s < 8; ++s) {
      bool keep = false;
      for (int16_t k : sides) keep = keep || k == s;
      if (!keep && scenario->GetGameSide(s)) scenario->DeleteSide(s);
      if (keep) MakeSide(s, 0);
    }
  }
  // A case of a table starts afresh: no result, no objectives, no armies, only these sides.
  static void Fresh(std::initializer_list<int16_t> sides) {
    cVictoryConditions::DestroyInstance();
    cObjectivesManager::DestroyInstance();
    Table()->DeleteAllArmies();
    KeepSides(sides);
  }
  static cObjectivesManager* Objectives() { return cObjectivesManager::GetInstance(); }
  static cVictoryConditions* Victory() { return cVictoryConditions::GetInstance(); }
  static void Check() { cVictoryConditions::Update(0); }
  static cGameSide* Side(int16_t s) { return cGameScenarioData::GetInstance()->GetGameSide(s); }
};

TEST_F(VictoryTest, AVictoryTypeGivesEachPresentSideItsStandardObjectives) {
  KeepSides({0, 1, 3});
  cVictoryConditions::SetVictoryType(VICTORY_ANNIHILATION);
  for (int16_t s = 0; s < 8; ++s) {
    SCOPED_TRACE(s);
    const bool present = s == 0 || s == 1 || s == 3;
    ASSERT_EQ(Objectives()->m_primary[s].size(), present ? 1u : 0u);
    ASSERT_EQ(Objectives()->m_loss[s].size(), present ? 1u : 0u);
    EXPECT_TRUE(Objectives()->m_secondary[s].empty());
    if (!present) continue;
    const cObjective& primary = Objectives()->m_primary[s][0];
    EXPECT_STREQ(primary.m_text.GetText(), "[STDVICTORY]");
    EXPECT_EQ(primary.m_type, OBJECTIVE_ANNIHILATION);
    EXPECT_EQ(primary.m_id, 0);
    EXPECT_EQ(primary.m_points, 50);
    EXPECT_STREQ(Objectives()->m_loss[s][0].m_text.GetText(), "[STDLOSING]");
    EXPECT_EQ(Objectives()->m_loss[s][0].m_points, 0);
  }

  // A level's reset keeps the type and the lists; the custom type empties them.
  cVictoryConditions::SetVictoryType(VICTORY_KING_OF_THE_HILL);
  Victory()->m_gameOver = 1;
  cVictoryConditions::Reset();
  EXPECT_EQ(Victory()->m_gameOver, 0);
  EXPECT_EQ(Victory()->m_victoryType, VICTORY_KING_OF_THE_HILL);
  ASSERT_EQ(Objectives()->m_primary[3].size(), 1u);
  EXPECT_STREQ(Objectives()->m_primary[3][0].m_text.GetText(), "[KINGOFTHEHILLVICTORY]");
  cVictoryConditions::SetVictoryType(VICTORY_CUSTOM);
  for (int16_t s = 0; s < 8; ++s)
    EXPECT_TRUE(Objectives()->m_primary[s].empty() && Objectives()->m_loss[s].empty()) << s;
}

TEST_F(VictoryTest, ScriptsAddSetAndRemoveObjectivesWithinTheTablesOnly) {
  const cString text("[X]");
  EXPECT_FALSE(Objectives()->AddPrimaryObjective(8, 1, text, OBJECTIVE_SCRIPT, 50));
  EXPECT_FALSE(Objectives()->AddSecondaryObjective(-1, 1, text, OBJECTIVE_SCRIPT, 50));
  EXPECT_FALSE(Objectives()->AddLossCondition(2, 1, text, 6));
  EXPECT_FALSE(Objectives()->AddPrimaryObjective(2, 1, text, -1, 50));
  EXPECT_TRUE(Objectives()->AddPrimaryObjective(2, 1, text, OBJECTIVE_SCRIPT, 50));
  // A met secondary objective is booked each time a script says so; a tested one takes no state.
  EXPECT_TRUE(Objectives()->AddSecondaryObjective(2, 4, text, OBJECTIVE_SCRIPT, 20));
  EXPECT_TRUE(Objectives()->AddSecondaryObjective(2, 4, text, OBJECTIVE_RAZING, 20));
  const int32_t booked = cStatisticsManager::GetStat(17, 2, -1);
  Objectives()->SetSecondaryObjectiveState(2, 4, 1);
  Objectives()->SetSecondaryObjectiveState(2, 4, 1);
  EXPECT_EQ(cStatisticsManager::GetStat(17, 2, -1), booked + 2);
  EXPECT_EQ(Objectives()->m_secondary[2][1].m_state, 0);
  EXPECT_EQ(Objectives()->GetObjectivePoints(2), 20);
  Objectives()->RemoveSecondaryObjective(2, 4);
  ASSERT_EQ(Objectives()->m_secondary[2].size(), 1u);
  EXPECT_EQ(Objectives()->m_secondary[2][0].m_type, OBJECTIVE_RAZING) << "the first with the id went";
  Objectives()->RemovePrimaryObjective(9, 1);
  Objectives()->SetPrimaryObjectiveState(-3, 1, 1);
  ASSERT_EQ(Objectives()->m_primary[2].size(), 1u);
  EXPECT_EQ(Objectives()->GetObjectivePoints(2), 0);
  Objectives()->SetPrimaryObjectiveState(2, 1, 1);
  EXPECT_EQ(Objectives()->GetObjectivePoints(2), 50);
}

TEST_F(VictoryTest, LossConditionsDefeatOnlyWhenAllAreMet) {
  KeepSides({0, 1, 2});
  PlacedArmy(0, 10, 10);
  PlacedArmy(2, 40, 40);
  cVictoryConditions::SetVictoryType(VICTORY_CUSTOM);
  // Side 1 has only script-set conditions; side 2 none at all and side 1's armies are gone.
  Objectives()->AddLossCondition(1, 7, cString("[A]"), OBJECTIVE_SCRIPT);
  Objectives()->AddLossCondition(1, 8, cString("[B]"), OBJECTIVE_SCRIPT);
  Objectives()->SetLossConditionState(1, 7, 1);
  Check();
  EXPECT_FALSE(cVictoryConditions::IsSideOut(1)) << "one condition is still open";
  Objectives()->SetLossConditionState(1, 8, 1);
  Check();
  EXPECT_TRUE(cVictoryConditions::IsSideOut(1));
  EXPECT_FALSE(cVictoryConditions::IsSideOut(2)) << "an empty loss list never defeats";
  EXPECT_FALSE(cVictoryConditions::IsGameOver()) << "side 2 still stands";
}

// The annihilation victory needs every enemy to carry a met annihilation condition; razing
// lets an enemy without a razing condition pass.
TEST_F(VictoryTest, AnEnemyWithoutLossConditionsBlocksAnnihilationButNotRazing) {
  for (const int16_t type : {OBJECTIVE_ANNIHILATION, OBJECTIVE_RAZING}) {
    SCOPED_TRACE(type);
    Fresh({0, 1, 2});
    PlacedArmy(0, 10, 10);
    cVictoryConditions::SetVictoryType(VICTORY_ANNIHILATION);
    Objectives()->m_loss[2].clear();
    if (type == OBJECTIVE_RAZING) {
      Objectives()->m_primary[0].clear();
      Objectives()->AddPrimaryObjective(0, 0, cString("[RAZE]"), OBJECTIVE_RAZING, 50);
    }
    Check();
    EXPECT_TRUE(cVictoryConditions::IsSideOut(1));
    EXPECT_EQ(cVictoryConditions::IsGameOver(), type == OBJECTIVE_RAZING);
    EXPECT_EQ(Objectives()->m_primary[0][0].m_state, type == OBJECTIVE_RAZING ? 1 : 0);
  }
}

TEST_F(VictoryTest, TheOnlyEnemyAnnihilatedEndsTheGameInVictoryOnce) {
  KeepSides({0, 1});
  PlacedArmy(0, 10, 10);
  cArmyInstance* enemy = PlacedArmy(1, 40, 40);
  cVictoryConditions::SetVictoryType(VICTORY_ANNIHILATION);
  Check();
  EXPECT_FALSE(cVictoryConditions::IsGameOver());
  EXPECT_EQ(Objectives()->m_loss[1][0].m_state, 0);
  enemy->m_alive = 0;
  Check();
  EXPECT_TRUE(cVictoryConditions::IsSideOut(1));
  EXPECT_TRUE(cVictoryConditions::IsGameOver());
  EXPECT_EQ(Objectives()->m_primary[0][0].m_state, 1);
  EXPECT_EQ(Objectives()->GetObjectivePoints(0), 50);
  // Over: the check no longer runs, and the player going on keeps a skirmish over but lets a
  // campaign game's input through.
  cVictoryConditions::Acknowledge();
  EXPECT_TRUE(cVictoryConditions::IsGameOver());
  cVictoryConditions::SetCampaignGame(true, false);
  EXPECT_FALSE(cVictoryConditions::IsGameOver());
  EXPECT_TRUE(cVictoryConditions::IsDecided());
  enemy->m_alive = 1;
  Check();
  EXPECT_EQ(Objectives()->m_loss[1][0].m_state, 1);
}

TEST_F(VictoryTest, KingOfTheHillGoesToTheHighestScoreOrPlaysTenMinutesMoreOnATie) {
  struct Case {
    int32_t scores[3];
    int16_t local;
    bool over;
    bool localWins;
    uint32_t timeLeft;
  };
  const Case cases[] = {
      {{5, 5, 7}, 2, true, true, 0},
      {{5, 5, 7}, 0, true, false, 0},
      {{7, 7, 5}, 0, false, false, 600000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scores[0] * 100 + c.scores[1] * 10 + c.scores[2]);
    Fresh({0, 1, 2});
    cGameMode::SetLocalSide(c.local);
    for (int16_t s = 0; s < 3; ++s) {
      PlacedArmy(s, 10 + 15 * s, 10);
      Side(s)->m_victoryPoints = c.scores[s];
    }
    cGameScenarioData::GetInstance()->m_kingOfTheHillTimeLeft = 0;
    cVictoryConditions::SetVictoryType(VICTORY_KING_OF_THE_HILL);
    Check();
    EXPECT_EQ(cVictoryConditions::IsGameOver(), c.over);
    EXPECT_EQ(Objectives()->m_primary[c.local][0].m_state, c.localWins ? 1 : 0);
    EXPECT_EQ(cGameScenarioData::GetInstance()->m_kingOfTheHillTimeLeft, c.timeLeft);
  }
}

TEST_F(VictoryTest, DiediabloAndDominationGoToTheFirstSideThatReachedTheGoal) {
  for (const int type : {VICTORY_DIEDIABLO, VICTORY_DOMINATION}) {
    SCOPED_TRACE(type);
    Fresh({0, 1, 2});
    for (int16_t s = 0; s < 3; ++s) PlacedArmy(s, 10 + 15 * s, 10);
    cGameScenarioData::GetInstance()->m_dominationPoints = 100;
    cVictoryConditions::SetVictoryType(type);
    Check();
    EXPECT_FALSE(cVictoryConditions::IsGameOver());
    // Side 1 reaches the goal: the local side 0 has lost.
    if (type == VICTORY_DIEDIABLO)
      Side(1)->m_bossKilled = 1;
    else
      Side(1)->m_victoryPoints = 100;
    Check();
    EXPECT_TRUE(cVictoryConditions::IsGameOver());
    EXPECT_EQ(Objectives()->m_primary[0][0].m_state, 0);
    Side(1)->m_bossKilled = 0;
    Side(1)->m_victoryPoints = 0;
  }
}

TEST_F(VictoryTest, AnOpenScriptObjectiveHoldsTheVictoryAndStateTwoCountsAsMet) {
  for (const int32_t scriptState : {0, 2}) {
    SCOPED_TRACE(scriptState);
    // Side 2 is allied with the player: it neither blocks the annihilation nor falls.
    Fresh({0, 1, 2});
    Side(2)->m_team = 0;
    PlacedArmy(0, 10, 10);
    PlacedArmy(2, 20, 20);
    cVictoryConditions::SetVictoryType(VICTORY_ANNIHILATION);
    Objectives()->m_loss[2].clear();
    Objectives()->AddPrimaryObjective(0, 5, cString("[SCRIPTED]"), OBJECTIVE_SCRIPT, 50);
    Objectives()->SetPrimaryObjectiveState(0, 5, scriptState);
    Check();
    EXPECT_EQ(Objectives()->m_primary[0][0].m_state, 1) << "the standard one is marked all the same";
    EXPECT_EQ(cVictoryConditions::IsGameOver(), scriptState == 2);
    if (scriptState != 0) continue;
    // Met later, the standard objective no longer counts: no victory is announced twice.
    Objectives()->SetPrimaryObjectiveState(0, 5, 1);
    Check();
    EXPECT_FALSE(cVictoryConditions::IsGameOver());
  }
}

TEST_F(VictoryTest, TheLastSideStandingWinsEvenUnderTheCustomType) {
  KeepSides({0, 1, 2});
  PlacedArmy(0, 10, 10);
  cVictoryConditions::SetVictoryType(VICTORY_CUSTOM);
  for (int16_t s = 1; s < 3; ++s) Objectives()->AddLossCondition(s, 0, cString("[GONE]"), OBJECTIVE_ANNIHILATION);
  Check();
  EXPECT_TRUE(cVictoryConditions::IsSideOut(1) && cVictoryConditions::IsSideOut(2));
  EXPECT_TRUE(cVictoryConditions::IsGameOver());

  // A scenario of one side has no one else to outlast: it does not end at its first pass.
  Fresh({0});
  PlacedArmy(0, 10, 10);
  cVictoryConditions::SetVictoryType(VICTORY_CUSTOM);
  Check();
  EXPECT_FALSE(cVictoryConditions::IsGameOver());
}

TEST_F(VictoryTest, AClientAndATestersFolderOnlyMarkObjectives) {
  for (const bool client : {true, false}) {
    SCOPED_TRACE(client ? "client" : "debug.sys");
    Fresh({0, 1});
    PlacedArmy(0, 10, 10);
    cGameMode::SetRole(client ? cGameMode::ROLE_CLIENT : cGameMode::ROLE_SINGLE);
    FILE* marker = client ? nullptr : std::fopen("debug.sys", "w");
    if (marker) std::fclose(marker);
    cVictoryConditions::SetVictoryType(VICTORY_ANNIHILATION);
    std::remove("debug.sys");
    Check();
    EXPECT_EQ(Objectives()->m_loss[1][0].m_state, 1);
    EXPECT_EQ(Objectives()->m_primary[0][0].m_state, 1);
    EXPECT_FALSE(cVictoryConditions::IsSideOut(1)) << "no defeat was announced";
    EXPECT_FALSE(cVictoryConditions::IsGameOver());
    cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  }
}

TEST_F(VictoryTest, ResultMessagesEndTheGameOfTheSidesTheyConcern) {
  KeepSides({0, 1, 2});
  Side(2)->m_team = 0;
  // A defeat of another side only marks it; one of this machine's side ends the game here.
  cDefeatMessage defeat;
  defeat.side = 1;
  HandleNetMessage(371, 0, defeat);
  EXPECT_TRUE(cVictoryConditions::IsSideOut(1));
  EXPECT_FALSE(cVictoryConditions::IsGameOver());
  defeat.side = 9;
  HandleNetMessage(371, 0, defeat);
  defeat.side = 0;
  HandleNetMessage(371, 0, defeat);
  EXPECT_TRUE(cVictoryConditions::IsGameOver());
  EXPECT_FALSE(cVictoryConditions::IsSideOut(0));

  // The winner's ally wins as well; a machine not allied with it loses. Either way it is over.
  for (const int16_t local : {0, 1}) {
    cVictoryConditions::Reset();
    cGameMode::SetLocalSide(local);
    cVictoryMessage victory;
    victory.side = 2;
    HandleNetMessage(370, 0, victory);
    EXPECT_TRUE(cVictoryConditions::IsGameOver()) << local;
  }
  cTimeExtendedMessage more;
  more.remaining = 600000;
  cGameScenarioData::GetInstance()->m_kingOfTheHillTimeLeft = 0;
  HandleNetMessage(372, 0, more);
  EXPECT_EQ(cGameScenarioData::GetInstance()->m_kingOfTheHillTimeLeft, 600000u);

  // The host's control-point scores reach a client's present sides.
  cGameMode::SetRole(cGameMode::ROLE_CLIENT);
  cSidePointsMessage points;
  for (int s = 0; s < 8; ++s) points.points[s] = 10 * s;
  HandleNetMessage(450, 0, points);
  EXPECT_EQ(Side(1)->m_victoryPoints, 10);
  EXPECT_EQ(Side(2)->m_victoryPoints, 20);
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

// The host of a network game announces through the session and carries the result out on its
// own copy of the message, as every other machine does; its game then takes no more messages.
TEST_F(VictoryTest, TheHostAnnouncesThroughTheSessionAndItsOwnCopyEndsItsGame) {
  KeepSides({0, 1});
  PlacedArmy(0, 10, 10);
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  cConnectionSettings local;
  local.protocol = 2;
  ASSERT_EQ(session->Initialize(&local, true), 0);
  ASSERT_TRUE(session->Host("Single", 8));
  cGameMode::SetRole(cGameMode::ROLE_HOST);
  cGameMode::SetSessionRunning(true);
  cVictoryConditions::SetVictoryType(VICTORY_ANNIHILATION);
  Check();
  for (int pump = 0; pump < 20 && !cVictoryConditions::IsGameOver(); ++pump)
    session->Update(&DispatchNetMessage, false);
  EXPECT_TRUE(cVictoryConditions::IsSideOut(1));
  EXPECT_TRUE(cVictoryConditions::IsGameOver());
  EXPECT_FALSE(cGameMode::Get().IsSessionRunning());
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  cMultiplayerManager::DestroyInstance();
  cDirectPlayPeer::DestroyInstance();
}

}  // namespace QM_FILE_LOCAL

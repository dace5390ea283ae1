// An army's life from creation to removal: what a new army is, its timers, regeneration,
// upkeep, knock-backs, and its death, fade and removal, with the host deciding deaths.
#include "ArmyFixture.h"
#include "Game/GameData/cArmy.h"

namespace QM_FILE_LOCAL {

class ArmyTest : public ArmyFixture {};

TEST_F(ArmyTest, ANewArmyIsOffTheMapWithNothingToDoAndIsCountedOnlyWhenMadeForASideInAGame) {
  cArmyInstance* army = MakeArmy(2);
  ASSERT_TRUE(army);
  EXPECT_TRUE(army->m_gridPos.IsNone());
  EXPECT_EQ(army->m_movePosition[0], -1000000.0f);
  EXPECT_EQ(army->m_movePosition[1], -1000000.0f);
  EXPECT_EQ(army->m_orders.GetCount(), 0);
  EXPECT_EQ(army->m_unitGroupId, -1);
  EXPECT_EQ(army->GetTaskforceId(), -1);
  EXPECT_FALSE(army->m_pendingSpell);
  EXPECT_EQ(cUnitCapManager::GetInstance()->GetCount(2)->GetCount(1), 1);
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_ARMIES_GAINED, 2, 0), 1);

  ASSERT_TRUE(MakeArmy(8));
  cArmyInstance* loaded = Table()->CreateBlankArmy(400);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->m_deathTime, -1);
  for (int16_t side = 0; side < 4; ++side)
    EXPECT_EQ(cStatisticsManager::GetStat(STAT_ARMIES_GAINED, side, 0), side == 2 ? 1 : 0) << side;
  EXPECT_EQ(cUnitCapManager::GetInstance()->GetCount(2)->GetCount(1), 1) << "neither side 8 nor loading counts";
}

TEST_F(ArmyTest, TimersEndOnTheFirstTickBelowZeroAndConcealmentEndsWhole) {
  cArmyInstance* army = PlacedArmy(1, 10, 10);
  Tick(1000);
  army->m_status.m_hasLifeSpan = 1;
  army->m_status.m_lifeSpanLeft = 5;
  army->SetConcealment(1, 5);
  army->m_status.m_invisible = 1;
  Tick(1005);
  EXPECT_EQ(army->m_status.m_lifeSpanLeft, 0);
  EXPECT_EQ(army->m_alive, 1) << "a life span at 0 has not run out";
  EXPECT_EQ(army->m_status.m_concealMode, 1);
  Tick(1006);
  EXPECT_EQ(army->m_alive, 0);
  EXPECT_EQ(army->m_status.m_concealMode, 0) << "the concealment ends with it";
  EXPECT_EQ(army->m_status.m_invisible, 0) << "and the invisibility too, in the same tick";

  // A timer far below its range only saturates.
  cArmyInstance* other = PlacedArmy(1, 20, 20);
  other->m_status.m_hasLifeSpan = 1;
  other->m_status.m_lifeSpanLeft = INT32_MIN + 1;
  Tick(1100);
  EXPECT_EQ(other->m_status.m_lifeSpanLeft, INT32_MIN);
  EXPECT_EQ(other->m_alive, 0);
}

TEST_F(ArmyTest, RegenerationGarrisonedAndOfTheBoss) {
  cArmyInstance* field = PlacedArmy(1, 10, 10);
  cArmyInstance* housed = MakeArmy(1);
  cArmyInstance* boss = PlacedArmy(1, 20, 20);
  for (cArmyInstance* a : {field, housed, boss}) {
    // The base values: the final ones are recomputed from them on every tick of a game.
    for (int16_t& v : a->m_stats.m_maxLife) v = 100;
    for (float& v : a->m_stats.m_healthRegen) v = 2.0f;
    a->m_stats.m_life = 50.0f;
  }
  boss->m_stats.m_class = CLASS_DIABLO;
  for (float& v : boss->m_stats.m_sideLife) v = 10.0f;
  Tick(1000);
  Tick(2000);
  EXPECT_FLOAT_EQ(field->m_stats.m_life, 52.0f);
  EXPECT_FLOAT_EQ(housed->m_stats.m_life, 53.0f) << "1 life a second more off the map";
  EXPECT_EQ(boss->m_stats.m_life, 50.0f) << "the boss's own life never regenerates";
  for (float v : boss->m_stats.m_sideLife) EXPECT_FLOAT_EQ(v, 12.0f);
  Tick(60000);
  EXPECT_FLOAT_EQ(field->m_stats.m_life, 100.0f) << "never above the maximum";
}

// A cost reaches the machines at different times: one that pays it late from a full store ends
// with the power, to the bit, of the one that paid in time and refilled pass by pass since; a
// store below full refilled on its own meanwhile, so it only pays.
TEST_F(ArmyTest, APowerCostPaidLateFromAFullStoreRefillsAsItWouldHave) {
  cArmyInstance* inTime = MakeArmy(1);
  cArmyInstance* late = MakeArmy(1);
  cArmyInstance* low = MakeArmy(1);
  for (cArmyInstance* a : {inTime, late, low}) {
    for (int16_t& v : a->m_stats.m_maxPower) v = 100;
    for (float& v : a->m_stats.m_powerRegen) v = 0.7f;
    a->m_stats.m_power = 100.0f;
  }
  // Paid in the pass at 60000 before its regeneration; the passes 60000 to 60120 then refill it.
  inTime->PayPower(15, 60000, 59980, 20);
  for (int pass = 0; pass < 7; ++pass) inTime->RegainPower(20);
  late->PayPower(15, 60000, 60120, 20);
  EXPECT_EQ(late->m_stats.m_power, inTime->m_stats.m_power);
  EXPECT_GT(late->m_stats.m_power, 85.0f);

  low->m_stats.m_power = 50.0f;
  low->PayPower(15, 60000, 60140, 20);
  EXPECT_EQ(low->m_stats.m_power, 35.0f);
  low->PayPower(60, 60000, 60140, 20);
  EXPECT_EQ(low->m_stats.m_power, 0.0f) << "never below nothing";
}

// A store a little below full when the cost was paid in time fills on the late machine before
// the cost arrives: only the passes it then stood full, and what the filling pass spilled, are
// given back (giving back every pass since the cost left it above the other machine's).
TEST_F(ArmyTest, APowerCostPaidLateGivesBackOnlyWhatTheFullStoreMissed) {
  const struct {
    float perPass;
    float expected;
  } cases[] = {
      {1.0f, 92.0f},  // 97, 98, 99, 100, then two passes full
      {2.0f, 97.0f},  // 97, 99, 100 spilling 1, then three passes full
  };
  for (const auto& c : cases) {
    cArmyInstance* inTime = MakeArmy(1);
    cArmyInstance* late = MakeArmy(1);
    for (cArmyInstance* a : {inTime, late}) {
      for (int16_t& v : a->m_stats.m_maxPower) v = 100;
      for (float& v : a->m_stats.m_powerRegen) v = c.perPass * 50.0f;  // a pass is 20 ms
      a->m_stats.m_power = 97.0f;
    }
    inTime->PayPower(10, 60000, 59980, 20);
    for (int pass = 0; pass < 5; ++pass) {
      inTime->RegainPower(20);
      late->RegainPower(20);
    }
    late->PayPower(10, 60000, 60080, 20);
    EXPECT_EQ(inTime->m_stats.m_power, c.expected) << c.perPass;
    EXPECT_EQ(late->m_stats.m_power, c.expected) << c.perPass;
  }
}

TEST_F(ArmyTest, UpkeepTakesFoodHalvedInALairCityOrVillage) {
  cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(1);
  cArmyInstance* army = MakeArmy(1);
  const float food = army->ArmyType()->m_upkeepFood;
  ASSERT_GT(food, 0.0f);
  const struct {
    int32_t kind;  // -1: standing on the map
    float paid;
  } kCases[] = {{-1, food}, {BK_LAIR, food / 2}, {BK_CITY, food / 2}, {BK_VILLAGE, food / 2}, {BK_PORTAL, food}};
  InstanceId next = 300;
  for (const auto& c : kCases) {
    army->m_garrisonBuildingId = kNoInstance;
    if (c.kind >= 0) {
      cBuildingInstance* building = Table()->CreateBlankBuilding(c.kind, next++);
      ASSERT_TRUE(building);
      army->m_garrisonBuildingId = building->m_id;
    }
    side->m_foodIncome.base = 0.0f;
    army->ApplyUpkeep(0);
    EXPECT_FLOAT_EQ(-side->m_foodIncome.base, c.paid) << c.kind;
  }
  army->m_noUpkeep = 1;
  side->m_foodIncome.base = 0.0f;
  army->ApplyUpkeep(0);
  EXPECT_EQ(side->m_foodIncome.base, 0.0f);
}

TEST_F(ArmyTest, ADeadBodyIsOpaqueForEightSecondsGoneAtEighteenAndVanishesFast) {
  cArmyInstance* army = PlacedArmy(1, 10, 10, 1);
  const InstanceId id = army->m_id;
  Tick(1000);
  army->Die(nullptr);
  EXPECT_EQ(army->m_alive, 0);
  EXPECT_EQ(army->m_animAction, ACTION_DYING) << "the queue put it into its dying task";
  EXPECT_EQ(army->FadePercent(1000 + 8000), 0);
  EXPECT_EQ(army->FadePercent(1000 + 13000), 50);
  EXPECT_EQ(army->FadePercent(1000 + 18000), 100);
  EXPECT_EQ(army->FadePercent(INT32_MAX), 100) << "far times saturate";
  const int32_t end = army->m_animEnd;
  EXPECT_EQ(Claimed(army), 5);
  Tick(end + 1);
  EXPECT_EQ(Claimed(army), 0) << "the footprint goes once the death animation has ended";
  EXPECT_FALSE(army->m_gridPos.IsNone()) << "the body still stands there";
  for (int32_t t = end + 500; t <= end + 18000; t += 500) Tick(t);
  EXPECT_TRUE(Exists(id));
  Tick(end + 18001);
  EXPECT_FALSE(Exists(id)) << "removed 18 s after its death animation";

  cArmyInstance* quick = PlacedArmy(1, 20, 20);
  const_cast<cArmyDisplay*>(quick->ArmyDisplay())->m_death.vanish = 1;
  quick->Die(nullptr);
  EXPECT_EQ(quick->FadePercent(cGameTimer::GetInstance()->m_total + 101), 100);
}

TEST_F(ArmyTest, KnockBacksThrowsAndKnockDowns) {
  cArmyInstance* army = PlacedArmy(1, 10, 10);
  cMapObjectDisplay* display = army->m_display;
  ASSERT_TRUE(display);
  ASSERT_STREQ(display->m_animationName[ACTION_THROWN].GetText(), "knockdown") << "the demo's spearman falls";
  display->m_animationName[ACTION_THROWN].Assign("");
  EXPECT_FALSE(army->KnockBack(500, 10)) << "no thrown animation";
  display->m_animationName[ACTION_THROWN].Assign("knockdown");
  EXPECT_FALSE(army->KnockBack(99, 10)) << "below the default knockdown level of 100";
  Tick(1000);
  const float startZ = army->m_position[2];
  EXPECT_TRUE(army->KnockBack(100, 0));
  EXPECT_EQ(army->m_animAction, ACTION_THROWN);
  EXPECT_EQ(army->m_throwVelocity[2], 0.0f) << "force 0 throws without height";
  Tick(1200);
  EXPECT_EQ(army->m_position[2], startZ);

  // Thrown up: it rises and never sinks below where it started.
  const float up[3] = {0.0f, 0.0f, 0.3f};
  army->Throw(100, up);
  Tick(1400);
  EXPECT_GT(army->m_position[2], startZ);
  Tick(3000);
  EXPECT_EQ(army->m_position[2], startZ);

  for (int32_t state :
       {int32_t(ACTION_DYING), int32_t(ACTION_THROWN), int32_t(ACTION_LANDING), int32_t(ACTION_KNOCKED_DOWN)}) {
    army->m_animAction = state;
    army->m_knockedDownUntil = -1;
    EXPECT_FALSE(army->KnockDown(500)) << state;
    EXPECT_EQ(army->m_knockedDownUntil, -1) << state;
  }
  army->m_animAction = ACTION_IDLE;
  EXPECT_TRUE(army->KnockDown(500));
  EXPECT_EQ(army->m_animAction, ACTION_KNOCKED_DOWN);
  // Played again until its time is up, then back to its task.
  Tick(3300);
  EXPECT_EQ(army->m_animAction, ACTION_KNOCKED_DOWN);
  Tick(3600);
  EXPECT_NE(army->m_animAction, ACTION_KNOCKED_DOWN);
  EXPECT_EQ(army->m_knockedDownUntil, -1);
}

TEST_F(ArmyTest, AClientAsksTheHostOnceASecondAndDecidesNothing) {
  cArmyInstance* army = PlacedArmy(1, 10, 10);
  army->m_display->m_animationName[ACTION_THROWN].Assign("death");
  cGameMode::SetRole(cGameMode::ROLE_CLIENT);
  Clock(5000);
  army->Die(nullptr);
  EXPECT_EQ(army->m_alive, 1);
  EXPECT_EQ(army->m_dieAskedAt, 5000);
  Clock(5999);
  army->Die(nullptr);
  EXPECT_EQ(army->m_dieAskedAt, 5000) << "no second request within the second";
  Clock(6000);
  army->Die(nullptr);
  EXPECT_EQ(army->m_dieAskedAt, 6000) << "asked again after a second without an answer";
  EXPECT_TRUE(army->KnockBack(200, 5));
  EXPECT_NE(army->m_animAction, ACTION_THROWN) << "the host throws, not the client";
  army->ActualDie(nullptr, 5500);
  EXPECT_EQ(army->m_alive, 0) << "the host's answer kills it";
  EXPECT_EQ(army->m_deathTime, 5500) << "at the host's time of the death";
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

TEST_F(ArmyTest, ChangeSideRefusesSidesOutsideTheTablesAndRecounts) {
  cArmyInstance* army = MakeArmy(2);
  for (int16_t bad : {int16_t(-1), int16_t(9), int16_t(300)}) {
    army->ChangeSide(bad, 2, 1);
    EXPECT_EQ(army->m_side, 2) << bad;
  }
  MakeArmy(2);
  army->ChangeSide(3, 2, 1);
  EXPECT_EQ(army->m_side, 3);
  EXPECT_EQ(cUnitCapManager::GetInstance()->GetCount(2)->GetCount(1), 1) << "side 2 recounted";
  EXPECT_EQ(cUnitCapManager::GetInstance()->GetCount(3)->GetCount(1), 1) << "side 3 one more";
}

}  // namespace QM_FILE_LOCAL

// The side manager and the computer player on the demo game data and a flat map: the slots and
// their lifetimes, the population and souls limits, the demon sides' lair techs, the think step
// on a clock moved by hand (pause, income, censuses) and the stone-drainer tally.
#include <cmath>
#include <fstream>
#include <limits>

#include "../Armies/ArmyFixture.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cVisionMap.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cLairInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Multiplayer/NetMachines.h"

namespace QM_FILE_LOCAL {

// Each test sets up sides, settlements and armies through the fixture's table, makes the computer
// players, sets the clock with Frame and calls SideManager::Tick. What a think paid is read as the
// difference from a stock copied beforehand, so that copy must come before the tick. The scenario
// data, the clock, the game mode and the managers are shared by the whole process, which is why
// tests put roles back and TearDown destroys instances. The ids here are object types; the camp is
// created as a village although the census leaves it out.
const int16_t kTown = 2020, kVillage = 2030, kCamp = 2035, kLair = 2000;

class SideManagerTest : public ArmyFixture {
protected:
  void SetUp() override {
    // The base fixture has to run first, because the lines below change sides in the scenario data
    // it prepares.
    ArmyFixture::SetUp();
    // Sides 1 and 3 are the computer's, 0 and 2 people's; side 2 is a demon side.
    for (int16_t side : {0, 2}) cGameScenarioData::GetInstance()->GetGameSide(side)->m_controller = cSide::kHuman;
    cGameScenarioData::GetInstance()->GetGameSide(2)->m_race = cSide::kDemon;
  }
  void TearDown() override {
    SideManager::DestroyInstance();
    // One test loads game data with an extra tech, and that instance must not live on into the
    // next test.
    cTechManager::DestroyInstance();
    ArmyFixture::TearDown();
  }
  // The game clock at `now`, having moved by `step` in its last frame (0: paused).
  static void Frame(int32_t now, int32_t step = 16) {
    cGameTimer* clock = cGameTimer::GetInstance();
    clock->m_total = now;
    // The step alone marks a pause: Frame(0, 0) and Frame(0) show the same time, but only the
    // second lets the think run.
    clock->m_scaledDelta = step;
  }
  static cGameSide* Side(int16_t side) { return cGameScenarioData::GetInstance()->GetGameSide(side); }
  // Returns a copy, so a stock saved before a tick does not move with the side's resources.
  static cResourceAmounts Stock(int16_t side) { return Side(side)->m_resources; }
  // What the side gained since `before`, each resource.
  static std::vector<float> Gain(int16_t side, const cResourceAmounts& before) {
    // Callers compare these floats exactly. That works because the expected gains are whole
    // numbers and halves, which binary floats hold without rounding.
    std::vector<float> out;
    for (int r = 0; r < cResourceAmounts::COUNT; ++r) out.push_back(Stock(side).m_amount[r] - before.m_amount[r]);
    return out;
  }
  static cCityInstance* Town(int16_t side) {
    cCityInstance* town = Table()->CreateCity(kTown, side, 1);
    // EXPECT and not ASSERT, since a fatal assertion can only return from a function without a
    // result.
    EXPECT_NE(town, nullptr);
    return town;
  }
};

using Floats = std::vector<float>;

TEST_F(SideManagerTest, ComputerSidesGetPlayersThatLiveUntilTheNextMapAndTheNeutralSideNone) {
  SideManager::CreateAIPlayers();
  for (int side = 0; side <= 8; ++side) EXPECT_EQ(SideManager::IsAIPlayer(side), side == 1 || side == 3) << side;
  EXPECT_NE(SideManager::GetAIPlayer(1), nullptr);
  EXPECT_EQ(SideManager::GetAIPlayer(8), nullptr);
  EXPECT_EQ(SideManager::GetVisionMap(8), nullptr);
  EXPECT_FALSE(SideManager::IsAIPlayer(-1));
  EXPECT_FALSE(SideManager::CreateAIPlayer(8)) << "nothing makes a neutral computer player";

  ASSERT_TRUE(SideManager::CreateAIPlayer(5));
  EXPECT_TRUE(SideManager::IsAIPlayer(5));
  // The computer flag and the player object are separate: side 5 has the first without the second,
  // so a caller must still check GetAIPlayer for null.
  EXPECT_EQ(SideManager::GetAIPlayer(5), nullptr) << "the running game has no side 5";

  cAIPlayer* first = SideManager::GetAIPlayer(1);
  // The odd bias marks the old object. Comparing addresses would prove little, as a new player may
  // be given the same memory; after the remake the player is fetched again instead of using
  // `first`.
  first->SetBias(ATTACK_BIAS, 3.0f);
  SideManager::CreateAIPlayers();
  EXPECT_EQ(SideManager::GetAIPlayer(1)->GetBias(ATTACK_BIAS), 1.0f) << "made afresh";

  cVisionMap* vision = SideManager::GetVisionMap(0);
  ASSERT_NE(vision, nullptr);
  // Reset drops the computer players of all sides, side 5 included, but the vision map must stay
  // the same object.
  SideManager::Reset(8);
  EXPECT_EQ(SideManager::GetVisionMap(0), vision) << "a new map keeps the vision maps, cleared";
  for (int side = 0; side <= 8; ++side) EXPECT_FALSE(SideManager::IsAIPlayer(side)) << side;
}

TEST_F(SideManagerTest, LimitsAddUpTheSidesSettlementsAndLairs) {
  cCityInstance* town = Town(0);
  cVillageInstance* village = Table()->CreateVillage(kVillage, 0, 1);
  ASSERT_TRUE(village);
  // The running total is cut after each settlement: 10.7 gives 10, then 10 + 5.6 = 15.6 gives 15.
  // A single cut at the end would give 16.
  town->m_city.population = 10.7f;
  village->m_village.population = 5.6f;
  EXPECT_EQ(SideManager::GetMaxPopulation(0), 15) << "10, then 15.6 cut";
  EXPECT_EQ(SideManager::GetMaxPopulation(1), 0);

  ASSERT_TRUE(Table()->CreateLair(kLair, 2, 1));
  ASSERT_TRUE(Table()->CreateLair(kLair, 2, 1));
  // One lair of this type holds 30 souls, so two give 60; side 9, past the neutral side 8, gives
  // 0.
  EXPECT_EQ(SideManager::GetMaxSouls(2), 60) << "the lair type's demon_souls, twice";
  EXPECT_EQ(SideManager::GetMaxSouls(9), 0);
}

TEST_F(SideManagerTest, ADemonSideGetsItsRealmsLairTechAndAMortalSideNothing) {
  // Dropped before the file is written, so that the next GetInstance reads the data with the added
  // tech.
  cTechManager::DestroyInstance();
  std::string data = DemoGameData();
  data.insert(data.rfind("</GameData>"), R"(<Tech name="tech_ice_lair" group="2003"/>)");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anything loads it.
  std::ofstream("Assets/GameData.xml", std::ios::binary) << data;
  win32::ClearPathCache();
  // Sides 2 and 3 share the realm and differ in race, so the race alone decides who gets the tech.
  Side(2)->m_civilisation = 3;
  Side(3)->m_civilisation = 3;
  Side(1)->m_race = cSide::kDemon;
  Side(1)->m_civilisation = 9;  // no such realm

  SideManager::SetUpDemonSides();
  EXPECT_EQ(Side(2)->m_unlockIds, std::vector<int32_t>{2003});
  const cTech* tech = cTechManager::GetInstance()->GetTech("tech_ice_lair");
  ASSERT_NE(tech, nullptr);
  EXPECT_EQ(tech->m_researched[2], 1);
  EXPECT_EQ(tech->m_researched[3], 0);
  EXPECT_TRUE(Side(3)->m_unlockIds.empty()) << "a mortal side";
  EXPECT_TRUE(Side(1)->m_unlockIds.empty()) << "a realm out of the table";
}

TEST_F(SideManagerTest, TheThinkPaysTheIncomePoolOnTheGameClockAndNothingWhilePaused) {
  // Without a settlement, an army or something queued the side's think would stop before the
  // income.
  Town(1);
  SideManager::CreateAIPlayers();
  cAIPlayer* ai = SideManager::GetAIPlayer(1);
  ASSERT_NE(ai, nullptr);
  cResourceAmounts before = Stock(1);

  Frame(0, 0);
  SideManager::Tick();
  EXPECT_EQ(Gain(1, before), Floats(6, 0.0f)) << "a paused game runs nothing";
  EXPECT_EQ(ai->m_cityCount, 0) << "not even the census";
  EXPECT_EQ(ai->m_startTime, -1);

  struct Step {
    int32_t now;
    Floats paid;
  };
  // The first payment is 20 of each resource. Half a minute later come 0.5 and 2.5, rates of 1 and
  // 5 a minute, and 4999 ms after that nothing is due yet.
  const Step steps[] = {
      {0, Floats(6, 20.0f)},
      {30000, {0.5f, 2.5f, 2.5f, 0.5f, 0.5f, 0.5f}},
      {34999, Floats(6, 0.0f)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.now);
    before = Stock(1);
    Frame(s.now);
    SideManager::Tick();
    EXPECT_EQ(Gain(1, before), s.paid);
  }
  EXPECT_EQ(ai->m_cityCount, 1);
  EXPECT_EQ(ai->m_startTime, 0) << "the game time of the first think that got so far";

  // A player made for a saved game 20 minutes in: its first accrual counts from 0, at most 50.
  Frame(1200000);
  // Replaces side 1's player, so the 20 paid to the old one at time 0 is paid again.
  ASSERT_TRUE(SideManager::CreateAIPlayer(1));
  before = Stock(1);
  SideManager::Tick();
  // 20 minutes at 1 a minute make 20, and 20 + 20 = 40. At 5 a minute they would make 100, which
  // is held to 50, and 20 + 50 = 70.
  EXPECT_EQ(Gain(1, before), (Floats{40.0f, 70.0f, 70.0f, 40.0f, 40.0f, 40.0f}));
}

TEST_F(SideManagerTest, ASideWithNothingLeftThinksNoFurtherAndAClientThinksNot) {
  SideManager::CreateAIPlayers();
  cResourceAmounts before = Stock(3);
  Frame(60000);
  SideManager::Tick();
  EXPECT_EQ(Gain(3, before), Floats(6, 0.0f)) << "no settlement, no army, nothing queued";
  // -1 means no think has got past the check for anything left, although the clock was running.
  EXPECT_EQ(SideManager::GetAIPlayer(3)->m_startTime, -1);

  PlacedArmy(3, 20, 20);
  // This is the fixture's Tick and not SideManager's, so it pays no income.
  Tick(60000);  // the table counts the side's armies
  Frame(60000);
  before = Stock(3);
  // Clock and stock stay the same for both ticks below, so the role is the only difference between
  // them. It is put back to single for the second.
  cGameMode::SetRole(cGameMode::ROLE_CLIENT);
  SideManager::Tick();
  EXPECT_EQ(Gain(3, before), Floats(6, 0.0f)) << "a joined client runs no think";
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  SideManager::Tick();
  EXPECT_EQ(Gain(3, before)[0], 20.0f + 1.0f) << "an army alone keeps the side thinking";
}

TEST_F(SideManagerTest, OverTheNetworkOnlyTheHostThinksAndALeavingPlayersSideThinksAtTheNextTick) {
  NetMachine h, c;
  // A failed ASSERT inside the helper returns only from the helper; this wrapper stops the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  Town(1);
  Town(2);
  cGameMode::SetSessionRunning(true);
  Frame(30000);
  // Both stocks are taken once, so the later gains are totals and would show anything a client's
  // tick had paid.
  const cResourceAmounts before1 = Stock(1), before2 = Stock(2);

  c.Use();
  PlayNetworkGame();
  SideManager::CreateAIPlayers();
  ASSERT_TRUE(SideManager::IsAIPlayer(1)) << "every machine makes the computer players";
  SideManager::Tick();
  EXPECT_EQ(Gain(1, before1), Floats(6, 0.0f)) << "a client runs no think";

  h.Use();
  PlayNetworkGame();
  SideManager::Tick();
  // Side 1's first think pays 20 and half a minute of income: 0.5 at 1 a minute, 2.5 at 5 a
  // minute.
  EXPECT_EQ(Gain(1, before1), (Floats{20.5f, 22.5f, 22.5f, 20.5f, 20.5f, 20.5f}));

  // Side 2's player leaves: the computer plays it from the next tick on.
  ASSERT_TRUE(SideManager::HandToComputer(*Side(2)));
  EXPECT_EQ(Side(2)->m_controller, cSide::kComputer);
  Frame(60000);
  SideManager::Tick();
  // Side 2's new player counts its income from time 0 and not from the handover: a full minute
  // gives 20 + 1 and 20 + 5.
  EXPECT_EQ(Gain(2, before2), (Floats{21.0f, 25.0f, 25.0f, 21.0f, 21.0f, 21.0f}));
  // The running session is global state and would otherwise reach the next test.
  cGameMode::SetSessionRunning(false);
}

TEST_F(SideManagerTest, TheCensusCountsLiveArmiesByTypeAndLiveSettlementsButNoCamps) {
  for (int16_t side : {1, 2})
    for (int16_t type : {1003, 1004, 1700, 1}) ASSERT_TRUE(MakeArmy(side, 0, type));
  cArmyInstance* dead = MakeArmy(1, 0, 1);
  // Cleared by hand, so the army stays on the table as a dead object that the count has to pass
  // over.
  dead->m_alive = 0;
  Town(1);
  Town(1)->m_alive = 0;
  ASSERT_TRUE(Table()->CreateVillage(kVillage, 1, 1));
  ASSERT_TRUE(Table()->CreateVillage(kCamp, 1, 1));
  ASSERT_TRUE(Table()->CreateLair(kLair, 1, 1));

  using Census = std::vector<std::pair<int16_t, int16_t>>;
  // Made directly and not through the manager, so no tick runs and each count happens only where
  // it is called.
  cAIPlayer mortal(1), demon(2);
  mortal.CountUnits();
  demon.CountUnits();
  EXPECT_EQ(mortal.GetCensus(), (Census{{1, 1}, {1003, 1}, {1004, 1}, {1700, 1}}));
  // Side 2 does own a live army of type 1, yet it is missing here. This check must come before
  // GetUnitCount(1), which enters that type with 0.
  EXPECT_EQ(demon.GetCensus(), (Census{{1003, 1}, {1004, 1}, {1700, 1}})) << "a demon side follows its realm types";
  EXPECT_EQ(demon.GetUnitCount(1), 0);
  EXPECT_EQ(demon.GetCensus().front(), (std::pair<int16_t, int16_t>{1, 0})) << "asked for, entered with 0";

  mortal.CountBuildings();
  EXPECT_EQ(mortal.m_cityCount, 1) << "the dead town is not counted";
  EXPECT_EQ(mortal.m_villageCount, 1) << "the camp is not counted";
  EXPECT_EQ(mortal.m_lairCount, 1);
}

TEST_F(SideManagerTest, BiasesStartAt1AndIgnoreKindsOutOfRangeAndValuesThatAreNotFinite) {
  cAIPlayer ai(1);
  for (int kind = 0; kind < kBiasCount; ++kind) EXPECT_EQ(ai.GetBias(kind), 1.0f);
  struct Case {
    int32_t kind;
    float value;
    float read;
  };
  // The rows build on each other: the first stores 2.5, and NaN and infinity must leave it
  // standing. A kind out of range reads as 0, not as the starting 1.
  const Case cases[] = {
      {RESEARCH_BIAS, 2.5f, 2.5f},
      {RESEARCH_BIAS, std::numeric_limits<float>::quiet_NaN(), 2.5f},
      {RESEARCH_BIAS, std::numeric_limits<float>::infinity(), 2.5f},
      {8, 4.0f, 0.0f},
      {-1, 4.0f, 0.0f},
  };
  for (const Case& c : cases) {
    ai.SetBias(c.kind, c.value);
    EXPECT_EQ(ai.GetBias(c.kind), c.read) << c.kind << " " << c.value;
  }
  // Shows that the writes with a bad kind did not land in a neighbouring bias.
  for (int kind = 0; kind < kBiasCount; ++kind)
    if (kind != RESEARCH_BIAS) EXPECT_EQ(ai.GetBias(kind), 1.0f) << kind;
}

TEST_F(SideManagerTest, TheStoneDrainerTallyStartsFromTheSidesDrainersAliveAndQueuedAndSaturates) {
  cArmy* drainerType =
      const_cast<cArmy*>(dynamic_cast<const cArmy*>(cActiveObjectManager::GetInstance()->GetTypeById(2)));
  ASSERT_NE(drainerType, nullptr);
  // A queued unit is only an id, so its class can come only from the type. The live army has stats
  // of its own and is marked separately.
  drainerType->m_stats.m_class |= cAIPlayer::kStoneDrainer;
  cArmyInstance* drainer = PlacedArmy(1, 10, 10);
  drainer->m_stats.m_class |= cAIPlayer::kStoneDrainer;
  cArmyInstance* gone = MakeArmy(1);
  gone->m_stats.m_class |= cAIPlayer::kStoneDrainer;
  gone->m_alive = 0;
  cCityInstance* town = Town(1);
  // Both queue entries carry id 2. The second becomes a tech, so it must not count although its
  // number matches the drainer type.
  cProductionInfo::Item queued;
  queued.id = 2;
  town->m_production.m_queue.assign(2, queued);
  town->m_production.m_queue[1].kind = cProductionInfo::ITEM_TECH;
  town->m_production.m_count = 2;

  // The tally is first counted when the player is made, so the armies and the queue have to be in
  // place by now.
  SideManager::CreateAIPlayers();
  cAIPlayer* ai = SideManager::GetAIPlayer(1);
  EXPECT_EQ(ai->m_budget.m_stoneDrainers, 2) << "the live drainer and the queued unit";
  drainer->Die(nullptr);
  EXPECT_EQ(ai->m_budget.m_stoneDrainers, 1);
  // The 0 takes one queued drainer off, 1 - 1 = 0. Type 3 is no drainer, so its 1 adds nothing.
  SideManager::ProductionChanged(1, 2, 0);
  SideManager::ProductionChanged(1, 3, 1);
  EXPECT_EQ(ai->m_budget.m_stoneDrainers, 0) << "only drainer types count";

  // The tally is 16 bits wide: one more than 32767 would wrap to -32768, and one less than -32768
  // to 32767. Both ends must hold instead.
  ai->m_budget.m_stoneDrainers = INT16_MAX;
  ai->OnClassAdded(cAIPlayer::kStoneDrainer, true);
  EXPECT_EQ(ai->m_budget.m_stoneDrainers, INT16_MAX);
  ai->m_budget.m_stoneDrainers = INT16_MIN;
  ai->OnUnitDied(gone);
  EXPECT_EQ(ai->m_budget.m_stoneDrainers, INT16_MIN);
}

}  // namespace QM_FILE_LOCAL

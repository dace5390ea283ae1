// Population, agents, garrisons and attached buildings through scripts, on the demo's buildings.
#include "Game/Objects/cVillageInstance.h"
#include "HostObjectsFixture.h"

namespace QM_FILE_LOCAL {

using HostPopulationTest = HostObjectsFixture;

// Building and side both start at 10, so the side's total shows which change it was given. A
// request for 80 is cut to 50 and adds 40, making 50.
TEST_F(HostPopulationTest, PopulationKeepsToItsMaximumAndTheSideTotalToZeroOrMore) {
  cBuildingInstance* village = Table()->CreateVillage(kVillage, 1, 1);
  cBuildingInstance* lair = Table()->CreateLair(kLair, 1, 1);
  ASSERT_TRUE(village && lair);
  VillageValues& values = static_cast<cVillageInstance*>(village)->m_village;
  values.maxPopulation[VillageValues::FINAL] = 50;
  values.population = 10.0f;
  cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(1);
  side->m_population = 10.0f;
  Names({{"v", village}, {"l", lair}});
  ASSERT_TRUE(Run("HOST_SET_POPULATION(v, 80)"));
  EXPECT_FLOAT_EQ(values.population, 50.0f) << "the maximum is stored";
  EXPECT_FLOAT_EQ(side->m_population, 50.0f) << "only the difference is added";
  // The building drops by 150, from 50 to -100. The same change would take the side's 50 to -100
  // too, but its total stops at the floor.
  ASSERT_TRUE(Run("HOST_SET_POPULATION(v, -100)"));
  EXPECT_FLOAT_EQ(values.population, -100.0f) << "no lower bound on the building";
  EXPECT_GE(side->m_population, 0.0f) << "the side's total stays at 0 or more";
  ExpectAnswers({{"HOST_GET_POPULATION(l)", 0},
                 {"HOST_GET_POPULATION('x')", -1},
                 {"HOST_GET_POPULATION_MAX(v)", 50},
                 {"HOST_GET_ARMY_AT_GRID(-1, 0)", -1},
                 {"HOST_GET_ARMY_AT_GRID(60, 0)", -1}});
}

TEST_F(HostPopulationTest, AgentsGarrisonsAndAttachedBuildings) {
  cBuildingInstance* village = Table()->CreateVillage(kVillage, 1, 1);
  cArmyInstance* strong = MakeArmy(1);
  cArmyInstance* weak = MakeArmy(1);
  ASSERT_TRUE(village && strong && weak);
  strong->m_stats.m_life = 7.9f;
  weak->m_stats.m_life = 3.0f;
  // The order of entry matters: the strong army goes in first, so position 0 of the garrison must
  // be s.
  village->GarrisonUnit(strong->m_id);
  village->GarrisonUnit(weak->m_id);
  ASSERT_EQ(village->m_garrisonCount, 2);
  village->m_garrisonCount = 5;  // more than the group holds: only its members are visited
  Names({{"v", village}, {"s", strong}});
  // Index 9 lies outside the agents' table, so its 7 is dropped and the later count is 3 + 2 = 5.
  ASSERT_TRUE(
      Run("HOST_SET_TRADERS(v, 2, 4)\n"
          "HOST_SET_SUCCUBI(v, 1, 3) HOST_SET_SUCCUBI(v, 3, 2) HOST_SET_SUCCUBI(v, 9, 7)\n"
          "HOST_POISON_ENTIRE_GARRISON(v)"));
  EXPECT_EQ(village->m_ambassadorsInside[2], 4);
  EXPECT_FLOAT_EQ(strong->m_stats.m_life, 1.0f) << "7.9 becomes 1";
  EXPECT_FLOAT_EQ(weak->m_stats.m_life, 0.0f) << "3 becomes 0";
  // The garrison count is 2 although m_garrisonCount says 5, because the group's members are
  // counted. Positions start at 0, so 2 is already past the end and gives nil. An index out of
  // range reads as 0 traders, a missing one as nil.
  ExpectAnswers({{"HOST_GET_TRADERS(v, 2)", 4},
                 {"HOST_GET_TRADERS(v, 9)", 0},
                 {"HOST_GET_TRADERS(v)", -1},
                 {"HOST_COUNT_ENEMY_SUCCUBI(v)", 5},
                 {"HOST_GET_GARRISON_COUNT(v)", 2},
                 {"HOST_GET_GARRISON_COUNT('x')", 0},
                 {"HOST_GET_GARRISON(v, 0) == s and 1 or 0", 1},
                 {"HOST_GET_GARRISON(v, 2)", -1},
                 {"HOST_GET_ATTACHED_BUILDING_COUNT(v)", 0},
                 {"HOST_GET_ATTACHED_BUILDING_COUNT(99999)", 0}});
  // With nothing attached the script still gets a list it can ask for its size, which is 0.
  ASSERT_TRUE(
      Run("HOST_REMOVE_ENEMY_SUCCUBI(v) all = HOST_GET_ALL_ATTACHED_BUILDING(v)\n"
          "n = HOST_GET_ACTIVE_OBJECT_LIST_SIZE(all) at_count = HOST_GET_ATTACHED_BUILDING(v, 0)"));
  EXPECT_EQ(village->m_succubiInside[1], 0);
  EXPECT_EQ(Number("n"), 0);
  EXPECT_EQ(Number("at_count"), -1) << "a position equal to the count";
}

}  // namespace QM_FILE_LOCAL

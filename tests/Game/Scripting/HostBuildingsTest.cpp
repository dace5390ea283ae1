// Buildings, production, sides and unit flags through scripts, on the demo's buildings.
#include "HostObjectsFixture.h"

namespace QM_FILE_LOCAL {

using HostBuildingsTest = HostObjectsFixture;

// The queries run before the setters, so each starting answer can be told from the answer a setter
// leaves. The army is handed to the building functions on purpose, to show what they do with an
// object of the wrong kind.
TEST_F(HostBuildingsTest, UpgradePermissionsAndFlags) {
  cBuildingInstance* neutral = Table()->CreateLair(kLair, 8, 1);
  cBuildingInstance* building = Table()->CreateVillage(kVillage, 1, 0);
  cBuildingInstance* mortal = Table()->CreateVillage(kVillage, 1, 1);
  cArmyInstance* army = MakeArmy(1);
  ASSERT_TRUE(neutral && building && mortal && army);
  // This is the one building marked unfinished, so the construction query answers 1 for b and 0
  // for n.
  building->m_complete = 0;
  Names({{"n", neutral}, {"b", building}, {"m", mortal}, {"a", army}});
  // An army gets no uniform answer: 0 for upgrade and repair, -1 for construction and 1 for
  // destruction by its owner, a flag armies carry too. Side 9 simply answers 0.
  ExpectAnswers({
      {"HOST_CAN_BUILDING_UPGRADE(n)", 1},
      {"HOST_CAN_BUILDING_UPGRADE(b)", 0},
      {"HOST_CAN_BUILDING_UPGRADE(a)", 0},
      {"HOST_IS_BUILDING_UNDER_CONSTRUCTION(b)", 1},
      {"HOST_IS_BUILDING_UNDER_CONSTRUCTION(n)", 0},
      {"HOST_IS_BUILDING_UNDER_CONSTRUCTION(a)", -1},
      {"HOST_VILLAGE_UPGRADE_LAIR(m, 2000)", 0},
      {"HOST_CAN_SIDE_UPGRADE_VILLAGE(8)", 1},
      {"HOST_CAN_SIDE_UPGRADE_VILLAGE(9)", 0},
      {"HOST_IS_BUILDING_REPAIRABLE(a)", 0},
      {"HOST_IS_BUILDING_DESTRUCTIBLE_BY_OWNER(a)", 1},
  });
  // Flags are cut to their low 8 bits: 256 is 0x100 and 512 is 0x200, so both store 0. The third
  // call leaves its flag out altogether, which also stores 0.
  ASSERT_TRUE(
      Run("HOST_SET_BUILDING_UPGRADE(n, 256)\n"
          "HOST_SET_SIDE_UPGRADE_VILLAGE(8, 0)\n"
          "HOST_SET_SIDE_UPGRADE_BUILDING(1)\n"
          "HOST_SET_BUILDING_REPAIRABLE(m, 0)\n"
          "HOST_SET_BUILDING_DESTRUCTIBLE_BY_OWNER(a, 512)"));
  EXPECT_EQ(neutral->m_canUpgrade, 0) << "256 has no low bits";
  EXPECT_EQ(cGameScenarioData::GetInstance()->GetGameSide(1)->m_canUpgradeBuildings, 0) << "a missing flag forbids";
  EXPECT_EQ(mortal->m_repairable, 0);
  EXPECT_EQ(army->m_destructibleByOwner, 0);
  // The village answer for side 8 stays 1 although the script set it to 0, while n follows its own
  // cleared flag.
  ExpectAnswers({{"HOST_CAN_SIDE_UPGRADE_VILLAGE(8)", 1}, {"HOST_CAN_BUILDING_UPGRADE(n)", 0}});
}

TEST_F(HostBuildingsTest, ProductionListsSelectionAndRelations) {
  cBuildingInstance* village = Table()->CreateVillage(kVillage, 1, 1);
  cArmyInstance* armies[3] = {MakeArmy(0), MakeArmy(0), MakeArmy(0)};
  ASSERT_TRUE(village && armies[0] && armies[1] && armies[2]);
  Names({{"v", village}, {"a", armies[0]}});
  // Selection order matters below: armies[2] is selected last and so gets index 0, which leaves
  // armies[0] at index 2.
  for (cArmyInstance* army : armies) ASSERT_TRUE(army->Select());
  // A building that produces nothing still gives a list, of size 0, but an army gives nil, so a
  // script can tell the two apart.
  ASSERT_TRUE(
      Run("tech = HOST_GET_ALL_PRODUCTION_TECH(v) tech_n = HOST_GET_ACTIVE_OBJECT_LIST_SIZE(tech)\n"
          "on_army = HOST_GET_ALL_PRODUCTION_SPELL(a)"));
  EXPECT_EQ(Number("tech_n"), 0) << "an inactive queue gives an empty list";
  EXPECT_EQ(Tag("on_army"), LUA_TNIL);
  // The selection list keeps the latest selected first.
  Names({{"first", armies[0]}, {"last", armies[2]}});
  // Index 3 is one past the three selected armies and answers -1. A side asked about itself is its
  // own ally, yet the enemy query answers -1 for it rather than 0.
  ExpectAnswers({
      {"HOST_GET_SELECTION_COUNT()", 3},
      {"HOST_GET_SELECTION_OBJECT(2) == first and 1 or 0", 1},
      {"HOST_GET_SELECTION_OBJECT(0) == last and 1 or 0", 1},
      {"HOST_GET_SELECTION_OBJECT(3) == -1 and 1 or 0", 1},
      {"HOST_IS_ENEMY_OF_SIDE(2, 2)", -1},
      {"HOST_IS_ENEMY_OF_SIDE(0, 9)", 1},
      {"HOST_IS_ALLY_OF_SIDE(3, 3)", 1},
      {"HOST_GET_PRODUCTION_ARMY(v)", 0},
  });
  // A selected building takes precedence over the armies, which are still selected: the count
  // drops from 3 to 1 and index 0 becomes the village.
  cMapSystem::GetInstance()->m_selectedBuilding = static_cast<int16_t>(village->m_id);
  ExpectAnswers({{"HOST_GET_SELECTION_COUNT()", 1}, {"HOST_GET_SELECTION_OBJECT(0) == v and 1 or 0", 1}});
}

TEST_F(HostBuildingsTest, FlagsTeamsAndDemonstones) {
  cArmyInstance* army = MakeArmy(1);
  ASSERT_TRUE(army);
  Set("a", army->m_id);
  // The mask is the lowest 32-bit integer, whose only set bit is bit 31. Team 5 is also given to
  // side 9, which must not stop the chunk, since the calls after it are checked too.
  ASSERT_TRUE(
      Run("HOST_SET_FLAG(a, -2147483648)\n"
          "cant = HOST_HAS_FLAG(a, -2147483648)\n"
          "HOST_CLEAR_FLAG(a, -2147483648)\n"
          "can = HOST_HAS_FLAG(a, -2147483648)\n"
          "HOST_SET_TEAM(2, 5)\n"
          "team = HOST_GET_TEAM(2)\n"
          "HOST_SET_TEAM(9, 5)\n"
          "HOST_SET_SIDES_SPECIALS_HOSTILE(1, 2, 1)\n"
          "HOST_ACTIVATE_DEMONSTONES(256)"));
  EXPECT_EQ(Number("cant"), 1) << "bit 31 from a negative mask";
  EXPECT_EQ(Number("can"), 0);
  EXPECT_EQ(Number("team"), 5);
  EXPECT_EQ(cGameScenarioData::GetInstance()->GetGameSide(1)->m_specialsHostile[2], 1);
  EXPECT_EQ(cGameScenarioData::GetInstance()->GetGameSide(2)->m_specialsHostile[1], 0) << "one direction only";
  EXPECT_EQ(cScenarioLoader::GetInstance()->m_activateDemonstones, 0) << "the low 8 bits of 256";
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// Alliances are made between players only; the flags go both ways.
TEST_F(HostBuildingsTest, AlliancesBetweenPlayersOnly) {
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  // The controllers are set first because they decide which of the alliances below are accepted.
  for (int16_t side : {0, 1}) scenario->GetGameSide(side)->m_controller = cSide::kHuman;
  scenario->GetGameSide(2)->m_controller = cSide::kComputer;
  ASSERT_TRUE(Run("HOST_SET_ALLIANCE(0, 1) HOST_SET_ALLIANCE(0, 2) HOST_SET_ALLIANCE(1, 1)"));
  EXPECT_TRUE(scenario->AreAllied(0, 1));
  EXPECT_FALSE(scenario->GetGameSide(0)->IsAlliedWith(2)) << "a computer player's side";
  EXPECT_FALSE(scenario->GetGameSide(2)->IsAlliedWith(0));
  ExpectAnswers({{"HOST_IS_ALLY_OF_SIDE(0, 1)", 1}, {"HOST_IS_ENEMY_OF_SIDE(0, 2)", 1}});
  // The alliance was made as (0, 1) and is broken as (1, 0), so the order of the pair does not
  // matter.
  ASSERT_TRUE(Run("HOST_BREAK_ALLIANCE(1, 0)"));
  EXPECT_FALSE(scenario->AreAllied(0, 1));
}

}  // namespace QM_FILE_LOCAL

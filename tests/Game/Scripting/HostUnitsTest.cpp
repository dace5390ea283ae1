// Units, damage, sides, kind tests and names through scripts, on the demo's armies and
// buildings.
#include <memory>

#include "Game/Armies/cMoveOrder.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "HostObjectsFixture.h"

namespace QM_FILE_LOCAL {

using HostUnitsTest = HostObjectsFixture;

// Both coordinates equal to 60 are accepted, and the unit ends on a cell below 60; 61 in x alone
// is refused with nil. A building's type number and a call that lacks its last coordinate give nil
// too, and all four calls run in one script, so a refusal must not stop the calls after it.
TEST_F(HostUnitsTest, CreatingRefusesABuildingTypeAndKeepsTheFarEdgeInside) {
  Set("w", 60);
  ASSERT_TRUE(
      Run("edge = HOST_CREATE_UNIT(1, 2, w, w)\n"
          "beyond = HOST_CREATE_UNIT(1, 2, w + 1, 0)\n"
          "building = HOST_CREATE_UNIT(2000, 2, 5, 5)\n"
          "short = HOST_CREATE_UNIT(1, 2, 5)"));
  // This has to stop the test on failure, because the id looked up next is read from the same Lua
  // value.
  ASSERT_EQ(Tag("edge"), LUA_TNUMBER) << StartupLogText();
  const cMapObjectActiveInstance* army = Table()->GetObject(static_cast<InstanceId>(Number("edge")));
  ASSERT_TRUE(army);
  EXPECT_EQ(army->m_side, 2);
  EXPECT_TRUE(army->m_gridPos.x < 60 && army->m_gridPos.y < 60 && army->m_gridPos.x >= 50) << "found inside";
  EXPECT_EQ(Tag("beyond"), LUA_TNIL);
  EXPECT_EQ(Tag("building"), LUA_TNIL);
  EXPECT_EQ(Tag("short"), LUA_TNIL);
  EXPECT_NE(StartupLogText().find("WARNING:ScriptingEngine::HostAPI::HOST_CREATE_UNIT got invalid armyid 2000"),
            std::string::npos);
}

// The objects are made in C++ and handed to Lua by name, then each expression is paired with the
// answer it must give; -1 marks those that must not answer yes or give a side.
TEST_F(HostUnitsTest, KindAndStateTestsAnswerOneOrNil) {
  cArmyInstance* army = MakeArmy(1);
  cBuildingInstance* lair = Table()->CreateLair(kLair, 1, 1);
  cBuildingInstance* village = Table()->CreateVillage(kVillage, 8, 1);
  ASSERT_TRUE(army && lair && village);
  Names({{"a", army}, {"l", lair}, {"v", village}});
  // Wide numbers are treated in two ways. HOST_IS_EQUAL compares 16 bits, so 65537, which is 65536
  // + 1, equals 1, while HOST_IS_SIDE_HUMAN must not fold 65537 back to the human side 1.
  ExpectAnswers({
      {"HOST_IS_UNIT(a)", 1},          {"HOST_IS_UNIT(l)", -1},       {"HOST_IS_BUILDING(l)", 1},
      {"HOST_IS_LAIR(l)", 1},          {"HOST_IS_LAIR(v)", -1},       {"HOST_IS_VILLAGE(v)", 1},
      {"HOST_IS_CITY(v)", -1},         {"HOST_IS_ALIVE(a)", 1},       {"HOST_IS_ALIVE(99999)", -1},
      {"HOST_IS_NOT_ALIVE(99999)", 1}, {"HOST_IS_NOT_ALIVE(a)", -1},  {"HOST_IS_EQUAL(65537, 1)", 1},
      {"HOST_IS_EQUAL(2, 1)", -1},     {"HOST_IS_EQUAL(1)", -1},      {"HOST_IS_STONEGUARD(a)", -1},
      {"HOST_GET_SIDE(a)", 1},         {"HOST_GET_SIDE('x')", -1},    {"HOST_GET_NEUTRAL_SIDE()", 8},
      {"HOST_IS_SERVER()", 1},         {"HOST_GET_LOCAL_SIDE()", 0},  {"HOST_IS_SIDE_HUMAN(1)", 1},
      {"HOST_IS_SIDE_DEMON(1)", -1},   {"HOST_IS_SIDE_HUMAN(7)", -1}, {"HOST_IS_SIDE_HUMAN(65537)", -1},
  });
  // The same army failed this test in the table above, so the guarded id alone turns the answer. A
  // lair's id is enough for it.
  army->m_guardedStoneId = lair->m_id;
  ASSERT_TRUE(Run("r = HOST_IS_STONEGUARD(a)"));
  EXPECT_EQ(Number("r"), 1);
  // The warning comes from HOST_GET_SIDE('x') in the table above, so that entry has to stay for
  // this check to hold.
  EXPECT_NE(ScriptLog().find("WARNING: invalid parameters to ScriptingEngine::HostAPI::HOST_GET_SIDE"),
            std::string::npos);
}

// One army is damaged through a list and the other directly, so each path can be read from its own
// life value.
TEST_F(HostUnitsTest, DamageByFractionTruncatesAndNothingHeals) {
  cArmyInstance* one = MakeArmy(1);
  cArmyInstance* two = MakeArmy(1);
  ASSERT_TRUE(one && two);
  // An odd life makes the rounding visible: 50 percent of 7 is 3.5, which is cut to 3 and leaves
  // 4.
  one->m_stats.m_life = 7.0f;
  two->m_stats.m_life = 7.0f;
  Names({{"one", one}, {"two", two}});
  // The id 99999 names no object, and its place in the list must not keep the first entry from
  // being damaged. Of the two direct calls only the second counts: -5 changes nothing, then 2
  // takes 7 down to 5.
  ASSERT_TRUE(
      Run("l = HOST_GET_ACTIVE_ARMY_FOR_SIDE(2)\n"
          "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(l, 0, one)\n"
          "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(l, 1, 99999)\n"
          "HOST_DAMAGE_ALL_IN_LIST_BY_FRACTION(l, -1, 50)\n"
          "HOST_DAMAGE_ACTIVE_OBJECT(two, -1, -5)\n"
          "HOST_DAMAGE_ACTIVE_OBJECT(two, -1, 2)"));
  EXPECT_FLOAT_EQ(one->m_stats.m_life, 4.0f) << "50 percent of 7 deals 3";
  EXPECT_FLOAT_EQ(two->m_stats.m_life, 5.0f) << "a negative amount is refused";
  // The list is still there from the script before, as l is a Lua global. With 4 life left, 4 *
  // 2000000000 is 8000000000, more than a 32-bit integer holds, so the amount needs a wider type
  // or a limit.
  ASSERT_TRUE(Run("HOST_DAMAGE_ALL_IN_LIST_BY_FRACTION(l, -1, 2000000000) h = HOST_GET_HEALTH(one)"));
  EXPECT_EQ(Number("h"), 0.0) << "a huge percent kills without overflow";
}

// Sides are changed by HOST_SET_SIDE and by HOST_CONVERT, and both must run a building's
// ON_CONVERT function with its id and new side.
TEST_F(HostUnitsTest, SidesChangeWithOrWithoutATaker) {
  cArmyInstance* army = MakeArmy(1);
  cArmyInstance* taker = MakeArmy(2);
  cBuildingInstance* lair = Table()->CreateLair(kLair, 1, 1);
  cBuildingInstance* village = Table()->CreateVillage(kVillage, 8, 1);
  ASSERT_TRUE(army && taker && lair && village);
  Names({{"a", army}, {"l", lair}, {"v", village}});
  // An order, a group and a guard radius are set first, so that the resets checked below have
  // something to clear.
  army->m_orders.Append(std::make_unique<cMoveOrder>(GridPos(30, 30)));
  army->m_unitGroupId = 4;
  army->m_guardRadius = 3;
  // The order of calls matters. HOST_CONVERT(a, 0) comes after the army joined side 3 and must
  // leave it there, and 65544, which is 65536 + 8, must not be cut down to the neutral side 8 for
  // the village.
  ASSERT_TRUE(
      Run("heard = {}\n"
          "function Converted(id, side) heard[id] = side end\n"
          "HOST_SET_ACTIVE_OBJECT_CALLBACK(l, ON_CONVERT, 'Converted')\n"
          "HOST_SET_ACTIVE_OBJECT_CALLBACK(v, ON_CONVERT, 'Converted')\n"
          "HOST_SET_SIDE(a, 3)\n"
          "HOST_SET_SIDE(l, 2)\n"
          "HOST_CONVERT(v, 1)\n"
          "HOST_CONVERT(a, 0)\n"
          "HOST_SET_SIDE(v, 65544)\n"
          "lair_heard = heard[l] village_heard = heard[v]"));
  EXPECT_EQ(army->m_side, 3) << "a side without armies still takes the army";
  // Converted as a taking army converts it: nothing of its old side's orders or group stays.
  EXPECT_EQ(army->m_orders.GetCount(), 0);
  EXPECT_EQ(army->m_unitGroupId, -1);
  EXPECT_EQ(army->m_guardRadius, 0);
  EXPECT_EQ(army->m_status.m_lastSide, 1);
  // The gain is counted once, for side 3, so the later HOST_CONVERT on the army adds nothing to
  // it.
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_ARMIES_GAINED, 3, -1), 1);
  EXPECT_EQ(lair->m_side, 2);
  EXPECT_EQ(village->m_side, 1);
  EXPECT_EQ(Number("lair_heard"), 2);
  // A callback run for the refused 65544 would have overwritten this entry, so the 1 also shows
  // that a refused change calls no function.
  EXPECT_EQ(Number("village_heard"), 1);
}

// Lengths are handled differently: a display name that is too long is cut, while a function name
// that is too long is not stored at all.
TEST_F(HostUnitsTest, NamesAndEventSlots) {
  cArmyInstance* army = MakeArmy(1);
  cBuildingInstance* lair = Table()->CreateLair(kLair, 1, 1);
  ASSERT_TRUE(army && lair);
  Names({{"a", army}, {"l", lair}});
  // The functions named here are not defined in the script, so setting a slot must work from the
  // name alone. The 300 and 1024 character strings lie just past or well past their limits of 255
  // and 1023.
  ASSERT_TRUE(
      Run("type_name = HOST_GET_OBJECT_NAME(a)\n"
          "nobody = HOST_GET_OBJECT_NAME(99999)\n"
          "HOST_SET_DISPLAY_NAME(a, strrep('n', 300))\n"
          "shown = HOST_GET_DISPLAY_NAME(a)\n"
          "HOST_SET_ACTIVE_OBJECT_CALLBACK(a, ON_TAKEDAMAGE, 'Hurt')\n"
          "HOST_SET_ACTIVE_OBJECT_CALLBACK(a, ON_CONVERT, 'Never')\n"
          "HOST_SET_ACTIVE_OBJECT_CALLBACK(l, ON_RAZE, strrep('f', 1024))\n"
          "hurt = HOST_GET_ACTIVE_OBJECT_CALLBACK(a, ON_TAKEDAMAGE)\n"
          "convert = HOST_GET_ACTIVE_OBJECT_CALLBACK(a, ON_CONVERT)\n"
          "raze = HOST_GET_ACTIVE_OBJECT_CALLBACK(l, ON_RAZE)\n"
          "feature = HOST_GET_FEATURE_NAME(12345)"));
  EXPECT_EQ(Text("type_name"), army->m_type->m_name.GetText());
  EXPECT_EQ(Text("nobody"), "");
  EXPECT_EQ(Text("shown"), std::string(255, 'n')) << "names are cut at 255";
  EXPECT_EQ(Text("hurt"), "Hurt");
  // The slot is also read on the object itself, so that a setter and getter which agree only with
  // each other would not pass.
  EXPECT_EQ(army->m_eventScripts.m_slots[cArmyEventScripts::ON_TAKEDAMAGE].GetFunction().GetText(),
            std::string("Hurt"));
  EXPECT_EQ(Tag("convert"), LUA_TNIL) << "an army has no convert slot";
  EXPECT_EQ(Text("raze"), "") << "a name over 1023 characters is refused";
  EXPECT_EQ(Text("feature"), "");
}

}  // namespace QM_FILE_LOCAL

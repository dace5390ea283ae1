// Vision counters, techs, side lists and the searches around a cell or through a table.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <fstream>

#include "Framework/Base/XmlParser.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/GameData/cBuildingEventScripts.h"
#include "Platform/win32/Win32Path.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameSide.h"
#include "HostAPIFixture.h"

namespace QM_FILE_LOCAL {

// Adds a fixed team layout to the host API fixture, along with two helpers: one runs a script call
// and returns its ids sorted, the other reads a side's vision counter straight from its map,
// without going through Lua.
class HostVisionTest : public HostAPIFixture {
protected:
  // The base set-up runs first, so the teams written afterwards are the ones the tests see. Only
  // sides 0 to 3 are given a team here; the neutral side 8 is left as it was.
  void SetUp() override {
    HostAPIFixture::SetUp();
    // Sides 0 and 2 play as a team; 1 and 3 alone.
    const uint8_t teams[] = {0, 1, 0, 3};
    for (int16_t side = 0; side < 4; ++side) cGameScenarioData::GetInstance()->GetGameSide(side)->m_team = teams[side];
  }
  // The result goes through the Lua global l, which each call overwrites. Sorting lets the cases
  // list their ids in ascending order whatever order the search found them in.
  static std::vector<int32_t> Sorted(const std::string& call) {
    // EXPECT is needed here, since the ASSERT macros return without a value and do not compile in
    // a function that returns one.
    EXPECT_TRUE(Run("l = " + call));
    std::vector<int32_t> ids = Ids("l");
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  static uint16_t Seen(int16_t side, int x, int y) {
    return SideManager::GetVisionMap(side)->GetCount(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  }
};

// Adding and removing must touch exactly the same cells, also when the disc is clipped by the
// map's edge or by the widest radius; otherwise counters would stay raised or drop too far.
TEST_F(HostVisionTest, AViewerAddedThenRemovedLeavesTheCountersAsBefore) {
  ASSERT_TRUE(Run("HOST_ADD_VIS(1, 30, 30, 5)"));
  // The snapshot is taken while the first viewer still stands, so it holds its ones. Cells are
  // stored column by column, which is why the comparison below uses x * kSize + y.
  const std::vector<uint16_t> before = [] {
    std::vector<uint16_t> counts;
    for (int x = 0; x < kSize; ++x)
      for (int y = 0; y < kSize; ++y) counts.push_back(Seen(1, x, y));
    return counts;
  }();
  // The cell at y 35 is exactly 5 away from the centre and counts; y 36 is 6 away and does not.
  EXPECT_EQ(Seen(1, 30, 35), 1u) << "the border is inside";
  EXPECT_EQ(Seen(1, 30, 36), 0u);
  // A radius beyond the counters' widest disc, centred near a corner, is clipped alike both ways.
  ASSERT_TRUE(Run("HOST_ADD_VIS(1, 2, 3, 100) HOST_ADD_VIS(9, 2, 3, 5) HOST_ADD_VIS(1, 2, 3, -4)"));
  // Two viewers overlap here: the first disc, and the wide one from (2, 3), about 39 cells away.
  EXPECT_EQ(Seen(1, 30, 30), 2u);
  EXPECT_EQ(Seen(1, 50, 50), 1u);
  // This cell is about 85.6 from (2, 3), inside the requested 100, yet unseen; (50, 50) at about
  // 67.2 is seen. The limit on the radius therefore lies between the two.
  EXPECT_EQ(Seen(1, 63, 63), 0u) << "beyond the widest disc";
  // Only the wide viewer is taken away again. If the call with radius -4 had counted anything for
  // side 1, the comparison that follows would find it.
  ASSERT_TRUE(Run("HOST_REMOVE_VIS(1, 2, 3, 100)"));
  for (int x = 0; x < kSize; ++x)
    for (int y = 0; y < kSize; ++y)
      ASSERT_EQ(Seen(1, x, y), before[static_cast<size_t>(x * kSize + y)]) << x << "," << y;
  // The second removal has no viewer left to match. The counters are unsigned 16-bit, so going
  // below 0 would wrap to 65535 and leave the cell seen.
  ASSERT_TRUE(Run("HOST_REMOVE_VIS(1, 30, 30, 5) HOST_REMOVE_VIS(1, 30, 30, 5)"));
  EXPECT_EQ(Seen(1, 30, 30), 0u) << "never below 0";
}

// A script's disc has three effects to tell apart: the counter, the waking of armies on the cells,
// and the fog bits. With both map rules off, only the first two may happen.
TEST_F(HostVisionTest, WithBothRulesOffAScriptsDiscCountsAndWakesButWritesNoFog) {
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  scenario->m_hiddenMap = 0;
  scenario->m_fogOfWar = 0;
  GlobalVisibilityMap::Reset(kSize, kSize);
  // The clock is fixed so the wake time can be checked exactly: 1000 + 16 gives the 1016 expected
  // below.
  cGameTimer::GetInstance()->m_total = 1000;
  cArmyInstance* enemy = static_cast<cArmyInstance*>(Army(41, 2, 32, 30));
  cArmyInstance* ally = static_cast<cArmyInstance*>(Army(42, 1, 28, 30));
  // The armies are entered in their cells by hand, where the vision change is to find them. Both
  // cells lie 2 from the centre, well inside the radius of 5.
  Cell(32, 30)->m_army = enemy;
  Cell(28, 30)->m_army = ally;
  // Both start with a think time far ahead, so an army that is not woken still shows 90000.
  enemy->m_unitAI.m_nextThink = ally->m_unitAI.m_nextThink = 90000;
  // The word is read before the disc is added, as the check is for no change rather than for a
  // certain value.
  const uint32_t word = GlobalVisibilityMap::GetInstance()->GetWord(30, 30);
  ASSERT_TRUE(Run("HOST_ADD_VIS(1, 30, 30, 5)"));
  EXPECT_EQ(Seen(1, 32, 30), 1u);
  EXPECT_EQ(enemy->m_unitAI.m_nextThink, 1016u) << "the enemy standing there is woken";
  EXPECT_EQ(ally->m_unitAI.m_nextThink, 90000u);
  EXPECT_EQ(GlobalVisibilityMap::GetInstance()->GetWord(30, 30), word) << "no fog bit without a rule";
  // The think time is pushed away again, or the 1016 left by the first waking would satisfy the
  // next check.
  enemy->m_unitAI.m_nextThink = 90000;
  ASSERT_TRUE(Run("HOST_REMOVE_VIS(1, 30, 30, 5) HOST_ADD_VIS(8, 30, 30, 5)"));
  EXPECT_EQ(Seen(1, 32, 30), 0u);
  EXPECT_EQ(enemy->m_unitAI.m_nextThink, 1016u) << "going out of sight wakes it too";
  // The cells hold plain pointers that this test put there, so it also takes them out before it
  // ends.
  Cell(32, 30)->m_army = nullptr;
  Cell(28, 30)->m_army = nullptr;
}

// The setting is one byte wide: 256 has a low byte of 0 and reads back as nil, while 3 is stored
// as 3 and the script still gets 1 for it.
TEST_F(HostVisionTest, AlliedVisionSharingKeepsItsLowByte) {
  cGameScenarioData::GetInstance()->m_alliedVisionShared = 1;
  ASSERT_TRUE(
      Run("a = HOST_IS_ALLIED_VISION_SHARED() HOST_SET_ALLIED_VISION_SHARED(256) b = HOST_IS_ALLIED_VISION_SHARED()"));
  EXPECT_EQ(Number("a"), 1.0);
  EXPECT_EQ(Tag("b"), LUA_TNIL);
  ASSERT_TRUE(Run("HOST_SET_ALLIED_VISION_SHARED(3) b = HOST_IS_ALLIED_VISION_SHARED()"));
  EXPECT_EQ(Number("b"), 1.0);
  EXPECT_EQ(cGameScenarioData::GetInstance()->m_alliedVisionShared, 3);
}

TEST_F(HostVisionTest, SideListsHoldThePlayedSidesInOrder) {
  // Sides 3 and 6 are both marked as demons, so the mark alone would list both; being in the game
  // is what separates them.
  cStatisticsManager::GetInstance()->m_sides[3].m_isDemon = 1;
  cStatisticsManager::GetInstance()->m_sides[6].m_isDemon = 1;
  // A side counts as its own ally, so side 0 gets itself and its team mate 2. The number 65536
  // would become 0 if cut to 16 bits and would then wrongly give side 0's list.
  const struct {
    const char* call;
    std::vector<int32_t> sides;
  } cases[] = {
      {"HOST_GET_ALLIED_SIDES(0)", {0, 2}},
      {"HOST_GET_ALLIED_SIDES(1)", {1}},
      {"HOST_GET_ALLIED_SIDES(8)", {}},
      {"HOST_GET_ALLIED_SIDES(65536)", {}},
      // Side 6 is not in the game.
      {"HOST_GET_DEMON_SIDES()", {3}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sorted(c.call), c.sides) << c.call;
}

// One layout serves all the searches. Around (20, 20) stand a dead army, a hero, a god, an own
// army and an ally, so each filter has something to leave out; army 46 stands far off for the
// range checks.
TEST_F(HostVisionTest, RangeQueriesKeepTheirArmiesAndBuildings) {
  Army(40, 0, 20, 20);
  Army(41, 1, 22, 20);
  Army(42, 1, 21, 20)->m_alive = 0;
  Army(43, 1, 20, 22)->m_stats.m_flags = UF_HERO;
  Army(44, 1, 20, 21)->m_stats.m_class = CLASS_GOD;
  Army(45, 2, 19, 20);
  Army(46, 3, 50, 50);
  Building(Table()->CreateBlankLair(47), 1, 24, 20);
  Building(Table()->CreateBlankVillage(48), 8, 26, 20);
  // A dead army and a lair share type 5, which shows that the search by type takes armies and
  // buildings alike and does not ask whether they live.
  Table()->GetObject(42)->m_typeId = 5;
  Table()->GetObject(47)->m_typeId = 5;
  // Ranges include their border: lair 47 at x 24 is 1 from x 25 and found, but 4 from x 20 and so
  // outside a range of 3. Side 0 does not count side 2's army 45 as an enemy, while for side 8 all
  // the living armies near are enemies. The range of 1000000000 must not overflow when distances
  // are compared, and type 65541, which is 65536 + 5, must not match type 5.
  const struct {
    const char* call;
    std::vector<int32_t> ids;
  } cases[] = {
      {"HOST_GET_ENEMY_ARMY_WITHIN_RANGE(20, 20, 3, 0)", {41, 43, 44}},
      {"HOST_GET_ENEMY_ARMY_WITHIN_RANGE(20, 20, 3, 8)", {40, 41, 43, 44, 45}},
      {"HOST_GET_ALLY_ARMY_WITHIN_RANGE(20, 20, 3, 0)", {40, 45}},
      {"HOST_GET_ARMY_WITHIN_RANGE(20, 20, 3)", {40, 41, 43, 44, 45}},
      {"HOST_GET_ARMY_WITHIN_RANGE(50, 50, 0)", {46}},
      {"HOST_GET_ARMY_WITHIN_RANGE(20, 20, 1000000000)", {40, 41, 43, 44, 45, 46}},
      {"HOST_GET_ARMY_WITHIN_RANGE(64, 20, 3)", {}},
      {"HOST_GET_NON_HERO_UNITS_WITHIN_RANGE(20, 20, 3, 0)", {41}},
      {"HOST_GET_ACTIVE_OBJECTS_OF_TYPE_WITHIN_RANGE(5, 20, 20, 5)", {42, 47}},
      {"HOST_GET_ACTIVE_OBJECTS_OF_TYPE_WITHIN_RANGE(65541, 20, 20, 5)", {}},
      {"HOST_GET_BUILDING_LIST_OF_SIDE_WITHIN_RANGE(-1, 25, 20, 1)", {47, 48}},
      {"HOST_GET_BUILDING_LIST_OF_SIDE_WITHIN_RANGE(1, 25, 20, 1)", {47}},
      {"HOST_GET_BUILDING_LIST_OF_SIDE_WITHIN_RANGE(-1, 20, 20, 3)", {}},
      {"HOST_GET_BUILDING_LIST_NOT_OF_SIDE_WITHIN_RANGE(1, 25, 20, 1)", {48}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sorted(c.call), c.ids) << c.call;
  // The last call lacks its side and must give nil rather than a list.
  ASSERT_TRUE(
      Run("near = HOST_HAS_ENEMY_ARMY_WITHIN_RANGE(20, 20, 3, 0)\n"
          "far = HOST_HAS_ENEMY_ARMY_WITHIN_RANGE(50, 50, 0, 3)\n"
          "bad = HOST_GET_ENEMY_ARMY_WITHIN_RANGE(20, 20, 3)"));
  EXPECT_EQ(Number("near"), 1.0);
  EXPECT_EQ(Tag("far"), LUA_TNIL) << "its own army is no enemy";
  EXPECT_EQ(Tag("bad"), LUA_TNIL);
}

// The two searches differ in what they fall back on: the plain one picks the nearest entry or -1,
// while the garrison one picks the nearest building with room and, if none has it, the farthest
// building it looked at.
TEST_F(HostVisionTest, TheNearestEntryOfATable) {
  Army(40, 0, 10, 10);
  Army(41, 0, 12, 10);
  Army(42, 0, 8, 10);
  Building(Table()->CreateBlankLair(50), 0, 10, 20);
  Building(Table()->CreateBlankLair(51), 0, 10, 30);
  // This lair is the farthest of the three, 30 cells from (10, 10), and the only one set up with
  // room, for a single unit. A search by distance alone would give 50, which is 10 away.
  cBuildingInstance* roomy = Building(Table()->CreateBlankLair(52), 0, 10, 40);
  roomy->m_complete = 1;
  roomy->m_garrisonBonus = 1;
  // The number after the table limits how many entries are examined. With 1 and the point (9, 10),
  // army 41 wins at distance 3, although 42 is only 1 away, because 42 is not looked at. A count
  // far past the table's end is allowed, and 0 or less finds nothing.
  const struct {
    const char* call;
    double answer;
  } cases[] = {
      // A tie goes to the lower index; entries naming nothing or not numbers are passed over.
      {"HOST_GET_ACTIVE_OBJECT_ID_FROM_TABLE_CLOSEST_TO_POINT({999, 41, 42, 40}, 4, 10, 10)", 40},
      {"HOST_GET_ACTIVE_OBJECT_ID_FROM_TABLE_CLOSEST_TO_POINT({999, 'x', 41, 42}, 4, 10, 10)", 41},
      {"HOST_GET_ACTIVE_OBJECT_ID_FROM_TABLE_CLOSEST_TO_POINT({41, 42}, 2147483647, 10, 10)", 41},
      {"HOST_GET_ACTIVE_OBJECT_ID_FROM_TABLE_CLOSEST_TO_POINT({41, 42}, 1, 9, 10)", 41},
      {"HOST_GET_ACTIVE_OBJECT_ID_FROM_TABLE_CLOSEST_TO_POINT({41, 42}, 0, 10, 10)", -1},
      {"HOST_GET_ACTIVE_OBJECT_ID_FROM_TABLE_CLOSEST_TO_POINT({41, 42}, -1, 10, 10)", -1},
      {"HOST_GET_ACTIVE_OBJECT_ID_FROM_TABLE_CLOSEST_TO_POINT({999}, 1, 10, 10)", -1},
      // Only the farthest building has room; armies are no buildings.
      {"HOST_GET_CLOSEST_BUILDING_CAN_GARRISON({40, 51, 52, 50}, 4, 10, 10, 1, 1)", 52},
      // Nobody has room for two: the farthest building examined.
      {"HOST_GET_CLOSEST_BUILDING_CAN_GARRISON({52, 50, 51}, 3, 10, 10, 1, 2)", 52},
      {"HOST_GET_CLOSEST_BUILDING_CAN_GARRISON({50, 51}, 2, 10, 10, 1, 1)", 51},
      {"HOST_GET_CLOSEST_BUILDING_CAN_GARRISON({40, 41}, 2, 10, 10, 1, 1)", -1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Run(std::string("v = ") + c.call));
    EXPECT_EQ(Number("v"), c.answer) << c.call;
  }
  // Here a count of 0 gives nil, unlike the -1 of the plain search, so a script has to test for
  // both.
  ASSERT_TRUE(Run("t = HOST_GET_CLOSEST_BUILDING_CAN_GARRISON({50}, 0, 10, 10, 1, 1)"));
  EXPECT_EQ(Tag("t"), LUA_TNIL) << "no result for n = 0";
}

// Readiness has two sources: research held by a side, and, once a tech is marked as local, the
// building itself or one attached to it. The test moves one tech from the first to the second.
TEST_F(HostVisionTest, TechsByIdAndReadiness) {
  cBuildingInstance* city = Building(Table()->CreateBlankCity(60), 1, 10, 10);
  cBuildingInstance* forge = Building(Table()->CreateBlankCity(61), 1, 12, 10);
  // One tech read as the game data reads it.
  std::ofstream("techs.xml") << "<GameData><Tech name=\"Masonry\"/></GameData>\n";
  // The stream above is a temporary and closes at the end of its statement, so the file is
  // complete by now. Cached path answers are dropped because the file is new.
  win32::ClearPathCache();
  cXMLFile xml;
  ASSERT_TRUE(xml.SetFileName("techs.xml") && xml.Load());
  int index = 0;
  XmlElement* element = NextXmlChild(xml.FindRoot("GameData"), &index);
  ASSERT_NE(element, nullptr);
  cTechManager* techs = cTechManager::GetInstance();
  techs->ReadTech(xml, element);
  cTech* masonry = techs->GetTech("Masonry");
  ASSERT_NE(masonry, nullptr);
  masonry->m_group = 4;
  // The research is entered for side 0 while building 60 belongs to side 1, so the check can tell
  // the player's research from the owner's.
  masonry->m_researched[0] = 1;
  // The id 30000 belongs to no tech: its group reads as 0, but its name is nil. A tech name that
  // is not known answers 0 for readiness.
  ASSERT_TRUE(Run("g = HOST_GET_TECH_GROUPID(" + std::to_string(masonry->m_id) +
                  ") h = HOST_GET_TECH_GROUPID(30000)\n" + "n = HOST_GET_TECH_NAME(" + std::to_string(masonry->m_id) +
                  ") m = HOST_GET_TECH_NAME(30000)\n" +
                  "r = HOST_IS_TECH_READY(60, 'Masonry') s = HOST_IS_TECH_READY(60, 'Nothing')"));
  EXPECT_EQ(Number("g"), 4.0);
  EXPECT_EQ(Number("h"), 0.0);
  EXPECT_EQ(Tag("m"), LUA_TNIL);
  EXPECT_EQ(Number("r"), 1.0) << "the local player's research counts, whoever owns the building";
  EXPECT_EQ(Number("s"), 0.0);
  // A tech researched per building counts in the building or one attached to it.
  masonry->m_localTech = 1;
  ASSERT_TRUE(Run("a = HOST_IS_TECH_READY(60, 'Masonry')"));
  EXPECT_EQ(Number("a"), 0.0);
  forge->m_localTechs.push_back(LocalTech{masonry->m_id, {}});
  // The forge holds the tech and the city only lists the forge as attached, so the city's answer
  // has to come through that link. The list and its count are set together, as they are separate
  // fields.
  city->m_attached = {61};
  city->m_attachedCount = 1;
  ASSERT_TRUE(Run("a = HOST_IS_TECH_READY(60, 'Masonry') b = HOST_IS_TECH_READY(61, 'Masonry')"));
  EXPECT_EQ(Number("a"), 1.0);
  EXPECT_EQ(Number("b"), 1.0);
  // The manager is shared, so without this the tech read here would still be there for the tests
  // that follow.
  cTechManager::DestroyInstance();
}

// The converter's side is what the building takes. The event receives the building's id and the
// new side, and at that moment a query for the old side must still list the building.
TEST_F(HostVisionTest, AConvertedBuildingRunsItsEventThenChangesSide) {
  cBuildingInstance* city = Building(Table()->CreateBlankCity(60), 1, 10, 10);
  city->m_complete = 1;
  Army(40, 0, 12, 10);
  // The slot is filled before the Lua function exists, which works because the name is looked up
  // when the event runs.
  city->m_scripts.m_slots[cBuildingEventScripts::ON_CONVERT].SetFunction("OnConvert");
  // The last two calls name a converter and a target that do not exist, and must leave the first
  // conversion's result as it is.
  ASSERT_TRUE(
      Run("function OnConvert(b, side) seen_b = b seen_side = side seen_owner = HOST_GET_BUILDINGS_OF_SIDE(1) end\n"
          "HOST_CONVERT_BUILDING_TO_SIDE(40, 60) HOST_CONVERT_BUILDING_TO_SIDE(999, 60) "
          "HOST_CONVERT_BUILDING_TO_SIDE(40, 41)"));
  EXPECT_EQ(Number("seen_b"), 60.0);
  EXPECT_EQ(Number("seen_side"), 0.0);
  EXPECT_EQ(Ids("seen_owner"), (std::vector<int32_t>{60})) << "the event runs before the change";
  EXPECT_EQ(city->m_side, 0);
}

// The converter may be a building, as lair 60 turns army 40 to side 2, but the target must be an
// army: army 41 of side 1 then tries the lair, which stays on side 2.
TEST_F(HostVisionTest, AConvertedArmyTakesTheConvertersSideAndOnlyAnArmyIsConverted) {
  cBuildingInstance* lair = Building(Table()->CreateBlankLair(60), 2, 10, 10);
  cMapObjectActiveInstance* army = Army(40, 0, 14, 10);
  Army(41, 1, 16, 10);
  ASSERT_TRUE(
      Run("HOST_CONVERT_UNIT_TO_SIDE(60, 40) HOST_CONVERT_UNIT_TO_SIDE(41, 60) HOST_CONVERT_UNIT_TO_SIDE(999, 40)"));
  EXPECT_EQ(army->m_side, 2);
  EXPECT_EQ(lair->m_side, 2) << "a building is no army";
  // The side's army list is asked as well as the object's field, since a change of the field alone
  // would leave searches by side with the old answer.
  EXPECT_EQ(Ids("HOST_GET_ACTIVE_ARMY_FOR_SIDE(2)"), (std::vector<int32_t>{40})) << "the side's lists follow";
}

// The script call only marks the object with m_remove, so the pointer and the id stay valid for
// code that runs after it; an id that names nothing is passed over.
TEST_F(HostVisionTest, DestroyingAnObjectLeavesItToItsOwnUpdate) {
  Army(40, 0, 10, 10);
  ASSERT_TRUE(Run("HOST_DESTROY_UNIT(40) HOST_DESTROY_UNIT(999)"));
  ASSERT_NE(Table()->GetObject(40), nullptr);
  EXPECT_EQ(Table()->GetObject(40)->m_remove, 1);
}

TEST_F(HostVisionTest, AUnitMadeStraightIntoABuildingNeedsItsRoom) {
  // The demo's own types.
  const char* source = std::getenv("QM_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/data/Assets/GameData.xml", std::ios::binary);
  std::ofstream("Assets/GameData.xml", std::ios::binary) << in.rdbuf();
  win32::ClearPathCache();
  // The types can only be loaded once the copy is in place and the path cache is cleared, and the
  // type id asked for next depends on this load.
  cActiveObjectManager::GetInstance()->LoadData();
  const int16_t walker = cActiveObjectManager::GetInstance()->GetTypeId("fen_spearman");
  ASSERT_GE(walker, 0);
  cBuildingInstance* lair = Building(Table()->CreateBlankLair(60), 1, 10, 10);
  // Complete and with a bonus of 1, the lair has room for one unit, so the first call fills it and
  // the second, otherwise the same, must fail.
  lair->m_complete = 1;
  lair->m_garrisonBonus = 1;
  const std::string type = std::to_string(walker);
  ASSERT_TRUE(Run("a = HOST_CREATE_UNIT_IN_BUILDING(1, " + type + ", 60)\n" + "b = HOST_CREATE_UNIT_IN_BUILDING(1, " +
                  type + ", 60)\n" + "c = HOST_CREATE_UNIT_IN_BUILDING(1, 30000, 60)\n" +
                  "d = HOST_CREATE_UNIT_IN_BUILDING(1, " + type + ", 999)"));
  ASSERT_EQ(Tag("a"), LUA_TNUMBER);
  // The cast gives null for anything but an army, so the check after it covers both a missing
  // object and one of the wrong kind.
  const auto* army = dynamic_cast<const cArmyInstance*>(Table()->GetObject(static_cast<InstanceId>(Number("a"))));
  ASSERT_NE(army, nullptr);
  EXPECT_EQ(army->m_side, 1);
  EXPECT_EQ(army->m_garrisonBuildingId, 60);
  EXPECT_TRUE(army->m_gridPos.IsNone()) << "never placed on the map";
  // The unit made inside is counted in the load, which is what makes the second call find the
  // building full.
  EXPECT_EQ(lair->m_garrisonLoad, 1);
  // A full building makes nothing: the one army is all there is.
  EXPECT_EQ(Tag("b"), LUA_TNIL);
  EXPECT_EQ(Tag("c"), LUA_TNIL);
  EXPECT_EQ(Tag("d"), LUA_TNIL);
  // The nil answers alone would not show an army that was made and then left behind by a failed
  // call, so the table is searched by id for armies.
  int armies = 0;
  for (InstanceId id = 0; id < 1000; ++id)
    if (Table()->GetObject(id) && Table()->GetObject(id)->m_activeKind == KIND_ARMY) ++armies;
  EXPECT_EQ(armies, 1);
}

}  // namespace QM_FILE_LOCAL

// Garrisons left with and without a step onto the map, free cells searched from inside the map,
// exit cells, and the side tests of the set-up scripts.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cCity.h"
#include "Game/GameData/cVillage.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Platform/win32/Win32Path.h"

#include "Game/Scenario/cGameSide.h"
#include "HostAPIFixture.h"

namespace QM_FILE_LOCAL {

using HostGarrisonsTest = HostAPIFixture;

// An army inside a building can't be placed directly. The script first releases it, which leaves
// it off the map, and then adds it as a separate step.
TEST_F(HostGarrisonsTest, AGarrisonLeftWithoutTheMapThenPlacedByTheScript) {
  cBuildingInstance* lair = Building(Table()->CreateBlankLair(20), 1, 24, 20);
  lair->m_complete = 1;
  // The value is held at the 16-bit maximum. Plain truncation would have given 70000 - 65536 =
  // 4464.
  ASSERT_TRUE(Run("HOST_SET_EXTRA_GARRISON_SIZE(20, 70000)"));
  EXPECT_EQ(lair->m_garrisonBonus, 32767) << "held to 16 bits";
  cArmyInstance* army = static_cast<cArmyInstance*>(Army(40, 1, 10, 10));
  lair->GarrisonUnit(40);
  ASSERT_EQ(army->m_garrisonBuildingId, 20);
  ASSERT_TRUE(Run("HOST_ADD_TO_MAP(40, 30, 30)"));
  EXPECT_EQ(army->m_garrisonBuildingId, 20) << "a garrisoned army is not put on the map";
  // Leaving clears both ends of the link, the building's id on the army and the load on the
  // building. If the army kept its id, the next HOST_ADD_TO_MAP would be refused like the one
  // above.
  ASSERT_TRUE(Run("HOST_REMOVE_FROM_GARRISON_WITHOUT_ADD_TO_MAP(20, 40)"));
  EXPECT_EQ(army->m_garrisonBuildingId, kNoInstance);
  EXPECT_EQ(lair->m_garrisonLoad, 0);
  ASSERT_TRUE(Run("HOST_ADD_TO_MAP(40, 30, 30) r = HOST_GET_ARMY_RADIUS(40) b = HOST_GET_ARMY_RADIUS(20)"));
  EXPECT_FALSE(army->m_gridPos.IsNone());
  // The army may land on a free cell near the one asked for, so the check allows a distance of 10
  // cells, counted along both axes together.
  EXPECT_LE(std::abs(army->m_gridPos.x - 30) + std::abs(army->m_gridPos.y - 30), 10);
  EXPECT_EQ(Tag("r"), LUA_TNUMBER);
  EXPECT_EQ(Tag("b"), LUA_TNIL) << "a building is no army";
}

TEST_F(HostGarrisonsTest, FreeAndExitCellsStayOnTheMap) {
  Building(Table()->CreateBlankLair(20), 1, 24, 20);
  // The starting cells lie off the map, one of them beyond the 16-bit range, and the first search
  // has a huge limit, yet each must end with a cell on the map. For an unknown building both exit
  // values are nil, not just the first.
  ASSERT_TRUE(
      Run("edge = HOST_FIND_FREE_GRID(64, 10, 1, 1000000000, 0) far = HOST_FIND_FREE_GRID(-70000, 99999, 2, 3, 0)\n"
          "short = HOST_FIND_FREE_GRID(10, 10, 1, 1)\n"
          "ex, ey = HOST_GET_BUILDING_EXIT_GRID(20, 0) nx, ny = HOST_GET_BUILDING_EXIT_GRID(999, 0)\n"
          "h = HOST_GET_BUILDING_DIRECTION(20)"));
  for (const char* list : {"edge", "far"}) {
    const std::vector<int32_t> cell = Ids(list);
    ASSERT_EQ(cell.size(), 2u) << list;
    EXPECT_TRUE(cell[0] >= 0 && cell[0] < kSize && cell[1] >= 0 && cell[1] < kSize) << list;
  }
  EXPECT_EQ(Ids("edge")[0], kSize - 1) << "searched from the nearest cell inside";
  EXPECT_EQ(Tag("short"), LUA_TNIL) << "the fifth number is required";
  // The exit given for this blank lair is the cell it was placed on, (24, 20).
  EXPECT_EQ(Number("ex"), 24.0);
  EXPECT_EQ(Number("ey"), 20.0);
  EXPECT_EQ(Tag("nx"), LUA_TNIL);
  EXPECT_EQ(Tag("ny"), LUA_TNIL);
  EXPECT_EQ(Number("h"), 0.0);
}

TEST_F(HostGarrisonsTest, SideTests) {
  Building(Table()->CreateBlankLair(20), 1, 24, 20);
  cGameScenarioData::GetInstance()->GetGameSide(2)->m_startCity = 77;
  const double nil = -2;  // -1 is a start city's answer
  // 65544 is 65536 + 8, so cutting it to 16 bits would turn it into the neutral side 8. The nil
  // shows that the whole number is checked. A false answer is nil here, not 0, as side 0 shows.
  script_globals::ExpectAnswers({{"HOST_IS_NEUTRAL_SIDE(8)", 1},
                                 {"HOST_IS_NEUTRAL_SIDE(65544)", nil},
                                 {"HOST_IS_NEUTRAL_SIDE(0)", nil},
                                 {"HOST_GET_START_CITY(2)", 77},
                                 {"HOST_GET_START_CITY(0)", -1},
                                 {"HOST_GET_START_CITY(8)", nil},
                                 {"HOST_IS_ONLY_CITY_LEFT(1, 20)", 1},
                                 {"HOST_IS_ONLY_CITY_LEFT(1, 21)", nil},
                                 {"HOST_IS_ONLY_CITY_LEFT(0, 20)", nil}},
                                nil);
  // Building 20 alone made the answer 1. Another building of side 1 is enough to turn it into nil.
  Building(Table()->CreateBlankCity(21), 1, 30, 20);
  ASSERT_TRUE(Run("v = HOST_IS_ONLY_CITY_LEFT(1, 20)"));
  EXPECT_EQ(Tag("v"), LUA_TNIL) << "a second building of the side";
}

TEST_F(HostGarrisonsTest, TypeRadiiAndStartTypesFromTheGameData) {
  // These run before any game data is loaded, so there is no type to measure and none to choose
  // from.
  ASSERT_TRUE(Run("none = HOST_GET_START_BUILDING_TYPE(0) nr = HOST_GET_BUILDING_RADIUS(1)"));
  EXPECT_EQ(Tag("none"), LUA_TNIL) << "no city types: no roll of nothing";
  EXPECT_EQ(Tag("nr"), LUA_TNIL);
  // The demo's own types.
  const char* source = std::getenv("QM_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/data/Assets/GameData.xml", std::ios::binary);
  // The stream is a temporary that closes at the end of this statement, so the copy is completely
  // written before LoadData reads it.
  std::ofstream("Assets/GameData.xml", std::ios::binary) << in.rdbuf();
  // Paths looked up earlier are forgotten, so that the file just written can be found.
  win32::ClearPathCache();
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  types->LoadData();
  const cBuilding* town = dynamic_cast<const cBuilding*>(types->GetTypeById(2020));
  ASSERT_NE(town, nullptr);
  const cBuildingDisplay* display = dynamic_cast<const cBuildingDisplay*>(town->m_display);
  ASSERT_NE(display, nullptr);
  const cCity* city = dynamic_cast<const cCity*>(town);
  ASSERT_NE(city, nullptr);
  cGameScenarioData::GetInstance()->GetGameSide(0)->m_race = cSide::kMortal;
  // The side takes the civilisation of a city that is known to exist, so the start type has at
  // least one candidate to choose.
  cGameScenarioData::GetInstance()->GetGameSide(0)->m_civilisation = static_cast<int16_t>(city->m_own.civ);
  ASSERT_TRUE(
      Run("r = HOST_GET_BUILDING_RADIUS(2020) a = HOST_GET_ARMY_TYPE_RADIUS(1) w = HOST_GET_ARMY_TYPE_RADIUS(2020)\n"
          "t = HOST_GET_START_BUILDING_TYPE(0)"));
  // The radius is half the longer side of the footprint: 6 by 4 cells would give 3.
  EXPECT_EQ(Number("r"), std::max(display->m_footprint.m_width, display->m_footprint.m_height) / 2);
  EXPECT_EQ(Tag("a"), LUA_TNUMBER);
  EXPECT_EQ(Tag("w"), LUA_TNIL) << "a city type is no army type";
  ASSERT_EQ(Tag("t"), LUA_TNUMBER);
  const cMapObject* chosen = types->GetTypeById(static_cast<int16_t>(Number("t")));
  ASSERT_NE(dynamic_cast<const cBuilding*>(chosen), nullptr);
  EXPECT_EQ(static_cast<const cBuilding*>(chosen)->m_buildingKind, BK_CITY) << "a mortal side starts with a city";
}

TEST_F(HostGarrisonsTest, NothingButACampIsEnlistedAndNeverForTheNeutralSide) {
  cVillageValues values;
  values.isCamp = 1;
  cVillage campType(2035, cBuildingValues(), values, cObjectTypeStats(), cMapObjectBase(), cPortraitRecord(),
                    cTypeRequirements(), cBuildingAiIds());
  cBuildingInstance* camp = Building(Table()->CreateBlankVillage(20), 8, 24, 20);
  camp->m_type = &campType;
  cBuildingInstance* village = Building(Table()->CreateBlankVillage(21), 8, 30, 20);
  // Each call fails for its own reason: side 8 is neutral, building 21 is no camp, and 65537 is
  // 65536 + 1, which would pass for side 1 if cut to 16 bits. Both buildings must therefore still
  // belong to side 8.
  ASSERT_TRUE(Run("HOST_ENLIST_CAMP(8, 20) HOST_ENLIST_CAMP(1, 21) HOST_ENLIST_CAMP(65537, 20)"));
  EXPECT_EQ(camp->m_side, 8);
  EXPECT_EQ(village->m_side, 8);
  // The type is a local variable while the building stays in the table after this function, so the
  // pointer is cleared before the type goes away.
  camp->m_type = nullptr;
}

TEST_F(HostGarrisonsTest, BuildingsDieDestroyedAndAreRemovedByTheirOwnUpdate) {
  cBuildingInstance* city = Building(Table()->CreateBlankCity(20), 1, 24, 20);
  Building(Table()->CreateBlankLair(21), 1, 30, 20);
  Army(40, 0, 22, 20);
  // The killer, army 40, belongs to side 0, so a capture would show as a change of the city's
  // side. The second call names the army as the building to die and must leave it alive.
  ASSERT_TRUE(Run("HOST_BUILDING_DIE(20, 40) HOST_BUILDING_DIE(40, 40) HOST_DESTROY_BUILDING(21)"));
  EXPECT_EQ(city->m_alive, 0);
  EXPECT_EQ(city->m_side, 1) << "destroyed, not handed to the killer";
  EXPECT_EQ(city->m_destroyOnDeath, 1);
  EXPECT_EQ(Table()->GetObject(40)->m_alive, 1) << "an army is no building";
  // Still in the table while the calling script runs: its own next update deletes it.
  cMapObjectActiveInstance* lair = Table()->GetObject(21);
  ASSERT_NE(lair, nullptr);
  // The lair is only marked for removal here, so a script may still meet a building it has just
  // destroyed.
  EXPECT_EQ(lair->m_remove, 1);
  EXPECT_EQ(static_cast<cBuildingInstance*>(lair)->m_destroyOnDeath, 1);
}

}  // namespace QM_FILE_LOCAL

// Set-up and computer-player scripts create buildings in the running game on Twin Fords: an army
// standing on the site steps aside beyond the footprint and comes back to the map, a finished
// site differs from one still to be built, a stone's heading comes in degrees, and an unknown
// type creates nothing and moves nobody.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Engine/ar3d/Actor.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// The number the expression gives, or NaN for anything else.
double Eval(const std::string& expression) {
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  const std::string chunk = "test_result = " + expression;
  EXPECT_EQ(lua_dobuffer(L, chunk.data(), chunk.size(), "test"), 0) << lua4_lasterror(L);
  lua_getglobal(L, "test_result");
  const double value = lua_rawtag(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : std::nan("");
  lua_settop(L, -2);
  return value;
}

std::string Cell(GridPos p) { return std::to_string(p.x) + ", " + std::to_string(p.y); }

cBuildingInstance* BuildingOf(double id) {
  if (std::isnan(id)) return nullptr;
  return dynamic_cast<cBuildingInstance*>(
      cActiveObjectInstanceManager::GetInstance()->GetObject(static_cast<InstanceId>(id)));
}

TEST(WholeGameScriptBuildings, CreatedBuildingsClearTheirSiteAndUnknownTypesMoveNobody) {
  GameDriver game;
  ASSERT_TRUE(game.StartHeldSkirmish(0)) << game.Error();
  const cMapSystem* map = cMapSystem::GetInstance();
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // Open ground away from the start buildings, one spot per building.
  const GridPos middle(static_cast<int16_t>(map->m_width / 2), static_cast<int16_t>(map->m_height / 2));
  GridPos spots[5];
  for (int i = 0; i < 5; ++i) {
    const GridPos near(static_cast<int16_t>(middle.x - 40 + i * 20), middle.y);
    spots[i] = FreeCellNear(near, 4, 30);
    ASSERT_FALSE(spots[i].IsNone()) << i;
  }

  cArmyInstance* onSite = table->CreateArmyAt(1, 0, spots[0], 0);
  cArmyInstance* untouched = table->CreateArmyAt(1, 0, spots[1], 0);
  ASSERT_TRUE(onSite && untouched);
  const InstanceId onSiteId = onSite->m_id;
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();

  cBuildingInstance* city = BuildingOf(Eval("HOST_CREATE_CITY(2020, 8, " + Cell(spots[0]) + ")"));
  ASSERT_NE(city, nullptr) << "the city is made where an army stood";
  EXPECT_EQ(city->m_side, 8);
  cArmyInstance* moved = dynamic_cast<cArmyInstance*>(table->GetObject(onSiteId));
  ASSERT_NE(moved, nullptr) << "the army found room beside the city";
  ASSERT_FALSE(moved->m_gridPos.IsNone()) << "and is back on the map";
  const int dx = moved->m_gridPos.x - city->m_gridPos.x, dy = moved->m_gridPos.y - city->m_gridPos.y;
  EXPECT_GT(dx * dx + dy * dy, city->GetRadius() * city->GetRadius()) << "beyond the footprint";

  EXPECT_TRUE(std::isnan(Eval("HOST_CREATE_LAIR(1999, 8, " + Cell(spots[1]) + ")"))) << "no such type";
  EXPECT_EQ(untouched->m_gridPos, spots[1]) << "an unknown type moves nobody";
  EXPECT_TRUE(std::isnan(Eval("HOST_CREATE_CITY(2020, 9, " + Cell(spots[1]) + ")"))) << "no such side";
  EXPECT_TRUE(std::isnan(Eval("HOST_CREATE_CITY(2020, 8, -1, 5)"))) << "off the map";

  cBuildingInstance* site = BuildingOf(Eval("HOST_CREATE_SITE(2050, 0, " + Cell(spots[2]) + ")"));
  cBuildingInstance* toBuild = BuildingOf(Eval("HOST_CREATE_BUILDING_SITE(2050, 0, " + Cell(spots[3]) + ")"));
  ASSERT_TRUE(site && toBuild);
  EXPECT_EQ(site->m_complete, 1);
  EXPECT_EQ(toBuild->m_complete, 0);

  cBuildingInstance* stone = BuildingOf(Eval("HOST_CREATE_DEMONSTONE('stone_wrath', " + Cell(spots[4]) + ", 90)"));
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->m_side, 8) << "stones are neutral";
  EXPECT_NEAR(Eval("HOST_GET_BUILDING_DIRECTION(" + std::to_string(stone->m_id) + ")"), 1.5707964, 1e-5);
  EXPECT_TRUE(std::isnan(Eval("HOST_CREATE_DEMONSTONE('no_such_stone', " + Cell(spots[4]) + ")")));

  // The area test sees the new city; the excepted building itself does not count.
  const std::string at = Cell(city->m_gridPos) + ", 0, ";
  EXPECT_TRUE(std::isnan(Eval("HOST_CAN_BUILDING_OCCUPY_AREA(2020, " + at + "-1)")));
  EXPECT_EQ(Eval("HOST_CAN_BUILDING_OCCUPY_AREA(2020, " + at + std::to_string(city->m_id) + ")"), 1.0);
  ASSERT_TRUE(game.RunFrames(3)) << game.Error();
}

}  // namespace QM_FILE_LOCAL

#endif

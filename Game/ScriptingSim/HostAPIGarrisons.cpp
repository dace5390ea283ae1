// The host functions for garrisons, free cells, radii, building creation and placement.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Framework/Services/cDice.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuilding.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectLists.h"

namespace {

constexpr int32_t kAddSearch = 40;

const cMapSystem* LiveMap() {
  const cMapSystem* map = cMapSystem::GetInstance();
  return map->m_initialised && map->m_width > 0 && map->m_height > 0 ? map : nullptr;
}
// The nearest cell inside the map: a cell on or beyond the edge is searched from there.
GridPos Inside(const cMapSystem& map, int32_t x, int32_t y) {
  return GridPos(static_cast<int16_t>(std::clamp<int32_t>(x, 0, map.m_width - 1)),
                 static_cast<int16_t>(std::clamp<int32_t>(y, 0, map.m_height - 1)));
}
// A radius never wider than the map: no search runs past its size.
int16_t WithinMap(const cMapSystem& map, int32_t radius) {
  return static_cast<int16_t>(std::clamp<int32_t>(radius, 0, std::max(map.m_width, map.m_height)));
}
int Pair(lua_State* L, bool given, int32_t x, int32_t y) {
  if (given) {
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
  } else {
    lua_pushnil(L);
    lua_pushnil(L);
  }
  return 2;
}

// --- Garrisons and the map ---

template <bool stepOut>
int RemoveFromGarrison(lua_State* L, const char* name) {
  const HostArgs args(L, name);
  int32_t buildingId = 0, armyId = 0;
  cBuildingInstance* building =
      args.Int(1, &buildingId) && args.Int(2, &armyId) ? HostBuildingById(buildingId) : nullptr;
  if (!building) return args.None();
  if (stepOut)
    building->UngarrisonUnit(armyId);
  else
    building->ReleaseFromGarrison(armyId);
  return args.None();
}

int AddToMap(lua_State* L) {
  const HostArgs args(L, "HOST_ADD_TO_MAP");
  int32_t id = 0, x = 0, y = 0;
  cArmyInstance* army = args.Int(1, &id) && args.Int(2, &x) && args.Int(3, &y) ? HostArmyById(id) : nullptr;
  const cMapSystem* map = LiveMap();
  // An army inside a garrison leaves it through the garrison, never straight onto the map.
  if (!army || !map || army->m_garrisonBuildingId != kNoInstance) return args.None();
  GridPos cell;
  map->GetFreeLocation(&cell, Inside(*map, x, y), static_cast<int16_t>(army->GetRadius() + 1), kAddSearch);
  if (cell.IsNone()) {
    ScriptingEngine::GetInstance()->Log("WARNING: HOST_ADD_TO_MAP failed. couldn't find free location");
    return args.None();
  }
  army->PlaceAtCell(cell, 1);
  return args.None();
}

int SetExtraGarrisonSize(lua_State* L) {
  const HostArgs args(L, "HOST_SET_EXTRA_GARRISON_SIZE");
  int32_t id = 0, size = 0;
  cBuildingInstance* building = args.Int(1, &id) && args.Int(2, &size) ? HostBuildingById(id) : nullptr;
  if (building) building->m_garrisonBonus = static_cast<int16_t>(std::clamp<int32_t>(size, INT16_MIN, INT16_MAX));
  return args.None();
}

// The record of the side (0..7) in the first position; null for anything else.
const cGameSide* SideAt(const HostArgs& args, int16_t* side) {
  return args.Side(1, false, side) ? cGameScenarioData::GetInstance()->GetGameSide(*side) : nullptr;
}

// --- Destruction ---

// Deleting at once could free the building under its own event or attack function that made
// the call; its own next update deletes it instead.
int DestroyBuilding(lua_State* L) {
  const HostArgs args(L, "HOST_DESTROY_BUILDING");
  int32_t id = 0;
  if (cMapObjectActiveInstance* o = args.Int(1, &id) ? HostObjectById(id) : nullptr) HostRequestRemoval(o);
  return args.None();
}

// The building dies and is destroyed, never handed to the killer; its removal follows its
// collapse in its own updates.
int BuildingDie(lua_State* L) {
  const HostArgs args(L, "HOST_BUILDING_DIE");
  int32_t id = 0, killerId = 0;
  cBuildingInstance* building = args.Int(1, &id) && args.Int(2, &killerId) ? HostBuildingById(id) : nullptr;
  if (!building || !building->m_alive) return args.None();
  building->m_destroyOnDeath = 1;
  building->Die(HostObjectById(killerId));
  return args.None();
}

// --- Free cells and sizes ---

int FindFreeGrid(lua_State* L) {
  const HostArgs args(L, "HOST_FIND_FREE_GRID");
  int32_t x = 0, y = 0, circle = 0, search = 0;
  double unused = 0.0;
  if (!args.Int(1, &x) || !args.Int(2, &y) || !args.Int(3, &circle) || !args.Int(4, &search) ||
      !args.Number(5, &unused))
    return args.Nil();
  int32_t found[2] = {-1, -1};
  if (const cMapSystem* map = LiveMap()) {
    GridPos cell;
    map->FindFreeGrid(&cell, Inside(*map, x, y), WithinMap(*map, circle), WithinMap(*map, search), nullptr,
                      GridPos(-1, -1));
    found[0] = cell.x;
    found[1] = cell.y;
  }
  return HostHandOut(args, found, 2);
}

int ArmyRadius(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ARMY_RADIUS");
  int32_t id = 0;
  const cArmyInstance* army = args.Int(1, &id) ? HostArmyById(id) : nullptr;
  return army ? args.Number(army->GetRadius()) : args.Nil();
}

int Direction(lua_State* L) {
  const HostArgs args(L, "HOST_GET_BUILDING_DIRECTION");
  int32_t id = 0;
  const cMapObjectActiveInstance* o = args.Int(1, &id) ? HostObjectById(id) : nullptr;
  if (!o) return args.Nil();
  return args.Number(o->m_actor ? o->m_actor->get_heading() : o->m_heading);
}

int ExitGrid(lua_State* L) {
  const HostArgs args(L, "HOST_GET_BUILDING_EXIT_GRID");
  int32_t id = 0, radius = 0;
  cBuildingInstance* building = args.Int(1, &id) && args.Int(2, &radius) ? HostBuildingById(id) : nullptr;
  const cMapSystem* map = LiveMap();
  if (!building) return Pair(L, false, 0, 0);
  GridPos cell(-1, -1);
  if (!building->GetExitCell(map ? WithinMap(*map, radius) : 0, &cell)) cell = GridPos(-1, -1);
  return Pair(L, true, cell.x, cell.y);
}

// The type with the 16-bit id, of the kind asked for; null for anything else.
template <class T>
T* TypeOf(const HostArgs& args) {
  int32_t id = 0;
  if (!args.Int(1, &id) || id < 0 || id > INT16_MAX) return nullptr;
  return dynamic_cast<T*>(cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(id)));
}

int ArmyTypeRadius(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ARMY_TYPE_RADIUS");
  const cArmy* type = TypeOf<cArmy>(args);
  if (!type || !type->m_display) return args.Nil();
  return args.Number(static_cast<int32_t>(type->m_display->GetRadius()));
}

int BuildingRadius(lua_State* L) {
  const HostArgs args(L, "HOST_GET_BUILDING_RADIUS");
  const cBuilding* type = TypeOf<cBuilding>(args);
  const cBuildingDisplay* display = type ? dynamic_cast<const cBuildingDisplay*>(type->m_display) : nullptr;
  if (!display) return args.Nil();
  return args.Number(std::max(display->m_footprint.m_width, display->m_footprint.m_height) / 2);
}

// --- Sides ---

// One of the side's own city types (a demon side's lair types), each as likely; nil when its
// civilisation or realm has none, never a roll of nothing.
int StartBuildingType(lua_State* L) {
  const HostArgs args(L, "HOST_GET_START_BUILDING_TYPE");
  int16_t side = 0;
  const cGameSide* record = SideAt(args, &side);
  if (!record) return args.Nil();
  constexpr int16_t kMaxTypes = 10;
  cMapObject* types[kMaxTypes] = {};
  const cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  const int16_t count = record->m_race != cSide::kMortal
                            ? registry->GetLairTypes(record->m_civilisation, types, kMaxTypes)
                            : registry->GetCityTypes(record->m_civilisation, types, kMaxTypes);
  if (count <= 0) return args.Nil();
  const int32_t roll = cDice::GetInstance()->RollDie(count);
  const cMapObject* chosen = types[std::clamp<int32_t>(roll - 1, 0, std::min<int16_t>(count, kMaxTypes) - 1)];
  return chosen ? args.Number(chosen->m_id) : args.Nil();
}

int IsNeutralSide(lua_State* L) {
  const HostArgs args(L, "HOST_IS_NEUTRAL_SIDE");
  int32_t side = 0;
  return args.Int(1, &side) && side == cScenarioData::kNeutralSide ? args.Number(1) : args.Nil();
}

int StartCity(lua_State* L) {
  const HostArgs args(L, "HOST_GET_START_CITY");
  int16_t side = 0;
  const cGameSide* record = SideAt(args, &side);
  return record ? args.Number(record->m_startCity) : args.Nil();
}

int IsOnlyCityLeft(lua_State* L) {
  const HostArgs args(L, "HOST_IS_ONLY_CITY_LEFT");
  int16_t side = 0;
  int32_t id = 0;
  if (!args.Side(1, true, &side) || !args.Int(2, &id)) return args.Nil();
  const std::vector<int32_t> owned = HostWalk(cListManager::LIST_SIDE, 2, side);
  return owned.size() == 1 && owned[0] == id ? args.Number(1) : args.Nil();
}

// The request goes to the host, which decides; this machine only asks.
int EnlistCamp(lua_State* L) {
  const HostArgs args(L, "HOST_ENLIST_CAMP");
  int16_t side = 0;
  int32_t id = 0;
  if (!args.Side(1, false, &side) || !args.Int(2, &id)) return args.None();
  cVillageInstance* camp = dynamic_cast<cVillageInstance*>(HostBuildingById(id));
  if (camp && camp->IsCampType()) camp->RequestEnlist(side);
  return args.None();
}

// --- Creation ---

constexpr float kDegreesToRadians = 0.017453292f;

// The optional number at the position: what stands there when it is a finite number, else the
// default.
float OptionalFloat(const HostArgs& args, int index, float otherwise) {
  float value = otherwise;
  return lua_isnumber(args.State(), index) && args.Float(index, &value) ? value : otherwise;
}

// Creates a building with `create` at the cell, the armies on its site stepping aside and back;
// the new id, or nil when the type is unknown, the cell lies off the map or the building cannot
// stand near it. The heading is set before the building stands, so that the cells it blocks are
// the ones it shows turned. `before` runs on the placed building before the armies come back.
template <class Create, class Before>
int CreateAt(const HostArgs& args, int16_t typeId, int32_t x, int32_t y, float heading, Create create, Before before) {
  const cMapSystem* map = LiveMap();
  if (!map || x < 0 || y < 0 || x > map->m_width || y > map->m_height) return args.Nil();
  const GridPos cell = Inside(*map, x, y);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  std::vector<InstanceId> armies;
  std::vector<GridPos> cells;
  if (!table->ClearBuildingArea(typeId, cell, armies, cells)) return args.Nil();
  cBuildingInstance* made = create(table);
  if (!made) {
    table->ReplaceClearedArmies(armies, cells);
    return args.Nil();
  }
  made->m_heading = heading;
  if (made->m_actor) made->m_actor->set_heading(heading);
  const InstanceId id = made->m_id;
  if (!made->PlaceAt(cell.x, cell.y)) {
    table->ReplaceClearedArmies(armies, cells);
    table->DeleteObject(id);
    return args.Nil();
  }
  before(made);
  table->ReplaceClearedArmies(armies, cells);
  return args.Number(id);
}

enum class Made { kLair, kCity, kSite, kBuildingSite };

template <Made kind>
int CreateBuilding(lua_State* L, const char* name) {
  const HostArgs args(L, name);
  int32_t type = 0, x = 0, y = 0;
  int16_t side = 0;
  if (!args.Int(1, &type) || type < 0 || type > INT16_MAX || !args.Side(2, true, &side) || !args.Int(3, &x) ||
      !args.Int(4, &y))
    return args.Nil();
  const int16_t typeId = static_cast<int16_t>(type);
  const auto create = [&](cActiveObjectInstanceManager* table) -> cBuildingInstance* {
    switch (kind) {
      case Made::kLair: return table->CreateLair(typeId, side, 0);
      case Made::kCity: return table->CreateCity(typeId, side, 0);
      case Made::kSite: return table->CreateSite(typeId, side, 1);
      case Made::kBuildingSite: return table->CreateSite(typeId, side, 0);
    }
    return nullptr;
  };
  return CreateAt(args, typeId, x, y, OptionalFloat(args, 5, 0.0f), create, [](cBuildingInstance*) {});
}

// A neutral stone of the named type; its heading comes in degrees, and the fifth number says
// whether it recharges (its low 8 bits, 1 when absent).
int CreateDemonstone(lua_State* L) {
  const HostArgs args(L, "HOST_CREATE_DEMONSTONE");
  std::string name;
  int32_t x = 0, y = 0;
  if (!lua_isstring(L, 1) || lua_isnumber(L, 1) || !args.Text(1, &name) || !args.Int(2, &x) || !args.Int(3, &y))
    return args.Nil();
  const int16_t typeId = cActiveObjectManager::GetInstance()->GetTypeId(name.c_str());
  if (typeId < 0) return args.Nil();
  int32_t recharge = 1;
  if (!lua_isnumber(L, 5) || !args.Int(5, &recharge)) recharge = 1;
  const auto create = [&](cActiveObjectInstanceManager* table) -> cBuildingInstance* {
    return table->CreateDemonStone(typeId, cScenarioData::kNeutralSide, 1);
  };
  const auto before = [&](cBuildingInstance* made) {
    if (auto* stone = dynamic_cast<cDemonStoneInstance*>(made))
      stone->m_vanishActive = static_cast<uint8_t>(recharge & 0xFF);
  };
  return CreateAt(args, typeId, x, y, OptionalFloat(args, 4, 0.0f) * kDegreesToRadians, create, before);
}

// The object leaves the map and stays in the table: nothing is freed, so this may run inside the
// object's own functions.
int RemoveFromMap(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_FROM_MAP");
  int32_t id = 0;
  if (cMapObjectActiveInstance* o = args.Int(1, &id) ? HostObjectById(id) : nullptr) o->RemoveFromMap();
  return args.None();
}

// Whether a building of the type fits at the cell turned by the heading (radians), the excepted
// building apart; the features under a fitting footprint are cleared.
int CanOccupyArea(lua_State* L) {
  const HostArgs args(L, "HOST_CAN_BUILDING_OCCUPY_AREA");
  int32_t type = 0, x = 0, y = 0, excepted = 0;
  float heading = 0.0f;
  if (!args.Int(1, &type) || type < 0 || type > INT16_MAX || !args.Int(2, &x) || !args.Int(3, &y) ||
      !args.Float(4, &heading) || !args.Int(5, &excepted))
    return args.Nil();
  const cMapSystem* map = LiveMap();
  if (!map || x < 0 || y < 0 || x >= map->m_width || y >= map->m_height) return args.Nil();
  const int32_t degrees = static_cast<int32_t>(std::lround(std::fmod(heading, 6.2831855f) / kDegreesToRadians));
  return cActiveObjectInstanceManager::GetInstance()->CanPlaceBuildingAt(
             static_cast<int16_t>(type), static_cast<int16_t>(x), static_cast<int16_t>(y), degrees, excepted)
             ? args.Number(1)
             : args.Nil();
}

#define CREATE(NAME, KIND)                                                    \
  {                                                                           \
#NAME, [](lua_State * L) { return CreateBuilding<Made::KIND>(L, #NAME); } \
  }

#define GARRISON(NAME, STEP_OUT)                                                \
  {                                                                             \
#NAME, [](lua_State * L) { return RemoveFromGarrison<STEP_OUT>(L, #NAME); } \
  }

}  // namespace

void RegisterGarrisonsFunctions(HostRegistrar& r) {
  r.Family({
      GARRISON(HOST_REMOVE_FROM_GARRISON_WITHOUT_ADD_TO_MAP, false),
      GARRISON(HOST_REMOVE_FROM_GARRISON, true),
      {"HOST_FIND_FREE_GRID", &FindFreeGrid},
      {"HOST_GET_ARMY_RADIUS", &ArmyRadius},
      {"HOST_GET_ARMY_TYPE_RADIUS", &ArmyTypeRadius},
      {"HOST_ADD_TO_MAP", &AddToMap},
      {"HOST_GET_START_CITY", &StartCity},
      {"HOST_IS_ONLY_CITY_LEFT", &IsOnlyCityLeft},
      CREATE(HOST_CREATE_LAIR, kLair),
      CREATE(HOST_CREATE_CITY, kCity),
      CREATE(HOST_CREATE_SITE, kSite),
      CREATE(HOST_CREATE_BUILDING_SITE, kBuildingSite),
      {"HOST_CREATE_DEMONSTONE", &CreateDemonstone},
      {"HOST_GET_START_BUILDING_TYPE", &StartBuildingType},
      {"HOST_DESTROY_BUILDING", &DestroyBuilding},
      {"HOST_BUILDING_DIE", &BuildingDie},
      {"HOST_GET_BUILDING_DIRECTION", &Direction},
      {"HOST_GET_BUILDING_RADIUS", &BuildingRadius},
      {"HOST_CAN_BUILDING_OCCUPY_AREA", &CanOccupyArea},
      {"HOST_GET_BUILDING_EXIT_GRID", &ExitGrid},
      {"HOST_IS_NEUTRAL_SIDE", &IsNeutralSide},
      {"HOST_ENLIST_CAMP", &EnlistCamp},
      {"HOST_REMOVE_FROM_MAP", &RemoveFromMap},
      {"HOST_SET_EXTRA_GARRISON_SIZE", &SetExtraGarrisonSize},
  });
}

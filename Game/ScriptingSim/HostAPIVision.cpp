// The host functions for vision, techs, side lists and range queries: scripts reveal and hide
// map areas for a side, ask about techs, list sides, find objects around a cell or nearest to a
// point, create a unit straight into a building and remove objects.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Game/AI/cVisionMap.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cBuildingEventScripts.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectLists.h"

namespace {

constexpr int16_t kBuildings = 2;
constexpr int32_t kNoObject = -1;

const cTech* TechById(int32_t id) {
  return id >= 0 && id <= 0x7FFF ? cTechManager::GetInstance()->GetTechById(id) : nullptr;
}
const cGameScenarioData* Scenario() { return cGameScenarioData::GetInstance(); }
bool SideInPlay(int16_t side) { return Scenario()->GetGameSide(side) != nullptr; }

int64_t SquaredDistance(GridPos cell, int32_t x, int32_t y) {
  const int64_t dx = cell.x - int64_t{x}, dy = cell.y - int64_t{y};
  return dx * dx + dy * dy;
}

// --- Techs ---

int TechGroup(lua_State* L) {
  const HostArgs args(L, "HOST_GET_TECH_GROUPID");
  int32_t id = 0;
  if (!args.Int(1, &id)) return args.Nil();
  const cTech* tech = TechById(id);
  return args.Number(tech ? tech->m_group : 0);
}

int TechName(lua_State* L) {
  const HostArgs args(L, "HOST_GET_TECH_NAME");
  int32_t id = 0;
  const cTech* tech = args.Int(1, &id) ? TechById(id) : nullptr;
  if (!tech) return args.Nil();
  lua_pushstring(L, tech->m_name.GetText());
  return 1;
}

int TechReady(lua_State* L) {
  const HostArgs args(L, "HOST_IS_TECH_READY");
  int32_t id = 0;
  std::string name;
  if (!args.Int(1, &id) || !args.Text(2, &name)) return args.Nil();
  const cBuildingInstance* building = HostBuildingById(id);
  const cTech* tech = cTechManager::GetInstance()->GetTech(name.c_str());
  if (!building || !tech) return args.Number(0);
  if (tech->m_localTech) {
    // A tech researched per building counts in the building or in any building attached to it.
    if (building->HasLocalTech(tech->m_id)) return args.Number(1);
    for (size_t i = 0; i < building->m_attached.size() && i < static_cast<size_t>(building->m_attachedCount); ++i) {
      const cBuildingInstance* attached = HostBuildingById(building->m_attached[i]);
      if (attached && attached->HasLocalTech(tech->m_id)) return args.Number(1);
    }
    return args.Number(0);
  }
  // The local player's research decides, whoever owns the building.
  const int16_t local = Scenario()->m_localSide;
  return args.Number(local >= 0 && local < cTech::kSides && tech->m_researched[local] ? 1 : 0);
}

// --- Side lists ---

template <class Keep>
int Sides(const HostArgs& args, Keep keep) {
  std::vector<int32_t> sides;
  for (int16_t side = 0; side < 8; ++side)
    if (SideInPlay(side) && keep(side)) sides.push_back(side);
  return HostHandOut(args, sides);
}

int AlliedSides(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ALLIED_SIDES");
  int32_t side = 0;
  if (!args.Int(1, &side)) return args.Nil();
  return Sides(args, [side](int16_t s) { return HostSidesAllied(side, s); });
}

int DemonSides(lua_State* L) {
  return Sides(HostArgs(L, "HOST_GET_DEMON_SIDES"), [](int16_t s) { return cStatisticsManager::IsDemonSide(s); });
}

// --- Vision ---

// The viewer's side, cell and radius; false for an argument that is not a number, a side
// outside 0..8 or a cell outside 16 bits. The counters' script entry does the rest: side 8 has
// no map, a negative radius covers nothing and a wide one is clipped alike both ways.
bool Viewer(const HostArgs& args, int16_t* side, GridPos* cell, int32_t* radius) {
  int32_t x = 0, y = 0;
  if (!args.Side(1, false, side) || !args.Int(2, &x) || !args.Int(3, &y) || !args.Int(4, radius)) return false;
  if (x < -0x8000 || x > 0x7FFF || y < -0x8000 || y > 0x7FFF) return false;
  *cell = GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
  return true;
}

template <bool add>
int ChangeVision(lua_State* L, const char* name) {
  const HostArgs args(L, name);
  int16_t side = 0;
  GridPos cell;
  int32_t radius = 0;
  if (!Viewer(args, &side, &cell, &radius)) return args.None();
  if (add)
    cVisionMap::ScriptAddViewer(side, cell, radius);
  else
    cVisionMap::ScriptRemoveViewer(side, cell, radius);
  return args.None();
}

int SetAlliedVisionShared(lua_State* L) {
  const HostArgs args(L, "HOST_SET_ALLIED_VISION_SHARED");
  int32_t flag = 0;
  if (!args.Int(1, &flag)) return args.None();
  const uint8_t shared = static_cast<uint8_t>(flag & 0xFF);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  if (game->m_alliedVisionShared == shared) return args.None();
  game->m_alliedVisionShared = shared;
  // The scenario's record the level was read from keeps it too: a saved game writes it from there.
  cEditorScenarioData::GetInstance()->m_alliedVisionShared = shared;
  GlobalVisibilityMap::RefreshAllSectors();
  cActiveObjectInstanceManager::GetInstance()->UpdateVisibilityAll();
  cFeatureInstanceManager::GetInstance()->UpdateVisibilityAll();
  return args.None();
}

int IsAlliedVisionShared(lua_State* L) {
  const HostArgs args(L, "HOST_IS_ALLIED_VISION_SHARED");
  return Scenario()->m_alliedVisionShared ? args.Number(1) : args.Nil();
}

// --- Objects around a cell ---

// The map's area search (objects widened by their size) kept between calls; no script runs
// while it is in use.
VectorDynArray<int32_t>& Around(GridPos cell, int32_t radius) {
  static VectorDynArray<int32_t> found(30);
  found.resize(0);
  if (radius >= 0 && HostCellOnMap(cell.x, cell.y))
    cMapSystem::GetInstance()->GetObjectsWithinRange(cell, radius, found);
  return found;
}

bool Cell(const HostArgs& args, int first, GridPos* cell, int32_t* radius) {
  int32_t x = 0, y = 0;
  if (!args.Int(first, &x) || !args.Int(first + 1, &y) || !args.Int(first + 2, radius)) return false;
  // A cell outside 16 bits is off every map.
  *cell = x < -1 || x > 0x7FFF || y < -1 || y > 0x7FFF ? GridPos(-1, -1)
                                                       : GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
  return true;
}

bool LivingArmy(const cMapObjectActiveInstance& o) { return o.m_activeKind == KIND_ARMY && o.m_alive; }

enum class Armies { kEnemy, kAlly, kAny, kNonHeroEnemy };

bool Keeps(Armies which, const cMapObjectActiveInstance& o, int32_t side) {
  if (!LivingArmy(o)) return false;
  switch (which) {
    case Armies::kEnemy: return !HostSidesAllied(side, o.m_side);
    case Armies::kAlly: return HostSidesAllied(side, o.m_side);
    case Armies::kAny: return true;
    case Armies::kNonHeroEnemy: {
      const int32_t armyClass = o.m_stats.m_class & 0xFF;
      return !HostSidesAllied(side, o.m_side) && armyClass != CLASS_GOD && armyClass != CLASS_LORD &&
             !o.HasFlag(UF_HERO);
    }
  }
  return false;
}

// The armies around the cell that the test keeps, in the area search's order; with `first`
// the answer is only whether there is one.
int ArmiesAround(lua_State* L, const char* name, Armies which, bool first) {
  const HostArgs args(L, name);
  GridPos cell;
  int32_t radius = 0, side = -1;
  if (!Cell(args, 1, &cell, &radius) || (which != Armies::kAny && !args.Int(4, &side))) return args.Nil();
  const VectorDynArray<int32_t>& found = Around(cell, radius);
  std::vector<int32_t> ids;
  for (int i = 0; i < found.size(); ++i) {
    const cMapObjectActiveInstance* o = HostObjectById(found[i]);
    if (!o || !Keeps(which, *o, side)) continue;
    if (first) return args.Number(1);
    ids.push_back(o->m_id);
  }
  return first ? args.Nil() : HostHandOut(args, ids);
}

int ObjectsOfTypeAround(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ACTIVE_OBJECTS_OF_TYPE_WITHIN_RANGE");
  int32_t type = 0, radius = 0;
  GridPos cell;
  if (!args.Int(1, &type) || !Cell(args, 2, &cell, &radius)) return args.Nil();
  const VectorDynArray<int32_t>& found = Around(cell, radius);
  std::vector<int32_t> ids;
  for (int i = 0; i < found.size(); ++i) {
    const cMapObjectActiveInstance* o = HostObjectById(found[i]);
    // A type id outside 16 bits names no type.
    if (o && o->m_typeId == type) ids.push_back(o->m_id);
  }
  return HostHandOut(args, ids);
}

// The buildings whose own cell is within range, without widening by size, that are (or, with
// `other`, are not) of the side; side -1 with `other` unset takes every side.
int BuildingsAround(lua_State* L, const char* name, bool other) {
  const HostArgs args(L, name);
  int32_t side = 0, x = 0, y = 0, radius = 0;
  if (!args.Int(1, &side) || !args.Int(2, &x) || !args.Int(3, &y) || !args.Int(4, &radius)) return args.Nil();
  const bool every = side == -1 && !other;
  std::vector<int32_t> ids;
  if (radius >= 0 && (every || other || (side >= 0 && side < cListManager::kSideCount))) {
    const int16_t list = every || other ? cListManager::LIST_ALL : cListManager::LIST_SIDE;
    const int64_t reach = int64_t{radius} * radius;
    for (int32_t id : HostWalk(list, kBuildings, every || other ? 0 : static_cast<int16_t>(side))) {
      const cMapObjectActiveInstance* o = HostObjectById(id);
      if (!o || o->m_gridPos.IsNone() || (other && o->m_side == side)) continue;
      if (SquaredDistance(o->m_gridPos, x, y) <= reach) ids.push_back(id);
    }
  }
  return HostHandOut(args, ids);
}

// --- Nearest objects ---

// The ids of T[1] .. T[n], read raw and never past the table's first hole; an entry that is not
// a whole number within 32 bits, or names no object, is passed over.
std::vector<const cMapObjectActiveInstance*> TableObjects(lua_State* L, int32_t n) {
  std::vector<const cMapObjectActiveInstance*> objects;
  for (int32_t i = 1; i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    const int tag = lua_rawtag(L, -1);
    const double value = tag == LUA_TNUMBER ? lua_tonumber(L, -1) : 0.0;
    lua_settop(L, -2);
    if (tag == LUA_TNIL) break;
    if (tag != LUA_TNUMBER || !(value >= -2147483648.0 && value <= 2147483647.0)) continue;
    if (const cMapObjectActiveInstance* o = HostObjectById(static_cast<int32_t>(value))) objects.push_back(o);
  }
  return objects;
}

int ClosestFromTable(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ACTIVE_OBJECT_ID_FROM_TABLE_CLOSEST_TO_POINT");
  int32_t n = 0, x = 0, y = 0;
  if (!args.IsTable(1) || !args.Int(2, &n) || !args.Int(3, &x) || !args.Int(4, &y)) return args.Nil();
  int32_t best = kNoObject;
  int64_t bestDistance = 0;
  // The earliest of equally near entries wins.
  for (const cMapObjectActiveInstance* o : TableObjects(L, n)) {
    const int64_t distance = SquaredDistance(o->m_gridPos, x, y);
    if (best == kNoObject || distance < bestDistance) {
      best = o->m_id;
      bestDistance = distance;
    }
  }
  return args.Number(best);
}

int ClosestBuildingCanGarrison(lua_State* L) {
  const HostArgs args(L, "HOST_GET_CLOSEST_BUILDING_CAN_GARRISON");
  int32_t n = 0, x = 0, y = 0, type = 0, count = 0;
  if (!args.IsTable(1) || !args.Int(2, &n) || !args.Int(3, &x) || !args.Int(4, &y) || !args.Int(5, &type) ||
      !args.Int(6, &count))
    return args.Nil();
  if (n == 0) return args.None();
  std::vector<std::pair<int64_t, const cMapObjectActiveInstance*>> near;
  for (const cMapObjectActiveInstance* o : TableObjects(L, n)) near.push_back({SquaredDistance(o->m_gridPos, x, y), o});
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const bool typeFits = type >= -0x8000 && type <= 0x7FFF && count >= -0x8000 && count <= 0x7FFF;
  // When none can take the units, the farthest building examined is the answer.
  int32_t answer = kNoObject;
  for (const auto& entry : near) {
    if (entry.second->m_activeKind != KIND_BUILDING) continue;
    answer = entry.second->m_id;
    const cBuildingInstance* building = static_cast<const cBuildingInstance*>(entry.second);
    if (typeFits && building->CanGarrisonType(static_cast<int16_t>(type), static_cast<int16_t>(count))) break;
  }
  return args.Number(answer);
}

// --- Conversion, creation into a building, removal ---

// The army goes over to the converter's side.
int ConvertUnit(lua_State* L) {
  const HostArgs args(L, "HOST_CONVERT_UNIT_TO_SIDE");
  int32_t converterId = 0, armyId = 0;
  if (!args.Int(1, &converterId) || !args.Int(2, &armyId)) return args.None();
  const cMapObjectActiveInstance* converter = HostObjectById(converterId);
  cMapObjectActiveInstance* army = HostObjectById(armyId);
  if (converter && army && army->m_activeKind == KIND_ARMY)
    static_cast<cArmyInstance*>(army)->ConvertToSide(converter->m_side);
  return args.None();
}

int ConvertBuilding(lua_State* L) {
  const HostArgs args(L, "HOST_CONVERT_BUILDING_TO_SIDE");
  int32_t converterId = 0, buildingId = 0;
  if (!args.Int(1, &converterId) || !args.Int(2, &buildingId)) return args.None();
  cMapObjectActiveInstance* converter = HostObjectById(converterId);
  cBuildingInstance* building = HostBuildingById(buildingId);
  if (!converter || !building) return args.None();
  const int16_t side = converter->m_side;
  building_lookup::RunBuildingScripts(building, cBuildingEventScripts::ON_CONVERT, buildingId, side, 0, 2);
  // The event script may have removed either object.
  converter = HostObjectById(converterId);
  building = HostBuildingById(buildingId);
  if (building) building->Capture(side, converter);
  return args.None();
}

int CreateUnitInBuilding(lua_State* L) {
  const HostArgs args(L, "HOST_CREATE_UNIT_IN_BUILDING");
  int16_t side = 0;
  int32_t type = 0, buildingId = 0;
  if (!args.Side(1, true, &side) || !args.Int(2, &type) || !args.Int(3, &buildingId) || type < 0 || type > 0x7FFF)
    return args.Nil();
  cBuildingInstance* building = HostBuildingById(buildingId);
  // Without room the army would be made and left nowhere: nothing is made.
  if (!building || !building->CanGarrisonType(static_cast<int16_t>(type), 1)) return args.Nil();
  cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateArmy(static_cast<int16_t>(type), side);
  if (!army) return args.Nil();
  const InstanceId id = army->m_id;
  building->GarrisonUnit(id);
  cArmyInstance* made = dynamic_cast<cArmyInstance*>(HostObjectById(id));
  if (made && made->m_garrisonBuildingId == buildingId) return args.Number(id);
  if (made) cActiveObjectInstanceManager::GetInstance()->DeleteObject(id);
  return args.Nil();
}

int DestroyUnit(lua_State* L) {
  const HostArgs args(L, "HOST_DESTROY_UNIT");
  int32_t id = 0;
  cMapObjectActiveInstance* o = args.Int(1, &id) ? HostObjectById(id) : nullptr;
  if (o) HostRequestRemoval(o);
  return args.None();
}

#define ARMIES(NAME, WHICH, FIRST)                                            \
  {                                                                           \
#NAME, [](lua_State * L) { return ArmiesAround(L, #NAME, WHICH, FIRST); } \
  }
#define BUILDINGS(NAME, OTHER)                                            \
  {                                                                       \
#NAME, [](lua_State * L) { return BuildingsAround(L, #NAME, OTHER); } \
  }

}  // namespace

void RegisterVisionFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_GET_TECH_GROUPID", &TechGroup},
      {"HOST_GET_TECH_NAME", &TechName},
      {"HOST_IS_TECH_READY", &TechReady},
      {"HOST_GET_ALLIED_SIDES", &AlliedSides},
      {"HOST_ADD_VIS", [](lua_State* L) { return ChangeVision<true>(L, "HOST_ADD_VIS"); }},
      {"HOST_REMOVE_VIS", [](lua_State* L) { return ChangeVision<false>(L, "HOST_REMOVE_VIS"); }},
      {"HOST_SET_ALLIED_VISION_SHARED", &SetAlliedVisionShared},
      {"HOST_IS_ALLIED_VISION_SHARED", &IsAlliedVisionShared},
      {"HOST_GET_DEMON_SIDES", &DemonSides},
      {"HOST_DESTROY_UNIT", &DestroyUnit},
      ARMIES(HOST_HAS_ENEMY_ARMY_WITHIN_RANGE, Armies::kEnemy, true),
      ARMIES(HOST_GET_ENEMY_ARMY_WITHIN_RANGE, Armies::kEnemy, false),
      ARMIES(HOST_GET_ALLY_ARMY_WITHIN_RANGE, Armies::kAlly, false),
      ARMIES(HOST_GET_ARMY_WITHIN_RANGE, Armies::kAny, false),
      ARMIES(HOST_GET_NON_HERO_UNITS_WITHIN_RANGE, Armies::kNonHeroEnemy, false),
      {"HOST_CONVERT_UNIT_TO_SIDE", &ConvertUnit},
      {"HOST_CONVERT_BUILDING_TO_SIDE", &ConvertBuilding},
      {"HOST_GET_ACTIVE_OBJECT_ID_FROM_TABLE_CLOSEST_TO_POINT", &ClosestFromTable},
      {"HOST_GET_CLOSEST_BUILDING_CAN_GARRISON", &ClosestBuildingCanGarrison},
      {"HOST_CREATE_UNIT_IN_BUILDING", &CreateUnitInBuilding},
      BUILDINGS(HOST_GET_BUILDING_LIST_OF_SIDE_WITHIN_RANGE, false),
      {"HOST_GET_ACTIVE_OBJECTS_OF_TYPE_WITHIN_RANGE", &ObjectsOfTypeAround},
      BUILDINGS(HOST_GET_BUILDING_LIST_NOT_OF_SIDE_WITHIN_RANGE, true),
  });
}

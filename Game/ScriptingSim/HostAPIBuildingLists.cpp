// The host functions for building and object lists by kind: every list is one walk of the
// game's object lists in their own order, kept unsorted, and a new list the script deletes.
#include <algorithm>
#include <vector>

#include "Game/GameData/cObjectTypeStats.h"
#include "Game/GameData/cVillage.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectLists.h"

namespace {

// The first is the side number that means every side. The second is the count reported to scripts,
// one fewer than the nine side lists that Kept accepts.
constexpr int16_t kAllSides = -1, kPlayableSides = 8;

using Keep = bool (*)(const cMapObjectActiveInstance&);

// The cast holds for buildings alone, so the active kind is tested first and any other object
// answers -1.
int32_t KindOf(const cMapObjectActiveInstance& o) {
  return o.m_activeKind == KIND_BUILDING ? static_cast<const cBuildingInstance&>(o).m_kind : -1;
}
// The low eight bits decide: 0x103 and 0x003 are the same class here.
int32_t ClassOf(const cMapObjectActiveInstance& o) { return o.m_stats.m_class & 0xFF; }
// The cast gives null for a missing type as well as for one that is not a village, so both simply
// count as no camp. It therefore works as a list test by itself, with no check of the building
// kind before it.
bool IsCamp(const cMapObjectActiveInstance& o) {
  const cVillage* type = dynamic_cast<const cVillage*>(o.m_type);
  return type && type->m_own.isCamp;
}

// The objects of one walk that the test keeps. Side -1 walks every object; any other side walks
// that side's list, which for a side outside 0..8 holds nothing.
std::vector<int32_t> Kept(int16_t filter, int32_t side, Keep keep) {
  const bool everySide = side == kAllSides;
  const bool known = side >= 0 && side < cListManager::kSideCount;
  std::vector<int32_t> ids;
  // This must come before the side is narrowed to 16 bits below: 65536 would otherwise turn into
  // side 0 and hand out that side's buildings.
  if (!everySide && !known) return ids;
  for (int32_t id : HostWalk(everySide ? cListManager::LIST_ALL : cListManager::LIST_SIDE, filter,
                             everySide ? 0 : static_cast<int16_t>(side))) {
    // The walk yields ids, not objects, so each is looked up again and one that designates nothing
    // is skipped.
    const cMapObjectActiveInstance* o = HostObjectById(id);
    if (o && keep(*o)) ids.push_back(id);
  }
  return ids;
}

// The test is a template argument, not a parameter, so the lambdas in the tables capture nothing
// and convert to plain function pointers.
template <Keep keep>
int SideList(lua_State* L, const char* name, bool minusOneIsEvery) {
  const HostArgs args(L, name);
  int32_t side = 0;
  if (!args.Int(1, &side)) return args.Nil();
  // A missing side number answers nil, but -1 in a list that does not take it as every side
  // answers an empty list, which a script can still walk and delete.
  if (side == kAllSides && !minusOneIsEvery) return HostHandOut(args, std::vector<int32_t>());
  return HostHandOut(args, Kept(kHostBuildings, side, keep));
}

template <int16_t filter, Keep keep>
int MapList(lua_State* L, const char* name) {
  // The arguments are built for the state and the name alone; whatever the script passes is not
  // read.
  return HostHandOut(HostArgs(L, name), Kept(filter, kAllSides, keep));
}

bool Any(const cMapObjectActiveInstance&) { return true; }
bool CityOrLair(const cMapObjectActiveInstance& o) { return KindOf(o) == BK_CITY || KindOf(o) == BK_LAIR; }
bool CityOrVillage(const cMapObjectActiveInstance& o) { return KindOf(o) == BK_CITY || KindOf(o) == BK_VILLAGE; }
bool CityVillageOrLair(const cMapObjectActiveInstance& o) { return CityOrVillage(o) || KindOf(o) == BK_LAIR; }
bool City(const cMapObjectActiveInstance& o) { return KindOf(o) == BK_CITY; }
bool Village(const cMapObjectActiveInstance& o) { return KindOf(o) == BK_VILLAGE; }
bool VillageNotCamp(const cMapObjectActiveInstance& o) { return Village(o) && !IsCamp(o); }
bool Lair(const cMapObjectActiveInstance& o) { return KindOf(o) == BK_LAIR; }
bool PortalBuilding(const cMapObjectActiveInstance& o) { return KindOf(o) == BK_PORTAL; }
bool Site(const cMapObjectActiveInstance& o) { return KindOf(o) == BK_SITE; }
// A drained or destroyed demonstone is no longer one to fight over.
bool LiveDemonstone(const cMapObjectActiveInstance& o) { return KindOf(o) == BK_DEMONSTONE && o.m_alive; }
// The four class tests compare one value, so an object passes at most one of them if the class
// constants differ. The two flag tests further down are independent of the class, so a lord with
// the mortal flag stands in both lists.
bool God(const cMapObjectActiveInstance& o) { return ClassOf(o) == CLASS_GOD; }
bool Lord(const cMapObjectActiveInstance& o) { return ClassOf(o) == CLASS_LORD; }
bool DemonHunter(const cMapObjectActiveInstance& o) { return ClassOf(o) == CLASS_DEMONHUNTER; }
bool Tanebrae(const cMapObjectActiveInstance& o) { return ClassOf(o) == CLASS_TENEBRAE; }
bool Mortal(const cMapObjectActiveInstance& o) { return o.HasFlag(UF_MORTAL); }
bool Demon(const cMapObjectActiveInstance& o) { return o.HasFlag(UF_DEMON); }

int MaxPlayableSides(lua_State* L) { return HostArgs(L, "HOST_GET_MAX_PLAYABLE_SIDES").Number(kPlayableSides); }

int DemonstonesWithinRange(lua_State* L) {
  const HostArgs args(L, "HOST_GET_DEMONSTONE_WITHIN_RANGE");
  int32_t x = 0, y = 0, radius = 0;
  // A missing number answers nil, while a search that finds nothing answers an empty list.
  if (!args.Int(1, &x) || !args.Int(2, &y) || !args.Int(3, &radius)) return args.Nil();
  // A negative radius holds nothing; squares are taken in 64 bits so that no radius overflows.
  const int64_t reach = radius < 0 ? -1 : int64_t{radius} * radius;
  std::vector<int32_t> ids;
  for (int32_t id : HostWalk(cListManager::LIST_ALL, kHostBuildings, 0)) {
    const cMapObjectActiveInstance* o = HostObjectById(id);
    // Drained stones are kept here, since m_alive is not tested as it is in LiveDemonstone. A
    // stone without a grid position has no distance to measure and is passed over.
    if (!o || KindOf(*o) != BK_DEMONSTONE || o->m_gridPos.IsNone()) continue;
    const int64_t dx = o->m_gridPos.x - int64_t{x}, dy = o->m_gridPos.y - int64_t{y};
    // With radius 5 a stone 3 and 4 cells away is kept, as 9 + 16 = 25, and one 4 and 4 away is
    // not, at 32. Radius 0 keeps the exact cell, and a reach of -1 is below any sum of squares.
    if (dx * dx + dy * dy <= reach) ids.push_back(id);
  }
  return HostHandOut(args, ids);
}

int AttachedBuildingsOfType(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ATTACHED_BUILDING_OF_TYPE");
  int32_t id = 0, type = 0;
  if (!args.Int(1, &id) || !args.Int(2, &type)) return args.Nil();
  const cMapObjectActiveInstance* o = HostObjectById(id);
  // The kind check is what makes the cast below valid. An object that is no building answers nil;
  // a building with nothing of that type attached answers an empty list.
  if (!o || o->m_activeKind != KIND_BUILDING) return args.Nil();
  const cBuildingInstance& building = static_cast<const cBuildingInstance&>(*o);
  std::vector<int32_t> ids;
  // The stored count and the array size are both honoured, so a count larger than the array cannot
  // index past its end.
  const int count = std::min<int>(building.m_attachedCount, static_cast<int>(building.m_attached.size()));
  for (int i = 0; i < count; ++i) {
    const cMapObjectActiveInstance* attached = HostObjectById(building.m_attached[i]);
    // A type id outside 16 bits names no type.
    if (attached && attached->m_typeId == type) ids.push_back(attached->m_id);
  }
  return HostHandOut(args, ids);
}

// The entry's name is turned into text twice, as the name scripts call and as the one given to
// HostArgs, so the two cannot drift apart.
#define SIDE_LIST(NAME, KEEP, EVERY)                                     \
  {                                                                      \
#NAME, [](lua_State * L) { return SideList<KEEP>(L, #NAME, EVERY); } \
  }
// The filter chooses which objects are walked and the test which of them stay, so they have to
// fit: a test by building kind sees only -1 for objects that are not buildings.
#define MAP_LIST(NAME, FILTER, KEEP)                                     \
  {                                                                      \
#NAME, [](lua_State * L) { return MapList<FILTER, KEEP>(L, #NAME); } \
  }

}  // namespace

void RegisterBuildingListsFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_GET_MAX_PLAYABLE_SIDES", &MaxPlayableSides},
      SIDE_LIST(HOST_GET_BUILDINGS_OF_SIDE, Any, true),
      SIDE_LIST(HOST_GET_BUILDINGS_OF_SIDE_IF_CITY_OR_LAIR, CityOrLair, true),
      SIDE_LIST(HOST_GET_BUILDINGS_OF_SIDE_IF_CITY_OR_VILLAGE_OR_LAIR, CityVillageOrLair, true),
      // The side's own cities, whether or not demons hold them: -1 is no side here.
      SIDE_LIST(HOST_GET_ACTIVE_OBJECTS_OF_MY_DEMONIZED_CITIES, City, false),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_DEMONSTONE, kHostBuildings, LiveDemonstone),
      {"HOST_GET_DEMONSTONE_WITHIN_RANGE", &DemonstonesWithinRange},
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_CITY_OR_VILLAGE, kHostBuildings, CityOrVillage),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_CITY_OR_VILLAGE_OR_LAIR, kHostBuildings, CityVillageOrLair),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_LAIR, kHostBuildings, Lair),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_CITY, kHostBuildings, City),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_GOD, kHostArmies, God),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_LORD, kHostArmies, Lord),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_HUMAN, kHostArmies, Mortal),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_DEMON, kHostArmies, Demon),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_DEMON_HUNTER, kHostArmies, DemonHunter),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_TANEBRAE, kHostArmies, Tanebrae),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_DEMON_ATTACHMENT, kHostBuildings, PortalBuilding),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_SITE, kHostBuildings, Site),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_VILLAGE, kHostBuildings, Village),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_VILLAGE_NOT_CAMP, kHostBuildings, VillageNotCamp),
      MAP_LIST(HOST_GET_ACTIVE_OBJECTS_IF_CAMP, kHostBuildings, IsCamp),
      {"HOST_GET_ATTACHED_BUILDING_OF_TYPE", &AttachedBuildingsOfType},
  });
}

#undef SIDE_LIST
#undef MAP_LIST

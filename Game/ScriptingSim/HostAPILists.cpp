// The host functions for lists of active objects: scripts build them from the game's objects,
// read, edit, sort and delete them, and count armies around an object. A list is designated by a
// handle that every call checks; every call back into a script looks the list up again, since
// the script may have deleted or changed it meanwhile.
#include <vector>

#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectLists.h"
#include "Game/ScriptingSim/HostObjects.h"
#include "Game/Scripting/ScriptOrderLess.h"

using HostAPI = ScriptingEngine::HostAPI;

// The id is resolved through the instance manager on each call, and the callers below test the
// result for null, because an id kept in a list can outlive its object.
cMapObjectActiveInstance* HostObjectById(int32_t id) {
  return cActiveObjectInstanceManager::GetInstance()->GetObject(id);
}

// The kind is tested before the downcast, so the id of a building, like the id of nothing, gives
// null rather than a wrongly typed pointer.
cArmyInstance* HostArmyById(int32_t id) {
  cMapObjectActiveInstance* o = HostObjectById(id);
  return o && o->m_activeKind == KIND_ARMY ? static_cast<cArmyInstance*>(o) : nullptr;
}

cBuildingInstance* HostBuildingById(int32_t id) {
  cMapObjectActiveInstance* o = HostObjectById(id);
  return o && o->m_activeKind == KIND_BUILDING ? static_cast<cBuildingInstance*>(o) : nullptr;
}

// The walk is finished and copied into plain ids before the caller sees any of them. A caller may
// therefore run script code or drop objects while going through the result without disturbing the
// iterator, but it has to look each id up again if that can have happened.
std::vector<int32_t> HostWalk(int16_t list, int16_t filter, int16_t key) {
  std::vector<int32_t> ids;
  cListIterator it;
  it.Init(list, filter, key);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) ids.push_back(o->m_id);
  return ids;
}

int HandOut(const HostArgs& args, const std::vector<int32_t>& ids) {
  return args.NewList(ids.data(), static_cast<int>(ids.size()));
}
// Element 0 is asked for only when there is one; an empty array is passed on as null with a count
// of 0.
int HandOut(const HostArgs& args, const VectorDynArray<int32_t>& ids) {
  return args.NewList(ids.size() ? ids.get(0) : nullptr, ids.size());
}

int HostHandOut(const HostArgs& args, const int32_t* ids, int count) { return args.NewList(ids, count); }

// Nothing is destroyed here: only flags are set on the object, so the pointer is still usable when
// this returns.
void HostRequestRemoval(cMapObjectActiveInstance* object) {
  object->m_remove = 1;
  // A building acts on the request only when it is to be destroyed rather than captured.
  if (object->m_activeKind == KIND_BUILDING) static_cast<cBuildingInstance*>(object)->m_destroyOnDeath = 1;
}

// Takes the full 32-bit coordinates so that callers can test before narrowing to 16 bits: 65536
// would narrow to 0 and pass as the first column. On a map 100 wide, x runs from 0 to 99. Before
// the map is initialised no cell is on it.
bool HostCellOnMap(int32_t x, int32_t y) {
  const cMapSystem* map = cMapSystem::GetInstance();
  return map->m_initialised && x >= 0 && y >= 0 && x < map->m_width && y < map->m_height;
}

// Equal sides are settled first, so a side outside 0..7 never reaches the scenario's alliance
// lookup: (9, 9) is allied, while (9, 3) is not.
bool HostSidesAllied(int32_t a, int32_t b) {
  if (a == b) return true;
  // Only the sides 0..7 have alliances; the neutral side is allied with itself alone.
  return a >= 0 && a < 8 && b >= 0 && b < 8 &&
         cGameScenarioData::GetInstance()->AreAllied(static_cast<int16_t>(a), static_cast<int16_t>(b));
}

namespace {

HostObjectRegistry* ObjectRegistry() { return ScriptingEngine::GetInstance()->GetHostObjects(); }

const cMapObjectActiveInstance* ObjectById(int32_t id) { return HostObjectById(id); }
std::vector<int32_t> Walk(int16_t list, int16_t filter, int16_t key) { return HostWalk(list, filter, key); }
template <class Ids>
int HandOut(const HostArgs& args, const Ids& ids) {
  return HostHandOut(args, ids);
}

// The list at the position; a pointer value that designates none warns.
ActiveObjectList* ListArg(const HostArgs& args, int index) {
  // A null list alone does not tell a stale handle from an argument of another type. The pointer
  // test separates them, and only the stale handle is warned about here.
  ActiveObjectList* list = args.List(index);
  if (!list && args.IsPointer(index)) args.WarnInvalid();
  return list;
}

// Lists are looked up by their handle after every call back into a script.
ActiveObjectList* Relook(lua_State* L, int index) {
  // Reads the handle from the script's stack again instead of reusing an earlier pointer. The
  // result holds only until the next call into a script; null means that the loop or the
  // write-back has to stop.
  return lua_ispointer(L, index) && ObjectRegistry() ? ObjectRegistry()->FindList(lua_getpointer(L, index)) : nullptr;
}

// The area search's result, kept between calls so that counting allocates nothing; no script
// runs while it is in use.
VectorDynArray<int32_t>& AreaScratch() {
  // One buffer serves every caller, and asking for it empties it, so a second call wipes what an
  // earlier reference still shows. Take it once per host function and finish with it before
  // anything else can ask.
  static VectorDynArray<int32_t> scratch(30);
  scratch.resize(0);
  return scratch;
}

// The three callback loops below ask this before each call into the script, so that they end early
// instead of running through the rest of the list.
bool StopsCallbacks(lua_State* L) { return lua4_budgetspent(L) != 0; }

bool OnMap(GridPos cell) { return HostCellOnMap(cell.x, cell.y); }

// Shared by the two vision functions; the flag picks which of the two arrays from the same search
// is handed out. An id that designates no object answers nil.
int VisionList(lua_State* L, const char* name, bool enemies) {
  const HostArgs args(L, name);
  int32_t id = -1;
  if (!args.Int(1, &id) || !ObjectById(id)) return args.Nil();
  // The lease lasts until the function returns, so the arrays still belong to this call while
  // their ids are being handed out.
  cVisibleUnitsPool::Lease seen;
  cVisibleUnitsPool::GetInstance()->FindVisibleUnits(id, seen.Get(), false);
  return HandOut(args, enemies ? seen->m_enemies : seen->m_friendlyArmies);
}

// Shared by the enemy and ally counts. Unreadable arguments answer nil, but an unknown object, one
// off the map or a negative radius answers 0, so a script can tell a bad call from an empty
// neighbourhood.
int CountArmies(lua_State* L, const char* name, bool enemies) {
  const HostArgs args(L, name);
  int32_t id = -1, radius = 0;
  if (!args.Int(1, &id) || !args.Int(2, &radius)) return args.Nil();
  const cMapObjectActiveInstance* object = ObjectById(id);
  if (!object || object->m_gridPos.x == -1 || object->m_gridPos.y == -1 || radius < 0 || !OnMap(object->m_gridPos))
    return args.Number(0);
  VectorDynArray<int32_t>& around = AreaScratch();
  cMapSystem::GetInstance()->GetObjectsWithinRange(object->m_gridPos, radius, around);
  const int16_t side = object->m_side;
  int32_t count = 0;
  for (int i = 0; i < around.size(); ++i) {
    // The search gives ids of objects of any kind, so each is looked up and only living armies go
    // on to the side test.
    const cMapObjectActiveInstance* c = ObjectById(around[i]);
    if (!c || c->m_activeKind != KIND_ARMY || !c->m_alive) continue;
    // The comparison with the flag serves both counts: an allied army gives true, which differs
    // from enemies only when allies are counted; an unallied one gives false, which differs only
    // when enemies are counted. A side is allied with itself, so if the search returns the object
    // itself and it is an army, it adds to the ally count.
    if (HostSidesAllied(side, c->m_side) != enemies) ++count;
  }
  return args.Number(count);
}

}  // namespace

int HostAPI::HOST_GET_ACTIVE_OBJECTS_IF(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ACTIVE_OBJECTS_IF");
  if (!args.IsFunction(1)) return args.Nil();
  std::vector<int32_t> chosen;
  // The ids are collected before the first callback, so objects that the script creates during the
  // loop are not offered to it.
  for (int32_t id : Walk(cListManager::LIST_ALL, kHostArmiesAndBuildings, 0)) {
    // Stopping early still hands out what was chosen so far, not nil.
    if (StopsCallbacks(L)) break;
    // An object an earlier call removed is not offered.
    if (!ObjectById(id)) continue;
    if (Selects(CallNumberFunction(L, 1, id))) chosen.push_back(id);
  }
  return HandOut(args, chosen);
}

int HostAPI::HOST_DELETE_ACTIVE_OBJECT_LIST(lua_State* L) {
  const HostArgs args(L, "HOST_DELETE_ACTIVE_OBJECT_LIST");
  // An argument that is no pointer, or a null one, is passed over silently; only a handle that the
  // registry does not know draws the warning.
  if (!args.IsPointer(1) || !lua_getpointer(L, 1)) return args.None();
  if (!ObjectRegistry() || !ObjectRegistry()->DeleteList(lua_getpointer(L, 1))) args.WarnInvalid();
  return args.None();
}

int HostAPI::HOST_FOR_EACH_ACTIVE_OBJECT(lua_State* L) {
  const HostArgs args(L, "HOST_FOR_EACH_ACTIVE_OBJECT");
  if (!ListArg(args, 1) || !args.IsFunction(2)) return args.None();
  // The list is walked by position and looked up anew each time, so its current size counts: with
  // two entries, a callback that appends a third while position 1 is handled causes position 2 to
  // be visited as well.
  for (int position = 0; !StopsCallbacks(L); ++position) {
    const ActiveObjectList* list = Relook(L, 1);
    if (!list || position >= list->size()) break;
    // The id is copied out before the call, since the callback may delete the list it came from.
    const int32_t id = (*list)[position];
    const int top = lua_gettop(L);
    lua_pushvalue(L, 2);
    lua_pushnumber(L, id);
    lua_call(L, 1, 0);
    // Puts the stack back to its height before the push, so that nothing a call leaves behind
    // piles up over a long list.
    lua_settop(L, top);
  }
  return args.None();
}

int HostAPI::HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE");
  int32_t x = 0, y = 0, radius = 0;
  if (!args.Int(1, &x) || !args.Int(2, &y) || !args.Int(3, &radius)) return args.Nil();
  // Narrowed before the map test but used only if the full x and y pass it; otherwise an x of
  // 65541 would be searched as column 5.
  const GridPos cell(static_cast<int16_t>(x), static_cast<int16_t>(y));
  VectorDynArray<int32_t>& found = AreaScratch();
  // A cell off the map (tested before it is held to 16 bits) or a negative radius holds nothing.
  if (radius >= 0 && HostCellOnMap(x, y)) cMapSystem::GetInstance()->GetObjectsWithinRange(cell, radius, found);
  // A search that was not made goes through the same hand-out with no ids, whereas unreadable
  // arguments answer nil above.
  return HandOut(args, found);
}

int HostAPI::HOST_GET_ENEMY_WITHIN_VIS(lua_State* L) { return VisionList(L, "HOST_GET_ENEMY_WITHIN_VIS", true); }

int HostAPI::HOST_GET_ALLY_UNIT_WITHIN_VIS(lua_State* L) {
  return VisionList(L, "HOST_GET_ALLY_UNIT_WITHIN_VIS", false);
}

int HostAPI::HOST_GET_ACTIVE_OBJECT_FROM_LIST(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ACTIVE_OBJECT_FROM_LIST");
  int32_t position = 0;
  // The list is fetched directly and not through ListArg, because the branch below already warns
  // for every bad argument; a stale handle would otherwise be warned about twice.
  const ActiveObjectList* list = args.List(1);
  if (!list || !args.Int(2, &position)) {
    args.WarnInvalid();
    return args.Nil();
  }
  // Positions count from 0: a list of 3 accepts 0 to 2.
  if (position < 0 || position >= list->size()) {
    args.WarnIndex();
    return args.Nil();
  }
  return args.Number((*list)[position]);
}

// The id is stored as given, without asking whether such an object exists, so code reading lists
// must expect ids that resolve to null.
int HostAPI::HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(lua_State* L) {
  const HostArgs args(L, "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST");
  int32_t position = 0, id = 0;
  ActiveObjectList* list = ListArg(args, 1);
  if (!list || !args.Int(2, &position) || !args.Int(3, &id)) return args.None();
  // Unlike reading and removing, inserting accepts the size itself as a position, which appends: a
  // list of 3 takes 0 to 3.
  if (position < 0 || position > list->size()) {
    args.WarnIndex();
    return args.None();
  }
  // The entry is charged to the registry before the list grows, so a refused charge leaves the
  // list as it was.
  if (!ObjectRegistry()->Charge(1)) return args.None();
  const int at = list->insert_at(position);
  (*list)[at] = id;
  return args.None();
}

int HostAPI::HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST");
  int32_t position = 0;
  ActiveObjectList* list = ListArg(args, 1);
  if (!list || !args.Int(2, &position)) return args.None();
  if (position < 0 || position >= list->size()) {
    args.WarnIndex();
    return args.None();
  }
  list->erase(position);
  // Gives back the single entry that was just erased. Any code that shortens a list has to do the
  // same, or the registry's count drifts away from what the lists hold.
  ObjectRegistry()->Refund(1);
  return args.None();
}

int HostAPI::HOST_GET_ACTIVE_OBJECT_LIST_SIZE(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ACTIVE_OBJECT_LIST_SIZE");
  const ActiveObjectList* list = ListArg(args, 1);
  // An empty list answers 0 and an invalid one nil.
  return list ? args.Number(list->size()) : args.Nil();
}

// Asks the script about the entry at the current position and moves on only if it stays. In a list
// of 4, 9, 5, removing 4 brings 9 to position 0, so the position must stand still or 9 would never
// be asked about.
int HostAPI::HOST_REMOVE_ACTIVE_OBJECTS_FROM_LIST_IF(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_ACTIVE_OBJECTS_FROM_LIST_IF");
  if (!ListArg(args, 1) || !args.IsFunction(2)) return args.None();
  for (int position = 0; !StopsCallbacks(L);) {
    const ActiveObjectList* list = Relook(L, 1);
    if (!list || position >= list->size()) break;
    const bool remove = Selects(CallNumberFunction(L, 2, (*list)[position]));
    // The pointer from before the callback may be dead by now. The second lookup and size test
    // keep the erase within the list as the script left it.
    ActiveObjectList* after = Relook(L, 1);
    if (!after || position >= after->size()) break;
    if (remove) {
      after->erase(position);
      ObjectRegistry()->Refund(1);
    } else {
      ++position;
    }
  }
  return args.None();
}

int HostAPI::HOST_SORT_ACTIVE_OBJECT_LIST(lua_State* L) {
  const HostArgs args(L, "HOST_SORT_ACTIVE_OBJECT_LIST");
  const ActiveObjectList* list = ListArg(args, 1);
  if (!list || !args.IsFunction(2)) return args.None();
  std::vector<int32_t> ids(list->size());
  for (int i = 0; i < list->size(); ++i) ids[i] = (*list)[i];
  // The order function runs on the copy; its answer is written back only to the same list,
  // still alive and of the same size.
  SortByScriptOrder(&ids, ScriptOrderLess(L, 2));
  ActiveObjectList* after = Relook(L, 1);
  if (!after || after->size() != static_cast<int>(ids.size())) return args.None();
  // The write-back replaces values one for one, so the number of entries does not change and the
  // registry needs neither a charge nor a refund.
  for (int i = 0; i < after->size(); ++i) (*after)[i] = ids[i];
  return args.None();
}

int HostAPI::HOST_LOOKUP_OBJECT_ID_FROM_NAME(lua_State* L) {
  const HostArgs args(L, "HOST_LOOKUP_OBJECT_ID_FROM_NAME");
  std::string name;
  if (!args.Text(1, &name)) return args.Nil();
  const int16_t id = cActiveObjectManager::GetInstance()->GetTypeId(name.c_str());
  // Answers the number of a type, not the id of an object on the map; a negative result from the
  // lookup becomes nil.
  return id < 0 ? args.Nil() : args.Number(id);
}

int HostAPI::HOST_GET_ACTIVE_OBJECTS_OF_TYPE_FOR_SIDE(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ACTIVE_OBJECTS_OF_TYPE_FOR_SIDE");
  int16_t side = 0;
  int32_t type = 0;
  if (!args.Side(1, true, &side) || !args.Int(2, &type)) return args.Nil();
  std::vector<int32_t> ids;
  // The walk narrows by side only; the type is compared here, object by object, and the result
  // keeps the order of the walk.
  for (int32_t id : Walk(cListManager::LIST_SIDE, kHostArmiesAndBuildings, side)) {
    const cMapObjectActiveInstance* o = ObjectById(id);
    if (o && o->m_typeId == static_cast<int16_t>(type)) ids.push_back(id);
  }
  return HandOut(args, ids);
}

int HostAPI::HOST_GET_ACTIVE_OBJECT_ID_FROM_LIST_CLOSEST_TO_POINT(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ACTIVE_OBJECT_ID_FROM_LIST_CLOSEST_TO_POINT");
  int32_t x = 0, y = 0;
  const ActiveObjectList* list = ListArg(args, 1);
  if (!list || !args.Int(2, &x) || !args.Int(3, &y)) return args.Nil();
  const int32_t px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
  int32_t best = kNoInstance;
  int64_t bestDistance = 0;
  for (int i = 0; i < list->size(); ++i) {
    const cMapObjectActiveInstance* o = ObjectById((*list)[i]);
    // Objects that died or stand on no cell have no distance.
    if (!o || o->m_gridPos.IsNone()) continue;
    // Squared distances are compared, which needs no root. They are 64-bit because two 16-bit
    // coordinates can differ by 65535, whose square is 4294836225. From point (2, 3), an object at
    // (5, 7) gives 9 + 16 = 25.
    const int64_t dx = o->m_gridPos.x - px, dy = o->m_gridPos.y - py;
    const int64_t distance = dx * dx + dy * dy;
    // The first usable object is taken whatever bestDistance holds, since its initial 0 is no real
    // distance. The strict comparison lets the earlier list entry win a tie.
    if (best == kNoInstance || distance < bestDistance) {
      best = o->m_id;
      bestDistance = distance;
    }
  }
  return best == kNoInstance ? args.Nil() : args.Number(best);
}

int HostAPI::HOST_GET_ACTIVE_ARMY_FOR_SIDE(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ACTIVE_ARMY_FOR_SIDE");
  int16_t side = 0;
  if (!args.Side(1, true, &side)) return args.Nil();
  // No script runs between the walk and the hand-out, so the ids go straight through without being
  // looked up again.
  return HandOut(args, Walk(cListManager::LIST_SIDE, kHostArmies, side));
}

int HostAPI::HOST_COUNT_ENEMY_ARMIES_WITHIN_RANGE(lua_State* L) {
  return CountArmies(L, "HOST_COUNT_ENEMY_ARMIES_WITHIN_RANGE", true);
}

int HostAPI::HOST_COUNT_ALLY_ARMIES_WITHIN_RANGE(lua_State* L) {
  return CountArmies(L, "HOST_COUNT_ALLY_ARMIES_WITHIN_RANGE", false);
}

// Binds each name that scripts call to its function. The strings are the scripts' interface:
// changing one breaks the scripts that use it, even though the code still compiles.
void RegisterListsFunctions(HostRegistrar& r) {
  r.Function("HOST_GET_ACTIVE_OBJECTS_IF", &HostAPI::HOST_GET_ACTIVE_OBJECTS_IF);
  r.Function("HOST_DELETE_ACTIVE_OBJECT_LIST", &HostAPI::HOST_DELETE_ACTIVE_OBJECT_LIST);
  r.Function("HOST_FOR_EACH_ACTIVE_OBJECT", &HostAPI::HOST_FOR_EACH_ACTIVE_OBJECT);
  r.Function("HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE", &HostAPI::HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE);
  r.Function("HOST_GET_ENEMY_WITHIN_VIS", &HostAPI::HOST_GET_ENEMY_WITHIN_VIS);
  r.Function("HOST_GET_ALLY_UNIT_WITHIN_VIS", &HostAPI::HOST_GET_ALLY_UNIT_WITHIN_VIS);
  r.Function("HOST_GET_ACTIVE_OBJECT_FROM_LIST", &HostAPI::HOST_GET_ACTIVE_OBJECT_FROM_LIST);
  r.Function("HOST_INSERT_ACTIVE_OBJECT_INTO_LIST", &HostAPI::HOST_INSERT_ACTIVE_OBJECT_INTO_LIST);
  r.Function("HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST", &HostAPI::HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST);
  r.Function("HOST_GET_ACTIVE_OBJECT_LIST_SIZE", &HostAPI::HOST_GET_ACTIVE_OBJECT_LIST_SIZE);
  r.Function("HOST_REMOVE_ACTIVE_OBJECTS_FROM_LIST_IF", &HostAPI::HOST_REMOVE_ACTIVE_OBJECTS_FROM_LIST_IF);
  r.Function("HOST_SORT_ACTIVE_OBJECT_LIST", &HostAPI::HOST_SORT_ACTIVE_OBJECT_LIST);
  r.Function("HOST_LOOKUP_OBJECT_ID_FROM_NAME", &HostAPI::HOST_LOOKUP_OBJECT_ID_FROM_NAME);
  r.Function("HOST_GET_ACTIVE_OBJECTS_OF_TYPE_FOR_SIDE", &HostAPI::HOST_GET_ACTIVE_OBJECTS_OF_TYPE_FOR_SIDE);
  r.Function("HOST_GET_ACTIVE_OBJECT_ID_FROM_LIST_CLOSEST_TO_POINT",
             &HostAPI::HOST_GET_ACTIVE_OBJECT_ID_FROM_LIST_CLOSEST_TO_POINT);
  r.Function("HOST_GET_ACTIVE_ARMY_FOR_SIDE", &HostAPI::HOST_GET_ACTIVE_ARMY_FOR_SIDE);
  r.Function("HOST_COUNT_ENEMY_ARMIES_WITHIN_RANGE", &HostAPI::HOST_COUNT_ENEMY_ARMIES_WITHIN_RANGE);
  r.Function("HOST_COUNT_ALLY_ARMIES_WITHIN_RANGE", &HostAPI::HOST_COUNT_ALLY_ARMIES_WITHIN_RANGE);
}

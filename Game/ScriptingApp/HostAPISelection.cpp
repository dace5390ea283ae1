// The host functions for selection, groups and positions: tutorials and campaign scripts steer
// the player's selection, keep units out of the numbered groups, make objects unselectable and
// place things on the map.
#include <cstdint>

#include "Game/Armies/UnitGroup.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjects.h"

namespace {

using host_objects::ArmyArg;
using host_objects::ObjectArg;

// Returns the number of values pushed, which a host function returns in turn to tell Lua how many
// results it has. Failure paths use it to give as many nils as success gives numbers.
int Nils(const HostArgs& args, int count) {
  for (int i = 0; i < count; ++i) args.Nil();
  return count;
}
int Cell(const HostArgs& args, GridPos cell) {
  // x is pushed in a statement of its own because C++ does not fix the order in which the operands
  // of + are evaluated, and the script expects x first.
  args.Number(cell.x);
  return 1 + args.Number(cell.y);
}
int World(const HostArgs& args, const float position[3]) {
  for (int i = 0; i < 3; ++i) args.Number(position[i]);
  return 3;
}

// --- Positions -----------------------------------------------------------------------------------

int HOST_GET_LOCATION_OF_OBJECT(lua_State* L) {
  const HostArgs args(L, "HOST_GET_LOCATION_OF_OBJECT");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  // Gives the object's own cell as it stands, negative coordinates included; HOST_GET_GRID_POS is
  // the one that falls back to a building.
  return object ? Cell(args, object->m_gridPos) : Nils(args, 2);
}

// A garrisoned army stands on no cell: it is where its building is.
int HOST_GET_GRID_POS(lua_State* L) {
  const HostArgs args(L, "HOST_GET_GRID_POS");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  if (!object) return Nils(args, 2);
  // A negative coordinate means the object stands on no cell, so only then is a garrison looked
  // for.
  if (object->m_gridPos.x >= 0 && object->m_gridPos.y >= 0) return Cell(args, object->m_gridPos);
  const cArmyInstance* army = ArmyArg(args, 1);
  // The same argument is now read as an army; any other kind of object gives null here and ends in
  // two nils. An army at (-1, -1) whose garrison building stands at (12, 30) is answered with 12
  // and 30.
  const cMapObjectActiveInstance* building = army ? host_objects::ObjectById(army->m_garrisonBuildingId) : nullptr;
  if (building && building->m_gridPos.x >= 0 && building->m_gridPos.y >= 0) return Cell(args, building->m_gridPos);
  return Nils(args, 2);
}

int HOST_GET_WORLD_POS(lua_State* L) {
  const HostArgs args(L, "HOST_GET_WORLD_POS");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  return object ? World(args, object->m_position) : Nils(args, 3);
}

int HOST_GET_WORLD_POS_FROM_GRID(lua_State* L) {
  const HostArgs args(L, "HOST_GET_WORLD_POS_FROM_GRID");
  int32_t x = 0, y = 0;
  if (!args.Int(1, &x) || !args.Int(2, &y)) return Nils(args, 3);
  // Cells are 16-bit; the map gives a height only for one of its own.
  const D3DVECTOR at =
      cMapSystem::GetInstance()->GetCellWorldPosition(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  // Copied into an array so that World can push it just as it pushes an object's m_position.
  const float position[3] = {at.x, at.y, at.z};
  return World(args, position);
}

// Sizes outside 0..100 are refused: the search's area is that radius around every cell.
constexpr int32_t kMaxFreeSize = 100;

int HOST_GET_FREE_LOCATION(lua_State* L) {
  const HostArgs args(L, "HOST_GET_FREE_LOCATION");
  int32_t x = 0, y = 0, size = 0;
  if (!args.Int(1, &x) || !args.Int(2, &y)) return Nils(args, 2);
  // The size may be left out or nil, which keeps it at 0. Anything else must be a number in range:
  // a bad size refuses the whole call and does not fall back to 0.
  if (lua_gettop(L) >= 3 && lua_rawtag(L, 3) != LUA_TNIL && (!args.Int(3, &size) || size < 0 || size > kMaxFreeSize))
    return Nils(args, 2);
  GridPos found;
  // The search is given one more than the script's size, so 0 becomes 1 and 100 becomes 101. The
  // limit above also keeps this sum well inside 16 bits.
  cMapSystem::GetInstance()->GetFreeLocation(&found, GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)),
                                             static_cast<int16_t>(size + 1), 100);
  return Cell(args, found);
}

// --- Selection -----------------------------------------------------------------------------------

int HOST_SELECTION_ADD(lua_State* L) {
  const HostArgs args(L, "HOST_SELECTION_ADD");
  if (cMapObjectActiveInstance* object = ObjectArg(args, 1)) object->Select();
  return HostArgs::None();
}
int HOST_SELECTION_REMOVE(lua_State* L) {
  const HostArgs args(L, "HOST_SELECTION_REMOVE");
  if (cMapObjectActiveInstance* object = ObjectArg(args, 1)) object->Deselect();
  return HostArgs::None();
}
// Reads no arguments, so it needs neither the Lua state nor a HostArgs of its own.
int HOST_SELECTION_CLEAR(lua_State*) {
  cSelectionManager::ClearSelection();
  return HostArgs::None();
}
int HOST_GET_OBJECT_SELECTABLE(lua_State* L) {
  const HostArgs args(L, "HOST_GET_OBJECT_SELECTABLE");
  const cMapObjectActiveInstance* object = ObjectArg(args, 1);
  return object && object->m_selectable ? args.Number(1) : args.Nil();
}
int HOST_SET_OBJECT_SELECTABLE(lua_State* L) {
  const HostArgs args(L, "HOST_SET_OBJECT_SELECTABLE");
  cMapObjectActiveInstance* object = ObjectArg(args, 1);
  int32_t flag = 0;
  if (!object || !args.Int(2, &flag)) return HostArgs::None();
  // Deselecting comes first, so an object made unselectable does not stay in the selection. It
  // happens for either flag: making an object selectable deselects it too.
  object->Deselect();
  // Only the low byte is kept, and any non-zero byte counts as selectable: 256 is stored as 0 and
  // so turns selection off, while -1 is stored as 255 and turns it on.
  object->m_selectable = static_cast<uint8_t>(flag & 0xFF);
  return HostArgs::None();
}

// --- Groups --------------------------------------------------------------------------------------

// A group a shortcut may name: one that exists and has members.
bool LiveGroup(int32_t group) {
  const UnitGroupManager* groups = UnitGroupManager::GetInstance();
  // Validity is tested first, so HasUnits is asked only about a group that exists.
  return groups->IsValidGroup(group) && groups->HasUnits(group);
}
// The lowest shortcut slot holding the live group; -1 when none does.
int32_t ShortcutOf(int32_t group) {
  // Tested before the search so that a slot still holding the number of a vanished or emptied
  // group cannot match.
  if (!LiveGroup(group)) return -1;
  const cGameInputHandler* input = cGameInputHandler::GetInstance();
  for (int32_t slot = 0; slot < cGameInputHandler::kGroupShortcuts; ++slot)
    if (input->m_groupShortcuts[slot] == group) return slot;
  return -1;
}

int HOST_GET_GROUP_FROM_SHORTCUT(lua_State* L) {
  const HostArgs args(L, "HOST_GET_GROUP_FROM_SHORTCUT");
  int32_t slot = 0;
  // The slot indexes an array on the next line, so both bounds must be checked here.
  if (!args.Int(1, &slot) || slot < 0 || slot >= cGameInputHandler::kGroupShortcuts) return args.Nil();
  const int32_t group = cGameInputHandler::GetInstance()->m_groupShortcuts[slot];
  // A slot can keep its number after the group has gone or lost its last member; the script then
  // gets nil, as for an empty slot.
  return LiveGroup(group) ? args.Number(group) : args.Nil();
}

int HOST_GET_ARMY_GROUP_SK(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ARMY_GROUP_SK");
  int32_t id = 0;
  // Tells two failures apart: an argument that is not a number gives nil, while a number that
  // names no army gives -1, the same as an army whose group is on no shortcut.
  if (!args.Int(1, &id)) return args.Nil();
  const cArmyInstance* army = ArmyArg(args, 1);
  return args.Number(army ? ShortcutOf(army->m_unitGroupId) : -1);
}

// Has two forms. With a group in position 2, the army's id is removed from that group, without
// comparing it with the group the army itself records. With nothing or nil there, the army leaves
// whatever group it is in.
int HOST_REMOVE_UNIT_FROM_GROUP(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_UNIT_FROM_GROUP");
  cArmyInstance* army = ArmyArg(args, 1);
  if (!army) return HostArgs::None();
  int32_t group = 0;
  if (lua_gettop(L) >= 2 && lua_rawtag(L, 2) != LUA_TNIL) {
    // A second argument that is not a number ends the call; falling through would take the army
    // out of its own group, which the script did not ask for.
    if (!args.Int(2, &group)) return HostArgs::None();
    if (UnitGroup* named = UnitGroupManager::GetInstance()->GetGroup(group)) named->RemoveUnit(army->m_id);
    return HostArgs::None();
  }
  army->LeaveUnitGroup();
  return HostArgs::None();
}

int HOST_REMOVE_UNIT_FROM_DEFINEDGROUPS(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_UNIT_FROM_DEFINEDGROUPS");
  cArmyInstance* army = ArmyArg(args, 1);
  // An army whose group is on no shortcut keeps its membership, so groups that the player cannot
  // call up by a shortcut are left alone.
  if (army && ShortcutOf(army->m_unitGroupId) != -1) UnitGroupManager::GetInstance()->RemoveUnitFromGroup(army);
  return HostArgs::None();
}

}  // namespace

// Each name here is repeated in its handler's HostArgs, except for HOST_SELECTION_CLEAR, which has
// none, so a rename must change both.
void RegisterSelectionFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_GET_LOCATION_OF_OBJECT", &HOST_GET_LOCATION_OF_OBJECT},
      {"HOST_GET_WORLD_POS", &HOST_GET_WORLD_POS},
      {"HOST_GET_WORLD_POS_FROM_GRID", &HOST_GET_WORLD_POS_FROM_GRID},
      {"HOST_GET_GRID_POS", &HOST_GET_GRID_POS},
      {"HOST_GET_FREE_LOCATION", &HOST_GET_FREE_LOCATION},
      {"HOST_SELECTION_ADD", &HOST_SELECTION_ADD},
      {"HOST_SELECTION_REMOVE", &HOST_SELECTION_REMOVE},
      {"HOST_SELECTION_CLEAR", &HOST_SELECTION_CLEAR},
      {"HOST_GET_GROUP_FROM_SHORTCUT", &HOST_GET_GROUP_FROM_SHORTCUT},
      {"HOST_REMOVE_UNIT_FROM_GROUP", &HOST_REMOVE_UNIT_FROM_GROUP},
      {"HOST_REMOVE_UNIT_FROM_DEFINEDGROUPS", &HOST_REMOVE_UNIT_FROM_DEFINEDGROUPS},
      {"HOST_GET_ARMY_GROUP_SK", &HOST_GET_ARMY_GROUP_SK},
      {"HOST_GET_OBJECT_SELECTABLE", &HOST_GET_OBJECT_SELECTABLE},
      {"HOST_SET_OBJECT_SELECTABLE", &HOST_SET_OBJECT_SELECTABLE},
  });
}

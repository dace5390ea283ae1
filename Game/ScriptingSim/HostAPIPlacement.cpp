// The host functions for army placement, attitudes and leaders: scripts turn an object, find the
// enemies in front of it, put an army back on the map, give it a life span, set its attitude,
// upkeep and action, and ask for a side's leader.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "Engine/ar3d/Actor.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cCommanderList.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectArgs.h"

namespace {

// Radians in one degree. Headings are multiplied by it on their way to an actor and divided by it
// on their way back, so 180 degrees is about 3.14159.
constexpr float kDegree = 0.017453292f;
// An enemy further off the facing than this is beside or behind, not in front.
constexpr int32_t kFrontHalfAngle = 60;
constexpr int32_t kFreeSearch = 40;
// The attitudes the army's saved record takes: stand ground, aggressive, retreat, wait.
constexpr int32_t kLastAttitude = 3;

// Gives null both for a missing object and for one that is no army, so the functions below need a
// single test for the two cases.
cArmyInstance* ArmyAt(const HostArgs& args, int index) {
  cMapObjectActiveInstance* object = HostObjectAt(args, index);
  return object && object->m_activeKind == KIND_ARMY ? static_cast<cArmyInstance*>(object) : nullptr;
}

// Turns the object's main actor and all its extra actors to the same heading, so that the parts of
// one object do not face different ways. Either kind of actor may be absent. 90 degrees becomes
// about 1.5708.
int SetObjectDirection(lua_State* L) {
  const HostArgs args(L, "HOST_SET_OBJECT_DIRECTION");
  cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  float degrees = 0.0f;
  if (!object || !args.Float(2, &degrees)) return HostArgs::None();
  const float heading = degrees * kDegree;
  // Degrees near the float limit turn into an infinity; no actor is given one.
  if (!std::isfinite(heading)) return HostArgs::None();
  if (object->m_actor) object->m_actor->set_heading(heading);
  for (int i = 0; i < object->m_extraActors.size(); ++i)
    if (Actor* extra = object->m_extraActors[i]) extra->set_heading(heading);
  return HostArgs::None();
}

// Whether the other object is an enemy army within the half angle of the facing (degrees).
bool InFront(const cMapObjectActiveInstance& self, const cMapObjectActiveInstance* other, float facing) {
  // The cheap tests come first, and the null test has to lead because the caller passes lookup
  // results unchecked.
  if (!other || other->m_activeKind != KIND_ARMY || !other->m_alive || other->m_side == self.m_side) return false;
  if (cGameScenarioData::GetInstance()->AreAllied(self.m_side, other->m_side)) return false;
  const int32_t direction =
      cUtility::GetDirection(self.m_gridPos.x, self.m_gridPos.y, other->m_gridPos.x, other->m_gridPos.y);
  // Takes the smaller way round the circle. A direction of 350 against a facing of 10 differs by
  // 340, and 360 - 340 = 20 puts it in front. The remainder by 360 is needed because the facing
  // may lie outside one turn: 200 against -170 gives 370, then 10. A difference of exactly 60
  // still counts.
  float d = std::fabs(static_cast<float>(direction) - facing);
  d = std::fmod(d, 360.0f);
  return std::min(d, 360.0f - d) <= static_cast<float>(kFrontHalfAngle);
}

// Searches the cells around the object, then keeps what InFront accepts. An object without an
// actor has no facing, so the answer is nil.
int ArmyGetEnemyArmyInFront(lua_State* L) {
  const HostArgs args(L, "HOST_ARMY_GET_ENEMY_ARMY_IN_FRONT");
  const cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  int32_t radius = 0;
  if (!object || !object->m_actor || !args.Int(2, &radius)) return args.Nil();
  const float facing = object->m_actor->get_heading() / kDegree;
  VectorDynArray<int32_t> found(30);
  cMapSystem::GetInstance()->GetObjectsWithinRange(object->m_gridPos, radius, found);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // The accepted ids are moved to the front of the same array. The write position never passes the
  // read position, so no id is overwritten before it has been tested; with ids 7, 8, 9 and only 8
  // refused, the front becomes 7, 9.
  int32_t kept = 0;
  for (int i = 0; i < found.size(); ++i)
    if (InFront(*object, table->GetObject(*found.get(i)), facing)) *found.get(kept++) = *found.get(i);
  // Only the first kept entries are handed out; what lies behind them is left over from the
  // search.
  return args.NewList(kept ? found.get(0) : nullptr, kept);
}

// Looks for a free cell near the requested one and puts the army there, idle and without orders.
// An army that is already on the map is moved.
int ArmyMoveToMap(lua_State* L) {
  const HostArgs args(L, "HOST_ARMY_MOVE_TO_MAP");
  cArmyInstance* army = ArmyAt(args, 1);
  int16_t cell[2];
  for (int i = 0; i < 2; ++i) {
    int32_t v = 0;
    // The cell is read from arguments 2 and 3. Values outside 16 bits end the call here, since
    // narrowing would turn them into some other cell.
    if (!args.Int(2 + i, &v) || v < INT16_MIN || v > INT16_MAX) return HostArgs::None();
    cell[i] = static_cast<int16_t>(v);
  }
  if (!army) return HostArgs::None();
  GridPos free;
  cMapSystem::GetInstance()->GetFreeLocation(&free, GridPos(cell[0], cell[1]),
                                             static_cast<int16_t>(army->GetRadius() + 1), kFreeSearch);
  // The search runs before anything is changed, so when it fails the army keeps its cell, action
  // and orders.
  if (free.IsNone()) {
    ScriptingEngine::GetInstance()->Log("WARNING: HOST_ADD_TO_MAP failed. couldn't find free location");
    return HostArgs::None();
  }
  // An army that stands on no cell has nothing to be taken off; any other leaves its old cell
  // before it is placed on the new one.
  if (!army->m_gridPos.IsNone()) army->RemoveFromMap();
  army->PlaceAtCell(free, 1);
  // Action and orders are both reset, so the army does not carry on from the new cell with what it
  // was told at the old one.
  army->SetAction(ACTION_IDLE, -1, -1, nullptr);
  army->m_orders.Clear();
  return HostArgs::None();
}

int SetArmyLifeSpan(lua_State* L) {
  const HostArgs args(L, "HOST_SET_ARMY_LIFE_SPAN");
  cArmyInstance* army = ArmyAt(args, 1);
  int32_t flag = 0, span = 0;
  // The flag and the span are stored together or not at all; if one argument cannot be read, the
  // earlier pair stays.
  if (army && args.Int(2, &flag) && args.Int(3, &span)) {
    // Only the low byte of the flag is kept, so 1 sets it and 256 stores 0.
    army->m_status.m_hasLifeSpan = static_cast<uint8_t>(flag & 0xff);
    army->m_status.m_lifeSpanLeft = span;
  }
  return HostArgs::None();
}

int HasArmyLifeSpan(lua_State* L) {
  const HostArgs args(L, "HOST_HAS_ARMY_LIFE_SPAN");
  const cArmyInstance* army = ArmyAt(args, 1);
  // In Lua 4 only nil is false and the number 0 is true, so "no" has to be answered with nil for a
  // script's plain condition to work.
  return army && army->m_status.m_hasLifeSpan ? args.Number(1) : args.Nil();
}

int ArmyGetLastSide(lua_State* L) {
  const HostArgs args(L, "HOST_ARMY_GET_LAST_SIDE");
  int32_t id = -1;
  // This read only tests the argument: something that is no number answers nil, while a number
  // that designates no army answers -1 below.
  if (!args.Int(1, &id)) return args.Nil();
  const cArmyInstance* army = ArmyAt(args, 1);
  return args.Number(army ? army->m_status.m_lastSide : -1);
}

int SetArmyAttitude(lua_State* L) {
  const HostArgs args(L, "HOST_SET_ARMY_ATTITUDE");
  cArmyInstance* army = ArmyAt(args, 1);
  int32_t attitude = 0;
  if (!army || !args.Int(2, &attitude)) return HostArgs::None();
  // The army's saved record refuses any other attitude: a game saved with one would not load.
  if (attitude < 0 || attitude > kLastAttitude) {
    args.WarnInvalid();
    return HostArgs::None();
  }
  // Setting the present attitude again ends here, so the listeners are not told about a change
  // that did not happen.
  if (army->m_unitAI.m_attitude == attitude) return HostArgs::None();
  army->m_unitAI.m_attitude = attitude;
  // The command panel shows the stance of what is selected.
  if (army->m_selected) cObjectListeners::SelectionChanged();
  return HostArgs::None();
}

// One function is stamped out for each attitude and pushes its number as the single result. The
// values registered below are 0 to 3, the same range that SetArmyAttitude accepts, so a script can
// pass the answer straight back.
template <int32_t Attitude>
int GetAttitude(lua_State* L) {
  lua_pushnumber(L, Attitude);
  return 1;
}

int SetNoUpkeep(lua_State* L) {
  const HostArgs args(L, "HOST_SET_NO_UPKEEP");
  cArmyInstance* army = ArmyAt(args, 1);
  int32_t flag = 0;
  if (army && args.Int(2, &flag)) army->m_noUpkeep = static_cast<uint8_t>(flag & 0xff);
  return HostArgs::None();
}

// The actions an object's step knows how to start; others would leave it stuck.
bool KnownAction(int32_t action) {
  static constexpr int32_t kKnown[] = {
      ACTION_IDLE,     ACTION_IDLE_B,         ACTION_MOVE,         ACTION_ATTACK,        ACTION_DYING,
      ACTION_GARRISON, ACTION_LEAVE_BUILDING, ACTION_IDLE_C,       ACTION_CAUTIOUS_MOVE, ACTION_THROWN,
      ACTION_LANDING,  ACTION_CASTING,        ACTION_KNOCKED_DOWN, ACTION_CUSTOM,        ACTION_NONE};
  return std::find(std::begin(kKnown), std::end(kKnown), action) != std::end(kKnown);
}

// Argument 1 must designate an object. The action and the cell fall back to 0 when they cannot be
// read, and the action is checked after that fallback, so a default is held to the same list as a
// given value.
int SetAction(lua_State* L) {
  const HostArgs args(L, "HOST_SET_ACTION");
  cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  if (!object) return HostArgs::None();
  int32_t action = 0, x = 0, y = 0;
  if (!args.Int(2, &action)) action = 0;
  if (!args.Int(3, &x)) x = 0;
  if (!args.Int(4, &y)) y = 0;
  if (!KnownAction(action)) {
    args.WarnInvalid();
    return HostArgs::None();
  }
  // The fifth argument is the object the action is aimed at; it is looked up only once the action
  // is known to be acceptable.
  object->SetAction(action, static_cast<int16_t>(x), static_cast<int16_t>(y), HostObjectAt(args, 5));
  return HostArgs::None();
}

int GetLeaderDist(lua_State* L) {
  const HostArgs args(L, "HOST_GET_LEADER_DIST");
  const cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  int32_t x = 0, y = 0;
  if (!object || !args.Int(2, &x) || !args.Int(3, &y)) return args.Nil();
  // The commanders are those of the object's own side; the object serves only to name that side,
  // and the distance is measured from the given cell.
  const cCommanderList* list = cMoraleManager::GetList(object->m_side);
  // A side without a list and a cell outside 16 bits both answer 0. Nil is kept for a missing
  // object or unreadable coordinates.
  if (!list || x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return args.Number(0);
  return args.Number(list->GetLeaderDistance(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y))));
}

int GetLeader(lua_State* L) {
  const HostArgs args(L, "HOST_GET_LEADER");
  int16_t side = -1;
  if (!args.Side(1, false, &side)) return args.Nil();
  const cCommanderList* list = cMoraleManager::GetList(side);
  // A missing list and a list without a strongest leader come out the same, as nil.
  const cMapObjectActiveInstance* leader = list ? list->GetStrongest() : nullptr;
  return leader ? args.Number(leader->m_id) : args.Nil();
}

}  // namespace

// Ties the script names to the functions above. The number in each GetAttitude entry must match
// the attitude its name promises, because the compiler cannot check the pairing.
void RegisterPlacementFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_SET_OBJECT_DIRECTION", SetObjectDirection},
      {"HOST_ARMY_GET_ENEMY_ARMY_IN_FRONT", ArmyGetEnemyArmyInFront},
      {"HOST_ARMY_MOVE_TO_MAP", ArmyMoveToMap},
      {"HOST_SET_ARMY_LIFE_SPAN", SetArmyLifeSpan},
      {"HOST_HAS_ARMY_LIFE_SPAN", HasArmyLifeSpan},
      {"HOST_ARMY_GET_LAST_SIDE", ArmyGetLastSide},
      {"HOST_SET_ARMY_ATTITUDE", SetArmyAttitude},
      {"HOST_GET_STAND_GROUND_ATTITUDE", GetAttitude<0>},
      {"HOST_GET_AGGRESSIVE_ATTITUDE", GetAttitude<1>},
      {"HOST_GET_RETREAT_ATTITUDE", GetAttitude<2>},
      {"HOST_GET_WAIT_FOR_COMMAND_ATTITUDE", GetAttitude<3>},
      {"HOST_SET_NO_UPKEEP", SetNoUpkeep},
      {"HOST_SET_ACTION", SetAction},
      {"HOST_GET_LEADER_DIST", GetLeaderDist},
      {"HOST_GET_LEADER", GetLeader},
  });
}

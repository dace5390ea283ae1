// The host functions for dice, the computer players' biases, army orders, the camera and the
// interface during scripted scenes, where objects stand, and debugging.
#include <cmath>
#include <string>

#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cLairInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectLists.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/CRuntime.h"
#include "Platform/win32/Win32MessageBox.h"

namespace {

// Degrees are what scripts speak, radians what the camera takes and keeps. Radians multiplies by
// this and CameraPosition divides by it, so both directions must go on sharing the one constant.
constexpr double kRadiansPerDegree = 0.017453292;
// Highest value that Assert still counts as a failure: 0 and negative numbers fail, 1 passes.
constexpr double kAssertLimit = 0.000000001;
// Strength and length in milliseconds of a camera shake when the script gives no strength of its
// own.
constexpr float kDefaultShake = 1.0f;
constexpr float kDefaultShakeMs = 2000.0f;

// True for an index past the last argument and for an explicit nil. The count is tested first, so
// the tag is read only for an index that exists.
bool Missing(lua_State* L, int index) { return index > lua_gettop(L) || lua_rawtag(L, index) == LUA_TNIL; }

// Turns a script's object id into an army, or null when the argument is no integer, no object has
// the id, or the object is of another kind. The static_cast is sound only because m_activeKind is
// checked before it, so callers have just the null to test.
cArmyInstance* OrderArmyArg(const HostArgs& args, int index) {
  int32_t id = -1;
  if (!args.Int(index, &id)) return nullptr;
  cMapObjectActiveInstance* o = HostObjectById(id);
  return o && o->m_activeKind == KIND_ARMY ? static_cast<cArmyInstance*>(o) : nullptr;
}

// --- dice and biases ------------------------------------------------------------------------

int Roll(lua_State* L) {
  const HostArgs args(L, "HOST_ROLL");
  const int32_t n = args.IntOrZero(1);
  // A zero divisor has no range to draw from; the draw is still taken, so the stream stays in
  // step with what a script that rolls expects.
  const int32_t r = crt::rand();
  // The remainder maps the draw into the range below n: a draw of 17 with n = 6 gives 5. Zero has
  // to be caught first, since a remainder by zero is undefined in C++.
  return args.Number(n == 0 ? 0 : r % n);
}

// Arguments are the side, the bias index and the value. A side for which GetAIPlayer gives no
// player is passed over silently.
int SetAIBias(lua_State* L) {
  const HostArgs args(L, "HOST_SET_AI_BIAS");
  int16_t side = 0;
  float value = 0.0f;
  if (!args.Side(1, true, &side) || !args.Float(3, &value)) return args.None();
  if (cAIPlayer* player = SideManager::GetAIPlayer(side)) player->SetBias(args.IntOrZero(2), value);
  return args.None();
}

// Answers 0 both for a bias that is 0 and for a side that is invalid or has no computer player, so
// a script cannot tell these apart.
int GetAIBias(lua_State* L) {
  const HostArgs args(L, "HOST_GET_AI_BIAS");
  int16_t side = 0;
  const cAIPlayer* player = args.Side(1, true, &side) ? SideManager::GetAIPlayer(side) : nullptr;
  return args.Number(player ? player->GetBias(args.IntOrZero(2)) : 0.0);
}

// --- army orders ----------------------------------------------------------------------------

template <int Mode>
int MoveOrder(lua_State* L) {
  // One body serves two script functions: Mode picks the name given to HostArgs as well as how the
  // queue takes the order.
  const HostArgs args(L, Mode == cOrderQueue::ADD_REPLACE ? "HOST_ADD_MOVEMENT_ORDER" : "HOST_QUEUE_MOVEMENT_ORDER");
  cArmyInstance* army = OrderArmyArg(args, 1);
  const int32_t x = args.IntOrZero(2), y = args.IntOrZero(3);
  // A cell off the map is no place to walk to.
  if (!army || !HostCellOnMap(x, y)) return args.None();
  // The cast to 16 bits must stay behind the map check: an x of 65541 would otherwise wrap to 5
  // and send the army to a real cell. Of the last flag only the low byte counts, so 256 reads as
  // false.
  army->QueueMoveOrder(static_cast<int16_t>(x), static_cast<int16_t>(y), Mode, false, (args.IntOrZero(4) & 0xff) != 0);
  return args.None();
}

// Four script functions come from this body: Attack picks the row of the name table, and replace
// or append the column. For example, Attack with ADD_APPEND reads kFunction[1][0],
// HOST_QUEUE_ATTACK_ORDER.
template <int Mode, bool Attack>
int TargetOrder(lua_State* L) {
  static constexpr const char* kFunction[2][2] = {{"HOST_QUEUE_GUARD_ORDER", "HOST_ADD_GUARD_ORDER"},
                                                  {"HOST_QUEUE_ATTACK_ORDER", "HOST_ADD_ATTACK_ORDER"}};
  const HostArgs args(L, kFunction[Attack][Mode == cOrderQueue::ADD_REPLACE]);
  cArmyInstance* army = OrderArmyArg(args, 1);
  // The target may be an active object of whatever kind; only the one receiving the order has to
  // be an army. The order is given the target's id, not this pointer.
  const cMapObjectActiveInstance* target = HostObjectById(args.IntOrZero(2));
  if (!army || !target) return args.None();
  if (Attack)
    army->QueueAttackOrder(target->m_id, Mode, true, false);
  else
    army->QueueGuardOrder(target->m_id, Mode, true);
  return args.None();
}

// Resets the army's current action as well as emptying its queue; the two are held apart, and both
// have to go. Without an army nothing happens.
int CancelOrders(lua_State* L) {
  const HostArgs args(L, "HOST_CANCEL_ORDERS");
  if (cArmyInstance* army = OrderArmyArg(args, 1)) {
    army->SetAction(0, -1, -1, nullptr);
    army->m_orders.Clear();
  }
  return args.None();
}

// Answers 1 or 0, and 0 also when the id names no army. Lua treats 0 as true, so a script has to
// compare the result with a number.
int HasOrders(lua_State* L) {
  const HostArgs args(L, "HOST_HAS_ORDERS");
  const cArmyInstance* army = OrderArmyArg(args, 1);
  return args.Number(army && army->m_orders.GetCount() > 0 ? 1 : 0);
}

// Unlike HasOrders, this tells a missing army (nil) from an army with an empty queue (0).
int OrdersNumber(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ORDERS_NUMBER");
  const cArmyInstance* army = OrderArmyArg(args, 1);
  return army ? args.Number(army->m_orders.GetCount()) : args.Nil();
}

// Three kinds of answer: nil for no army, -1 for an army without a first order, otherwise the type
// of the order at the front of the queue.
int FirstOrderType(lua_State* L) {
  const HostArgs args(L, "HOST_GET_ORDER_TYPE");
  const cArmyInstance* army = OrderArmyArg(args, 1);
  if (!army) return args.Nil();
  const cOrder* first = army->m_orders.Front();
  return args.Number(first ? first->m_type : -1);
}

// --- objects on the map and the screen ------------------------------------------------------

enum class Where { kMap, kScreen, kUnitOnMap };

// The answer is 1 or nil, not 0, so a script can use it directly as a condition. An unknown id
// gives nil too. The name table is indexed by the value of Where, so its entries must keep the
// order of the enum.
template <Where W>
int IsObjectWhere(lua_State* L) {
  static constexpr const char* kFunction[] = {"HOST_IS_OBJECT_ON_MAP", "HOST_IS_OBJECT_ON_SCREEN",
                                              "HOST_IS_UNIT_ON_MAP"};
  const HostArgs args(L, kFunction[static_cast<int>(W)]);
  cMapObjectActiveInstance* o = HostObjectById(args.IntOrZero(1));
  if (!o) return args.Nil();
  // A -1 in either coordinate marks an object that does not stand on the map.
  const bool placed = o->m_gridPos.x != -1 && o->m_gridPos.y != -1;
  bool yes = placed;
  // The screen test replaces the map test instead of adding to it: the object alone decides,
  // whatever its grid position.
  if (W == Where::kScreen) yes = o->IsOnScreen();
  if (W == Where::kUnitOnMap) yes = placed && o->m_activeKind == KIND_ARMY;
  return yes ? args.Number(1) : args.Nil();
}

// --- interface and camera -------------------------------------------------------------------

int ShowInterface(lua_State* L) {
  // The first two arguments are cut to their low byte, so 256 arrives as 0; the third is passed on
  // whole.
  const HostArgs args(L, "HOST_SHOW_INTERFACE");
  // Each flag acts only when it changed since the last call: the application keeps the flags.
  ORVMain::GetInstance()->SetCinematicOverlays(static_cast<uint8_t>(args.IntOrZero(1) & 0xff),
                                               static_cast<uint8_t>(args.IntOrZero(2) & 0xff), args.IntOrZero(3));
  return args.None();
}

// A camera argument: missing reads as 0; a value that is not finite cannot be used at all.
bool CameraNumber(const HostArgs& args, int index, float* out) {
  if (Missing(args.State(), index)) {
    *out = 0.0f;
    return true;
  }
  return args.Float(index, out);
}

// N is deduced from both arrays, so a list of indexes that does not match the output in length
// will not compile. Reading stops at the first bad argument and leaves the rest of out unset;
// callers must not use it after false.
template <size_t N>
bool CameraNumbers(const HostArgs& args, const int (&indexes)[N], float (&out)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (!CameraNumber(args, indexes[i], &out[i])) return false;
  return true;
}

// 90 degrees become about 1.5708. The product is formed in double and narrowed only at the end.
float Radians(float degrees) { return static_cast<float>(degrees * kRadiansPerDegree); }

int SlideCamera(lua_State* L) {
  const HostArgs args(L, "HOST_SLIDE_CAMERA");
  cInputHandler* input = cInputHandler::GetCurrent();
  float v[5];
  if (!input || !CameraNumbers(args, {2, 3, 4, 5, 6}, v)) return args.None();
  // Arguments 2 to 4 go through unchanged, while 5 and 6 are angles in degrees and are converted.
  input->SlideCamera((args.IntOrZero(1) & 0xff) != 0, v[0], v[1], v[2], Radians(v[3]), Radians(v[4]),
                     args.IntOrZero(7));
  return args.None();
}

// Argument 4 selects the call: zero takes LookAt; otherwise LookAtWithAngles is used when 5 and 6
// are both numbers, and LookAtExact when either is not.
int LookAtCamera(lua_State* L) {
  const HostArgs args(L, "HOST_LOOKAT_CAMERA");
  cInputHandler* input = cInputHandler::GetCurrent();
  float p[3];
  if (!input || !CameraNumbers(args, {1, 2, 3}, p)) return args.None();
  if (args.IntOrZero(4) == 0) {
    input->LookAt(p);
    return args.None();
  }
  float heading = 0.0f, pitch = 0.0f;
  if (lua_isnumber(L, 5) && lua_isnumber(L, 6)) {
    if (!args.Float(5, &heading) || !args.Float(6, &pitch)) return args.None();
    int32_t keepHeight = 1;
    // Keeping the height is the default, so a missing argument must be told from a given 0;
    // IntOrZero alone would switch it off.
    if (!Missing(L, 7)) keepHeight = args.IntOrZero(7);
    input->LookAtWithAngles(p, Radians(heading), Radians(pitch), (keepHeight & 0xff) != 0);
  } else {
    input->LookAtExact(p);
  }
  return args.None();
}

// The input handler's low view is its first-person view: a script takes the camera down to the
// ground and back up.
int ZoomCamera(lua_State* L) {
  const HostArgs args(L, "HOST_ZOOM_CAMERA");
  cInputHandler* input = cInputHandler::GetCurrent();
  if (!input) return args.None();
  if (args.IntOrZero(1) != 0)
    input->EnterFirstPerson();
  else
    input->LeaveFirstPerson();
  return args.None();
}

// Moves the camera only to a lair, city or village; other ids are ignored.
int CentreOnSettlement(lua_State* L) {
  const HostArgs args(L, "HOST_CENTER_SCREEN_ON_ACTIVE_OBJECTS_IF_CITY_OR_VILLAGE_OR_LAIR");
  cInputHandler* input = cInputHandler::GetCurrent();
  if (!input || !lua_isnumber(L, 1)) return args.None();
  const cMapObjectActiveInstance* building = HostObjectById(args.IntOrZero(1));
  // A dynamic_cast of null gives null, so an unknown id fails all three tests and returns here.
  // That is why building needs no null check of its own below.
  if (!dynamic_cast<const cLairInstance*>(building) && !dynamic_cast<const cCityInstance*>(building) &&
      !dynamic_cast<const cVillageInstance*>(building))
    return args.None();
  input->LookAt(building->m_position);
  // The city-jump key goes on from here.
  input->m_lastJump = building->m_id;
  return args.None();
}

int AddEpicentre(lua_State* L) {
  const HostArgs args(L, "HOST_CAMERA_ADD_EPICENTER");
  cInputHandler* input = cInputHandler::GetCurrent();
  int32_t x = 0, y = 0;
  if (!input || !lua_isnumber(L, 1) || !lua_isnumber(L, 2) || !args.Int(1, &x) || !args.Int(2, &y)) return args.None();
  float magnitude = kDefaultShake, duration = kDefaultShakeMs;
  // The duration is read only along with a strength: (10, 12, nil, 500) still shakes for 2000 ms,
  // while (10, 12, 3, 500) shakes for 500.
  if (!Missing(L, 3)) {
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // strengths.
    if (!args.Float(3, &magnitude) || !(magnitude > 0.0f)) return args.None();
    int32_t ms = 0;
    if (lua_isnumber(L, 4) && args.Int(4, &ms)) duration = static_cast<float>(ms);
  }
  if (!HostCellOnMap(x, y)) return args.None();
  input->AddCameraEpicenter(static_cast<int16_t>(x), static_cast<int16_t>(y), magnitude, duration);
  return args.None();
}

int CameraPosition(lua_State* L) {
  const HostArgs args(L, "HOST_GET_CAMERA_POSITION");
  const cInputHandler* input = cInputHandler::GetCurrent();
  // Without a camera there is no position to give.
  if (!input) return args.Nil();
  // Five results in fixed order: the x, y and z of the point looked at, then heading and pitch.
  // Each Number call pushes one value, so the returned count has to change with them. The angles
  // are turned back into degrees and can be passed to HOST_LOOKAT_CAMERA as arguments 5 and 6.
  const CameraParams& c = input->m_camera;
  args.Number(c.target.x);
  args.Number(c.target.y);
  args.Number(c.target.z);
  args.Number(c.heading / kRadiansPerDegree);
  args.Number(c.pitch / kRadiansPerDegree);
  return 5;
}

// Both arguments must be numbers, as there is no default duration. The id is not looked up here;
// the input handler gets it as given.
int MoveCameraToObject(lua_State* L) {
  const HostArgs args(L, "HOST_MOVE_CAMERA_TO_OBJECT");
  cInputHandler* input = cInputHandler::GetCurrent();
  int32_t id = 0, duration = 0;
  if (!input || !lua_isnumber(L, 1) || !lua_isnumber(L, 2) || !args.Int(1, &id) || !args.Int(2, &duration))
    return args.None();
  input->MoveCameraToObject(id, duration);
  return args.None();
}

// --- debugging ------------------------------------------------------------------------------

int StackTrace(lua_State* L) {
  // The text grows in place on the Lua stack: each round pushes one line and lua_concat joins it
  // to what is there, so a single string remains as the result.
  lua_pushstring(L, "Stack trace:\n");
  lua_Debug ar;
  // Level 0 is this host function itself, so the trace starts at its caller. The level also sets
  // the indent: the caller gets one space, its own caller two.
  for (int level = 1; lua_getstack(L, level, &ar); ++level) {
    std::string line(static_cast<size_t>(level), ' ');
    if (lua_getinfo(L, "Sln", &ar)) {
      line += ar.source ? ar.source : "(unknown source)";
      line += "(" + std::to_string(ar.currentline) + ") : ";
      line += ar.name ? ar.name : "(unknown function)";
    } else {
      line += "Couldnt get symbols for stack level: " + std::to_string(level);
    }
    line += "\n";
    lua_pushstring(L, line.c_str());
    lua_concat(L, 2);
  }
  return 1;
}

int Test(lua_State* L) {
  (void)lua_getpointer(L, 1);
  return 0;
}

// Logs a failure and lets the script run on; nothing is raised. A first argument that is no number
// is passed over without a log line, so an assert on nil stays silent.
int Assert(lua_State* L) {
  const HostArgs args(L, "HOST_ASSERT");
  double value = 0.0;
  if (!lua_isnumber(L, 1) || !args.Number(1, &value) || value > kAssertLimit) return args.None();
  std::string message = "Script Assert failed";
  std::string given;
  // The script's own text replaces the standard message only when it can be read.
  if (args.Text(2, &given)) message = given;
  // The scripting log is where script failures are read.
  ScriptingEngine::GetInstance()->Log(("Assert: " + message).c_str());
  return args.None();
}

int DebugPopup(lua_State* L) {
  const HostArgs args(L, "DEBUG_POPUP");
  std::string text;
  if (!args.Text(1, &text)) return args.None();
  // A box would stop the host, and with it every player of a network game.
  if (cGameMode::Get().IsMultiplayer()) {
    ScriptingEngine::GetInstance()->Log(("DEBUG_POPUP: " + text).c_str());
    return args.None();
  }
  // MessageBoxA returns only once the box is closed, so the calling script waits here.
  MessageBoxA(nullptr, text.c_str(), "", MB_OK);
  return args.None();
}

}  // namespace

// Every script logs through this: a string or a number as its text; anything else logs nothing.
int ScriptingEngine::HostAPI::LOG(lua_State* L) {
  std::string text;
  // HOST_LOG is registered to this same function, so HostArgs is given the name LOG for either.
  if (HostArgs(L, "LOG").Text(1, &text)) ScriptingEngine::GetInstance()->Log(text.c_str());
  return 0;
}

// Binds the names scripts call to the functions above. In the order families, HOST_ADD_ stands for
// replacing and HOST_QUEUE_ for appending. The templates also spell their names in their own
// tables, so a renamed entry has to be changed in both places.
void RegisterOrdersFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_STACK_TRACE", &StackTrace},
      {"HOST_TEST", &Test},
      {"HOST_ASSERT", &Assert},
      {"LOG", &ScriptingEngine::HostAPI::LOG},
      {"HOST_LOG", &ScriptingEngine::HostAPI::LOG},
      {"DEBUG_POPUP", &DebugPopup},
      {"HOST_ROLL", &Roll},
      {"HOST_SET_AI_BIAS", &SetAIBias},
      {"HOST_GET_AI_BIAS", &GetAIBias},
      {"HOST_ADD_MOVEMENT_ORDER", &MoveOrder<cOrderQueue::ADD_REPLACE>},
      {"HOST_QUEUE_MOVEMENT_ORDER", &MoveOrder<cOrderQueue::ADD_APPEND>},
      {"HOST_ADD_GUARD_ORDER", &TargetOrder<cOrderQueue::ADD_REPLACE, false>},
      {"HOST_QUEUE_GUARD_ORDER", &TargetOrder<cOrderQueue::ADD_APPEND, false>},
      {"HOST_CANCEL_ORDERS", &CancelOrders},
      {"HOST_HAS_ORDERS", &HasOrders},
      {"HOST_GET_ORDERS_NUMBER", &OrdersNumber},
      {"HOST_ADD_ATTACK_ORDER", &TargetOrder<cOrderQueue::ADD_REPLACE, true>},
      {"HOST_QUEUE_ATTACK_ORDER", &TargetOrder<cOrderQueue::ADD_APPEND, true>},
      {"HOST_GET_ORDER_TYPE", &FirstOrderType},
      {"HOST_IS_OBJECT_ON_MAP", &IsObjectWhere<Where::kMap>},
      {"HOST_IS_OBJECT_ON_SCREEN", &IsObjectWhere<Where::kScreen>},
      {"HOST_IS_UNIT_ON_MAP", &IsObjectWhere<Where::kUnitOnMap>},
      {"HOST_SHOW_INTERFACE", &ShowInterface},
      {"HOST_SLIDE_CAMERA", &SlideCamera},
      {"HOST_LOOKAT_CAMERA", &LookAtCamera},
      {"HOST_ZOOM_CAMERA", &ZoomCamera},
      {"HOST_CENTER_SCREEN_ON_ACTIVE_OBJECTS_IF_CITY_OR_VILLAGE_OR_LAIR", &CentreOnSettlement},
      {"HOST_CAMERA_ADD_EPICENTER", &AddEpicentre},
      {"HOST_GET_CAMERA_POSITION", &CameraPosition},
      {"HOST_MOVE_CAMERA_TO_OBJECT", &MoveCameraToObject},
  });
}

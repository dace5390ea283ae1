// The host functions for function objects, trigger events, flags, victory and defeat: scripts
// hold a call as an object, bind its arguments, run it or schedule it for a game time, watch
// circles of the map for armies, read the scenario's flags and end the game.
#include <cstdlib>
#include <memory>
#include <string>

#include "Framework/Text/cTextLibrary.h"
#include "Game/InGame/cObjectivesMenu.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Rules/EventManager.h"
#include "Game/Rules/VictoryMessages.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"

namespace {

// Argument positions a function object may bind, and how many results it may ask for: what a
// script passes to one Lua function.
constexpr int32_t kMaxBoundIndex = 255;
constexpr int32_t kMaxResults = 255;
// Function objects that run one another (or themselves) stop here, long before the machine's
// stack would.
constexpr int kMaxNesting = 32;
int s_nesting = 0;

HostObjectRegistry* HostObjects() { return ScriptingEngine::GetInstance()->GetHostObjects(); }

// The live function object the pointer value designates; a pointer that designates none warns.
std::shared_ptr<ScriptCall> FunctionObjectArg(const HostArgs& args, int index) {
  if (!args.IsPointer(index)) return nullptr;
  std::shared_ptr<ScriptCall> call =
      HostObjects() ? HostObjects()->FindFunctionObject(lua_getpointer(args.State(), index)) : nullptr;
  if (!call) args.WarnInvalid();
  return call;
}

int HOST_CREATE_FUNCTION_OBJECT(lua_State* L) {
  const HostArgs args(L, "HOST_CREATE_FUNCTION_OBJECT");
  std::string name;
  double asked = 0.0;
  if (!args.Text(1, &name) || !HostObjects()) return args.Nil();
  // A result count is taken only when one is given; one no call could return is refused.
  if (args.Number(2, &asked) && (asked < 0.0 || asked > kMaxResults)) return args.Nil();
  const int results = static_cast<int>(asked);
  return args.Pointer(HostObjects()->NewFunctionObject(name.c_str(), results));
}

int HOST_DELETE_FUNCTION_OBJECT(lua_State* L) {
  const HostArgs args(L, "HOST_DELETE_FUNCTION_OBJECT");
  if (FunctionObjectArg(args, 1)) HostObjects()->DeleteFunctionObject(lua_getpointer(L, 1));
  return args.None();
}

int HOST_BIND_FUNCTION_OBJECT_ARGUMENT(lua_State* L) {
  const HostArgs args(L, "HOST_BIND_FUNCTION_OBJECT_ARGUMENT");
  std::shared_ptr<ScriptCall> call = FunctionObjectArg(args, 1);
  int32_t index = -1;
  if (!call || !args.Int(2, &index) || index < 0) return args.None();
  if (index > kMaxBoundIndex) {
    args.WarnIndex();
    return args.None();
  }
  double number = 0.0;
  std::string text;
  if (args.Number(3, &number))
    call->SetArg(index, ScriptValue(number));
  else if (args.IsPointer(3))
    call->SetArg(index, ScriptValue(lua_getpointer(L, 3)));
  else if (args.Text(3, &text))
    call->SetArg(index, ScriptValue(text.c_str()));
  return args.None();
}

int HOST_CALL_FUNCTION_OBJECT(lua_State* L) {
  const HostArgs args(L, "HOST_CALL_FUNCTION_OBJECT");
  // Held for the length of the call: the script may delete the object while it runs.
  std::shared_ptr<ScriptCall> call = FunctionObjectArg(args, 1);
  if (!call) return args.None();
  if (s_nesting >= kMaxNesting) {
    ScriptingEngine::GetInstance()->Log("WARNING: function objects nest too deep: the call is not made");
    return args.None();
  }
  ++s_nesting;
  call->Execute();
  --s_nesting;
  return args.None();
}

int HOST_SCHEDULE_FUNCTION_OBJECT_CALL(lua_State* L) {
  const HostArgs args(L, "HOST_SCHEDULE_FUNCTION_OBJECT_CALL");
  std::shared_ptr<ScriptCall> call = FunctionObjectArg(args, 1);
  int32_t due = 0;
  if (!call || !args.Int(2, &due)) return args.Nil();
  if (call->IsEmpty()) return args.Number(-1);
  return args.Number(EventManager::GetInstance()->ScheduleCall(*call, due));
}

ScriptCall NamedCall(const HostArgs& args, int index) {
  std::string name;
  return ScriptCall(args.Text(index, &name) ? name.c_str() : "", 0);
}

// A circle centred on the map with a radius of 0 or more; any other gives -1.
int HOST_CREATE_TRIGGER_EVENT(lua_State* L) {
  const HostArgs args(L, "HOST_CREATE_TRIGGER_EVENT");
  int32_t x = 0, y = 0, radius = 0;
  if (!args.Int(1, &x) || !args.Int(2, &y) || !args.Int(3, &radius)) return args.Nil();
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y)) || x != static_cast<int16_t>(x) ||
      y != static_cast<int16_t>(y) || radius < 0)
    return args.Number(-1);
  return args.Number(EventManager::GetInstance()->CreateTriggerEvent(
      NamedCall(args, 4), NamedCall(args, 5), NamedCall(args, 6),
      GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)), radius, -1));
}

int HOST_DELETE_EVENT(lua_State* L) {
  const HostArgs args(L, "HOST_DELETE_EVENT");
  int32_t id = -1;
  if (args.Int(1, &id)) EventManager::GetInstance()->DeleteEvent(id);
  return args.None();
}

int HOST_GET_FLAG_ID_FROM_NAME(lua_State* L) {
  const HostArgs args(L, "HOST_GET_FLAG_ID_FROM_NAME");
  std::string name;
  if (!args.Text(1, &name)) return args.Number(-1);
  return args.Number(cFlagInstanceManager::GetInstance()->GetFlagIdFromName(cString(name.c_str())));
}

int HOST_GET_FLAG_FROM_EVENT(lua_State* L) {
  const HostArgs args(L, "HOST_GET_FLAG_FROM_EVENT");
  int32_t id = -1;
  if (!args.Int(1, &id)) return args.Nil();
  return args.Number(EventManager::GetInstance()->GetFlagFromEvent(id));
}

// The first flag of the list with the id of the first argument; `read` says whether it was a
// number at all.
const cFlagInstance* FlagArg(const HostArgs& args, bool* read) {
  int32_t id = -1;
  *read = args.Int(1, &id);
  if (!*read) return nullptr;
  for (const cFlagInstance* f = cFlagInstanceManager::GetInstance()->m_head; f; f = f->m_next)
    if (f->m_id == id) return f;
  return nullptr;
}

// Whom a flag belongs to: all sides, a team or one side (its scope), and which side or team.
int HOST_GET_FLAG_OWNER_TYPE(lua_State* L) {
  const HostArgs args(L, "HOST_GET_FLAG_OWNER_TYPE");
  bool read = false;
  const cFlagInstance* flag = FlagArg(args, &read);
  return read ? args.Number(flag ? flag->m_scope : 0) : args.Nil();
}

int HOST_GET_FLAG_OWNER(lua_State* L) {
  const HostArgs args(L, "HOST_GET_FLAG_OWNER");
  bool read = false;
  const cFlagInstance* flag = FlagArg(args, &read);
  return read ? args.Number(flag ? flag->m_owner : 0) : args.Nil();
}

int HOST_GET_FLAG_POS_N_DIR(lua_State* L) {
  const HostArgs args(L, "HOST_GET_FLAG_POS_N_DIR");
  bool read = false;
  const cFlagInstance* flag = FlagArg(args, &read);
  if (!flag) {
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnil(L);
    return 3;
  }
  // Pushed one after another: the order of the operands of a sum is not fixed.
  int pushed = args.Number(flag->m_gridPos.x);
  pushed += args.Number(flag->m_gridPos.y);
  return pushed + args.Number(0);
}

int HOST_GET_FLAG_RADIUS(lua_State* L) {
  const HostArgs args(L, "HOST_GET_FLAG_RADIUS");
  bool read = false;
  const cFlagInstance* flag = FlagArg(args, &read);
  return flag ? args.Number(static_cast<int32_t>(flag->m_radius)) : args.Nil();
}

// The side a victory or defeat text names: its leading decimal number, 0 without one, -1 when
// it does not fit in 32 bits.
int32_t SideOfText(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > 2147483648LL) return -1;
  }
  if (negative) value = -value;
  return value > 2147483647LL || value < -2147483648LL ? -1 : static_cast<int32_t>(value);
}

int HOST_DOVICTORY(lua_State* L) {
  cVictoryConditions::DoVictory(-1, nullptr);
  return HostArgs(L, "HOST_DOVICTORY").None();
}

int HOST_DODEFEAT(lua_State* L) {
  cVictoryConditions::DoDefeat(-1, nullptr);
  return HostArgs(L, "HOST_DODEFEAT").None();
}

int HOST_DOVICTORY_REASON(lua_State* L) {
  const HostArgs args(L, "HOST_DOVICTORY_REASON");
  std::string text;
  if (args.Text(1, &text)) cVictoryConditions::DoVictory(SideOfText(text.c_str()), nullptr);
  return args.None();
}

int HOST_DODEFEAT_REASON(lua_State* L) {
  const HostArgs args(L, "HOST_DODEFEAT_REASON");
  std::string tag;
  if (args.Text(1, &tag))
    cVictoryConditions::DoDefeat(SideOfText(cTextLibrary::GetInstance()->GetText(tag.c_str())), nullptr);
  return args.None();
}

// Only the host decides who is out (the defeat goes through its outbox, which does nothing on a
// client); every machine, the host's included, learns it from the message.
int HOST_DODEFEAT_REASON_MP(lua_State* L) {
  const HostArgs args(L, "HOST_DODEFEAT_REASON_MP");
  int16_t side = -1;
  std::string reason;
  if (args.Side(1, false, &side) && args.Text(2, &reason)) VictoryMessages::SendDefeat(side, reason.c_str());
  return args.None();
}

int HOST_SET_CUSTOM_VICTORY_CONDITION(lua_State* L) {
  const HostArgs args(L, "HOST_SET_CUSTOM_VICTORY_CONDITION");
  int32_t custom = 0;
  if (!args.Int(1, &custom)) return args.None();
  cVictoryConditions::SetVictoryType(custom != 0 ? VICTORY_CUSTOM : VICTORY_ANNIHILATION);
  if (custom != 0) cGameScenarioData::GetInstance()->m_victoryType = VICTORY_CUSTOM;
  return args.None();
}

int HOST_SET_VICTORY_CONDITION_TEXT(lua_State* L) {
  const HostArgs args(L, "HOST_SET_VICTORY_CONDITION_TEXT");
  std::string text;
  if (!args.Text(1, &text)) return args.None();
  const cString value(text.c_str());
  cVictoryConditions::GetInstance()->m_victoryText = value;
  // The script's own objective: id 1, kind 5 (set by scripts), worth 50.
  cObjectivesManager::GetInstance()->AddPrimaryObjective(cGameMode::Get().GetLocalSide(), 1, value, 5, 50);
  return args.None();
}

// Opens the objectives screen, which shows the local side's objectives and stops the game.
int HOST_DISPLAY_VICTORY_CONDITIONS(lua_State* L) {
  if (cObjectivesMenu* screen = cObjectivesMenu::GetInstance()) screen->Show();
  return HostArgs(L, "HOST_DISPLAY_VICTORY_CONDITIONS").None();
}

}  // namespace

void RegisterFunctionObjectsFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_CREATE_FUNCTION_OBJECT", HOST_CREATE_FUNCTION_OBJECT},
      {"HOST_DELETE_FUNCTION_OBJECT", HOST_DELETE_FUNCTION_OBJECT},
      {"HOST_BIND_FUNCTION_OBJECT_ARGUMENT", HOST_BIND_FUNCTION_OBJECT_ARGUMENT},
      {"HOST_CALL_FUNCTION_OBJECT", HOST_CALL_FUNCTION_OBJECT},
      {"HOST_SCHEDULE_FUNCTION_OBJECT_CALL", HOST_SCHEDULE_FUNCTION_OBJECT_CALL},
      {"HOST_CREATE_TRIGGER_EVENT", HOST_CREATE_TRIGGER_EVENT},
      {"HOST_DELETE_EVENT", HOST_DELETE_EVENT},
      {"HOST_GET_FLAG_ID_FROM_NAME", HOST_GET_FLAG_ID_FROM_NAME},
      {"HOST_GET_FLAG_FROM_EVENT", HOST_GET_FLAG_FROM_EVENT},
      {"HOST_GET_FLAG_OWNER_TYPE", HOST_GET_FLAG_OWNER_TYPE},
      {"HOST_GET_FLAG_OWNER", HOST_GET_FLAG_OWNER},
      {"HOST_GET_FLAG_POS_N_DIR", HOST_GET_FLAG_POS_N_DIR},
      {"HOST_GET_FLAG_RADIUS", HOST_GET_FLAG_RADIUS},
      {"HOST_DOVICTORY", HOST_DOVICTORY},
      {"HOST_DODEFEAT", HOST_DODEFEAT},
      {"HOST_DOVICTORY_REASON", HOST_DOVICTORY_REASON},
      {"HOST_DODEFEAT_REASON", HOST_DODEFEAT_REASON},
      {"HOST_DODEFEAT_REASON_MP", HOST_DODEFEAT_REASON_MP},
      {"HOST_SET_CUSTOM_VICTORY_CONDITION", HOST_SET_CUSTOM_VICTORY_CONDITION},
      {"HOST_SET_VICTORY_CONDITION_TEXT", HOST_SET_VICTORY_CONDITION_TEXT},
      {"HOST_DISPLAY_VICTORY_CONDITIONS", HOST_DISPLAY_VICTORY_CONDITIONS},
  });
}

// The host functions for orders, camera and debugging; the script log is built, the rest waits
// for its family.
#include <string>

#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_STACK_TRACE",
    "HOST_TEST",
    "HOST_ASSERT",
    "LOG",
    "HOST_LOG",
    "DEBUG_POPUP",
    "HOST_ROLL",
    "HOST_SET_AI_BIAS",
    "HOST_GET_AI_BIAS",
    "HOST_ADD_MOVEMENT_ORDER",
    "HOST_QUEUE_MOVEMENT_ORDER",
    "HOST_ADD_GUARD_ORDER",
    "HOST_QUEUE_GUARD_ORDER",
    "HOST_CANCEL_ORDERS",
    "HOST_HAS_ORDERS",
    "HOST_GET_ORDERS_NUMBER",
    "HOST_ADD_ATTACK_ORDER",
    "HOST_QUEUE_ATTACK_ORDER",
    "HOST_GET_ORDER_TYPE",
    "HOST_IS_OBJECT_ON_MAP",
    "HOST_IS_OBJECT_ON_SCREEN",
    "HOST_IS_UNIT_ON_MAP",
    "HOST_SHOW_INTERFACE",
    "HOST_SLIDE_CAMERA",
    "HOST_LOOKAT_CAMERA",
    "HOST_ZOOM_CAMERA",
    "HOST_CENTER_SCREEN_ON_ACTIVE_OBJECTS_IF_CITY_OR_VILLAGE_OR_LAIR",
    "HOST_CAMERA_ADD_EPICENTER",
    "HOST_GET_CAMERA_POSITION",
    "HOST_MOVE_CAMERA_TO_OBJECT",
};

}  // namespace

// Every script logs through this: a string or a number as its text; anything else logs nothing.
int ScriptingEngine::HostAPI::LOG(lua_State* L) {
  std::string text;
  if (HostArgs(L, "LOG").Text(1, &text)) ScriptingEngine::GetInstance()->Log(text.c_str());
  return 0;
}

// Not built yet: the order, camera and debugging host functions other than LOG and HOST_LOG
void RegisterOrdersFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(),
                   {{"LOG", &ScriptingEngine::HostAPI::LOG}, {"HOST_LOG", &ScriptingEngine::HostAPI::LOG}});
}

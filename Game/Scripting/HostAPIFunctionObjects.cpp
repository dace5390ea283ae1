// The host functions for function objects, trigger events, flags, victory and defeat.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_CREATE_FUNCTION_OBJECT",
    "HOST_DELETE_FUNCTION_OBJECT",
    "HOST_BIND_FUNCTION_OBJECT_ARGUMENT",
    "HOST_CALL_FUNCTION_OBJECT",
    "HOST_SCHEDULE_FUNCTION_OBJECT_CALL",
    "HOST_CREATE_TRIGGER_EVENT",
    "HOST_DELETE_EVENT",
    "HOST_GET_FLAG_ID_FROM_NAME",
    "HOST_GET_FLAG_FROM_EVENT",
    "HOST_GET_FLAG_OWNER_TYPE",
    "HOST_GET_FLAG_OWNER",
    "HOST_GET_FLAG_POS_N_DIR",
    "HOST_GET_FLAG_RADIUS",
    "HOST_DOVICTORY",
    "HOST_DODEFEAT",
    "HOST_DOVICTORY_REASON",
    "HOST_DODEFEAT_REASON",
    "HOST_DODEFEAT_REASON_MP",
    "HOST_SET_CUSTOM_VICTORY_CONDITION",
    "HOST_SET_VICTORY_CONDITION_TEXT",
    "HOST_DISPLAY_VICTORY_CONDITIONS",
};

}  // namespace

// Not built yet: the host functions for function objects, trigger events, flags, victory and defeat
void RegisterFunctionObjectsFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

// The host functions for diplomacy.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_REGISTER_DIPLOMATIC_ACTION",
    "HOST_DIPLOMATIC_MESSAGE",
    "HOST_ESPIONAGE_MESSAGE",
    "HOST_DIPLOMATIC_RESPONSE",
    "HOST_SET_DIPLOMATIC_OPTION_AVAILABILITY",
    "HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY",
    "HOST_SET_ALL_DIPLOMATIC_OPTION_AVAILABILITY",
    "HOST_ADD_DIPLOMATIC_OVERRIDE",
    "HOST_REMOVE_DIPLOMATIC_OVERRIDE",
    "HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_POPUP",
    "HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_FEEDBACK_POPUP",
    "HOST_GARRISON_ALL_LEFTOVER_DIPLOMATIC_UNIT",
    "HOST_SET_ALLIANCE",
    "HOST_BREAK_ALLIANCE",
};

}  // namespace

// Not built yet: the host functions for diplomacy
void RegisterDiplomacyFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

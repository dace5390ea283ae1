// The host functions for player tests, saved values, extended combat, missiles, damage numbers,
// objectives and notices.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_IS_AI",
    "HOST_IS_HUMANPLAYER",
    "HOST_DIPLOMATIC_FEEDBACK",
    "HOST_ESPIONAGE_FEEDBACK",
    "HOST_SAVE_INT",
    "HOST_LOAD_INT",
    "HOST_SAVE_FLOAT",
    "HOST_LOAD_FLOAT",
    "HOST_DO_COMBAT_EXTENDED",
    "HOST_DO_MISSILE_COMBAT_EXTENDED",
    "HOST_GET_MISSILE_NAME",
    "HOST_GET_MISSILE_SIDE",
    "HOST_GET_MISSILE_OWNER",
    "HOST_GET_MISSILE_LOCATION",
    "HOST_GET_MISSILE_WORLD_POS",
    "HOST_GET_MISSILE_SPLASH_RADIUS",
    "HOST_ADD_DAMAGE_DISPLAY",
    "HOST_ADD_PRIMARY_OBJECTIVE",
    "HOST_ADD_SECONDARY_OBJECTIVE",
    "HOST_ADD_LOSS_CONDITION",
    "HOST_REMOVE_PRIMARY_OBJECTIVE",
    "HOST_REMOVE_SECONDARY_OBJECTIVE",
    "HOST_REMOVE_LOSS_CONDITION",
    "HOST_SET_PRIMARY_OBJECTIVE_STATE",
    "HOST_SET_SECONDARY_OBJECTIVE_STATE",
    "HOST_SET_LOSS_CONDITION_STATE",
    "HOST_NOTIFY_MESSAGE",
    "HOST_TXT_SPRINTF",
};

}  // namespace

// Not built yet: the player, saved value, missile, objective and notice host functions
void RegisterPlayersFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

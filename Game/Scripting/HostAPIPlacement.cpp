// The host functions for army placement, attitudes and leaders.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_SET_OBJECT_DIRECTION",
    "HOST_ARMY_GET_ENEMY_ARMY_IN_FRONT",
    "HOST_ARMY_MOVE_TO_MAP",
    "HOST_SET_ARMY_LIFE_SPAN",
    "HOST_HAS_ARMY_LIFE_SPAN",
    "HOST_ARMY_GET_LAST_SIDE",
    "HOST_SET_ARMY_ATTITUDE",
    "HOST_GET_STAND_GROUND_ATTITUDE",
    "HOST_GET_AGGRESSIVE_ATTITUDE",
    "HOST_GET_RETREAT_ATTITUDE",
    "HOST_GET_WAIT_FOR_COMMAND_ATTITUDE",
    "HOST_SET_NO_UPKEEP",
    "HOST_SET_ACTION",
    "HOST_GET_LEADER_DIST",
    "HOST_GET_LEADER",
};

}  // namespace

// Not built yet: the host functions for army placement, attitudes and leaders
void RegisterPlacementFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

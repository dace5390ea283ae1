// The host functions for units, damage, sides, kind tests and names.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_SIDE_CAN_CREATE_UNIT",
    "HOST_CREATE_UNIT",
    "HOST_REMOVE_OBJECT",
    "HOST_CREATE_PROJECTILE",
    "HOST_IS_CITY",
    "HOST_IS_VILLAGE",
    "HOST_IS_LAIR",
    "HOST_IS_CAMP",
    "HOST_GET_OBJECT_NAME",
    "HOST_GET_FEATURE_NAME",
    "HOST_GET_DISPLAY_NAME",
    "HOST_SET_DISPLAY_NAME",
    "HOST_GET_ACTIVE_OBJECT_CALLBACK",
    "HOST_SET_ACTIVE_OBJECT_CALLBACK",
    "HOST_DAMAGE_ALL_IN_LIST",
    "HOST_DAMAGE_ALL_IN_LIST_BY_FRACTION",
    "HOST_DAMAGE_ACTIVE_OBJECT",
    "HOST_GET_LOCAL_SIDE",
    "HOST_GET_NEUTRAL_SIDE",
    "HOST_IS_SERVER",
    "HOST_GET_SIDE",
    "HOST_SET_SIDE",
    "HOST_CONVERT",
    "HOST_IS_SIDE_HUMAN",
    "HOST_IS_SIDE_DEMON",
    "HOST_GET_HEALTH",
    "HOST_IS_UNIT",
    "HOST_IS_ALIVE",
    "HOST_IS_NOT_ALIVE",
    "HOST_IS_BUILDING",
    "HOST_IS_STONEGUARD",
    "HOST_IS_EQUAL",
};

}  // namespace

// Not built yet: the host functions for units, damage, sides, kind tests and names
void RegisterUnitsFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

// The host functions for vision, techs, side lists and range queries.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_GET_TECH_GROUPID",
    "HOST_GET_TECH_NAME",
    "HOST_IS_TECH_READY",
    "HOST_GET_ALLIED_SIDES",
    "HOST_ADD_VIS",
    "HOST_REMOVE_VIS",
    "HOST_SET_ALLIED_VISION_SHARED",
    "HOST_IS_ALLIED_VISION_SHARED",
    "HOST_GET_DEMON_SIDES",
    "HOST_DESTROY_UNIT",
    "HOST_HAS_ENEMY_ARMY_WITHIN_RANGE",
    "HOST_GET_ENEMY_ARMY_WITHIN_RANGE",
    "HOST_GET_ALLY_ARMY_WITHIN_RANGE",
    "HOST_GET_ARMY_WITHIN_RANGE",
    "HOST_GET_NON_HERO_UNITS_WITHIN_RANGE",
    "HOST_CONVERT_UNIT_TO_SIDE",
    "HOST_CONVERT_BUILDING_TO_SIDE",
    "HOST_GET_ACTIVE_OBJECT_ID_FROM_TABLE_CLOSEST_TO_POINT",
    "HOST_GET_CLOSEST_BUILDING_CAN_GARRISON",
    "HOST_CREATE_UNIT_IN_BUILDING",
    "HOST_GET_BUILDING_LIST_OF_SIDE_WITHIN_RANGE",
    "HOST_GET_ACTIVE_OBJECTS_OF_TYPE_WITHIN_RANGE",
    "HOST_GET_BUILDING_LIST_NOT_OF_SIDE_WITHIN_RANGE",
};

}  // namespace

// Not built yet: the host functions for vision, techs, side lists and range queries
void RegisterVisionFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

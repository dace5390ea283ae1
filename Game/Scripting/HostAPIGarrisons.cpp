// The host functions for garrisons, free cells, radii, building creation and placement.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_REMOVE_FROM_GARRISON_WITHOUT_ADD_TO_MAP",
    "HOST_REMOVE_FROM_GARRISON",
    "HOST_FIND_FREE_GRID",
    "HOST_GET_ARMY_RADIUS",
    "HOST_GET_ARMY_TYPE_RADIUS",
    "HOST_ADD_TO_MAP",
    "HOST_GET_START_CITY",
    "HOST_IS_ONLY_CITY_LEFT",
    "HOST_CREATE_LAIR",
    "HOST_CREATE_CITY",
    "HOST_CREATE_SITE",
    "HOST_CREATE_BUILDING_SITE",
    "HOST_CREATE_DEMONSTONE",
    "HOST_GET_START_BUILDING_TYPE",
    "HOST_DESTROY_BUILDING",
    "HOST_BUILDING_DIE",
    "HOST_GET_BUILDING_DIRECTION",
    "HOST_GET_BUILDING_RADIUS",
    "HOST_CAN_BUILDING_OCCUPY_AREA",
    "HOST_GET_BUILDING_EXIT_GRID",
    "HOST_IS_NEUTRAL_SIDE",
    "HOST_ENLIST_CAMP",
    "HOST_REMOVE_FROM_MAP",
    "HOST_SET_EXTRA_GARRISON_SIZE",
};

}  // namespace

// Not built yet: the host functions for garrisons, free cells, radii, building creation and placement
void RegisterGarrisonsFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

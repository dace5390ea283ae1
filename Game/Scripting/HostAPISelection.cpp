// The host functions for selection, groups and positions.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_GET_LOCATION_OF_OBJECT",
    "HOST_GET_WORLD_POS",
    "HOST_GET_WORLD_POS_FROM_GRID",
    "HOST_GET_GRID_POS",
    "HOST_GET_FREE_LOCATION",
    "HOST_SELECTION_ADD",
    "HOST_SELECTION_REMOVE",
    "HOST_SELECTION_CLEAR",
    "HOST_GET_GROUP_FROM_SHORTCUT",
    "HOST_REMOVE_UNIT_FROM_GROUP",
    "HOST_REMOVE_UNIT_FROM_DEFINEDGROUPS",
    "HOST_GET_ARMY_GROUP_SK",
    "HOST_GET_OBJECT_SELECTABLE",
    "HOST_SET_OBJECT_SELECTABLE",
};

}  // namespace

// Not built yet: the host functions for selection, groups and positions
void RegisterSelectionFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

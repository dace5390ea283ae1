// The host functions for buildings, production, sides and unit flags.
#include "Game/Scripting/HostAPI.h"

namespace {

// The table is passed to Family as a template argument, so it must stay a constexpr array with
// static storage; a string literal could not be passed that way itself. The unnamed namespace lets
// other files use the same table name without a clash.
constexpr const char* kNames[] = {
    "HOST_GET_ARMY_COUNT",
    "HOST_GET_ARMY_HEAD_COUNT",
    "HOST_GET_BUILDING_COUNT",
    "HOST_IS_BUILDING_UNDER_CONSTRUCTION",
    "HOST_CAN_BUILDING_UPGRADE",
    "HOST_SET_BUILDING_UPGRADE",
    "HOST_VILLAGE_UPGRADE_LAIR",
    "HOST_CAN_SIDE_UPGRADE_BUILDING",
    "HOST_SET_SIDE_UPGRADE_BUILDING",
    "HOST_CAN_SIDE_UPGRADE_VILLAGE",
    "HOST_SET_SIDE_UPGRADE_VILLAGE",
    "HOST_IS_BUILDING_DESTRUCTIBLE_BY_OWNER",
    "HOST_SET_BUILDING_DESTRUCTIBLE_BY_OWNER",
    "HOST_IS_BUILDING_REPAIRABLE",
    "HOST_SET_BUILDING_REPAIRABLE",
    "HOST_GET_PRODUCTION_ARMY",
    "HOST_GET_ALL_PRODUCTION_ARMY",
    "HOST_CANCEL_PRODUCTION_ARMY",
    "HOST_GET_ALL_PRODUCTION_TECH",
    "HOST_GET_ALL_PRODUCTION_SPELL",
    "HOST_GET_SELECTION_COUNT",
    "HOST_GET_SELECTION_OBJECT",
    "HOST_IS_HUMAN",
    "HOST_IS_DEMON",
    "HOST_IS_GOD_OR_LORD",
    "HOST_IS_ENEMY_OF_SIDE",
    "HOST_IS_ALLY_OF_SIDE",
    "HOST_SET_TEAM",
    "HOST_GET_TEAM",
    "HOST_HAS_FLAG",
    "HOST_SET_FLAG",
    "HOST_CLEAR_FLAG",
    "HOST_ACTIVATE_DEMONSTONES",
    "HOST_DEMONSTONE_SET_ESSENCE",
    "HOST_SET_SIDES_SPECIALS_HOSTILE",
    "HOST_IS_SIDES_SPECIALS_HOSTILE",
};

}  // namespace

// Not built yet: the host functions for buildings, production, sides and unit flags
void RegisterBuildingsFunctions(HostRegistrar& r) {
  // The length comes from the array, so a new name needs no count changed: 36 entries give indices
  // 0 to 35. The empty braces pair none of these names with a function.
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

// The host functions for combat, demonstones and missiles.
#include "Game/Scripting/HostAPI.h"

namespace {

// Being constexpr gives the array a length known at compile time, which the index sequence in the
// registration below needs. Its entries are pointers to string literals, which live for the whole
// run.
constexpr const char* kNames[] = {
    "HOST_ARMY_GET_TARGET",
    "HOST_DO_COMBAT",
    "HOST_HAS_MISSILE_HIT_GROUND",
    "HOST_HAS_MISSILE_HIT_OBJECT",
    "HOST_HAS_MISSILE_HIT_ANYTHING",
    "HOST_DO_MISSILE_COMBAT",
    "HOST_DO_MISSILE_EFFECT",
    "HOST_SHOOT_TARGET",
    "HOST_SHOOT_TARGET_DEFAULT",
    "HOST_SHOOT_MISSILE_TOWARDS_TARGET",
    "HOST_SHOOT_MISSILE_TOWARDS_LOCATION",
    "HOST_SHOOT_MISSILE_GROUP_TOWARDS_LOCATION",
    "HOST_CREATE_MISSILE_TOWARDS_TARGET",
    "HOST_CREATE_MISSILE_TOWARDS_LOCATION",
    "HOST_CREATE_MISSILE_GROUP_TOWARDS_LOCATION",
    "HOST_GET_CURRENT_MISSILE_NAME",
    "HOST_GET_MISSILE_INSTANCE_ID",
    "HOST_KNOCK_DOWN_ACTIVE_OBJECT",
    "HOST_EXPLODE_ACTIVE_OBJECT",
    "HOST_INDUCE_MISSILES_BY_MISSILE",
    "HOST_DRAIN_DEMONSTONE",
    "HOST_IS_DEMONSTONE",
    "HOST_IS_DEMONSTONE_BEING_DRAINED",
    "HOST_MARK_DEMONSTONE",
};

}  // namespace

// Not built yet: the host functions for combat, demonstones and missiles
void RegisterCombatFunctions(HostRegistrar& r) {
  // Dividing the array's size by one pointer's size gives 24, hence indices 0 to 23. A name and
  // function pair would go in the empty braces.
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

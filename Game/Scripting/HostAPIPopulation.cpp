// The host functions for population, agents, garrisons and attached buildings.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_GET_POPULATION_MAX",
    "HOST_GET_POPULATION",
    "HOST_SET_POPULATION",
    "HOST_GET_ARMY_AT_GRID",
    "HOST_GET_SPIES",
    "HOST_GET_TRADERS",
    "HOST_GET_SUCCUBI",
    "HOST_COUNT_ENEMY_SUCCUBI",
    "HOST_REMOVE_ENEMY_SUCCUBI",
    "HOST_SET_SPIES",
    "HOST_SET_TRADERS",
    "HOST_SET_SUCCUBI",
    "HOST_GET_GARRISON_COUNT",
    "HOST_GET_GARRISON",
    "HOST_CLEAR_GARRISON",
    "HOST_POISON_ENTIRE_GARRISON",
    "HOST_GET_ATTACHED_BUILDING_COUNT",
    "HOST_GET_ATTACHED_BUILDING",
    "HOST_GET_ALL_ATTACHED_BUILDING",
};

}  // namespace

// Not built yet: the host functions for population, agents, garrisons and attached buildings
void RegisterPopulationFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

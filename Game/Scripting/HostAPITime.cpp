// The host functions for time, timers and particle systems.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_CAN_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_ACTIVE_OBJECT",
    "HOST_ADD_CREATED_PARTICLE_SYSTEM_FROM_ID_ON_ACTIVE_OBJECT",
    "HOST_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_BONES_OF_ACTIVE_OBJECT",
    "HOST_CREATE_PARTICLE_SYSTEM_FROM_ID",
    "HOST_CREATE_PARTICLE_SYSTEM_FROM_ID_ON_ACTIVE_OBJECT",
    "HOST_LOOKUP_PARTICLE_SYSTEM_ID_FROM_NAME",
    "HOST_REMOVE_PARTICLE_SYSTEM_FROM_ACTIVE_OBJECT",
    "HOST_REMOVE_ALL_PARTICLE_SYSTEMS_FROM_ACTIVE_OBJECT",
    "HOST_REMOVE_PARTICLE_SYSTEM_IN_AREA_BY_NAME",
    "HOST_REMOVE_PARTICLE_SYSTEM",
    "HOST_GET_GAME_TIME",
    "HOST_GET_GAME_SPEED",
    "HOST_SET_GAME_SPEED",
    "HOST_DISPLAY_TIMER",
    "HOST_HIDE_TIMER",
    "HOST_IS_TIMER_ON",
    "HOST_GET_TIMER",
    "HOST_GET_REAL_TIME",
};

}  // namespace

// Not built yet: the host functions for time, timers and particle systems
void RegisterTimeFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

// The host functions for effect instances.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_CREATE_EFFECT_INSTANCE",           "HOST_OBJECT_HAS_EFFECT",
    "HOST_GET_EFFECT_INSTANCE_BY_SOURCE_ID", "HOST_GET_EFFECT_INSTANCE_ON_ACTIVE_OBJECT",
    "HOST_SET_EFFECT_INSTANCE_END_TIME",     "HOST_DESTROY_EFFECT_INSTANCE",
};

}  // namespace

// Not built yet: the host functions for effect instances
void RegisterEffectInstancesFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

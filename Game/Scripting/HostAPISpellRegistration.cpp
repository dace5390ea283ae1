// The host functions for spell and effect registration.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_REGISTER_SPELL",
    "HOST_ADD_SPELL_TO_SIDE",
    "HOST_SIDE_CAN_CAST_SPELL",
    "HOST_ADD_SPELL_TO_OBJECT_TYPE",
    "HOST_REMOVE_SPELL_FROM_OBJECT_TYPE",
    "HOST_LOOKUP_SPELL_ID_FROM_NAME",
    "HOST_REGISTER_EFFECT",
    "HOST_LOOKUP_EFFECT_ID_FROM_NAME",
};

}  // namespace

// Not built yet: the host functions for spell and effect registration
void RegisterSpellRegistrationFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

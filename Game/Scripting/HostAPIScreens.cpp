// The host functions for screens, conversations, sound, tutorial and messages.
#include "Game/Scripting/HostAPI.h"

namespace {

constexpr const char* kNames[] = {
    "HOST_DISPLAY_SCREEN",
    "HOST_CLOSE_SCREEN",
    "HOST_SET_SCREEN_STRING",
    "HOST_SET_SCREEN_BUTTON_ENABLED",
    "HOST_DISPLAY_CONVERSATION",
    "HOST_DISPLAY_CNV_PANEL",
    "HOST_IS_CNV_PANEL_OPEN",
    "HOST_PLAY_SOUND",
    "HOST_TUTORIAL_MESSAGE",
    "HOST_TUTORIAL_SET_CONTENT",
    "HOST_GET_ENUM_OBJ_MSG_TYPE",
    "HOST_DISPLAY_MESSAGE",
    "HOST_DISPLAY_MESSAGE_TXT",
    "HOST_DISPLAY_DIP_IN_FAILED_MESSAGE",
    "HOST_DISPLAY_NEWOBJECTIVE",
    "HOST_DISPLAY_COMPLETEDOBJECTIVE",
    "HOST_DISPLAY_STRATMAP_NOTIFICATION",
};

}  // namespace

// Not built yet: the host functions for screens, conversations, sound, tutorial and messages
void RegisterScreensFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(), {});
}

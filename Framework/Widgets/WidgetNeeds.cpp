/*
 * Holds the hook table; HudTexture returns null while no hook is set.
 */
#include "Framework/Widgets/WidgetNeeds.h"

VorlHudHooks g_VorlHudHooks;

cVorlTexture* HudTexture(int16_t index) { return g_VorlHudHooks.texture ? g_VorlHudHooks.texture(index) : nullptr; }

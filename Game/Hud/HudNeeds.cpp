#include "Game/Hud/HudNeeds.h"

#include "Framework/Widgets/WidgetNeeds.h"

// The manager will own the table; the hook it fills is the one slot lookup there is.
cVorlTexture* cFloatingManager::GetTexture(int16_t index) { return HudTexture(index); }

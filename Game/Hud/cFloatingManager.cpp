// The HUD's floating items: what the input handlers and the widgets take from the manager.
#include "Framework/Widgets/WidgetNeeds.h"
#include "Game/VQRMain/VQRMainNeeds.h"

// Not built yet: the HUD's panels; none takes the mouse.
bool cFloatingManager::OnMouse(int16_t, int16_t, int32_t) { return false; }
// Not built yet: the HUD's panels' frame step.
void cFloatingManager::Update(uint32_t) {}
// The manager will own the table; the framework's HUD texture hook is the one slot lookup
// there is, and it gives nothing until the manager fills it.
cVorlTexture* cFloatingManager::GetTexture(int16_t index) { return HudTexture(index); }

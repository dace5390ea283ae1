// The HUD's floating items: what the input handlers and the widgets take from the manager.
#include "Game/Hud/cFloatingManager.h"
#include "Framework/Widgets/WidgetNeeds.h"

// Not built yet: the HUD's panels; none takes the mouse.
bool cFloatingManager::OnMouse(int16_t, int16_t, int32_t) { return false; }
// Not built yet: the HUD's panels' frame step.
void cFloatingManager::Update(uint32_t) {}
// The manager will own the table; the framework's HUD texture hook is the one slot lookup
// there is, and it gives nothing until the manager fills it.
cVorlTexture* cFloatingManager::GetTexture(int16_t index) { return HudTexture(index); }

cFloatingManager* cFloatingManager::GetInstance() {
  static cFloatingManager instance;
  return &instance;
}
// Not built yet: the HUD's floating items; there is nothing to draw.
void cFloatingManager::Draw() {}
// Not built yet: the HUD texture table; no image can be loaded into it.
int16_t cFloatingManager::LoadTexture(const char*) { return -1; }
// Not built yet: the HUD texture table; every slot is empty.
cVorlTexture* cFloatingManager::TableTexture(int16_t) { return nullptr; }

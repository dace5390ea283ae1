#include "Game/Hud/cFloatingManager.h"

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

#include "Game/Hud/cDamageDisplayManager.h"

// Not built yet: the damage numbers; there is nothing to destroy.
void cDamageDisplayManager::DestroyInstance() {}
// Not built yet: the HUD's damage numbers
void cDamageDisplayManager::AddDamageNumber(cMapObjectActiveInstance*, int16_t, float) {}

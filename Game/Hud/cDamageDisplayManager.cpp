#include "Game/Hud/cDamageDisplayManager.h"

// Not built yet: the damage numbers; there is nothing to destroy.
void cDamageDisplayManager::DestroyInstance() {}

#include "Game/Armies/cUnitCapManager.h"

// Not built yet: the unit caps; there is nothing to destroy.
void cUnitCapManager::DestroyInstance() {}

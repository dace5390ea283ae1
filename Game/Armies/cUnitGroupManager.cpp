#include "Game/Armies/cUnitGroupManager.h"

// Not built yet: the unit groups; there is nothing to destroy.
void cUnitGroupManager::DestroyInstance() {}

#include "Game/AI/cVisibleUnitsPool.h"

// Not built yet: the visible-units pool; there is nothing to destroy.
void cVisibleUnitsPool::DestroyInstance() {}

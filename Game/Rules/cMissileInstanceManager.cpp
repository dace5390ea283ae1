#include "Game/Rules/cMissileInstanceManager.h"

// Not built yet: the missiles in flight; there are none.
void cMissileInstanceManager::Update(int32_t) {}
// Not built yet: the missiles in flight.
void cMissileInstanceManager::DestroyInstance() {}

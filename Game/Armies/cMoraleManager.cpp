#include "Game/Armies/cMoraleManager.h"

// Not built yet: morale and commanders; there is nothing to set up.
void cMoraleManager::Initialize() {}
// Not built yet: morale and commanders.
void cMoraleManager::DestroyInstance() {}
// Not built yet: morale and commanders; no army is a commander.
void cMoraleManager::OnUnitDied(cArmyInstance*, int) {}

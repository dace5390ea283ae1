#include "Game/InGame/cDiplomaticActionManager.h"

// Not built yet: diplomacy; there are no actions to set up.
void cDiplomaticActionManager::Initialize() {}
// Not built yet: diplomacy.
void cDiplomaticActionManager::DestroyInstance() {}

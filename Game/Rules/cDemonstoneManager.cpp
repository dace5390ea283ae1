// The demonstones' manager's level set-up and unload. Its declaration still stands with the
// instance table's other calls; its saved-game block is written in its empty form by the saved
// game until the manager keeps state of its own.
#include "Game/Objects/ObjectsNeeds.h"

// Not built yet: the demonstone manager; there are no scripts or tables to set up.
void cDemonstoneManager::Initialize() {}
// Not built yet: the demonstone manager.
void cDemonstoneManager::DestroyInstance() {}
// Not built yet: the demonstone manager; there are no per-side tables.
void cDemonstoneManager::ResetSideTables() {}

#include "Game/Rules/cCombatTables.h"

// Not built yet: the combat tables; there is nothing to destroy.
void cCombatTables::DestroyInstance() {}

#include "Game/Input/SelectionLock.h"

// Not built yet: the scripts' lock on the selection; until a script can set it, the player may
// always change the selection
bool SelectionChangesAllowed() { return true; }

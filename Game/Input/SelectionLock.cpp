#include "Game/Input/SelectionLock.h"

// Until a script can set the lock, the player may always change the selection.
// Not built yet: the scripts' lock on the selection
bool SelectionChangesAllowed() { return true; }

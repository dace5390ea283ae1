// Emptying the player's selection. The selection lives in the instance lists and the map's
// selected building, which the lists clear; until the selection manager keeps move points of
// its own, which it will clear here as well, that is all there is.
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/cListManager.h"

void cSelectionManager::ClearSelection() { cListManager::GetInstance()->ClearSelection(); }

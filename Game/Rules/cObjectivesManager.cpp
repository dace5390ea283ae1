#include "Game/Rules/cObjectivesManager.h"

// Not built yet: the objectives; there are none to make.
void cObjectivesManager::Create() {}
// Not built yet: the objectives.
void cObjectivesManager::DestroyInstance() {}

#include "Game/AI/AIBuildingManager.h"

// Not built yet: the building planners' pass
void AIBuildingManager::ProcessLoop() {}

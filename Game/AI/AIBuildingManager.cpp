#include "Game/AI/AIBuildingManager.h"

// Not built yet: the building planners' pass
void AIBuildingManager::ProcessLoop() {}
// Not built yet: the AI queue
void AIBuildingManager::QueueStep() {}

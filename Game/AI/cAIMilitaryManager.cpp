#include "Game/AI/cAIMilitaryManager.h"

// Not built yet: the military manager's taskforce updates and plans
void cAIMilitaryManager::Update() {}
// Not built yet: the military manager's taskforce table; no taskforce exists
cAITaskforce* cAIMilitaryManager::GetTaskforce(int32_t) const { return nullptr; }

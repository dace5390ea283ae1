#include "Game/AI/AIBudgetManager.h"

// Not built yet: the budget manager's requests and grants
void AIBudgetManager::Think() {}

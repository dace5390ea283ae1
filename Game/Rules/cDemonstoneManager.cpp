// The demonstones' manager. Its saved-game block is written in its empty form by the saved game
// until the manager keeps state of its own.
#include "Game/Rules/cDemonstoneManager.h"

// Not built yet: the demonstone manager; there are no scripts or tables to set up.
void cDemonstoneManager::Initialize() {}
// Not built yet: the demonstone manager.
void cDemonstoneManager::DestroyInstance() {}
// Not built yet: the demonstone manager; there are no per-side tables.
void cDemonstoneManager::ResetSideTables() {}
// Not built yet: the stones' per-tick step.
void cDemonstoneManager::Update(int32_t) {}
// Not built yet: a side's gain of a destroyed stone's power.
void cDemonstoneManager::TakeStone(int16_t, int32_t, int16_t) {}

#include "Game/Rules/cDemonstoneManager.h"

// Not built yet: the stones' per-tick step
void cDemonstoneManager::Update(int32_t) {}
// Not built yet: a side's gain of a destroyed stone's power
void cDemonstoneManager::TakeStone(int16_t, int32_t, int16_t) {}

#include "Game/AI/cUnitAI.h"

// Not built yet: the armies' AI
void cUnitAI::WakeUp(cArmyInstance*) {}

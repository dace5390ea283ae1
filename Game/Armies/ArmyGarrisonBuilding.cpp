#include "Game/Armies/ArmyGarrisonBuilding.h"

// Not built yet: armies entering buildings; no army is ever garrisoned.
int16_t ArmyGarrisonBuilding(const cArmyInstance*) { return -1; }

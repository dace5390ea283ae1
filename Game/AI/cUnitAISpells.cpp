// The unit AI's choice of spells to cast at what it sees.
#include "Game/AI/cUnitAI.h"

// Not built yet: the unit AI's spell choice; it casts nothing
void cUnitAI::ConsiderSpells(cVisibleUnits*) {}

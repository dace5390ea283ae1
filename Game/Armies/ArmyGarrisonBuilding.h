// The building that holds a garrisoned army.
#pragma once

#include <cstdint>

class cArmyInstance;

// The id of the building that holds the army; negative for none.
int16_t ArmyGarrisonBuilding(const cArmyInstance* army);

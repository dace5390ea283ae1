// The damage numbers the HUD floats over a hit object (cDamageDisplayManager).
#pragma once

#include <cstdint>

class cMapObjectActiveInstance;

void AddDamageNumber(cMapObjectActiveInstance* object, int16_t amount, float duration);

#include "Game/Hud/DamageNumbers.h"

// Not built yet: the HUD's damage numbers
void AddDamageNumber(cMapObjectActiveInstance*, int16_t, float) {}

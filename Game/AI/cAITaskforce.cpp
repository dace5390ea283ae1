#include "Game/AI/cAITaskforce.h"

// Not built yet: the computer players' taskforces; every target is kept
void cAITaskforce::DropDistantTargets(const cArmyInstance*, VectorDynArray<int32_t>&) {}

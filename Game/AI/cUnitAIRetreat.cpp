// The movements the unit AI chooses by itself: a retreating unit's flight and a neutral
// creature's stroll.
#include "Game/AI/cUnitAI.h"

// Not built yet: the retreating unit's flight point; it stays
bool cUnitAI::Retreat(InstanceId, const VectorDynArray<int32_t>&) { return false; }
// Not built yet: the neutral creatures' stroll; they stand still
void cUnitAI::Wander() {}

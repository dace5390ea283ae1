#include "Game/AI/cUnitDuelMatrix.h"

// Not built yet: the computer players' duel table.
void cUnitDuelMatrix::Initialize() {}
// Not built yet: the computer players' duel table.
void cUnitDuelMatrix::DestroyInstance() {}

// The end of a game, as the input handlers ask for it.
#include "Game/Rules/cVictoryConditions.h"

// Not built yet: the victory conditions; no game ends.
bool cVictoryConditions::IsGameOver() { return false; }

// Not built yet: the victory conditions; nothing is ever decided and no side is out.
bool cVictoryConditions::IsDecided() { return false; }
// Not built yet: the victory conditions.
bool cVictoryConditions::IsSideOut(int) { return false; }
// Not built yet: the victory conditions.
void cVictoryConditions::Update(uint32_t) {}
// Not built yet: the victory conditions.
void cVictoryConditions::DestroyInstance() {}
// Not built yet: the victory conditions.
void cVictoryConditions::Reset() {}
// Not built yet: the victory conditions; the chosen type sets up no checks.
void cVictoryConditions::SetVictoryType(int) {}

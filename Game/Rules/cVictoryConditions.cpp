// The end of a game, as the input handlers ask for it.
#include "Game/VQRMain/VQRMainNeeds.h"

// Not built yet: the victory conditions; no game ends.
bool cVictoryConditions::IsGameOver() { return false; }

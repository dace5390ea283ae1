// The handler of a side's end-of-game statistics (500).
#include "Game/Multiplayer/NetMessageHandlers.h"

// Not built yet: the end-of-game screen's statistics.
void HandleNetMessage(int16_t, uint32_t, const cEndStatsMessage&) {}

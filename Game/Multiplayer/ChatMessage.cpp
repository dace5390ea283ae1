// The handler of the in-game chat line (364).
#include "Game/Multiplayer/NetMessageHandlers.h"

// Not built yet: the chat screen's lines.
void HandleNetMessage(int16_t, uint32_t, const cChatMessage&) {}

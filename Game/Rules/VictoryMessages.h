// The host's announcements of a game's result and of a longer king-of-the-hill time: sent to
// every player and delivered on this machine as well, so that each machine, the host included,
// carries out the result once through the same handler.
#pragma once

#include <cstdint>

namespace VictoryMessages {
// Keys are cut to fit the message's 32-byte fields, always terminated; null sends no text. Each
// does nothing on a client; SendVictory answers whether this machine announced.
bool SendVictory(int32_t side, const char* winKey, const char* loseKey);
void SendDefeat(int32_t side, const char* loseKey);
void SendTimeExtended(int32_t remaining);
}  // namespace VictoryMessages

// A player who leaves a running game: the computer takes his side over and the others are told.
#pragma once

#include <cstdint>

// The player is found by his player id, which his side keeps: the session's table has already
// closed the gap he left.
void LeaveRunningGame(uint32_t playerId, const char* name);

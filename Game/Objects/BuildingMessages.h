// The check the host makes of the agents waiting in a building (368), which a player may send
// about his own side only. It answers null when the sender may send it, else why not; the
// dispatcher drops a refused message with that reason. (A repair's sender is checked by its
// handler, which knows whether it runs on the host.)
#pragma once

#include <cstdint>

#include "Game/Multiplayer/NetMessages.h"

class cBuildingInstance;

// The side must be 0..7, the building must exist and the kind be 0..2; the message must come
// from the host or from that side's player.
const char* RefuseSiteAgents(uint32_t sender, const cSiteAgentsMessage& message);

// An upgrade of the building by its type's rule and target option (380). The host upgrades at
// once and tells everyone the new building's id, which it answers (-1 when none was made); a
// client asks the host, which grants it for the player's own buildings only, and answers -1: the
// host's word brings the new building.
int32_t SendUpgrade(cBuildingInstance& building, int16_t rule, int16_t option);

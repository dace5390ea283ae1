// The checks the host makes of building messages that a player may send about his own side
// only: a repair request (316) and the agents waiting in a building (368). Each answers null when
// the sender may send it, else why not; the dispatcher drops a refused message with that reason.
#pragma once

#include <cstdint>

#include "Game/Multiplayer/NetMessages.h"

// The building must exist; a request reaching the host must come from the host itself or from
// the player of the building's side.
const char* RefuseRepair(uint32_t sender, const cRepairMessage& message);
// The side must be 0..7, the building must exist and the kind be 0..2; the message must come
// from the host or from that side's player.
const char* RefuseSiteAgents(uint32_t sender, const cSiteAgentsMessage& message);

// The command panel's requests to the multiplayer host: a building pulled down (317), an
// upgrade (380) and a repair started or stopped (316). The host decides; a game without a
// session is its own host and carries them out at once.
#pragma once

#include <cstdint>

#include "Game/Multiplayer/NetMessages.h"

class cBuildingInstance;

namespace command {

// The messages as they leave this machine.
cDestroyBuildingMessage MakeDestroyBuildingRequest(const cBuildingInstance& building);
cRepairMessage MakeRepairRequest(const cBuildingInstance& building, uint8_t start);

void RequestDestroyBuilding(const cBuildingInstance& building);
void RequestUpgrade(cBuildingInstance& building, int32_t rule);
void RequestRepair(cBuildingInstance& building, uint8_t start);

}  // namespace command

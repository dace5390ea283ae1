// Message 312, a building the player asks the host to place: made from the placement record,
// and checked by the host against its own game before anything is built.
#pragma once

#include <cstdint>

#include "Game/Multiplayer/NetMessages.h"

class cBuildingPlacement;

// The wire record of the placement for the placing side (the type travels by its id).
cPlaceBuildingMessage MakePlaceBuildingMessage(const cBuildingPlacement& placement, int16_t side);

// Null when the sender may have that building placed there, else why not: the side must be
// the sender's, the type a building type of the kind named, the producing building alive and
// the sender side's, and the cell must pass the placement test.
const char* RefusePlaceBuilding(uint32_t sender, const cPlaceBuildingMessage& message);

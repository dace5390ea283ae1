// Message 312, a building the player asks the host to place, made from the placement record (the
// host checks it with RefusePlaceBuilding before anything is built).
#pragma once

#include <cstdint>

#include "Game/Multiplayer/NetMessages.h"

class cBuildingPlacement;

// The wire record of the placement for the placing side (the type travels by its id).
cPlaceBuildingMessage MakePlaceBuildingMessage(const cBuildingPlacement& placement, int16_t side);

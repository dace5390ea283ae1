// Message 316, a building's repair: a player asks the host to start or stop repairing one of his
// buildings; the host decides, runs the repair and tells every player each step and the stop.
#pragma once

#include <cstdint>

class cBuildingInstance;

// (building, life added, repairing, the host's game time of it, the life it left) to every other
// player, logged as "Sending Repair: B=%d, L=%d"; nothing goes out in a game without a session.
void SendRepairMessage(int32_t building, float amount, uint8_t repairing, int32_t time, float life = -1.0f);
// Null when the player may send this building's repair message to this machine, else why not:
// a client hears the host alone; the host hears itself and the player of the building's side.
const char* RefuseRepair(uint32_t sender, const cBuildingInstance& building, bool onHost, uint32_t selfId,
                         uint32_t hostId);

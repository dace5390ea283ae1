// What every game message's check asks of the names in a message and of its true sender. The
// host decides the game, so a client may ask for or announce only what belongs to its own side
// (the side's player id is the sender the session stamped); the host may for any side. Each
// check of a message answers null when the message may run, else why not: the dispatcher drops
// it then with one line naming the id, the sender and that reason (NetRefusals.h).
#pragma once

#include <cstdint>

#include "Game/Multiplayer/NetMessages.h"

class cMapObjectActiveInstance;
class cArmyInstance;
class cBuildingInstance;

namespace netcheck {

// One line of the game messages' log, on the acting machine's network log.
void NetLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The sender is the session's host; in a game without a session this machine is its own host.
bool FromHost(uint32_t sender);
// This machine is a client and the sender its host, whose words it takes in the order they were sent.
bool HostToClient(uint32_t sender);
// The host for any side; a client for the side its player plays.
bool SpeaksFor(uint32_t sender, int32_t side);
// The host for anything; a client only for its own side's object.
bool SpeaksForObject(uint32_t sender, const cMapObjectActiveInstance& object);
// 0..7 a player's side, 8 the neutral side.
inline bool IsSide(int32_t side) { return side >= 0 && side <= 8; }
inline bool IsPlayerSide(int32_t side) { return side >= 0 && side <= 7; }
// A cell of the running map.
bool OnMap(NetCell cell);
bool OnMap(int32_t x, int32_t y);
// -1 or an id the table can hold.
bool IsIdOrNone(int32_t id);
// The living object under the id, of the kind (-1 any); null for an id outside 0..99999, an
// empty slot, a dead object or another kind.
cMapObjectActiveInstance* Living(int32_t id, int32_t kind = -1);
cArmyInstance* LivingArmy(int32_t id);
cBuildingInstance* LivingBuilding(int32_t id);
// A game time a peer's clock may stand at now: a timed word (a swing, a cast, a building) dated
// ahead of this machine's clock waits for it, so one dated further ahead than any living peer's
// clock can be must be refused, or it would wait out the level.
bool WithinPeersClock(int32_t time);
// An army type or building type of the game data.
bool IsArmyType(int16_t typeId);
bool IsBuildingType(int16_t typeId, int32_t kind);

}  // namespace netcheck

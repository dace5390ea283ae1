// The diplomacy messages this machine sends; their handlers are in DiplomacyMessages.cpp.
#pragma once

#include <cstdint>

#include "Game/Multiplayer/NetMessages.h"

class cGameSide;

// The side's ambassador costs and trading percentages to the other players; false when the
// message could not be sent.
bool SendDiplomacyCosts(const cGameSide& side);

// A message to every player, this machine included; false when it could not be sent.
bool SendToEveryone(int16_t id, const uint8_t* payload, uint16_t size);
template <class R>
bool SendDiplomacyMessage(int16_t id, const R& record) {
  uint8_t payload[R::SIZE];
  EncodeNet(record, payload);
  return SendToEveryone(id, payload, static_cast<uint16_t>(R::SIZE));
}

// The spy search of a side at a site, run on every machine that message 361 reaches: every
// machine charges the side and starts the site's search cooldown, the host alone looks for
// foreign agents and tells everyone what it found (362).
void SearchAgents(int32_t side, int32_t siteId);

// The diplomacy messages this machine sends; their handlers are in DiplomacyMessages.cpp.
#pragma once

#include <cstdint>
#include <string>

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

// What a diplomacy notice tells of: the site and the object acted on, the acting and the target
// side, and a value.
struct DiplomacyNoticeEvent {
  int32_t source = -1, target = -1;
  int32_t side = 0, targetSide = 0;
  int32_t value = 0;
};
// The text a keyword of a notice's format stands for: "BUILDING" and "STRUCTURE" the names of the
// two objects (empty for one that is gone), "MYSIDE" and "TARGETSIDE" the sides counted from 1,
// "VALUE" the value; at most 31 characters. False for a word that is none of them (case counts).
bool DiplomacyNoticeKeyword(const DiplomacyNoticeEvent& event, const std::string& keyword, std::string* text);

// The spy search of a side at a site, run on every machine that message 361 reaches: every
// machine charges the side and starts the site's search cooldown, the host alone looks for
// foreign agents and tells everyone what it found (362).
void SearchAgents(int32_t side, int32_t siteId);

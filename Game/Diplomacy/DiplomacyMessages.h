// The diplomacy messages this machine sends, and the checks their handlers make of a sender and
// its sides; the handlers that change only sides and sites are in DiplomacyMessages.cpp, those a
// screen shows or asks about the application's.
#pragma once

#include <cstdint>
#include <string>

#include "Game/Multiplayer/NetMessages.h"

class cGameSide;

namespace diplomacy_net {
// The most agents of one side a site holds.
constexpr int32_t kMostAgents = 10;
// Logs the message as dropped, and why.
void Drop(int16_t id, uint32_t sender, const char* why);
// Whether the sender is the player who plays the side.
bool PlaysSide(uint32_t sender, int32_t side);
// The host speaks for every side, a player for his own.
bool SpeaksFor(uint32_t sender, int32_t side);
// The side in the game, null for one outside 0..7 or not there.
cGameSide* Side(int32_t side);
// A fixed text field up to its first zero.
std::string Field(const char* text, size_t size);
}  // namespace diplomacy_net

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

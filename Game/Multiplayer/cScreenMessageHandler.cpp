/*
 * Passes incoming screen messages and player departures, arguments unchanged, to one registered
 * object. The message's static type picks the HandleNetMessage overload, and Forward deduces the
 * same type to pick the matching virtual Handle. A new message type therefore needs both an
 * overload here and a virtual in the class.
 */
#include "Game/Multiplayer/cScreenMessageHandler.h"

#include "Game/Multiplayer/NetMessageHandlers.h"

namespace {
// Not owned: nothing here deletes it, so a handler must stay alive until Register replaces it or
// clears it with null.
cScreenMessageHandler* s_handler = nullptr;

template <class R>
void Forward(int16_t id, uint32_t sender, const R& message) {
  if (s_handler) s_handler->Handle(id, sender, message);
}
}  // namespace

// Replaces the previous handler without notifying it; after null, Forward and HandlePlayerLeft do
// nothing.
void cScreenMessageHandler::Register(cScreenMessageHandler* handler) { s_handler = handler; }
cScreenMessageHandler* cScreenMessageHandler::Registered() { return s_handler; }

void HandleNetMessage(int16_t id, uint32_t sender, const cVersionMismatchMessage& message) {
  Forward(id, sender, message);
}
void HandleNetMessage(int16_t id, uint32_t sender, const cLobbyChatMessage& message) { Forward(id, sender, message); }
void HandleNetMessage(int16_t id, uint32_t sender, const cJoinRequestMessage& message) { Forward(id, sender, message); }
void HandleNetMessage(int16_t id, uint32_t sender, const cLobbyStateMessage& message) { Forward(id, sender, message); }
void HandleNetMessage(int16_t id, uint32_t sender, const cSideChangeMessage& message) { Forward(id, sender, message); }
void HandleNetMessage(int16_t id, uint32_t sender, const cPlayerJoinedMessage& message) {
  Forward(id, sender, message);
}
// One overload serves whichever ids arrive with this type, so the handler has to tell them apart
// by id.
void HandleNetMessage(int16_t id, uint32_t sender, const cEmptyMessage& message) { Forward(id, sender, message); }
void HandleNetMessage(int16_t id, uint32_t sender, const cGameDataListsMessage& message) {
  Forward(id, sender, message);
}
void HandleNetMessage(int16_t id, uint32_t sender, const cSearchAgentsMessage& message) {
  Forward(id, sender, message);
}
void HandleNetMessage(int16_t id, uint32_t sender, const cSearchResultMessage& message) {
  Forward(id, sender, message);
}
void HandleNetMessage(int16_t id, uint32_t sender, const cAllianceRequestMessage& message) {
  Forward(id, sender, message);
}
void HandleNetMessage(int16_t id, uint32_t sender, const cAllianceBrokenMessage& message) {
  Forward(id, sender, message);
}
void HandleNetMessage(int16_t id, uint32_t sender, const cDiplomacyNoticeMessage& message) {
  Forward(id, sender, message);
}
void HandleNetMessage(int16_t id, uint32_t sender, const cEndStatsMessage& message) { Forward(id, sender, message); }

// Carries no message struct, so it cannot go through Forward and repeats the null test itself.
void HandlePlayerLeft(int16_t index, const char* name, uint32_t id) {
  if (s_handler) s_handler->PlayerLeft(index, name, id);
}

// The handlers of the diplomacy messages. A side's gold and trade settings (360) go into its
// record; the spy searches, diplomatic actions, notices, alliances and traders wait for the
// diplomacy screens and actions. (The agents at a site are handled in Game/Objects/.)
#include "Game/InGame/DiplomacyMessages.h"

#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Scenario/cGameSide.h"

bool SendDiplomacyCosts(const cGameSide& side) {
  uint8_t message[cGameSide::kDiplomaticSettingsSize];
  side.WriteDiplomaticSettings(message);
  return cMultiplayerManager::GetInstance()->Send(0, cGameSide::kDiplomaticSettingsId, message,
                                                  cGameSide::kDiplomaticSettingsSize, nullptr, 1, 0, 0) == 0;
}

void HandleNetMessage(int16_t id, uint32_t sender, const cDiplomaticSettingsMessage& message) {
  uint8_t bytes[cDiplomaticSettingsMessage::SIZE];
  EncodeNet(message, bytes);
  const cNetPlayer* host = cDirectPlayPeer::GetInstance()->GetHostPlayer();
  if (!cGameSide::OnDiplomaticSettings(sender, host && host->m_Id == sender, bytes, sizeof(bytes)))
    cNetContext::GetCurrent()->Machine().Log("message %d from player %u dropped: side %d is not the sender's to set",
                                             id, static_cast<unsigned>(sender), message.side);
}

// Not built yet: the spy search.
void HandleNetMessage(int16_t, uint32_t, const cSearchAgentsMessage&) {}
// Not built yet: the spy search's result.
void HandleNetMessage(int16_t, uint32_t, const cSearchResultMessage&) {}
// Not built yet: the diplomatic actions' outcomes.
void HandleNetMessage(int16_t, uint32_t, const cDiplomaticOutcomeMessage&) {}
// Not built yet: the diplomacy notice box.
void HandleNetMessage(int16_t, uint32_t, const cDiplomacyNoticeMessage&) {}
// Not built yet: the alliance question and its answer.
void HandleNetMessage(int16_t, uint32_t, const cAllianceRequestMessage&) {}
// Not built yet: the breaking of alliances over the network.
void HandleNetMessage(int16_t, uint32_t, const cAllianceBrokenMessage&) {}
// Not built yet: traders entering buildings over the network.
void HandleNetMessage(int16_t, uint32_t, const cAddTraderMessage&) {}

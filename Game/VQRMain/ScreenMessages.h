// The application's handler of the messages that its screens take: the lobby's in the front end
// (SideSelectionLobby.cpp), the diplomacy screens' and the end statistics in the in-game screens
// (InGame/DiplomacyMessages.cpp, InGame/EndStatsMessage.cpp). The game's static objects register
// it with the dispatcher when the program starts.
#pragma once

#include "Game/Multiplayer/cScreenMessageHandler.h"

class cApplicationScreenMessages final : public cScreenMessageHandler {
public:
  void Handle(int16_t id, uint32_t sender, const cVersionMismatchMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cLobbyChatMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cJoinRequestMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cLobbyStateMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cSideChangeMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cPlayerJoinedMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cEmptyMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cGameDataListsMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cSearchAgentsMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cSearchResultMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cAllianceRequestMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cAllianceBrokenMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cDiplomacyNoticeMessage& message) override;
  void Handle(int16_t id, uint32_t sender, const cEndStatsMessage& message) override;
  void PlayerLeft(int16_t index, const char* name, uint32_t id) override;
};

cApplicationScreenMessages* ApplicationScreenMessages();

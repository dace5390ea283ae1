// The messages whose handlers are the application's screens: the lobby's (the side-selection
// screen), the diplomacy notices and questions of the in-game screens, the end statistics of the
// multiplayer result screen, and a player leaving the session. The dispatcher checks them against
// its table as it checks every message, then hands each to the one handler the application
// registers when it starts; without one they are dropped after their checks.
#pragma once

#include <cstdint>

#include "Game/Multiplayer/NetMessages.h"

class cScreenMessageHandler {
public:
  virtual void Handle(int16_t id, uint32_t sender, const cVersionMismatchMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cLobbyChatMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cJoinRequestMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cLobbyStateMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cSideChangeMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cPlayerJoinedMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cEmptyMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cGameDataListsMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cSearchAgentsMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cSearchResultMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cAllianceRequestMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cAllianceBrokenMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cDiplomacyNoticeMessage& message) = 0;
  virtual void Handle(int16_t id, uint32_t sender, const cEndStatsMessage& message) = 0;
  // A player has left the session: its former index in the player table, its name and its id.
  virtual void PlayerLeft(int16_t index, const char* name, uint32_t id) = 0;

  static void Register(cScreenMessageHandler* handler);
  static cScreenMessageHandler* Registered();

protected:
  ~cScreenMessageHandler() = default;
};

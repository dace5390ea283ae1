// What the session manager takes from parts of multiplayer and of the game that are not built
// yet, under their own names. The bodies in MultiplayerNeeds.cpp are minimal; each owner
// replaces its part:
//   the game's message dispatcher (DispatchNetMessage), which will check every game message
//   against its catalogue and run its handler;
//   the player-left handling of the running game and the lobby (HandlePlayerLeft);
//   the launch by a lobby program (cMultiplayerManager::InitLobbiedApplication, IsLobbyLaunched,
//   GetLobbyConnectSettings): no lobby program exists on this system.
#pragma once

#include <cstdint>

// The current dispatcher of the game's messages: (true sender, whole message, its size).
void DispatchNetMessage(uint32_t sender, const uint8_t* message, uint16_t size);

// A player has left the session: its former index in the player table and its name.
void HandlePlayerLeft(int16_t index, const char* name);

// What a lobby program gives a program it launches.
struct LobbyConnectSettings {
  bool host = false;
  char16_t playerName[128] = {};
  char16_t hostName[128] = {};  // the "hostname" component of the host's address
  int32_t connectionCode = 0;
};

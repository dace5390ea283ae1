#include "Game/Multiplayer/MultiplayerNeeds.h"

#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/VQRMain/NeedsTrace.h"

// The dispatcher will run the handler of each game message. Until it exists no game message
// has a handler, and the message goes nowhere.
void DispatchNetMessage(uint32_t sender, const uint8_t* message, uint16_t size) {
  needs_call("DispatchNetMessage %u %d %u", static_cast<unsigned>(sender),
             size >= 2 ? static_cast<int16_t>(message[0] | (message[1] << 8)) : -1, static_cast<unsigned>(size));
}

// The lobby will free the player's row and the running game hand the player's side to the
// computer.
void HandlePlayerLeft(int16_t index, const char* name) {
  needs_call("HandlePlayerLeft %d %s", index, name != nullptr ? name : "");
}

// No lobby object can be registered: no lobby program exists here.
int cMultiplayerManager::InitLobbiedApplication() {
  needs_call("cMultiplayerManager::InitLobbiedApplication");
  return -1;
}
// Without a lobby object no lobby can have launched the program.
bool cMultiplayerManager::IsLobbyLaunched() { return false; }
// Nor are there lobby settings to give: empty ones and -1.
int cMultiplayerManager::GetLobbyConnectSettings(LobbyConnectSettings* out) {
  *out = LobbyConnectSettings();
  return -1;
}

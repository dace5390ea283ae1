// The chat line (364): every machine shows it, the sender's too.
#include <cstring>

#include "Game/Multiplayer/ChatLines.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cMultiplayerManager.h"

void HandleNetMessage(int16_t, uint32_t, const cChatMessage& message) {
  // The text came from another machine: it is shown only up to its own end within the record.
  char text[sizeof(message.text) + 1];
  std::memcpy(text, message.text, sizeof(message.text));
  text[sizeof(message.text)] = '\0';
  const int32_t colour = message.colour >= -1 && message.colour <= 7 ? message.colour : -1;
  cChatLineListener::Post(text, colour);
}

const char* RefuseChat(uint32_t sender, const cChatMessage& message) {
  // The line names its speaker in its text: it must be the player the session says sent it, or
  // one machine could speak in another's name.
  const char* name = cMultiplayerManager::GetInstance()->GetPlayerNameById(sender);
  const size_t length = name ? std::strlen(name) : 0;
  if (length == 0) return "the sender is not in the player table";
  if (length + 2 > sizeof(message.text) || message.text[0] != '[' ||
      std::strncmp(message.text + 1, name, length) != 0 || message.text[length + 1] != ']')
    return "the line speaks in another player's name";
  return nullptr;
}

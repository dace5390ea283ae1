// The chat line (364): every machine shows it, the sender's too.
#include <cstring>

#include "Game/Multiplayer/ChatLines.h"
#include "Game/Multiplayer/NetMessageHandlers.h"

void HandleNetMessage(int16_t, uint32_t, const cChatMessage& message) {
  // The text came from another machine: it is shown only up to its own end within the record.
  char text[sizeof(message.text) + 1];
  std::memcpy(text, message.text, sizeof(message.text));
  text[sizeof(message.text)] = '\0';
  const int32_t colour = message.colour >= -1 && message.colour <= 7 ? message.colour : -1;
  cChatLineListener::Post(text, colour);
}

/*
 * Keeps one listener pointer for the whole program; a later Register replaces the earlier
 * listener, whose own Unregister then changes nothing.
 */
#include "Game/Multiplayer/ChatLines.h"

namespace {
cChatLineListener* s_listener = nullptr;
}  // namespace

void cChatLineListener::Register(cChatLineListener* listener) { s_listener = listener; }

void cChatLineListener::Unregister(const cChatLineListener* listener) {
  if (s_listener == listener) s_listener = nullptr;
}

void cChatLineListener::Post(const char* text, int32_t colour) {
  if (s_listener) s_listener->ChatLineReceived(text, colour);
}

// One game message to every player of a multiplayer game, guaranteed, through the dispatcher.
#pragma once

#include <cstdint>

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Scenario/GameMode.h"

// To the target (cMultiplayerManager::TARGET_ALL, TARGET_HOST or a player); false, and nothing
// sent, outside a multiplayer game or without a session. With `loopback` this machine receives
// its own copy as the others do.
template <class Message>
bool SendToMachine(uint32_t target, int16_t id, const Message& message, bool loopback = false) {
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  if (!cGameMode::Get().IsMultiplayer() || !session) return false;
  uint8_t bytes[Message::SIZE];
  EncodeNet(message, bytes);
  session->Send(target, id, bytes, sizeof(bytes), &DispatchNetMessage, true, false, loopback);
  return true;
}

template <class Message>
bool SendToAll(int16_t id, const Message& message, bool loopback = false) {
  return SendToMachine(cMultiplayerManager::TARGET_ALL, id, message, loopback);
}

// A word to every machine and to this one, which hears it through the same handler; the only
// machine of a game without a session hears its own as every receiver would. The host's decisions
// take this way through cHostOutbox.
template <class Message>
void Announce(int16_t id, const Message& message) {
  if (!SendToAll(id, message, true)) HandleNetMessage(id, 0, message);
}

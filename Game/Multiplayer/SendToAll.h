// One game message to every player of a multiplayer game, guaranteed, through the dispatcher.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Scenario/GameMode.h"

// The most bytes a record takes on the wire: its size, or for a record whose length varies with
// a count (a path), its largest.
template <class Message, class = void>
struct NetRecordLimit {
  static constexpr uint16_t value = Message::SIZE;
};
template <class Message>
struct NetRecordLimit<Message, std::void_t<decltype(Message::MAX_SIZE)>> {
  static constexpr uint16_t value = Message::MAX_SIZE;
};

// To the target (cMultiplayerManager::TARGET_ALL, TARGET_HOST or a player); false, and nothing
// sent, outside a multiplayer game, without a session or for a record that does not write. With
// `loopback` this machine receives its own copy as the others do.
template <class Message>
bool SendToMachine(uint32_t target, int16_t id, const Message& message, bool loopback = false) {
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  if (!cGameMode::Get().IsMultiplayer() || !session) return false;
  uint8_t bytes[NetRecordLimit<Message>::value];
  const uint16_t size = EncodeNet(message, bytes);
  if (size == 0) return false;
  session->Send(target, id, bytes, size, &DispatchNetMessage, true, false, loopback);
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

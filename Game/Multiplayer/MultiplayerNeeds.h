// What the peer wrapper takes from parts of multiplayer that are not built yet, under their
// own names. The bodies in MultiplayerNeeds.cpp are minimal; each owner replaces its part:
//   the message sender (cMessageSender): its bundling of small messages is not built, so
//   every message goes to the network at once, as the bundler does for large or urgent ones
//   and for everything before a game starts.
#pragma once

#include <cstdint>

#include "Platform/dplay8/DPlay8.h"

class cMessageSender {
public:
  // Binds to a peer object (null: none); sends go through its SendTo.
  void Bind(IDirectPlay8Peer* peer);
  void NoteTime(uint32_t now) { m_now = now; }
  // Sends at once; false when the peer object refused (or there is none).
  bool Add(DPNID target, uint16_t size, const uint8_t* message, DWORD flags);
  void Tick() {}

private:
  IDirectPlay8Peer* m_peer = nullptr;
  uint32_t m_now = 0;
};

// A game message as it travels: its 16-bit id, then its record's fields.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Platform/win32/LittleEndian.h"

template <class R>
std::vector<uint8_t> Framed(int16_t id, const R& record) {
  std::vector<uint8_t> bytes(2 + cMultiplayerManager::MAX_LONG_PAYLOAD);
  put_le16(bytes.data(), static_cast<uint16_t>(id));
  bytes.resize(2 + EncodeNet(record, bytes.data() + 2));
  return bytes;
}

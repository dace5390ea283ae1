#include "Engine/ilib/Crc8.h"

uint8_t crc8(const void* data, uint32_t length) {
  // Long division of the data followed by one zero byte; shifting each data bit into the
  // register as it is divided gives the same remainder as the usual CRC register.
  const auto* p = static_cast<const uint8_t*>(data);
  uint8_t crc = 0;
  for (uint32_t i = 0; i < length; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80) ? static_cast<uint8_t>((crc << 1) ^ 0x4B) : crc << 1;
  }
  return crc;
}

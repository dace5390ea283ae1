// Field-by-field little-endian reads and writes of the map's records over a stream. Each
// gives false when the stream took or gave fewer bytes than the field has.
#pragma once

#include <cstdint>

#include "Framework/Base/cFile.h"

namespace mapstream {

inline bool WriteU8(cFile& s, uint8_t v) { return s.Write(&v, 1) == 1; }
inline bool WriteI16(cFile& s, int16_t v) {
  const uint16_t u = static_cast<uint16_t>(v);
  const uint8_t b[2] = {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>(u >> 8)};
  return s.Write(b, 2) == 2;
}
inline bool ReadU8(cFile& s, uint8_t* v) { return s.Read(v, 1) == 1; }
inline bool ReadI16(cFile& s, int16_t* v) {
  uint8_t b[2];
  if (s.Read(b, 2) != 2) return false;
  *v = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
  return true;
}

}  // namespace mapstream

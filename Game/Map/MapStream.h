// Field-by-field little-endian reads and writes of the map's records over a stream. Each
// gives false when the stream took or gave fewer bytes than the field has.
#pragma once

#include <cstdint>

#include "Framework/Base/cFile.h"
#include "Platform/win32/LittleEndian.h"

namespace mapstream {

inline bool WriteU8(cFile& s, uint8_t v) { return s.Write(&v, 1) == 1; }
inline bool WriteI16(cFile& s, int16_t v) {
  uint8_t b[2];
  put_le16(b, static_cast<uint16_t>(v));
  return s.Write(b, 2) == 2;
}
inline bool ReadU8(cFile& s, uint8_t* v) { return s.Read(v, 1) == 1; }
inline bool ReadI16(cFile& s, int16_t* v) {
  uint8_t b[2];
  if (s.Read(b, 2) != 2) return false;
  *v = le_i16(b);
  return true;
}

}  // namespace mapstream

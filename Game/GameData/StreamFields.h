// Stored fields of the game data records, read and written one by one through a stream,
// little-endian, at their stated widths. A reader remembers the first short read, so a loader
// reads its whole record into a copy and takes it only when every field was there.
#pragma once

#include <cstdint>
#include <cstring>

#include "Framework/Base/cFile.h"
#include "Platform/win32/LittleEndian.h"

// The version of scenarios and saved games written now; older ones stay readable.
const int32_t kGameDataSaveVersion = 91;

class cFieldReader {
public:
  explicit cFieldReader(cFile& stream) : m_stream(stream) {}

  bool Bytes(void* dst, int32_t n) {
    if (!m_ok || n < 0) return m_ok = false;
    if (n > 0 && m_stream.Read(dst, n) != n) m_ok = false;
    return m_ok;
  }
  int16_t I16() {
    unsigned char b[2] = {};
    Bytes(b, 2);
    return m_ok ? le_i16(b) : 0;
  }
  uint16_t U16() { return static_cast<uint16_t>(I16()); }
  int32_t I32() {
    unsigned char b[4] = {};
    Bytes(b, 4);
    return m_ok ? le_i32(b) : 0;
  }
  uint32_t U32() { return static_cast<uint32_t>(I32()); }
  float F32() {
    uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  bool Ok() const { return m_ok; }

private:
  cFile& m_stream;
  bool m_ok = true;
};

class cFieldWriter {
public:
  explicit cFieldWriter(cFile& stream) : m_stream(stream) {}

  bool Bytes(const void* src, int32_t n) {
    if (!m_ok || n < 0) return m_ok = false;
    if (n > 0 && m_stream.Write(src, n) != n) m_ok = false;
    return m_ok;
  }
  void I16(int16_t v) {
    unsigned char b[2];
    put_le16(b, static_cast<uint16_t>(v));
    Bytes(b, 2);
  }
  void U16(uint16_t v) { I16(static_cast<int16_t>(v)); }
  void I32(int32_t v) {
    unsigned char b[4];
    put_le32(b, static_cast<uint32_t>(v));
    Bytes(b, 4);
  }
  void U32(uint32_t v) { I32(static_cast<int32_t>(v)); }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  bool Ok() const { return m_ok; }

private:
  cFile& m_stream;
  bool m_ok = true;
};

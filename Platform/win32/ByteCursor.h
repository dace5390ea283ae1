// Bounded reading and writing of little-endian fields in memory: a record in a buffer, a packet,
// a block cut out of a file. A cursor never reads or writes past its end; the first field that
// does not fit fails the cursor, and from then on every read gives 0 and every write is dropped,
// so a reader can take a whole record field by field and test Ok() once at the end. Every layer
// shares these two, as it shares the field helpers of LittleEndian.h they build on.
#pragma once

#include "Platform/win32/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteReader {
public:
  ByteReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

  bool Ok() const { return m_ok; }
  // Every byte read, and nothing failed.
  bool AtEnd() const { return m_ok && m_at == m_size; }
  size_t Left() const { return m_ok ? m_size - m_at : 0; }
  size_t Offset() const { return m_at; }
  // Marks a value the record cannot take.
  bool Fail() { return m_ok = false; }

  uint8_t U8() { return Fits(1) ? m_data[m_at++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(Field(2)); }
  int16_t I16() { return static_cast<int16_t>(Field(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Field(4)); }
  int32_t I32() { return static_cast<int32_t>(Field(4)); }
  uint64_t U64() { return Field(8); }
  float F32() {
    const uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  // Where n bytes start, passed over; null when fewer are left.
  const uint8_t* Span(size_t n) {
    if (!Fits(n)) return nullptr;
    const uint8_t* at = m_data + m_at;
    m_at += n;
    return at;
  }
  bool Skip(size_t n) {
    Span(n);
    return m_ok;
  }
  // n bytes into out; out is left as it was when they are not there.
  bool Bytes(void* out, size_t n) {
    const uint8_t* at = Span(n);
    if (at && n > 0) std::memcpy(out, at, n);
    return m_ok;
  }
  // A text field of n bytes, always terminated inside the field; empty when it is not there.
  bool Text(char* out, size_t n) {
    if (n == 0) return m_ok;
    if (!Bytes(out, n)) {
      out[0] = 0;
      return false;
    }
    out[n - 1] = 0;
    return true;
  }

private:
  bool Fits(size_t n) {
    if (m_ok && n > m_size - m_at) m_ok = false;
    return m_ok;
  }
  uint64_t Field(int bytes) {
    if (!Fits(static_cast<size_t>(bytes))) return 0;
    const uint64_t v = bytes == 8 ? le64(m_data + m_at) : le_n(m_data + m_at, bytes);
    m_at += static_cast<size_t>(bytes);
    return v;
  }

  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  bool m_ok = true;
};

class ByteWriter {
public:
  ByteWriter(void* out, size_t capacity) : m_out(static_cast<uint8_t*>(out)), m_capacity(out ? capacity : 0) {}

  bool Ok() const { return m_ok; }
  // The bytes written so far.
  size_t Size() const { return m_at; }

  void U8(uint8_t v) { Field(v, 1); }
  void U16(uint16_t v) { Field(v, 2); }
  void I16(int16_t v) { Field(static_cast<uint16_t>(v), 2); }
  void U32(uint32_t v) { Field(v, 4); }
  void I32(int32_t v) { Field(static_cast<uint32_t>(v), 4); }
  void U64(uint64_t v) { Field(v, 8); }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void Bytes(const void* data, size_t n) {
    if (Fits(n) && n) std::memcpy(m_out + m_at, data, n);
    if (m_ok) m_at += n;
  }
  void Zeros(size_t n) {
    if (Fits(n) && n) std::memset(m_out + m_at, 0, n);
    if (m_ok) m_at += n;
  }
  // A text field of n bytes: the text cut to leave room for the terminator, the rest zero,
  // never whatever memory followed the text.
  void Text(const char* text, size_t n) {
    if (n == 0 || !Fits(n)) return;
    const size_t length = text ? strnlen(text, n - 1) : 0;
    std::memcpy(m_out + m_at, text ? text : "", length);
    std::memset(m_out + m_at + length, 0, n - length);
    m_at += n;
  }

private:
  bool Fits(size_t n) {
    if (m_ok && n > m_capacity - m_at) m_ok = false;
    return m_ok;
  }
  void Field(uint64_t v, int bytes) {
    if (!Fits(static_cast<size_t>(bytes))) return;
    put_le(m_out + m_at, v, bytes);
    m_at += static_cast<size_t>(bytes);
  }

  uint8_t* m_out;
  size_t m_capacity;
  size_t m_at = 0;
  bool m_ok = true;
};

// Little-endian fields of stored records and messages, read and written byte by byte so that
// neither the host's byte order nor alignment matters. Every layer shares this one set: the
// platform's file readers, the engine's files and archives, the framework, the game and the tools.
// Writers return the position just past what they wrote.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

inline uint16_t le16(const void* at) {
  const auto* p = static_cast<const unsigned char*>(at);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t le32(const void* at) {
  const auto* p = static_cast<const unsigned char*>(at);
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t le64(const void* at) {
  const auto* p = static_cast<const unsigned char*>(at);
  return static_cast<uint64_t>(le32(p)) | (static_cast<uint64_t>(le32(p + 4)) << 32);
}

inline int16_t le_i16(const void* at) { return static_cast<int16_t>(le16(at)); }
inline int32_t le_i32(const void* at) { return static_cast<int32_t>(le32(at)); }

// A field of 1 to 4 bytes.
inline uint32_t le_n(const void* at, int bytes) {
  const auto* p = static_cast<const unsigned char*>(at);
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// A field of 1 to 8 bytes.
inline unsigned char* put_le(void* at, uint64_t v, int bytes) {
  auto* p = static_cast<unsigned char*>(at);
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
  return p + bytes;
}
inline unsigned char* put_le16(void* at, uint32_t v) { return put_le(at, v, 2); }
inline unsigned char* put_le32(void* at, uint32_t v) { return put_le(at, v, 4); }
inline unsigned char* put_le64(void* at, uint64_t v) { return put_le(at, v, 8); }

// Appenders onto any growing byte buffer (a std::vector<uint8_t>, a std::string).
template <class Buffer>
void append_le(Buffer& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<typename Buffer::value_type>(v >> (8 * i)));
}
template <class Buffer>
void append_le16(Buffer& out, uint32_t v) {
  append_le(out, v, 2);
}
template <class Buffer>
void append_le32(Buffer& out, uint32_t v) {
  append_le(out, v, 4);
}

// A float travels as the bits of its 32-bit form, never converted.
inline float le_f32(const void* at) {
  const uint32_t bits = le32(at);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
inline unsigned char* put_le_f32(void* at, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return put_le32(at, bits);
}
template <class Buffer>
void append_le_f32(Buffer& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  append_le32(out, bits);
}

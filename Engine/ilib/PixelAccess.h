// Loads and stores of native pixels at any byte address. Locked surfaces give
// no alignment promise, so every access goes through memcpy.
#pragma once

#include <cstdint>
#include <cstring>

#include "Platform/win32/LittleEndian.h"

template <int N>
struct PixelAccess;

template <>
struct PixelAccess<1> {
  static uint32_t load(const uint8_t* p) { return *p; }
  static void store(uint8_t* p, uint32_t v) { *p = static_cast<uint8_t>(v); }
};

template <>
struct PixelAccess<2> {
  static uint32_t load(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  static void store(uint8_t* p, uint32_t v) {
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
  }
};

// Three bytes: the low two as one 16-bit store, then the third.
template <>
struct PixelAccess<3> {
  static uint32_t load(const uint8_t* p) { return le_n(p, 3); }
  static void store(uint8_t* p, uint32_t v) {
    PixelAccess<2>::store(p, v);
    p[2] = static_cast<uint8_t>(v >> 16);
  }
};

template <>
struct PixelAccess<4> {
  static uint32_t load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  static void store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
};

inline uint16_t read_u16le(const uint8_t* p) { return le16(p); }

// A surface in memory with a guard band for the pixel and blit tests: a border of untouched
// bytes all round and a pitch wider than the row, so that writes outside the drawn area show.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct GuardedSurface {
  static constexpr uint8_t kFill = 0xCD;  // every byte before anything is drawn

  int w, h, bpp, pitch, border;
  std::vector<uint8_t> mem;

  // `slack`: bytes each row's pitch has beyond the row and its border.
  GuardedSurface(int w_, int h_, int bpp_, int border_, int slack)
      : w(w_),
        h(h_),
        bpp(bpp_),
        pitch((w_ + 2 * border_) * bpp_ + slack),
        border(border_),
        mem(static_cast<size_t>(pitch) * (h_ + 2 * border_), kFill) {}
  uint8_t* base() { return mem.data() + border * pitch + border * bpp; }
  uint8_t* at(int x, int y) { return base() + y * pitch + x * bpp; }
  uint32_t get(int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, at(x, y), bpp);
    return v;
  }
  void put(int x, int y, uint32_t v) { std::memcpy(at(x, y), &v, bpp); }
};

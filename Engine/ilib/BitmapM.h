// Engine bitmap of one bit per pixel, rows back to back.
// The bitmap is its heap block: width and height (signed 16-bit) at offsets 0
// and 2, the pixels from offset 4, row by row without padding. Whoever creates
// it frees it with Mem::del.
#pragma once

#include <cstdint>

struct BitmapM {
  int16_t w;
  int16_t h;
  // the pixels follow in the same block

  static int64_t size_for(int16_t w, int16_t h);
  // A new block from Mem, header written, pixels not cleared; null for a negative size.
  static BitmapM* create(int16_t w, int16_t h);

  void init(int16_t width, int16_t height) {
    w = width;
    h = height;
  }
  int64_t size() const { return size_for(w, h); }
};

// Engine bitmap of two bytes per pixel.
// The bitmap is its heap block: width and height (signed 16-bit) at offsets 0
// and 2, the pixels from offset 4, row by row without padding. Whoever creates
// it frees it with Mem::del.
#pragma once

#include <cstdint>

struct BitmapW {
  int16_t w;
  int16_t h;
  // the pixels follow in the same block

  static int64_t size_for(int16_t w, int16_t h);
  // A new block from Mem, header written, pixels not cleared; null for a negative size.
  static BitmapW* create(int16_t w, int16_t h);

  void init(int16_t width, int16_t height) {
    w = width;
    h = height;
  }
  int64_t size() const { return size_for(w, h); }
  int16_t width() const { return w; }
  int32_t pitch() const { return 2 * w; }
  // Not checked against the size.
  uint8_t* pixel_at(int16_t x, int16_t y) {
    return reinterpret_cast<uint8_t*>(this) + 4 + (static_cast<intptr_t>(y) * w + x) * 2;
  }
};

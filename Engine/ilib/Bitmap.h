// Engine bitmap of one byte per pixel.
// The bitmap is its heap block: width and height (signed 16-bit) at offsets 0
// and 2, the pixels from offset 4, row by row without padding. Whoever creates
// it frees it with Mem::del.
#pragma once

#include <cstdint>

#include "Engine/ilib/BitmapBlock.h"

struct Bitmap : BytePixelBitmap<Bitmap, 1> {
  // The code of a run-length sprite kept behind the header (it has its own
  // width and height): 0xFF where the pixel is transparent.
  uint8_t rle_code_at(int x, int y) const;
};

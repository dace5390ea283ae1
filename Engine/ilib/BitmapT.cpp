/*
 * Sizes and allocates bitmaps of three bytes per pixel through the shared block helpers.
 */
#include "Engine/ilib/BitmapT.h"

#include "Engine/ilib/BitmapBlock.h"

int64_t BitmapT::size_for(int16_t w, int16_t h) { return bitmap_block_size(3, w, h); }

BitmapT* BitmapT::create(int16_t w, int16_t h) {
  return static_cast<BitmapT*>(bitmap_block_create(3, w, h, "Engine\\ilib\\bitmapt", __LINE__));
}

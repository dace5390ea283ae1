/*
 * Sizes and allocates bitmaps of two bytes per pixel through the shared block helpers.
 */
#include "Engine/ilib/BitmapW.h"

#include "Engine/ilib/BitmapBlock.h"

int64_t BitmapW::size_for(int16_t w, int16_t h) { return bitmap_block_size(2, w, h); }

BitmapW* BitmapW::create(int16_t w, int16_t h) {
  return static_cast<BitmapW*>(bitmap_block_create(2, w, h, "Engine\\ilib\\Bitmapw", __LINE__));
}

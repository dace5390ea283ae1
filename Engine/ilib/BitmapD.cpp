/*
 * Sizes and allocates bitmaps of four bytes per pixel through the shared block helpers.
 */
#include "Engine/ilib/BitmapD.h"

#include "Engine/ilib/BitmapBlock.h"

int64_t BitmapD::size_for(int16_t w, int16_t h) { return bitmap_block_size(4, w, h); }

BitmapD* BitmapD::create(int16_t w, int16_t h) {
  return static_cast<BitmapD*>(bitmap_block_create(4, w, h, "Engine\\ilib\\bitmapd", __LINE__));
}

/*
 * Sizes and allocates one-bit bitmaps; the 0 passed to the shared helpers selects bit packing.
 */
#include "Engine/ilib/BitmapM.h"

#include "Engine/ilib/BitmapBlock.h"

int64_t BitmapM::size_for(int16_t w, int16_t h) { return bitmap_block_size(0, w, h); }

BitmapM* BitmapM::create(int16_t w, int16_t h) {
  return static_cast<BitmapM*>(bitmap_block_create(0, w, h, "Engine\\ilib\\bitmapm", __LINE__));
}

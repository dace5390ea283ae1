#include "Engine/ilib/Bitmap.h"

#include "Engine/ilib/BitmapBlock.h"
#include "Engine/ilib/Blit.h"

int64_t Bitmap::size_for(int16_t w, int16_t h) { return bitmap_block_size(1, w, h); }

Bitmap* Bitmap::create(int16_t w, int16_t h) {
  return static_cast<Bitmap*>(bitmap_block_create(1, w, h, "Engine\\ilib\\bitmap", __LINE__));
}

uint8_t Bitmap::rle_code_at(int x, int y) const {
  return ::rle_code_at(reinterpret_cast<const uint8_t*>(this) + 4, x, y);
}

/*
 * Computes the size of a header-plus-pixels block and allocates it, for the bitmap kinds to share.
 */
#include "Engine/ilib/BitmapBlock.h"

#include "Engine/ilib/Mem.h"

#include <cstring>

// One-bit pixels are packed across row ends and rounded up to whole bytes: 10 x 3 is 30 bits, so 4
// bytes plus the header make 8.
int64_t bitmap_block_size(int bytes_per_pixel, int16_t w, int16_t h) {
  int64_t pixels = static_cast<int64_t>(w) * h;
  if (bytes_per_pixel == 0) return (pixels + 7) / 8 + 4;
  return bytes_per_pixel * pixels + 4;
}

void* bitmap_block_create(int bytes_per_pixel, int16_t w, int16_t h, const char* tag, int line) {
  // Tested first because two negative sides would multiply to a positive size.
  if (w < 0 || h < 0) return nullptr;
  void* block = Mem::alloc(static_cast<size_t>(bitmap_block_size(bytes_per_pixel, w, h)), tag, line);
  std::memcpy(block, &w, 2);
  std::memcpy(static_cast<uint8_t*>(block) + 2, &h, 2);
  return block;
}

// What the five engine bitmap kinds share: one heap block holding a 4-byte
// header (signed 16-bit width and height) with the pixels right behind it.
#pragma once

#include <cstddef>
#include <cstdint>

// Block size for a w x h bitmap of bytes_per_pixel bytes each, or of one bit
// each when bytes_per_pixel is 0. Width and height count as signed values.
int64_t bitmap_block_size(int bytes_per_pixel, int16_t w, int16_t h);

// Allocates a bitmap block through the engine's tracked allocator, tagged with
// the kind's source tag, and writes its header. A negative width or height
// gives null: there is no block size for it.
void* bitmap_block_create(int bytes_per_pixel, int16_t w, int16_t h, const char* tag, int line);

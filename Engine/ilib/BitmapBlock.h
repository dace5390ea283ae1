// What the five engine bitmap kinds share: one heap block holding a 4-byte
// header (signed 16-bit width and height) with the pixels right behind it.
#pragma once

#include <cstddef>
#include <cstdint>

// Block size for a w x h bitmap of bytes_per_pixel bytes each, or of one bit
// each when bytes_per_pixel is 0. Width and height count as signed values.
int64_t bitmap_block_size(int bytes_per_pixel, int16_t w, int16_t h);

// Allocates a bitmap block through the engine's tracked allocator, tagged with
// the given source tag, and writes its header. A negative width or height
// gives null: there is no block size for it.
void* bitmap_block_create(int bytes_per_pixel, int16_t w, int16_t h, const char* tag, int line);

// The header of a bitmap kind and its block: Kind is the bitmap type itself, Bytes its bytes
// per pixel (0 for one bit). The kinds add no fields, so the header stays at the block's start.
template <class Kind, int Bytes>
struct BitmapHeader {
  int16_t w;
  int16_t h;
  // the pixels follow in the same block

  static int64_t size_for(int16_t width, int16_t height) { return bitmap_block_size(Bytes, width, height); }
  // A new block from Mem, header written, pixels not cleared; null for a negative size.
  static Kind* create(int16_t width, int16_t height) {
    return static_cast<Kind*>(bitmap_block_create(Bytes, width, height, "Engine\\ilib\\bitmap", __LINE__));
  }

  void init(int16_t width, int16_t height) {
    w = width;
    h = height;
  }
  int64_t size() const { return size_for(w, h); }
};

// The kinds of whole bytes per pixel, whose pixels are addressed one by one.
template <class Kind, int Bytes>
struct BytePixelBitmap : BitmapHeader<Kind, Bytes> {
  int16_t width() const { return this->w; }
  int32_t pitch() const { return Bytes * this->w; }
  // Not checked against the size.
  uint8_t* pixel_at(int16_t x, int16_t y) {
    return reinterpret_cast<uint8_t*>(this) + 4 + (static_cast<intptr_t>(y) * this->w + x) * Bytes;
  }
};

// Palette sprites drawn into raw pixel memory in any pixel mode (see Pixel.h).
//
// PaletteBitmap: width (u16), height (u16), then width x height palette
// indices, row by row; the keyed blits skip index 0xFF.
// RleSprite: width (u16), height (u16), then byte codes covering the pixels in
// row order as one sequence (a transparent run may go on into later rows):
//   0x00..0xEE  opaque pixel of that palette index
//   0xEF..0xF7  effect pixel (EffectCode): the destination is transformed in place
//   0xF8, n     transparent run of n pixels
//   0xF9..0xFF  transparent run of 0x100 - code pixels (7 down to 1)
// NativePalette: 256 native pixels, 16-bit entries for 2-byte modes and 32-bit
// entries for 3- and 4-byte modes (3 bytes store the low three).
//
// (x, y) is where the sprite's top-left pixel goes; a mirrored blit puts sprite
// column c at x + width - 1 - c. A clipped blit draws only the destination
// pixels x + sx0 .. x + sx1, y + sy0 .. y + sy1 (inclusive, in the coordinates of
// the drawn image); a rectangle reaching past the sprite is cut to it. No blit
// checks the destination's bounds: the caller clips by choosing the rectangle.
#pragma once

#include <cstdint>

typedef uint8_t PaletteBitmap;
typedef uint8_t RleSprite;

#define QM_BLIT_FAMILY(name, Sprite, bits, Entry)                                                                     \
  void name##_##bits(void* base, int32_t pitch, int x, int y, const Sprite* s, const Entry* pal);                     \
  void name##_mirror_##bits(void* base, int32_t pitch, int x, int y, const Sprite* s, const Entry* pal);              \
  void name##_clip_##bits(void* base, int32_t pitch, int x, int y, const Sprite* s, int sx0, int sy0, int sx1,        \
                          int sy1, const Entry* pal);                                                                 \
  void name##_mirror_clip_##bits(void* base, int32_t pitch, int x, int y, const Sprite* s, int sx0, int sy0, int sx1, \
                                 int sy1, const Entry* pal);

QM_BLIT_FAMILY(blit_opaque, PaletteBitmap, 16, uint16_t)
QM_BLIT_FAMILY(blit_opaque, PaletteBitmap, 24, uint32_t)
QM_BLIT_FAMILY(blit_opaque, PaletteBitmap, 32, uint32_t)
QM_BLIT_FAMILY(blit_keyed, PaletteBitmap, 16, uint16_t)
QM_BLIT_FAMILY(blit_keyed, PaletteBitmap, 24, uint32_t)
QM_BLIT_FAMILY(blit_keyed, PaletteBitmap, 32, uint32_t)
QM_BLIT_FAMILY(blit_rle, RleSprite, 16, uint16_t)
QM_BLIT_FAMILY(blit_rle, RleSprite, 24, uint32_t)
QM_BLIT_FAMILY(blit_rle, RleSprite, 32, uint32_t)

// 50% blends with the destination, 2-byte pixels only; the run-length forms
// treat effect codes as transparent.
QM_BLIT_FAMILY(blit_half_opaque, PaletteBitmap, 16, uint16_t)
QM_BLIT_FAMILY(blit_half_rle, RleSprite, 16, uint16_t)

#undef QM_BLIT_FAMILY

// A bitmap of 16-bit native pixels (width, height, then the pixels), drawn
// skipping every pixel equal to the process-wide key colour.
void blit_set_color16_key(uint16_t key);
void blit_color16_keyed_16(void* base, int32_t pitch, int x, int y, const uint8_t* bitmap);
void blit_color16_keyed_clip_16(void* base, int32_t pitch, int x, int y, const uint8_t* bitmap, int sx0, int sy0,
                                int sx1, int sy1);

// blit_rle onto one byte per pixel; every code below 0xF8 goes through the table.
void blit_rle_to8(void* base, int32_t pitch, int x, int y, const RleSprite* s, const uint8_t* table);

// Copies the inclusive rectangle to the same place of another buffer.
void blit_copy_rect_16(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1,
                       int y1);
void blit_copy_rect_24(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1,
                       int y1);
void blit_copy_rect_32(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1,
                       int y1);

// A PaletteBitmap whose index 0xFF shows the pixel at the same place of a second buffer.
void blit_masked_copy_16(void* dst, int32_t dst_pitch, const void* back, int32_t back_pitch, int x, int y,
                         const PaletteBitmap* s, const uint16_t* pal);
void blit_masked_copy_24(void* dst, int32_t dst_pitch, const void* back, int32_t back_pitch, int x, int y,
                         const PaletteBitmap* s, const uint32_t* pal);
void blit_masked_copy_32(void* dst, int32_t dst_pitch, const void* back, int32_t back_pitch, int x, int y,
                         const PaletteBitmap* s, const uint32_t* pal);

// A bitmap of 16-bit entries: the entry picks a ready-scaled colour from a
// 65536-entry table, and its high byte halved is the shift k by which the
// destination shows through: colour + ((destination >> k) AND mask k).
void blit_shift_table_16(void* base, int32_t pitch, int x, int y, const uint8_t* bitmap, const uint16_t* table);
void blit_shift_table_clip_16(void* base, int32_t pitch, int x, int y, const uint8_t* bitmap, int sx0, int sy0, int sx1,
                              int sy1, const uint16_t* table);

// A PaletteBitmap drawn as an isometric diamond in pixel pairs: along a source
// row two pixels right and one down per pair, down the rows two left and one
// down per pair of rows. The clipped forms draw only the pixels that land in
// the rectangle (x + cx0 .. x + cx1, y + cy0 .. y + cy1).
void blit_diamond_16(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, const uint16_t* pal);
void blit_diamond_24(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, const uint32_t* pal);
void blit_diamond_32(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, const uint32_t* pal);
void blit_diamond_clip_16(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, int cx0, int cy0, int cx1,
                          int cy1, const uint16_t* pal);
void blit_diamond_clip_24(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, int cx0, int cy0, int cx1,
                          int cy1, const uint32_t* pal);
void blit_diamond_clip_32(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, int cx0, int cy0, int cx1,
                          int cy1, const uint32_t* pal);

// The code of pixel (x, y): the byte reached after y * width + x pixels, or
// 0xFF where the pixel lies in a run (transparent) or outside the sprite.
uint8_t rle_code_at(const RleSprite* s, int x, int y);

// Walks the code stream over count pixels. carry is how much of the run at
// *stream was already consumed; when the walk stops inside a run, *stream is
// left on the run's code and *carry holds the pixels of it consumed so far.
void rle_skip(const uint8_t** stream, uint32_t count, uint32_t* carry);

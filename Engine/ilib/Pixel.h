// The engine's software pixel layer: drawing into raw memory (a locked surface
// or texture) given as a base address and a pitch in bytes. One pixel mode is
// current for the whole process; it fixes the pixel size and channel order.
//
// Colour values are 0x00BBGGRR. Rectangles are inclusive corners; the pixel at
// (x, y) lies at base + y * pitch + x * bytes per pixel. Only pixel_draw_line
// clips: every other operation trusts its caller to stay inside the buffer.
#pragma once

#include <cstdint>

typedef int32_t PixelMode;

// A sprite code byte 0xEF..0xF7 that transforms the destination pixel in place.
enum EffectCode : uint8_t {
  EFFECT_SHADE = 0xEF,
  EFFECT_BLACK = 0xF0,
  EFFECT_BLUE = 0xF1,
  EFFECT_GREEN = 0xF2,
  EFFECT_CYAN = 0xF3,
  EFFECT_RED = 0xF4,
  EFFECT_MAGENTA = 0xF5,
  EFFECT_YELLOW = 0xF6,
  EFFECT_WHITE = 0xF7,
};

// A 1-bit bitmap in memory: width (u16), height (u16), then width x height bits,
// rows back to back without padding, each byte read from bit 0 upwards.
typedef uint8_t MonoBitmap;

typedef uint32_t (*PixelRoutine)(uint32_t);

void pixel_set_mode(PixelMode mode);
PixelMode pixel_get_mode();
int pixel_get_bytes();           // 2, 3 or 4 for the current mode
uint32_t pixel_get_mask(int k);  // halving mask for a shift k = 0..8 (0 beyond)

uint32_t pixel_pack(uint32_t colour);
uint32_t pixel_unpack(uint32_t native);  // only the low 24 bits are meaningful

// Codes outside 0xEF..0xF7 leave the pixel alone.
void pixel_apply_effect_16(void* dst, uint8_t code);
void pixel_apply_effect_24(void* dst, uint8_t code);
void pixel_apply_effect_32(void* dst, uint8_t code);

void pixel_fill_rect(void* base, int32_t pitch, int x0, int y0, int x1, int y1, uint32_t native);
void pixel_tint_rect(void* base, int32_t pitch, int x0, int y0, int x1, int y1, int k, uint32_t native);

// Brightness levels run from -32 (black) through 0 (unchanged) to +32 (white).
void pixel_build_light_tables(PixelMode mode);
void pixel_light_rect(void* base, int32_t pitch, int x0, int y0, int x1, int y1, int level);
void pixel_light_copy_16(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1,
                         int y1, int level);
void pixel_light_copy_24(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1,
                         int y1, int level);
void pixel_light_copy_32(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1,
                         int y1, int level);

void pixel_draw_line(void* base, int32_t pitch, int width, int height, int x0, int y0, int x1, int y1, uint32_t native);

void pixel_draw_glyph_16(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t native);
void pixel_draw_glyph_24(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t native);
void pixel_draw_glyph_32(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t native);
void pixel_draw_glyph_opaque_16(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t fore,
                                uint32_t back);
void pixel_draw_glyph_opaque_24(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t fore,
                                uint32_t back);
void pixel_draw_glyph_opaque_32(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t fore,
                                uint32_t back);

void pixel_store_pair(uint32_t a, uint32_t b);
void pixel_get_pair(uint32_t* a, uint32_t* b);

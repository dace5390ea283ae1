/*
 * Converts colours to native pixels and draws rectangles, lines and glyphs straight into caller
 * memory. pixel_set_mode picks one of eight layouts and caches its pixel size, routine row and
 * mask row, which the general drawing calls use to choose a template for 2, 3 or 4 bytes. Calls
 * with 16, 24 or 32 in their name fix the pixel size themselves. Brightness works through separate
 * tables that pixel_build_light_tables fills; changing the mode does not touch them. All of this
 * is shared, unlocked process state.
 */
#include "Engine/ilib/Pixel.h"

#include "Engine/ilib/PixelAccess.h"

namespace {

// Channel placement of each native layout. Layouts 0..5 are the modes of the
// same number; 6 is the 4-byte 0x00BBGGRR layout (modes 6 and 10), 7 the
// 4-byte 0x00RRGGBB layout (mode 7 and every other number).
struct Layout {
  int bytes;
  // Each pos is the channel's lowest bit in the pixel, each bits its width. Layout 3 is thus red
  // in bits 11..15, green in 5..10 and blue in 0..4.
  int rpos, rbits, gpos, gbits, bpos, bbits;
  int masks;  // row of g_masks
};

constexpr Layout kLayouts[8] = {
    {2, 0, 5, 5, 5, 10, 5, 0}, {2, 0, 5, 5, 6, 11, 5, 1}, {2, 10, 5, 5, 5, 0, 5, 0}, {2, 11, 5, 5, 6, 0, 5, 1},
    {3, 0, 8, 8, 8, 16, 8, 2}, {3, 16, 8, 8, 8, 0, 8, 2}, {4, 0, 8, 8, 8, 16, 8, 2}, {4, 16, 8, 8, 8, 0, 8, 2},
};

// Mask k keeps, of every channel shifted right by k, the bits still inside it.
constexpr uint32_t kMasks[3][9] = {
    {0x7FFF, 0x3DEF, 0x1CE7, 0x0C63, 0x0421, 0, 0, 0, 0},
    {0xFFFF, 0x7BEF, 0x39E7, 0x18E3, 0x0861, 0x0020, 0, 0, 0},
    {0xFFFFFF, 0x7F7F7F, 0x3F3F3F, 0x1F1F1F, 0x0F0F0F, 0x070707, 0x030303, 0x010101, 0},
};

int layout_of(PixelMode mode) {
  if (mode >= 0 && mode <= 5) return mode;
  if (mode == 6 || mode == 10) return 6;
  return 7;
}

// The 16-bit layouts drop each channel's low bits. In layout 3, 0x00336699 has red 0x99 >> 3 = 19,
// green 0x66 >> 2 = 25 and blue 0x33 >> 3 = 6, giving 0x9800 | 0x0320 | 0x0006 = 0x9B26.
template <int L>
uint32_t pack(uint32_t c) {
  constexpr Layout ly = kLayouts[L];
  if constexpr (L == 4 || L == 6) {
    return c;
  } else if constexpr (L == 5 || L == 7) {
    // Swaps bytes 0 and 2 and keeps the other two, so 0x00112233 becomes 0x00332211. The top byte
    // passes through.
    return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | (c >> 16 & 0xFF);
  } else {
    uint32_t r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
    return (r >> (8 - ly.rbits)) << ly.rpos | (g >> (8 - ly.gbits)) << ly.gpos | (b >> (8 - ly.bbits)) << ly.bpos;
  }
}

// The 8 bits of the pixel whose top bit is the channel's top bit: the next
// lower channel's top bits fill in below.
constexpr uint32_t channel_byte(uint32_t p, int pos, int bits) {
  // A channel whose top bit lies below bit 7 is shifted up instead, and zeros fill in below. For
  // 0x9B26 in layout 3, red is 0x9B26 >> 8 = 0x9B, while blue is shifted left by 3 and gives 0x30.
  int top = pos + bits - 1;
  return (top >= 7 ? p >> (top - 7) : p << (7 - top)) & 0xFF;
}

template <int L>
uint32_t unpack(uint32_t p) {
  constexpr Layout ly = kLayouts[L];
  if constexpr (L >= 4) {
    return pack<L>(p);  // identity or the same byte swap
  } else {
    return channel_byte(p, ly.rpos, ly.rbits) | channel_byte(p, ly.gpos, ly.gbits) << 8 |
           channel_byte(p, ly.bpos, ly.bbits) << 16;
  }
}

// The shift moves each channel's lowest bit into the channel below; the mask removes it. In layout
// 3, 0xFFFF becomes 0x7FFF and then 0x7BEF. A 4-byte pixel loses its top byte here, as the mask
// covers 24 bits.
template <int L>
uint32_t shade(uint32_t p) {
  return (p >> 1) & kMasks[kLayouts[L].masks][1];
}

// 50% toward the colour whose 3-bit code is C (bit 0 blue, bit 1 green, bit 2 red):
// halve, then add half of each selected channel's range.
template <int L, int C>
uint32_t blend(uint32_t p) {
  constexpr Layout ly = kLayouts[L];
  constexpr uint32_t add = ((C & 1) ? 1u << (ly.bpos + ly.bbits - 1) : 0) |
                           ((C & 2) ? 1u << (ly.gpos + ly.gbits - 1) : 0) |
                           ((C & 4) ? 1u << (ly.rpos + ly.rbits - 1) : 0);
  // The sum cannot carry between channels: shade has cleared each channel's top bit, and add sets
  // only those bits. With C = 4 in layout 3, 0xFFFF becomes 0x7BEF + 0x8000 = 0xFBEF. C = 0 adds
  // nothing, so it equals shade.
  return shade<L>(p) + add;
}

// The column order is fixed by the callers: pixel_pack uses 0, pixel_unpack 1, and apply_effect
// uses the code minus 0xED, so 0xEF reaches shade in column 2 and 0xF7 the last blend in column
// 10.
#define QM_ROUTINES(L)                                                                                          \
  {                                                                                                             \
    pack<L>, unpack<L>, shade<L>, blend<L, 0>, blend<L, 1>, blend<L, 2>, blend<L, 3>, blend<L, 4>, blend<L, 5>, \
        blend<L, 6>, blend<L, 7>                                                                                \
  }

const PixelRoutine kRoutines[8][11] = {
    QM_ROUTINES(0), QM_ROUTINES(1), QM_ROUTINES(2), QM_ROUTINES(3),
    QM_ROUTINES(4), QM_ROUTINES(5), QM_ROUTINES(6), QM_ROUTINES(7),
};

#undef QM_ROUTINES

// These five describe one mode and must change together; the initial values are those that
// pixel_set_mode(3) would set.
PixelMode g_mode = 3;
int g_layout = 3;
int g_bytes = 2;
const PixelRoutine* g_routines = kRoutines[3];
const uint32_t* g_masks = kMasks[1];

// Brightness tables, for levels -32..32 (index level + 32).
uint8_t g_light8[65][256];
uint16_t g_light16[3][65][32];  // red, green, blue; each entry already in place
PixelMode g_light_mode = -1;
// Layout the 16-bit tables were built for, held apart from g_layout because their entries are
// already shifted into place for it.
int g_light_layout = 3;

uint32_t g_pair[2];

// The product is taken at pointer width, so a large offset does not overflow 32 bits on a 64-bit
// build and a negative pitch walks upwards.
uint8_t* row_at(void* base, int32_t pitch, int y) {
  return static_cast<uint8_t*>(base) + static_cast<intptr_t>(y) * pitch;
}

const uint8_t* row_at(const void* base, int32_t pitch, int y) {
  return static_cast<const uint8_t*>(base) + static_cast<intptr_t>(y) * pitch;
}

int clamp_level(int level) { return level < -32 ? -32 : level > 32 ? 32 : level; }

int clamp_shift(int k) { return k < 0 ? 0 : k > 8 ? 8 : k; }

template <int N>
void apply_effect(void* dst, uint8_t code) {
  if (code < EFFECT_SHADE || code > EFFECT_WHITE) return;
  uint8_t* p = static_cast<uint8_t*>(dst);
  // N sets only how many bytes are read and written; the routine comes from the current mode. The
  // two must agree, or the pixel is transformed with another layout's channels.
  PixelAccess<N>::store(p, g_routines[code - 0xED](PixelAccess<N>::load(p)));
}

// Where the 5 bits that the 16-bit tables handle sit in each layout (for a
// 6-bit green, its top five).
struct LightShifts {
  int r, g, b;
};
const LightShifts kLightShifts[4] = {{0, 5, 10}, {0, 6, 11}, {10, 5, 0}, {11, 6, 0}};

uint32_t light16(uint32_t p, int li) {
  const LightShifts s = kLightShifts[g_light_layout];
  return g_light16[0][li][p >> s.r & 31] | g_light16[1][li][p >> s.g & 31] | g_light16[2][li][p >> s.b & 31];
}

template <int N>
uint32_t light_pixel(uint32_t p, int li) {
  if constexpr (N == 2) {
    return light16(p, li);
  } else {
    const uint8_t* t = g_light8[li];
    // One table serves all three channels, so red-first and blue-first layouts need no separate
    // handling. A 4-byte pixel keeps its top byte.
    uint32_t v = t[p & 0xFF] | t[p >> 8 & 0xFF] << 8 | t[p >> 16 & 0xFF] << 16;
    return N == 4 ? v | (p & 0xFF000000u) : v;
  }
}

// The same x and y address both buffers, each with its own pitch. Source and destination may be
// the same buffer, since each pixel is read before it is written at the same place. Corners in
// reverse order draw nothing.
template <int N>
void light_copy(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1, int y1,
                int level) {
  int li = clamp_level(level) + 32;
  for (int y = y0; y <= y1; ++y) {
    uint8_t* d = row_at(dst, dst_pitch, y) + static_cast<intptr_t>(x0) * N;
    const uint8_t* s = row_at(src, src_pitch, y) + static_cast<intptr_t>(x0) * N;
    for (int x = x0; x <= x1; ++x, d += N, s += N)
      PixelAccess<N>::store(d, light_pixel<N>(PixelAccess<N>::load(s), li));
  }
}

// Moves each pixel towards c, keeping 1/2^k of the old value: k = 0 leaves the colour bits alone
// and k = 8 gives plain c. With k = 1, a channel of 200 in c leaves a rest of 100, so an old 50
// becomes 25 + 100 = 125. Taking rest as c minus its own shifted part keeps every channel's sum
// within its range.
template <int N>
void tint_rect(void* base, int32_t pitch, int x0, int y0, int x1, int y1, int k, uint32_t c) {
  k = clamp_shift(k);
  uint32_t mask = g_masks[k];
  uint32_t rest = c - ((c >> k) & mask);
  for (int y = y0; y <= y1; ++y) {
    uint8_t* d = row_at(base, pitch, y) + static_cast<intptr_t>(x0) * N;
    for (int x = x0; x <= x1; ++x, d += N) PixelAccess<N>::store(d, ((PixelAccess<N>::load(d) >> k) & mask) + rest);
  }
}

// Tests in 64 bits before narrowing y, so coordinates far outside the buffer are dropped and never
// wrap into it.
template <int N>
void plot(void* base, int32_t pitch, int width, int height, int64_t x, int64_t y, uint32_t v) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  PixelAccess<N>::store(row_at(base, pitch, static_cast<int>(y)) + x * N, v);
}

// The error starts at 0, not half a step, so the minor coordinate moves late.
template <int N>
void draw_line(void* base, int32_t pitch, int width, int height, int x0, int y0, int x1, int y1, uint32_t v) {
  int64_t x = x0, y = y0;
  // Widened first, as the difference of two ints can overflow int.
  int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  int64_t e = 0;
  plot<N>(base, pitch, width, height, x, y, v);
  // Steps along the longer axis and plots both ends. From (0,0) to (4,2), e runs 2, 4 then 0, 2, 4
  // then 0, giving (1,0), (2,1), (3,1), (4,2) after the start. Swapping the ends can pick other
  // pixels. Equal lengths take the other branch, where a single point runs no steps and is plotted
  // just once.
  if (dy < dx) {
    for (int64_t i = 0; i < dx; ++i) {
      x += sx;
      e += dy;
      if (e >= dx) {
        e -= dx;
        y += sy;
      }
      plot<N>(base, pitch, width, height, x, y, v);
    }
  } else {
    for (int64_t i = 0; i < dy; ++i) {
      y += sy;
      e += dx;
      if (e >= dy) {
        e -= dy;
        x += sx;
      }
      plot<N>(base, pitch, width, height, x, y, v);
    }
  }
}

template <int N, bool Opaque>
void draw_glyph(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t fore, uint32_t back) {
  uint32_t w = read_u16le(glyph), h = read_u16le(glyph + 2);
  const uint8_t* bits = glyph + 4;
  // The bit index runs on across rows and is never reset, because rows are packed without padding.
  // In a glyph 5 wide, the second row starts at bit 5 of the first byte.
  uint32_t i = 0;
  for (uint32_t r = 0; r < h; ++r) {
    uint8_t* d = row_at(base, pitch, y + static_cast<int>(r)) + static_cast<intptr_t>(x) * N;
    for (uint32_t c = 0; c < w; ++c, ++i, d += N) {
      if (bits[i >> 3] >> (i & 7) & 1)
        PixelAccess<N>::store(d, fore);
      else if (Opaque)
        PixelAccess<N>::store(d, back);
    }
  }
}

}  // namespace

// The number is kept as given, while the layout is folded: mode 99 reads back as 99 but draws with
// layout 7.
void pixel_set_mode(PixelMode mode) {
  g_mode = mode;
  g_layout = layout_of(mode);
  g_bytes = kLayouts[g_layout].bytes;
  g_routines = kRoutines[g_layout];
  g_masks = kMasks[kLayouts[g_layout].masks];
}

PixelMode pixel_get_mode() { return g_mode; }

int pixel_get_bytes() { return g_bytes; }

uint32_t pixel_get_mask(int k) { return k >= 0 && k <= 8 ? g_masks[k] : 0; }

uint32_t pixel_pack(uint32_t colour) { return g_routines[0](colour); }

uint32_t pixel_unpack(uint32_t native) { return g_routines[1](native); }

void pixel_apply_effect_16(void* dst, uint8_t code) { apply_effect<2>(dst, code); }
void pixel_apply_effect_24(void* dst, uint8_t code) { apply_effect<3>(dst, code); }
void pixel_apply_effect_32(void* dst, uint8_t code) { apply_effect<4>(dst, code); }

// Whole words where possible: two 16-bit pixels per store, four 24-bit pixels
// per three stores.
void pixel_fill_rect(void* base, int32_t pitch, int x0, int y0, int x1, int y1, uint32_t native) {
  int count = x1 - x0 + 1;
  if (count <= 0) return;
  if (g_bytes == 2) {
    // The low half is repeated in the high half, so 0x1234 becomes 0x12341234 and both stored
    // pixels are alike in either byte order.
    uint32_t pair = (native & 0xFFFF) | native << 16;
    for (int y = y0; y <= y1; ++y) {
      uint8_t* d = row_at(base, pitch, y) + static_cast<intptr_t>(x0) * 2;
      int n = count;
      for (; n >= 2; n -= 2, d += 4) PixelAccess<4>::store(d, pair);
      if (n) PixelAccess<2>::store(d, native);
    }
  } else if (g_bytes == 3) {
    uint8_t pattern[12];
    for (int i = 0; i < 4; ++i) PixelAccess<3>::store(pattern + 3 * i, native);
    for (int y = y0; y <= y1; ++y) {
      uint8_t* d = row_at(base, pitch, y) + static_cast<intptr_t>(x0) * 3;
      int n = count;
      for (; n >= 4; n -= 4, d += 12) std::memcpy(d, pattern, 12);
      // At most three pixels remain. The 12-byte steps end on a pixel boundary, so the tail starts
      // again at the pattern's first byte.
      for (int b = 0; b < n * 3; ++b) d[b] = pattern[b];
    }
  } else {
    for (int y = y0; y <= y1; ++y) {
      uint8_t* d = row_at(base, pitch, y) + static_cast<intptr_t>(x0) * 4;
      for (int n = count; n > 0; --n, d += 4) PixelAccess<4>::store(d, native);
    }
  }
}

void pixel_tint_rect(void* base, int32_t pitch, int x0, int y0, int x1, int y1, int k, uint32_t native) {
  if (g_bytes == 2)
    tint_rect<2>(base, pitch, x0, y0, x1, y1, k, native);
  else if (g_bytes == 3)
    tint_rect<3>(base, pitch, x0, y0, x1, y1, k, native);
  else
    tint_rect<4>(base, pitch, x0, y0, x1, y1, k, native);
}

void pixel_build_light_tables(PixelMode mode) {
  g_light_mode = mode;
  if (mode >= 4 && mode <= 7) {
    // Down to -32 the value scales towards 0, up to 32 it moves towards 255. For v = 100, level
    // -16 gives 1600 >> 5 = 50 and level 16 gives (1600 + 4080) >> 5 = 177; level 0 returns v.
    for (int level = -32; level <= 32; ++level)
      for (int v = 0; v < 256; ++v)
        g_light8[level + 32][v] =
            static_cast<uint8_t>(level <= 0 ? (v * (level + 32)) >> 5 : ((32 - level) * v + level * 255) >> 5);
    return;
  }
  g_light_layout = mode >= 0 && mode <= 2 ? mode : 3;
  const LightShifts s = kLightShifts[g_light_layout];
  const int shifts[3] = {s.r, s.g, s.b};
  for (int level = -32; level <= 32; ++level) {
    for (int v = 0; v < 32; ++v) {
      // The same curve with 31 as full scale: v = 10 at level 16 gives (160 + 496) >> 5 = 20.
      // Entries are stored shifted, so light16 only has to OR three of them.
      int n = level <= 0 ? (v * (level + 32)) >> 5 : ((32 - level) * v + level * 31) >> 5;
      n = n < 0 ? 0 : n > 31 ? 31 : n;
      for (int ch = 0; ch < 3; ++ch) g_light16[ch][level + 32][v] = static_cast<uint16_t>(n << shifts[ch]);
    }
  }
}

void pixel_light_rect(void* base, int32_t pitch, int x0, int y0, int x1, int y1, int level) {
  if (g_bytes == 2)
    light_copy<2>(base, pitch, base, pitch, x0, y0, x1, y1, level);
  else if (g_bytes == 3)
    light_copy<3>(base, pitch, base, pitch, x0, y0, x1, y1, level);
  else
    light_copy<4>(base, pitch, base, pitch, x0, y0, x1, y1, level);
}

// Uses whatever tables were last built, whatever the current mode. Before the first build they are
// all zero, so the colour comes out black.
void pixel_light_copy_16(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1,
                         int y1, int level) {
  light_copy<2>(dst, dst_pitch, src, src_pitch, x0, y0, x1, y1, level);
}

void pixel_light_copy_24(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1,
                         int y1, int level) {
  light_copy<3>(dst, dst_pitch, src, src_pitch, x0, y0, x1, y1, level);
}

void pixel_light_copy_32(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1,
                         int y1, int level) {
  light_copy<4>(dst, dst_pitch, src, src_pitch, x0, y0, x1, y1, level);
}

void pixel_draw_line(void* base, int32_t pitch, int width, int height, int x0, int y0, int x1, int y1,
                     uint32_t native) {
  if (g_bytes == 2)
    draw_line<2>(base, pitch, width, height, x0, y0, x1, y1, native);
  else if (g_bytes == 3)
    draw_line<3>(base, pitch, width, height, x0, y0, x1, y1, native);
  else
    draw_line<4>(base, pitch, width, height, x0, y0, x1, y1, native);
}

// Clear bits leave the destination as it was; the 0 passed as the back colour is never stored.
void pixel_draw_glyph_16(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t native) {
  draw_glyph<2, false>(base, pitch, x, y, glyph, native, 0);
}
void pixel_draw_glyph_24(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t native) {
  draw_glyph<3, false>(base, pitch, x, y, glyph, native, 0);
}
void pixel_draw_glyph_32(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t native) {
  draw_glyph<4, false>(base, pitch, x, y, glyph, native, 0);
}

void pixel_draw_glyph_opaque_16(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t fore,
                                uint32_t back) {
  draw_glyph<2, true>(base, pitch, x, y, glyph, fore, back);
}
void pixel_draw_glyph_opaque_24(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t fore,
                                uint32_t back) {
  draw_glyph<3, true>(base, pitch, x, y, glyph, fore, back);
}
void pixel_draw_glyph_opaque_32(void* base, int32_t pitch, int x, int y, const MonoBitmap* glyph, uint32_t fore,
                                uint32_t back) {
  draw_glyph<4, true>(base, pitch, x, y, glyph, fore, back);
}

void pixel_store_pair(uint32_t a, uint32_t b) {
  g_pair[0] = a;
  g_pair[1] = b;
}

void pixel_get_pair(uint32_t* a, uint32_t* b) {
  *a = g_pair[0];
  *b = g_pair[1];
}

/*
 * Draws palette sprites, run-length sprites and 16-bit bitmaps into pixel memory given as a base
 * address and a pitch in bytes. The public functions are thin wrappers: a template walks the
 * sprite and finds each destination address, and a small Op object decides what to do with the
 * sprite byte there. Source rectangles are cut to the sprite, but nothing is checked against the
 * destination, so the caller must keep the drawn area inside it. The colour key is the one piece
 * of state kept here between calls.
 */
#include "Engine/ilib/Blit.h"

#include "Engine/ilib/Pixel.h"
#include "Engine/ilib/PixelAccess.h"

#include <type_traits>

namespace {

// Palette entry type by destination depth: 16 bits for two-byte pixels, otherwise 32. Three-byte
// pixels therefore take 32-bit palettes too.
template <int N>
using Entry = std::conditional_t<N == 2, uint16_t, uint32_t>;

// Set by blit_set_color16_key and read by color16_keyed, so it must be set before the keyed 16-bit
// blits that rely on it.
uint16_t g_color16_key = 0;

// The product is formed in pointer width, so a large row times the pitch cannot overflow int, and
// a negative pitch steps upwards in memory.
uint8_t* pixel_addr(void* base, int32_t pitch, int x, int y, int n) {
  return static_cast<uint8_t*>(base) + static_cast<intptr_t>(y) * pitch + static_cast<intptr_t>(x) * n;
}

const uint8_t* pixel_addr(const void* base, int32_t pitch, int x, int y, int n) {
  return static_cast<const uint8_t*>(base) + static_cast<intptr_t>(y) * pitch + static_cast<intptr_t>(x) * n;
}

// Changes the pixel already at d according to the code; the depth is chosen at compile time.
template <int N>
void apply_effect(uint8_t* d, uint8_t code) {
  if constexpr (N == 2)
    pixel_apply_effect_16(d, code);
  else if constexpr (N == 3)
    pixel_apply_effect_24(d, code);
  else
    pixel_apply_effect_32(d, code);
}

// Averages two packed pixels without unpacking them. The shift moves the low bit of one channel
// into the top of the next, and m clears it. With 5-6-5 pixels and a mask of 0x7BEF, 0xFFFF over
// 0x0000 gives 0x7BEF. Each half loses its lowest bit, so 0xFFFF over 0xFFFF gives 0xF7DE.
uint32_t half_blend(uint32_t src, uint32_t dst, uint32_t m) { return ((src >> 1) & m) + ((dst >> 1) & m); }

// What a blit does with one sprite byte. Bitmap ops see every index; run-length
// ops see every code below 0xF8.
template <int N>
struct OpOpaque {
  // Every byte value is looked up, 0xFF included, so the palette needs 256 entries.
  const Entry<N>* pal;
  void put(uint8_t* d, uint8_t i) const { PixelAccess<N>::store(d, pal[i]); }
};

// Index 0xFF leaves the destination as it is, so palette entry 255 is not read.
template <int N>
struct OpKeyed {
  const Entry<N>* pal;
  void put(uint8_t* d, uint8_t i) const {
    if (i != 0xFF) PixelAccess<N>::store(d, pal[i]);
  }
};

// Works on two-byte pixels alone. The mask is fetched when the Op is built, once per blit, and not
// for each pixel.
struct OpHalfOpaque {
  const uint16_t* pal;
  uint32_t mask = pixel_get_mask(1);
  void put(uint8_t* d, uint8_t i) const { PixelAccess<2>::store(d, half_blend(pal[i], PixelAccess<2>::load(d), mask)); }
};

// Codes below EFFECT_SHADE are palette indices. Those from there up to 0xF7 have no colour of
// their own and alter the pixel underneath.
template <int N>
struct OpRle {
  const Entry<N>* pal;
  void put(uint8_t* d, uint8_t c) const {
    if (c < EFFECT_SHADE)
      PixelAccess<N>::store(d, pal[c]);
    else
      apply_effect<N>(d, c);
  }
};

// Half-blends the colours but ignores effect codes, leaving the destination unchanged under them.
struct OpHalfRle {
  const uint16_t* pal;
  uint32_t mask = pixel_get_mask(1);
  void put(uint8_t* d, uint8_t c) const {
    if (c < EFFECT_SHADE) PixelAccess<2>::store(d, half_blend(pal[c], PixelAccess<2>::load(d), mask));
  }
};

// Maps codes to one-byte pixels. Effect codes go through the table as well, so it needs an entry
// for each code from 0 to 0xF7, 248 in all.
struct OpTo8 {
  const uint8_t* table;
  void put(uint8_t* d, uint8_t c) const { *d = table[c]; }
};

// Both corners are inclusive: a single pixel has x0 == x1 and y0 == y1, and widths are x1 - x0 +
// 1.
struct Rect {
  int x0, y0, x1, y1;
  bool empty() const { return x1 < x0 || y1 < y0; }
};

// A rectangle reaching past the sprite would read past its data: cut it to the
// sprite. For a rectangle inside the sprite this changes nothing.
Rect cut_to_sprite(int w, int h, int sx0, int sy0, int sx1, int sy1) {
  // The unclipped wrappers depend on this cut: they pass 0, 0, 0xFFFF, 0xFFFF, which becomes 0, 0,
  // 19, 9 for a 20 x 10 sprite. A rectangle wholly outside comes out empty.
  Rect r{sx0 < 0 ? 0 : sx0, sy0 < 0 ? 0 : sy0, sx1 >= w ? w - 1 : sx1, sy1 >= h ? h - 1 : sy1};
  return r;
}

// Length of the transparent run whose code is at p, which must be 0xF8 or above. 0xF8 takes the
// length from the next byte; the others encode it themselves: 0xF9 is 7 pixels and 0xFF is 1.
// code_bytes tells the caller how far to move on.
uint32_t run_length(const uint8_t* p, int* code_bytes) {
  if (*p == 0xF8) {
    *code_bytes = 2;
    return p[1];
  }
  *code_bytes = 1;
  return 0x100u - *p;
}

template <int N, bool Mirror, class Op>
void bitmap_blit(void* base, int32_t pitch, int x, int y, const uint8_t* s, int sx0, int sy0, int sx1, int sy1, Op op) {
  // The rectangle selects columns of the picture as drawn, after mirroring. For a mirrored sprite
  // 10 wide and columns 2..4, first is 10 - 1 - 4 = 5: source columns 5, 6, 7 go to x + 4, x + 3,
  // x + 2, with d stepping left.
  int w = read_u16le(s), h = read_u16le(s + 2);
  Rect r = cut_to_sprite(w, h, sx0, sy0, sx1, sy1);
  if (r.empty()) return;
  const int step = Mirror ? -N : N;
  const int first = Mirror ? w - 1 - r.x1 : r.x0;
  const int count = r.x1 - r.x0 + 1;
  for (int row = r.y0; row <= r.y1; ++row) {
    const uint8_t* src = s + 4 + static_cast<intptr_t>(row) * w + first;
    uint8_t* d = pixel_addr(base, pitch, x + (Mirror ? r.x1 : r.x0), y + row, N);
    for (int i = 0; i < count; ++i, d += step) op.put(d, src[i]);
  }
}

// The whole sprite, decoded as one stream; a run may carry on over row ends.
template <int N, bool Mirror, class Op>
void rle_blit(void* base, int32_t pitch, int x, int y, const uint8_t* s, Op op) {
  const int w = read_u16le(s), h = read_u16le(s + 2);
  // The loop below reads a code before it tests any count, so an empty sprite has to leave here.
  if (w == 0 || h == 0) return;
  const int step = Mirror ? -N : N;
  const int start = Mirror ? x + w - 1 : x;
  const uint8_t* p = s + 4;
  // row and left are the decoder's position: the current row and the pixels still due in it. The
  // stream needs no end mark, because decoding stops when h rows are filled.
  int row = 0;
  int left = w;
  uint8_t* d = pixel_addr(base, pitch, start, y, N);
  for (;;) {
    uint8_t c = *p;
    if (c < 0xF8) {
      ++p;
      op.put(d, c);
      d += step;
      if (--left > 0) continue;
      if (++row >= h) return;
      // The address is recomputed from the row start, since d has run one row's width along and
      // the pitch may be larger.
      d = pixel_addr(base, pitch, start, y + row, N);
      left = w;
      continue;
    }
    int code_bytes;
    int n = static_cast<int>(run_length(p, &code_bytes));
    p += code_bytes;
    // The run ends inside this row, so only the position moves and the pixels keep their old
    // contents.
    if (n < left) {
      d += step * n;
      left -= n;
      continue;
    }
    // The run reaches the end of the row or goes past it. With w = 10, 3 pixels left and a run of
    // 25, 22 remain after this row; two whole rows go by and drawing resumes 2 pixels into the
    // next, with 8 left. A run that ends exactly with the row gives n = 0, the start of the next
    // one.
    n -= left;
    if (++row >= h) return;
    while (n >= w) {
      n -= w;
      if (++row >= h) return;
    }
    d = pixel_addr(base, pitch, start + (Mirror ? -n : n), y + row, N);
    left = w - n;
  }
}

// Decodes count pixels from the stream position (p, carry) onto d.
template <int N, bool Mirror, class Op>
void rle_row(const uint8_t*& p, uint32_t& carry, uint8_t* d, int count, Op op) {
  // p and carry belong together: carry counts the pixels already used of the run at p, and is 0
  // when p stands on a literal code.
  const int step = Mirror ? -N : N;
  uint32_t left = static_cast<uint32_t>(count);
  while (left > 0) {
    uint8_t c = *p;
    if (c < 0xF8) {
      ++p;
      op.put(d, c);
      d += step;
      --left;
      continue;
    }
    int code_bytes;
    // With a run of 12 and carry 4, 8 pixels are still due. If only 5 are visible, p stays on the
    // code and carry becomes 9, so the next call or rle_skip continues with the last 3.
    uint32_t rest = run_length(p, &code_bytes) - carry;
    if (rest <= left) {
      p += code_bytes;
      carry = 0;
      d += step * static_cast<int>(rest);
      left -= rest;
    } else {
      carry += left;  // the run goes on past the visible part
      left = 0;
    }
  }
}

template <int N, bool Mirror, class Op>
void rle_blit_clip(void* base, int32_t pitch, int x, int y, const uint8_t* s, int sx0, int sy0, int sx1, int sy1,
                   Op op) {
  // The stream has no row index, so clipped drawing decodes it from the start: skip to the first
  // visible pixel, draw a row, skip the hidden rest, and repeat. For w = 10 and columns 2..5 from
  // row 1, that is skip 12, draw 4, skip 6, draw 4. Rows below the rectangle are not decoded.
  const int w = read_u16le(s), h = read_u16le(s + 2);
  Rect r = cut_to_sprite(w, h, sx0, sy0, sx1, sy1);
  if (r.empty()) return;
  const int count = r.x1 - r.x0 + 1;
  // Mirrored rows are still read forwards, so the visible part starts as far from the left of the
  // source as the rectangle ends from the right.
  const int first = Mirror ? w - 1 - r.x1 : r.x0;
  const uint8_t* p = s + 4;
  uint32_t carry = 0;
  rle_skip(&p, static_cast<uint32_t>(r.y0) * static_cast<uint32_t>(w) + static_cast<uint32_t>(first), &carry);
  for (int row = r.y0;; ++row) {
    uint8_t* d = pixel_addr(base, pitch, x + (Mirror ? r.x1 : r.x0), y + row, N);
    rle_row<N, Mirror>(p, carry, d, count, op);
    // Returning before the skip matters on the sprite's last row: w - count also covers the hidden
    // start of the next row, which would lie beyond the stream.
    if (row == r.y1) return;
    rle_skip(&p, static_cast<uint32_t>(w - count), &carry);
  }
}

// The rectangle, inclusive at both ends, has the same position in both surfaces. Rows are copied
// with memcpy, so source and destination rows must not overlap.
template <int N>
void copy_rect(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1, int y1) {
  // Must come before the size: a negative width converted to size_t would become a huge count. An
  // inverted y range simply runs no rows.
  if (x1 < x0) return;
  size_t bytes = static_cast<size_t>(x1 - x0 + 1) * N;
  for (int y = y0; y <= y1; ++y)
    std::memcpy(pixel_addr(dst, dst_pitch, x0, y, N), pixel_addr(src, src_pitch, x0, y, N), bytes);
}

// Writes the sprite's whole rectangle: where the sprite is transparent it takes the pixel of
// `back` at the same x and y, so old destination contents are replaced there too. There is no
// clipping, and both surfaces must cover the rectangle.
template <int N>
void masked_copy(void* dst, int32_t dst_pitch, const void* back, int32_t back_pitch, int x, int y, const uint8_t* s,
                 const Entry<N>* pal) {
  int w = read_u16le(s), h = read_u16le(s + 2);
  const uint8_t* src = s + 4;
  for (int r = 0; r < h; ++r) {
    uint8_t* d = pixel_addr(dst, dst_pitch, x, y + r, N);
    const uint8_t* b = pixel_addr(back, back_pitch, x, y + r, N);
    for (int c = 0; c < w; ++c, ++src, d += N, b += N)
      PixelAccess<N>::store(d, *src == 0xFF ? PixelAccess<N>::load(b) : pal[*src]);
  }
}

// Source pixels are already two-byte colours and go through no palette; those equal to the key are
// skipped.
void color16_keyed(void* base, int32_t pitch, int x, int y, const uint8_t* bm, int sx0, int sy0, int sx1, int sy1) {
  int w = read_u16le(bm), h = read_u16le(bm + 2);
  Rect r = cut_to_sprite(w, h, sx0, sy0, sx1, sy1);
  if (r.empty()) return;
  // Read once, so one key holds for the whole blit.
  const uint16_t key = g_color16_key;
  for (int row = r.y0; row <= r.y1; ++row) {
    const uint8_t* src = bm + 4 + (static_cast<intptr_t>(row) * w + r.x0) * 2;
    uint8_t* d = pixel_addr(base, pitch, x + r.x0, y + row, 2);
    for (int c = r.x0; c <= r.x1; ++c, src += 2, d += 2) {
      uint16_t v = read_u16le(src);
      if (v != key) PixelAccess<2>::store(d, v);
    }
  }
}

// Blends through a table: the source value picks the colour to add, and its high byte, halved,
// says how far the destination is shifted down first. For 0x0412 the shift is 4 / 2 = 2, so a
// quarter of the destination plus table[0x0412] is stored. The table is indexed by the full 16-bit
// value.
void shift_table(void* base, int32_t pitch, int x, int y, const uint8_t* bm, int sx0, int sy0, int sx1, int sy1,
                 const uint16_t* table) {
  int w = read_u16le(bm), h = read_u16le(bm + 2);
  Rect r = cut_to_sprite(w, h, sx0, sy0, sx1, sy1);
  if (r.empty()) return;
  uint32_t masks[9];
  // Mask k clears the bits that a shift by k moves across channel borders.
  for (int k = 0; k < 9; ++k) masks[k] = pixel_get_mask(k);
  for (int row = r.y0; row <= r.y1; ++row) {
    const uint8_t* src = bm + 4 + (static_cast<intptr_t>(row) * w + r.x0) * 2;
    uint8_t* d = pixel_addr(base, pitch, x + r.x0, y + row, 2);
    for (int c = r.x0; c <= r.x1; ++c, src += 2, d += 2) {
      uint16_t e = read_u16le(src);
      // High bytes 0 and 1 both give shift 0, and 0x12 gives 9, the first value past the masks.
      int k = (e >> 8) / 2;
      // Beyond the mask table nothing of the destination shows through.
      uint32_t through = k <= 8 ? (PixelAccess<2>::load(d) >> k) & masks[k] : 0;
      // A plain addition without saturation: the table entry must leave room for the shifted
      // destination, or a channel carries into its neighbour.
      PixelAccess<2>::store(d, table[e] + through);
    }
  }
}

template <int N>
void diamond(void* base, int32_t pitch, int x, int y, const uint8_t* s, const Entry<N>* pal, bool clip, int cx0,
             int cy0, int cx1, int cy1) {
  // Turns a rectangular sprite into a diamond. A pair of columns moves 2 right and 1 down; a pair
  // of rows moves 2 left and 1 down. In a 4 x 4 sprite the corners (column, row) (0,0), (3,0),
  // (0,3) and (3,3) land at (2,0), (5,1), (0,2) and (3,3). No index is transparent here.
  int w = read_u16le(s), h = read_u16le(s + 2);
  const uint8_t* src = s + 4;
  // Shifts the figure right so that the last pair of rows begins at dx 0 and no pixel falls left
  // of x.
  const int origin = (h - 1) & ~1;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c, ++src) {
      int dx = origin - 2 * (r / 2) + 2 * (c / 2) + (c % 2);
      int dy = r / 2 + r % 2 + c / 2;
      // The clip rectangle is measured on the diamond as drawn, relative to x and y, and not in
      // sprite columns and rows. Its edges are inclusive. src still advances for a skipped pixel,
      // through the loop header.
      if (clip && (dx < cx0 || dx > cx1 || dy < cy0 || dy > cy1)) continue;
      PixelAccess<N>::store(pixel_addr(base, pitch, x + dx, y + dy, N), pal[*src]);
    }
  }
}

}  // namespace

// Moves a stream position on by count pixels without drawing. For a run of 5 (0xFB) and a count of
// 3, the stream stays on the code with carry 3; a further 2 use up the run, move past it and reset
// carry to 0. The stream must hold at least count more pixels, as nothing marks its end.
void rle_skip(const uint8_t** stream, uint32_t count, uint32_t* carry) {
  const uint8_t* p = *stream;
  uint32_t consumed = *carry;
  while (count > 0) {
    if (*p < 0xF8) {
      ++p;
      --count;
      continue;
    }
    int code_bytes;
    uint32_t rest = run_length(p, &code_bytes) - consumed;
    if (rest > count) {
      consumed += count;  // stop inside the run, on its code
      count = 0;
      break;
    }
    p += code_bytes;
    count -= rest;
    consumed = 0;
  }
  *stream = p;
  *carry = consumed;
}

// Decodes from the start of the sprite, so the cost grows with the distance to the pixel.
// Positions outside the sprite answer 0xFF, the same as transparent ones. Effect codes are
// returned as they are.
uint8_t rle_code_at(const RleSprite* s, int x, int y) {
  int w = read_u16le(s), h = read_u16le(s + 2);
  if (x < 0 || y < 0 || x >= w || y >= h) return 0xFF;
  const uint8_t* p = s + 4;
  uint32_t carry = 0;
  rle_skip(&p, static_cast<uint32_t>(y) * static_cast<uint32_t>(w) + static_cast<uint32_t>(x), &carry);
  // carry is not needed: wherever the position lies within a run, the pixel is transparent.
  return *p >= 0xF8 ? 0xFF : *p;
}

// Defines the plain, mirrored, clipped and mirrored clipped function of one Op at one depth.
// `bits` only forms the name, so it has to agree with N, and N with the Op's own pixel size.
#define QM_BITMAP_FAMILY(name, bits, N, Op)                                                                           \
  void name##_##bits(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, const Entry<N>* pal) {          \
    bitmap_blit<N, false>(base, pitch, x, y, s, 0, 0, 0xFFFF, 0xFFFF, Op{pal});                                       \
  }                                                                                                                   \
  void name##_mirror_##bits(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, const Entry<N>* pal) {   \
    bitmap_blit<N, true>(base, pitch, x, y, s, 0, 0, 0xFFFF, 0xFFFF, Op{pal});                                        \
  }                                                                                                                   \
  void name##_clip_##bits(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, int sx0, int sy0, int sx1, \
                          int sy1, const Entry<N>* pal) {                                                             \
    bitmap_blit<N, false>(base, pitch, x, y, s, sx0, sy0, sx1, sy1, Op{pal});                                         \
  }                                                                                                                   \
  void name##_mirror_clip_##bits(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, int sx0, int sy0,   \
                                 int sx1, int sy1, const Entry<N>* pal) {                                             \
    bitmap_blit<N, true>(base, pitch, x, y, s, sx0, sy0, sx1, sy1, Op{pal});                                          \
  }

// Same four variants for run-length sprites. The unclipped ones use the single-pass rle_blit,
// which needs no skipping; the clipped ones must track a position in the stream.
#define QM_RLE_FAMILY(name, bits, N, Op)                                                                          \
  void name##_##bits(void* base, int32_t pitch, int x, int y, const RleSprite* s, const Entry<N>* pal) {          \
    rle_blit<N, false>(base, pitch, x, y, s, Op{pal});                                                            \
  }                                                                                                               \
  void name##_mirror_##bits(void* base, int32_t pitch, int x, int y, const RleSprite* s, const Entry<N>* pal) {   \
    rle_blit<N, true>(base, pitch, x, y, s, Op{pal});                                                             \
  }                                                                                                               \
  void name##_clip_##bits(void* base, int32_t pitch, int x, int y, const RleSprite* s, int sx0, int sy0, int sx1, \
                          int sy1, const Entry<N>* pal) {                                                         \
    rle_blit_clip<N, false>(base, pitch, x, y, s, sx0, sy0, sx1, sy1, Op{pal});                                   \
  }                                                                                                               \
  void name##_mirror_clip_##bits(void* base, int32_t pitch, int x, int y, const RleSprite* s, int sx0, int sy0,   \
                                 int sx1, int sy1, const Entry<N>* pal) {                                         \
    rle_blit_clip<N, true>(base, pitch, x, y, s, sx0, sy0, sx1, sy1, Op{pal});                                    \
  }

// The half-blend Ops load and store two-byte pixels, which is why they appear with 16 bits alone.
QM_BITMAP_FAMILY(blit_opaque, 16, 2, OpOpaque<2>)
QM_BITMAP_FAMILY(blit_opaque, 24, 3, OpOpaque<3>)
QM_BITMAP_FAMILY(blit_opaque, 32, 4, OpOpaque<4>)
QM_BITMAP_FAMILY(blit_keyed, 16, 2, OpKeyed<2>)
QM_BITMAP_FAMILY(blit_keyed, 24, 3, OpKeyed<3>)
QM_BITMAP_FAMILY(blit_keyed, 32, 4, OpKeyed<4>)
QM_BITMAP_FAMILY(blit_half_opaque, 16, 2, OpHalfOpaque)
QM_RLE_FAMILY(blit_rle, 16, 2, OpRle<2>)
QM_RLE_FAMILY(blit_rle, 24, 3, OpRle<3>)
QM_RLE_FAMILY(blit_rle, 32, 4, OpRle<4>)
QM_RLE_FAMILY(blit_half_rle, 16, 2, OpHalfRle)

#undef QM_BITMAP_FAMILY
#undef QM_RLE_FAMILY

void blit_set_color16_key(uint16_t key) { g_color16_key = key; }

// The oversized corners stand for the whole bitmap once they are cut to its size.
void blit_color16_keyed_16(void* base, int32_t pitch, int x, int y, const uint8_t* bitmap) {
  color16_keyed(base, pitch, x, y, bitmap, 0, 0, 0xFFFF, 0xFFFF);
}

void blit_color16_keyed_clip_16(void* base, int32_t pitch, int x, int y, const uint8_t* bitmap, int sx0, int sy0,
                                int sx1, int sy1) {
  color16_keyed(base, pitch, x, y, bitmap, sx0, sy0, sx1, sy1);
}

// The destination has one byte per pixel, so pitch equals the row length in pixels plus padding.
// Transparent runs leave it untouched.
void blit_rle_to8(void* base, int32_t pitch, int x, int y, const RleSprite* s, const uint8_t* table) {
  rle_blit<1, false>(base, pitch, x, y, s, OpTo8{table});
}

void blit_copy_rect_16(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1,
                       int y1) {
  copy_rect<2>(dst, dst_pitch, src, src_pitch, x0, y0, x1, y1);
}
void blit_copy_rect_24(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1,
                       int y1) {
  copy_rect<3>(dst, dst_pitch, src, src_pitch, x0, y0, x1, y1);
}
void blit_copy_rect_32(void* dst, int32_t dst_pitch, const void* src, int32_t src_pitch, int x0, int y0, int x1,
                       int y1) {
  copy_rect<4>(dst, dst_pitch, src, src_pitch, x0, y0, x1, y1);
}

void blit_masked_copy_16(void* dst, int32_t dst_pitch, const void* back, int32_t back_pitch, int x, int y,
                         const PaletteBitmap* s, const uint16_t* pal) {
  masked_copy<2>(dst, dst_pitch, back, back_pitch, x, y, s, pal);
}
// Only the low three bytes' worth of a pixel is stored per entry, yet the palette is an array of
// 32-bit values.
void blit_masked_copy_24(void* dst, int32_t dst_pitch, const void* back, int32_t back_pitch, int x, int y,
                         const PaletteBitmap* s, const uint32_t* pal) {
  masked_copy<3>(dst, dst_pitch, back, back_pitch, x, y, s, pal);
}
void blit_masked_copy_32(void* dst, int32_t dst_pitch, const void* back, int32_t back_pitch, int x, int y,
                         const PaletteBitmap* s, const uint32_t* pal) {
  masked_copy<4>(dst, dst_pitch, back, back_pitch, x, y, s, pal);
}

// Whole bitmap; table must cover each 16-bit value that occurs in it.
void blit_shift_table_16(void* base, int32_t pitch, int x, int y, const uint8_t* bitmap, const uint16_t* table) {
  shift_table(base, pitch, x, y, bitmap, 0, 0, 0xFFFF, 0xFFFF, table);
}

void blit_shift_table_clip_16(void* base, int32_t pitch, int x, int y, const uint8_t* bitmap, int sx0, int sy0, int sx1,
                              int sy1, const uint16_t* table) {
  shift_table(base, pitch, x, y, bitmap, sx0, sy0, sx1, sy1, table);
}

// With clip false the four zeros are ignored, so the whole diamond is drawn and must fit the
// destination.
void blit_diamond_16(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, const uint16_t* pal) {
  diamond<2>(base, pitch, x, y, s, pal, false, 0, 0, 0, 0);
}
void blit_diamond_24(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, const uint32_t* pal) {
  diamond<3>(base, pitch, x, y, s, pal, false, 0, 0, 0, 0);
}
void blit_diamond_32(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, const uint32_t* pal) {
  diamond<4>(base, pitch, x, y, s, pal, false, 0, 0, 0, 0);
}
// cx0..cy1 bound the drawn diamond relative to x and y. To clip against a surface, the caller
// subtracts x and y from that surface's edges.
void blit_diamond_clip_16(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, int cx0, int cy0, int cx1,
                          int cy1, const uint16_t* pal) {
  diamond<2>(base, pitch, x, y, s, pal, true, cx0, cy0, cx1, cy1);
}
void blit_diamond_clip_24(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, int cx0, int cy0, int cx1,
                          int cy1, const uint32_t* pal) {
  diamond<3>(base, pitch, x, y, s, pal, true, cx0, cy0, cx1, cy1);
}
void blit_diamond_clip_32(void* base, int32_t pitch, int x, int y, const PaletteBitmap* s, int cx0, int cy0, int cx1,
                          int cy1, const uint32_t* pal) {
  diamond<4>(base, pitch, x, y, s, pal, true, cx0, cy0, cx1, cy1);
}

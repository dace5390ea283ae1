/*
 * Checks pixel routines byte by byte on surfaces in memory. The mode set by pixel_set_mode() is
 * shared by later calls, so packing, masks, effects, fills, tints and lines are tested after
 * setting it, with the pixel size taken from pixel_get_bytes(). The light routines also need
 * tables from pixel_build_light_tables(), which stay in use until the next build. Most drawing
 * checks read the expected pixels and then ask untouched_outside() whether a byte elsewhere has
 * changed.
 */
#include "Engine/ilib/Pixel.h"
#include "GuardedSurface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace QM_FILE_LOCAL {

// A little surface with a guard band two pixels wide and three bytes of slack in each row.
struct Surface : GuardedSurface {
  // The slack keeps the pitch from being a multiple of a 2- or 4-byte pixel: a row 8 wide at 2
  // bytes has (8 + 4) * 2 + 3 = 27. Code that steps rows in pixels instead of bytes would land in
  // the wrong place.
  Surface(int w_, int h_, int bpp_) : GuardedSurface(w_, h_, bpp_, 2, 3) {}
  // Every byte outside the rectangle of pixels (x0..x1, y0..y1) is still the fill.
  bool untouched_outside(int x0, int y0, int x1, int y1) {
    for (size_t i = 0; i < mem.size(); ++i) {
      // Offsets count from pixel (0, 0). Those before it get row and column -1 explicitly, because
      // division rounds toward zero and would place the end of the top border in row 0. The left
      // border of a later row counts as the far right of the row above, beyond x1.
      long off = static_cast<long>(i) - (border * pitch + border * bpp);
      long y = off >= 0 ? off / pitch : -1;
      long x = off >= 0 ? (off % pitch) / bpp : -1;
      bool inside = off >= 0 && y >= y0 && y <= y1 && x >= x0 && x <= x1 && (off % pitch) < (x1 + 1) * bpp;
      if (!inside && mem[i] != kFill) return false;
    }
    return true;
  }
};

TEST(Pixel, PackUnpackAndBytesPerMode) {
  struct Case {
    PixelMode mode;
    int bytes;
    uint32_t packed;
    uint32_t unpacked;
  };
  // Colour 0x00FF8040: blue 0xFF, green 0x80, red 0x40.
  const Case cases[] = {
      {0, 2, 0x7E08, 0xFC8240},        {1, 2, 0xFC08, 0xFC8140},       {2, 2, 0x221F, 0xF88744},
      {3, 2, 0x441F, 0xF88344},        {4, 3, 0x00FF8040, 0x00FF8040}, {5, 3, 0x004080FF, 0x00FF8040},
      {6, 4, 0x00FF8040, 0x00FF8040},  {7, 4, 0x004080FF, 0x00FF8040}, {10, 4, 0x00FF8040, 0x00FF8040},
      {11, 4, 0x004080FF, 0x00FF8040}, {8, 4, 0x004080FF, 0x00FF8040},  // any other number is laid out as mode 7
      {-1, 4, 0x004080FF, 0x00FF8040},
  };
  // In the 16-bit modes the expected unpacked channels keep bits of their neighbours. In mode 2,
  // 0x221F shifted right by 7 gives red 0x44 and by 2 gives green 0x87, where the packed colour
  // had 0x40 and 0x80.
  for (const Case& c : cases) {
    pixel_set_mode(c.mode);
    EXPECT_EQ(pixel_get_mode(), c.mode);
    EXPECT_EQ(pixel_get_bytes(), c.bytes) << c.mode;
    EXPECT_EQ(pixel_pack(0x00FF8040), c.packed) << c.mode;
    EXPECT_EQ(pixel_unpack(c.packed) & 0xFFFFFF, c.unpacked) << c.mode;
  }
  pixel_set_mode(3);
  EXPECT_EQ(pixel_pack(0x00FFFFFF), 0xFFFFu);
  pixel_set_mode(7);
  EXPECT_EQ(pixel_pack(0x00FFFFFF), 0x00FFFFFFu);
  EXPECT_EQ(pixel_pack(0x000000FF), 0x00FF0000u);
}

// The mask for a shift of n clears the bits that slide into the next channel: 0x7FFF >> 1 is
// 0x3FFF, and with 0x3DEF each 5-bit channel is 15. A shift of 5 empties 5-bit channels, but the
// 6-bit green of mode 1 keeps one bit, 0x0020.
TEST(Pixel, HalvingMasks) {
  pixel_set_mode(2);
  EXPECT_EQ(pixel_get_mask(1), 0x3DEFu);
  EXPECT_EQ(pixel_get_mask(5), 0u);
  pixel_set_mode(1);
  EXPECT_EQ(pixel_get_mask(5), 0x0020u);
  pixel_set_mode(4);
  EXPECT_EQ(pixel_get_mask(7), 0x010101u);
  EXPECT_EQ(pixel_get_mask(9), 0u);
}

TEST(Pixel, EffectCodesPerMode) {
  struct Case {
    PixelMode mode;
    uint8_t code;
    uint32_t before, after;
  };
  // An effect halves the old pixel and adds half intensity in the channels of its colour. Yellow
  // on 0x7FFF in mode 2 gives 0x3DEF plus 0x4000 for red and 0x0200 for green; shade and black add
  // nothing.
  const Case cases[] = {
      {2, EFFECT_WHITE, 0x0000, 0x4210},
      {2, EFFECT_SHADE, 0x7FFF, 0x3DEF},
      {2, EFFECT_BLACK, 0x7FFF, 0x3DEF},
      {2, EFFECT_BLUE, 0x0000, 0x0010},
      {2, EFFECT_RED, 0x0000, 0x4000},
      {2, EFFECT_YELLOW, 0x7FFF, 0x3DEF + 0x4200},
      {0, EFFECT_WHITE, 0x0000, 0x4210},
      {0, EFFECT_BLUE, 0x0000, 0x4000},
      {1, EFFECT_WHITE, 0x0000, 0x8410},
      {3, EFFECT_SHADE, 0xFFFF, 0x7BEF},
      {3, EFFECT_GREEN, 0x0000, 0x0400},
      {3, EFFECT_MAGENTA, 0xFFFF, 0x7BEF + 0x8010},
      {5, EFFECT_RED, 0xFFFFFF, 0xFF7F7F},
      {4, EFFECT_RED, 0x000000, 0x000080},
      {7, EFFECT_WHITE, 0x00000000, 0x00808080},
      {7, EFFECT_CYAN, 0xAAFFFFFF, 0x007FFFFF},  // the fourth byte does not survive the halving
      {6, EFFECT_BLUE, 0x00000000, 0x00800000},
  };
  for (const Case& c : cases) {
    pixel_set_mode(c.mode);
    int bpp = pixel_get_bytes();
    // The fifth byte stands just past a 4-byte pixel. For narrower pixels the zero after the pixel
    // does the same job.
    uint8_t px[5] = {0, 0, 0, 0, 0x5A};
    // Copying the first bpp bytes takes the low bytes of the value, which relies on a
    // little-endian machine.
    std::memcpy(px, &c.before, bpp);
    if (bpp == 2) pixel_apply_effect_16(px, c.code);
    if (bpp == 3) pixel_apply_effect_24(px, c.code);
    if (bpp == 4) pixel_apply_effect_32(px, c.code);
    uint32_t after = 0;
    std::memcpy(&after, px, bpp);
    EXPECT_EQ(after, c.after) << "mode " << c.mode << " code " << int(c.code);
    EXPECT_EQ(px[bpp], bpp == 4 ? 0x5A : 0) << "wrote past the pixel";
  }
  // A code outside the effect range leaves the pixel alone.
  pixel_set_mode(2);
  uint16_t p = 0x1234;
  pixel_apply_effect_16(&p, 0xF8);
  pixel_apply_effect_16(&p, 0x10);
  EXPECT_EQ(p, 0x1234);
}

TEST(Pixel, FillRectWritesExactlyTheRectangle) {
  struct Case {
    PixelMode mode;
    int x0, y0, x1, y1;
    uint32_t v;
  };
  // Both corners belong to the rectangle, so columns 1 to 5 are five pixels.
  const Case cases[] = {
      {2, 1, 1, 5, 2, 0x1234},    // odd width: last pixel singly
      {2, 0, 0, 5, 0, 0xBEEF},    // even width
      {2, 3, 0, 3, 3, 0x7FFF},    // one column
      {5, 0, 1, 6, 3, 0xA1B2C3},  // four pixels by pattern, three by bytes
      {5, 2, 2, 2, 2, 0x010203}, {7, 1, 0, 4, 3, 0xDEADBEEF},
  };
  for (const Case& c : cases) {
    pixel_set_mode(c.mode);
    Surface s(8, 4, pixel_get_bytes());
    pixel_fill_rect(s.base(), s.pitch, c.x0, c.y0, c.x1, c.y1, c.v);
    // Four bytes are handled apart because shifting a 32-bit 1 by 32 is undefined; three bytes
    // give 0xFFFFFF.
    uint32_t mask = s.bpp == 4 ? 0xFFFFFFFF : (1u << (8 * s.bpp)) - 1;
    for (int y = c.y0; y <= c.y1; ++y)
      for (int x = c.x0; x <= c.x1; ++x) ASSERT_EQ(s.get(x, y), c.v & mask) << c.mode << " " << x << "," << y;
    EXPECT_TRUE(s.untouched_outside(c.x0, c.y0, c.x1, c.y1)) << c.mode;
  }
}

TEST(Pixel, TintRectKeepsAFractionOfTheOldPixel) {
  struct Case {
    PixelMode mode;
    int k;
    uint32_t p, c, out;
  };
  // Per channel the results equal (p >> k) + c - (c >> k). With k 1, p 0 and c 0x7FFF in mode 2
  // that is 0x7FFF - 0x3DEF = 0x4210.
  const Case cases[] = {
      {2, 1, 0x7FFF, 0x0000, 0x3DEF},
      {2, 1, 0x0000, 0x7FFF, 0x4210},
      {2, 0, 0x1234, 0x7FFF, 0x1234},   // keeps everything of the old pixel
      {2, 8, 0x1234, 0x5678, 0x5678},   // keeps nothing
      {2, 12, 0x1234, 0x5678, 0x5678},  // beyond the mask table: as 8
      {3, 2, 0xFFFF, 0x0000, 0x39E7},
      {7, 1, 0x00FF00FF, 0x00000000, 0x007F007F},
      {7, 1, 0x00000000, 0x00FFFFFF, 0x00808080},
  };
  for (const Case& c : cases) {
    pixel_set_mode(c.mode);
    Surface s(3, 2, pixel_get_bytes());
    s.put(1, 1, c.p);
    pixel_tint_rect(s.base(), s.pitch, 1, 1, 1, 1, c.k, c.c);
    EXPECT_EQ(s.get(1, 1), c.out) << c.mode << " k " << c.k;
    EXPECT_TRUE(s.untouched_outside(1, 1, 1, 1));
  }
}

TEST(Pixel, LightLevelsOn16BitPixels) {
  pixel_set_mode(2);
  pixel_build_light_tables(2);
  Surface s(4, 1, 2);
  const uint16_t pixels[4] = {0x8000, 0xFFFF, 0x1234, 0x7C1F};
  for (int x = 0; x < 4; ++x) s.put(x, 0, pixels[x]);
  // Level 0 keeps the colour, 32 gives full white and -32 gives black.
  pixel_light_rect(s.base(), s.pitch, 0, 0, 3, 0, 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s.get(x, 0), pixels[x] & 0x7FFFu);  // bit 15 drops
  pixel_light_rect(s.base(), s.pitch, 0, 0, 3, 0, 32);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s.get(x, 0), 0x7FFFu);
  pixel_light_rect(s.base(), s.pitch, 0, 0, 3, 0, -32);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s.get(x, 0), 0u);
  EXPECT_TRUE(s.untouched_outside(0, 0, 3, 0));

  // Half way: each 5-bit channel v becomes v / 2 (down) or (v + 31) / 2 (up).
  s.put(0, 0, 31 << 10 | 10 << 5 | 1);
  pixel_light_rect(s.base(), s.pitch, 0, 0, 0, 0, -16);
  // Red 31 becomes 15, green 10 becomes 5 and blue 1 becomes 0, as the halves are rounded down.
  EXPECT_EQ(s.get(0, 0), 15u << 10 | 5u << 5 | 0u);
  s.put(0, 0, 0);
  pixel_light_rect(s.base(), s.pitch, 0, 0, 0, 0, 16);
  EXPECT_EQ(s.get(0, 0), 15u << 10 | 15u << 5 | 15u);

  // 565: the tables carry 5 bits of green, so its lowest bit comes back 0.
  pixel_set_mode(3);
  pixel_build_light_tables(3);
  s.put(0, 0, 0xFFFF);
  pixel_light_rect(s.base(), s.pitch, 0, 0, 0, 0, 0);
  EXPECT_EQ(s.get(0, 0), 0xFFDFu);
  s.put(0, 0, 0);
  pixel_light_rect(s.base(), s.pitch, 0, 0, 0, 0, 32);
  EXPECT_EQ(s.get(0, 0), 0xFFDFu);
  // Levels beyond the table are held at its ends.
  pixel_light_rect(s.base(), s.pitch, 0, 0, 0, 0, -100);
  EXPECT_EQ(s.get(0, 0), 0u);
}

TEST(Pixel, LightLevelsOnByteChannels) {
  pixel_set_mode(7);
  pixel_build_light_tables(7);
  Surface s(2, 1, 4);
  s.put(0, 0, 0xAA804020);
  pixel_light_rect(s.base(), s.pitch, 0, 0, 0, 0, -16);
  EXPECT_EQ(s.get(0, 0), 0xAA402010u);  // fourth byte kept
  s.put(0, 0, 0x11000000);
  pixel_light_rect(s.base(), s.pitch, 0, 0, 0, 0, 32);
  EXPECT_EQ(s.get(0, 0), 0x11FFFFFFu);

  // The copy reads one buffer and writes exactly the pixel's bytes of the other.
  Surface src(3, 2, 3), dst(3, 2, 3);
  src.put(1, 1, 0x804020);
  // The tables built for mode 7 serve here too, since both layouts have one byte per channel:
  // 0x80, 0x40 and 0x20 are halved.
  pixel_light_copy_24(dst.base(), dst.pitch, src.base(), src.pitch, 1, 1, 1, 1, -16);
  EXPECT_EQ(dst.get(1, 1), 0x402010u);
  EXPECT_EQ(src.get(1, 1), 0x804020u);
  EXPECT_TRUE(dst.untouched_outside(1, 1, 1, 1));

  // The mode is still 7; building the tables for mode 2 is enough for the 16-bit copy.
  pixel_build_light_tables(2);
  Surface s16(2, 1, 2), d16(2, 1, 2);
  s16.put(0, 0, 0xFFFF);
  pixel_light_copy_16(d16.base(), d16.pitch, s16.base(), s16.pitch, 0, 0, 0, 0, 0);
  EXPECT_EQ(d16.get(0, 0), 0x7FFFu);
  EXPECT_TRUE(d16.untouched_outside(0, 0, 0, 0));
}

TEST(Pixel, LinePlotsBothEndsAndClipsEachPoint) {
  pixel_set_mode(2);
  struct Pt {
    int x, y;
  };
  struct Case {
    int x0, y0, x1, y1;
    std::vector<Pt> pts;
  };
  // The minor coordinate moves only when its fractions add up to a whole, not at the halfway
  // point. From (0, 0) to (4, 1) y gains a quarter per step and changes at x 4. Drawn from the
  // other end, the same line therefore covers different pixels.
  const std::vector<Case> cases = {
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
      {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 0}}},
      {1, 0, 2, 3, {{1, 0}, {1, 1}, {1, 2}, {2, 3}}},  // the minor step comes late
      {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
      {3, 2, 3, 2, {{3, 2}}},
  };
  for (const Case& c : cases) {
    Surface s(6, 4, 2);
    pixel_draw_line(s.base(), s.pitch, s.w, s.h, c.x0, c.y0, c.x1, c.y1, 0x1111);
    int drawn = 0;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x)
        if (s.get(x, y) == 0x1111) ++drawn;
    // The count together with the listed points shows that no extra pixel was drawn on the
    // surface.
    EXPECT_EQ(drawn, static_cast<int>(c.pts.size()));
    for (const Pt& p : c.pts) EXPECT_EQ(s.get(p.x, p.y), 0x1111u) << p.x << "," << p.y;
  }
  // A line running far outside the target writes only the points inside it.
  for (int mode : {2, 5, 7}) {
    pixel_set_mode(mode);
    Surface s(5, 3, pixel_get_bytes());
    pixel_draw_line(s.base(), s.pitch, s.w, s.h, -10, -3, 20, 6, 0x00123456);
    // This vertical line crosses (2, 0) in each mode, so the check below has a pixel certain to be
    // drawn. It compares 16 bits because a 2-byte pixel holds no more of the colour.
    pixel_draw_line(s.base(), s.pitch, s.w, s.h, 2, -50, 2, 50, 0x00123456);
    EXPECT_TRUE(s.untouched_outside(0, 0, 4, 2)) << mode;
    EXPECT_EQ(s.get(2, 0) & 0xFFFF, 0x3456u);
  }
}

TEST(Pixel, GlyphBitsRunAcrossBytes) {
  // 3 x 2 in one byte: bits 0-2 the first row, 3-5 the second.
  const uint8_t small[] = {3, 0, 2, 0, 0x35};  // rows 101 and 011 (bit 0 first)
  Surface s(5, 3, 2);
  pixel_draw_glyph_16(s.base(), s.pitch, 1, 1, small, 0xFFFF);
  EXPECT_EQ(s.get(1, 1), 0xFFFFu);
  EXPECT_EQ(s.get(2, 1), 0xCDCDu);  // clear bit: left alone
  EXPECT_EQ(s.get(3, 1), 0xFFFFu);
  EXPECT_EQ(s.get(1, 2), 0xCDCDu);
  EXPECT_EQ(s.get(2, 2), 0xFFFFu);
  EXPECT_EQ(s.get(3, 2), 0xFFFFu);
  EXPECT_TRUE(s.untouched_outside(1, 1, 3, 2));

  // 5 x 3 = 15 bits over two bytes; every bit set but the 8th (row 1, column 3).
  const uint8_t wide[] = {5, 0, 3, 0, 0x7F, 0x7F};
  Surface o(5, 3, 4);
  pixel_draw_glyph_opaque_32(o.base(), o.pitch, 0, 0, wide, 0xFFFFFFFF, 0x01020304);
  // Rows are not padded to whole bytes, so pixel (x, y) is bit y * 5 + x. The clear bit 7 is
  // therefore y 1, x 2, counted from 0.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(o.get(x, y), (y == 1 && x == 2) ? 0x01020304u : 0xFFFFFFFFu) << x << "," << y;
  EXPECT_TRUE(o.untouched_outside(0, 0, 4, 2));

  Surface t(3, 2, 3);
  pixel_draw_glyph_24(t.base(), t.pitch, 0, 0, small, 0xABCDEF);
  EXPECT_EQ(t.get(0, 0), 0xABCDEFu);
  EXPECT_EQ(t.get(1, 0), 0xCDCDCDu);
  // The opaque form paints clear bits in the second colour, where the plain form above left the
  // background.
  pixel_draw_glyph_opaque_24(t.base(), t.pitch, 0, 0, small, 0xABCDEF, 0x000001);
  EXPECT_EQ(t.get(1, 0), 0x000001u);
  EXPECT_TRUE(t.untouched_outside(0, 0, 2, 1));
}

TEST(Pixel, StoredPairReadsBack) {
  // The all-ones value shows that the full 32 bits are kept between the two calls.
  pixel_store_pair(7, 0xFFFFFFFF);
  uint32_t a = 0, b = 0;
  pixel_get_pair(&a, &b);
  EXPECT_EQ(a, 7u);
  EXPECT_EQ(b, 0xFFFFFFFFu);
}

}  // namespace QM_FILE_LOCAL

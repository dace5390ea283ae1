/*
 * Checks the sprite and bitmap blitters in their 16, 24 and 32-bit forms, plain, mirrored and
 * clipped. Sprites are built as byte vectors, drawn by the blitter and compared with a slow
 * reference that decodes every pixel first. Many comparisons cover the target's whole memory,
 * border included, so a pixel written in the wrong place fails as surely as a wrong colour. Effect
 * codes change what is already in the target, so compared blits must start from the same picture.
 */
#include "Engine/ilib/Blit.h"
#include "Engine/ilib/Pixel.h"
#include "Platform/win32/LittleEndian.h"
#include "GuardedSurface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace QM_FILE_LOCAL {

// A target with a wide untouched border, so stray writes show.
struct Target : GuardedSurface {
  Target(int w_, int h_, int bpp_, int border_ = 8) : GuardedSurface(w_, h_, bpp_, border_, 1) {}
  // A picture under the sprite, so effect codes have something to change.
  void paint() {
    // The border is painted too. The value depends on the position, so a pixel moved to another
    // place is likely to show.
    for (int y = -border; y < h + border; ++y)
      for (int x = -border; x < w + border; ++x) put(x, y, 0x9E3779B9u * static_cast<uint32_t>((x + 31) * 131 + y));
  }
};

// The header is width and height as 16-bit little-endian values, followed by the codes as raw
// bytes. Nothing checks that the codes cover w * h pixels.
std::vector<uint8_t> sprite(int w, int h, const std::vector<int>& codes) {
  std::vector<uint8_t> s = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
                            static_cast<uint8_t>(h >> 8)};
  for (int c : codes) s.push_back(static_cast<uint8_t>(c));
  return s;
}

// The sprite as one code per pixel (-1 transparent), decoded the slow way.
std::vector<int> expand(const std::vector<uint8_t>& s) {
  int w = le16(&s[0]), h = le16(&s[2]);
  std::vector<int> out;
  size_t i = 4;
  // Rows play no part in the decoding, so a run simply continues into the next row. If the codes
  // end too early, at() throws instead of reading past the vector.
  while (out.size() < static_cast<size_t>(w) * h) {
    uint8_t c = s.at(i++);
    if (c < 0xF8) {
      out.push_back(c);
      continue;
    }
    // 0xF8 takes its length from the next byte, while 0xF9 to 0xFF hold it themselves: 0xFD is
    // 0x100 - 0xFD = 3 pixels.
    int n = c == 0xF8 ? s.at(i++) : 0x100 - c;
    for (int k = 0; k < n; ++k) out.push_back(-1);
  }
  // Cuts off what a closing run adds beyond the last pixel.
  out.resize(static_cast<size_t>(w) * h);
  return out;
}

// A random run-length sprite: colours, effects, short and long runs (some
// crossing rows), and a closing run that may reach past the end.
std::vector<uint8_t> random_sprite(std::mt19937& rng, int w, int h) {
  std::vector<uint8_t> s = sprite(w, h, {});
  int covered = 0;
  // Stops only once every pixel is covered, so a decoder never runs out of codes.
  while (covered < w * h) {
    int kind = static_cast<int>(rng() % 10);
    if (kind < 5) {
      // 0 to 0xEE are palette colours. The next branch picks from 0xEF to 0xF7, the effect codes.
      s.push_back(static_cast<uint8_t>(rng() % 0xEF));
      ++covered;
    } else if (kind < 6) {
      s.push_back(static_cast<uint8_t>(0xEF + rng() % 9));
      ++covered;
    } else if (kind < 8) {
      int c = 0xF9 + static_cast<int>(rng() % 7);
      s.push_back(static_cast<uint8_t>(c));
      covered += 0x100 - c;
    } else {
      // Up to 2 * w + 1 pixels, so a run can be empty or can span more than two rows. The result
      // must fit one byte, which holds for the small widths used here.
      int n = static_cast<int>(rng() % (2 * w + 2));
      s.push_back(0xF8);
      s.push_back(static_cast<uint8_t>(n));
      covered += n;
    }
  }
  return s;
}

struct Palettes {
  uint16_t p16[256];
  uint32_t p32[256];
  Palettes() {
    for (int i = 0; i < 256; ++i) {
      p16[i] = static_cast<uint16_t>(0x0400 + i * 37);
      // Entry 5 is 0x05050A0F. The 24-bit blits use only the lower three bytes, which also differ
      // from entry to entry.
      p32[i] = 0x01000000u * static_cast<uint32_t>(i) + 0x00010203u * static_cast<uint32_t>(i);
    }
  }
};
const Palettes kPal;

// Used by the random test, which sets the mode before drawing anything, since the effects are
// applied by the engine's own pixel functions.
PixelMode mode_for(int bpp) { return bpp == 2 ? 2 : bpp == 3 ? 5 : 7; }

// The reference borrows the engine's effect functions, so comparing with it shows where an effect
// lands but not whether its arithmetic is right.
void effect(int bpp, uint8_t* d, uint8_t c) {
  if (bpp == 2)
    pixel_apply_effect_16(d, c);
  else if (bpp == 3)
    pixel_apply_effect_24(d, c);
  else
    pixel_apply_effect_32(d, c);
}

// What a clipped run-length blit must leave: the reference decode applied to
// the rectangle's pixels only.
void reference_rle(Target& t, int x, int y, const std::vector<uint8_t>& s, bool mirror, int sx0, int sy0, int sx1,
                   int sy1) {
  int w = le16(&s[0]), h = le16(&s[2]);
  std::vector<int> px = expand(s);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      // The rectangle is tested against the drawn column, after mirroring, and both of its ends
      // are inclusive.
      int dc = mirror ? w - 1 - c : c;
      int code = px[r * w + c];
      if (code < 0 || dc < sx0 || dc > sx1 || r < sy0 || r > sy1) continue;
      uint8_t* d = t.at(x + dc, y + r);
      if (code < 0xEF) {
        uint32_t v = t.bpp == 2 ? kPal.p16[code] : kPal.p32[code];
        // Copies the first bpp bytes of the value, which are its low bytes on a little-endian
        // machine.
        std::memcpy(d, &v, t.bpp);
      } else {
        effect(t.bpp, d, static_cast<uint8_t>(code));
      }
    }
}

// The 24 and 32-bit forms share the 32-bit palette; only the 16-bit form has its own.
void rle(int bpp, bool mirror, Target& t, int x, int y, const uint8_t* s) {
  if (bpp == 2) (mirror ? blit_rle_mirror_16 : blit_rle_16)(t.base(), t.pitch, x, y, s, kPal.p16);
  if (bpp == 3) (mirror ? blit_rle_mirror_24 : blit_rle_24)(t.base(), t.pitch, x, y, s, kPal.p32);
  if (bpp == 4) (mirror ? blit_rle_mirror_32 : blit_rle_32)(t.base(), t.pitch, x, y, s, kPal.p32);
}

// The last four numbers are the left, top, right and bottom of the rectangle, relative to the
// sprite and inclusive.
void rle_clip(int bpp, bool mirror, Target& t, int x, int y, const uint8_t* s, int a, int b, int c, int d) {
  if (bpp == 2) (mirror ? blit_rle_mirror_clip_16 : blit_rle_clip_16)(t.base(), t.pitch, x, y, s, a, b, c, d, kPal.p16);
  if (bpp == 3) (mirror ? blit_rle_mirror_clip_24 : blit_rle_clip_24)(t.base(), t.pitch, x, y, s, a, b, c, d, kPal.p32);
  if (bpp == 4) (mirror ? blit_rle_mirror_clip_32 : blit_rle_clip_32)(t.base(), t.pitch, x, y, s, a, b, c, d, kPal.p32);
}

// The run of 2 covers the last pixel of row 0 and the first of row 1, leaving 0x07 for the lower
// right corner. 0xCDCD is what an unpainted target holds.
TEST(BlitRle, RunCrossesTheRowEnd) {
  pixel_set_mode(2);
  auto s = sprite(2, 2, {0x05, 0xF8, 0x02, 0x07});
  Target t(4, 4, 2);
  blit_rle_16(t.base(), t.pitch, 1, 1, s.data(), kPal.p16);
  EXPECT_EQ(t.get(1, 1), kPal.p16[5]);
  EXPECT_EQ(t.get(2, 1), 0xCDCDu);
  EXPECT_EQ(t.get(1, 2), 0xCDCDu);
  EXPECT_EQ(t.get(2, 2), kPal.p16[7]);
}

TEST(BlitRle, RunLengthsAgainstRowsLeft) {
  pixel_set_mode(2);
  struct Case {
    int w, h;
    std::vector<int> codes;
    std::vector<int> drawn;
  };  // -1: untouched
  const std::vector<Case> cases = {
      // 0xFD with 5 left leaves 2.
      {6, 1, {0x01, 0xFD, 0x02, 0x03}, {1, -1, -1, -1, 2, 3}},
      // 0xFD with exactly 3 left ends the row.
      {4, 2, {0x01, 0xFD, 0x02, 0x03, 0x04, 0x05}, {1, -1, -1, -1, 2, 3, 4, 5}},
      // A run over two whole rows and into a third.
      {3, 4, {0x01, 0xF8, 0x08, 0x02, 0x03, 0xFF}, {1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3, -1}},
      // A run longer than the rest of the sprite ends it; what follows is never drawn.
      {2, 2, {0x01, 0xF8, 0x10, 0x09, 0x09}, {1, -1, -1, -1}},
      // A zero-length run covers nothing.
      {2, 1, {0xF8, 0x00, 0x01, 0x02}, {1, 2}},
      // Effect code on the destination.
      {2, 1, {0xEF, 0xFF}, {-2, -1}},
  };
  for (const Case& c : cases) {
    auto s = sprite(c.w, c.h, c.codes);
    // The target is exactly as large as the sprite, so anything drawn too far lands in the border.
    Target t(c.w, c.h, 2);
    t.paint();
    Target before = t;
    blit_rle_16(t.base(), t.pitch, 0, 0, s.data(), kPal.p16);
    for (int i = 0; i < c.w * c.h; ++i) {
      int x = i % c.w, y = i / c.w;
      // Effect 0xEF halves the pixel. The mask clears bits 4, 9 and 14, where the shift moves the
      // lowest bit of the neighbouring 5-bit field.
      uint32_t want = c.drawn[i] == -1   ? before.get(x, y)
                      : c.drawn[i] == -2 ? (before.get(x, y) >> 1) & 0x3DEF
                                         : kPal.p16[c.drawn[i]];
      EXPECT_EQ(t.get(x, y), want) << "sprite " << c.w << "x" << c.h << " pixel " << i;
    }
    // The hand-written expectations are read from the old picture above, so the reference may draw
    // over it only now. This also ties the reference decoder itself to those expectations.
    reference_rle(before, 0, 0, s, false, 0, 0, c.w - 1, c.h - 1);
    EXPECT_EQ(t.mem, before.mem);
  }
}

// At x = 2 and width 3, column 0 lands on 2 + 3 - 1 = 4, and the transparent last column falls on
// 2.
TEST(BlitRle, MirroredPutsColumnZeroAtTheRight) {
  pixel_set_mode(7);
  auto s = sprite(3, 1, {0x01, 0x02, 0xFF});
  Target t(6, 1, 4);
  blit_rle_mirror_32(t.base(), t.pitch, 2, 0, s.data(), kPal.p32);
  EXPECT_EQ(t.get(4, 0), kPal.p32[1]);
  EXPECT_EQ(t.get(3, 0), kPal.p32[2]);
  EXPECT_EQ(t.get(2, 0), 0xCDCDCDCDu);
}

// Random sprites in every pixel size and direction: the unclipped blit, the
// clipped blit over the whole sprite and over random rectangles all match the
// reference decode, and nothing outside the rectangle changes.
TEST(BlitRle, ClippedMatchesReferenceAndStaysInside) {
  // The fixed seed repeats the same sprites on each run, so a reported iteration can be
  // reproduced.
  std::mt19937 rng(12345);
  for (int bpp : {2, 3, 4}) {
    pixel_set_mode(mode_for(bpp));
    for (bool mirror : {false, true}) {
      for (int iter = 0; iter < 60; ++iter) {
        int w = 1 + static_cast<int>(rng() % 9), h = 1 + static_cast<int>(rng() % 7);
        auto s = random_sprite(rng, w, h);
        Target t(w + 4, h + 4, bpp);
        t.paint();
        // The copies are taken before the first blit, because a second pass over the same target
        // would apply the effects twice.
        Target full = t, want = t, clipped = t;
        rle(bpp, mirror, t, 2, 2, s.data());
        reference_rle(want, 2, 2, s, mirror, 0, 0, w - 1, h - 1);
        ASSERT_EQ(t.mem, want.mem) << "unclipped bpp " << bpp << " mirror " << mirror << " iter " << iter;
        rle_clip(bpp, mirror, full, 2, 2, s.data(), 0, 0, w - 1, h - 1);
        ASSERT_EQ(full.mem, t.mem) << "full rectangle bpp " << bpp << " mirror " << mirror << " iter " << iter;

        // Both ends lie inside the sprite and the second is never below the first, so the
        // rectangle holds at least one pixel.
        int sx0 = static_cast<int>(rng() % w), sx1 = sx0 + static_cast<int>(rng() % (w - sx0));
        int sy0 = static_cast<int>(rng() % h), sy1 = sy0 + static_cast<int>(rng() % (h - sy0));
        Target want_clip = clipped;
        rle_clip(bpp, mirror, clipped, 2, 2, s.data(), sx0, sy0, sx1, sy1);
        reference_rle(want_clip, 2, 2, s, mirror, sx0, sy0, sx1, sy1);
        ASSERT_EQ(clipped.mem, want_clip.mem)
            << "rect " << sx0 << "," << sy0 << "-" << sx1 << "," << sy1 << " bpp " << bpp << " mirror " << mirror;
      }
    }
  }
}

TEST(BlitRle, ClipStartingInsideARunKeepsOnlyItsRest) {
  pixel_set_mode(2);
  // Row 0: 1, then a run of 5 (columns 1..4 and column 0 of row 1), then 2, 3, 4.
  auto s = sprite(5, 2, {0x01, 0xF8, 0x05, 0x02, 0x03, 0x04, 0x05});
  Target t(5, 2, 2);
  // Skipping 3 pixels of row 0 ends 2 pixels into the run, and columns 3 and 4 use 2 more. The
  // last pixel of the run carries over into row 1, where the next skip takes it together with
  // codes 0x02 and 0x03. Losing that remainder would shift row 1 by one pixel.
  blit_rle_clip_16(t.base(), t.pitch, 0, 0, s.data(), 3, 0, 4, 1, kPal.p16);
  EXPECT_EQ(t.get(3, 0), 0xCDCDu);
  EXPECT_EQ(t.get(4, 0), 0xCDCDu);
  EXPECT_EQ(t.get(3, 1), kPal.p16[4]);
  EXPECT_EQ(t.get(4, 1), kPal.p16[5]);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) EXPECT_EQ(t.get(x, y), 0xCDCDu);
}

TEST(BlitRle, RectangleOutsideTheSpriteIsCutOrEmpty) {
  pixel_set_mode(2);
  auto s = sprite(2, 2, {0x01, 0x02, 0x03, 0x04});
  Target t(6, 6, 2), want(6, 6, 2);
  // A rectangle larger than the sprite is cut to it, so the result must equal the unclipped blit.
  blit_rle_clip_16(t.base(), t.pitch, 2, 2, s.data(), -3, -3, 9, 9, kPal.p16);
  blit_rle_16(want.base(), want.pitch, 2, 2, s.data(), kPal.p16);
  EXPECT_EQ(t.mem, want.mem);
  // With inclusive ends, a last row or column below the first means empty, not one pixel.
  Target e(6, 6, 2), blank(6, 6, 2);
  blit_rle_clip_16(e.base(), e.pitch, 2, 2, s.data(), 1, 1, 1, 0, kPal.p16);  // sy1 < sy0
  blit_rle_clip_16(e.base(), e.pitch, 2, 2, s.data(), 1, 0, 0, 1, kPal.p16);  // sx1 < sx0
  blit_rle_clip_16(e.base(), e.pitch, 2, 2, s.data(), 5, 5, 8, 8, kPal.p16);  // wholly outside
  EXPECT_EQ(e.mem, blank.mem);
}

TEST(BlitRle, CodeAtAndSkip) {
  // 4 x 2: 0x10, effect 0xF3, run of 3 (to row 1 column 1), 0x20, run 0xFF.
  auto s = sprite(4, 2, {0x10, 0xF3, 0xFD, 0x20, 0xFF, 0x30});
  struct Case {
    int x, y;
    uint8_t code;
  };
  // A pixel inside any run reads as 0xFF, whatever byte encodes the run: (2, 0) belongs to 0xFD.
  // Effect codes come back unchanged, and positions outside the sprite read as transparent.
  const Case cases[] = {{0, 0, 0x10}, {1, 0, 0xF3}, {2, 0, 0xFF}, {3, 0, 0xFF}, {0, 1, 0xFF}, {1, 1, 0x20},
                        {2, 1, 0xFF}, {3, 1, 0x30}, {4, 0, 0xFF}, {0, 2, 0xFF}, {-1, 0, 0xFF}};
  for (const Case& c : cases) EXPECT_EQ(rle_code_at(s.data(), c.x, c.y), c.code) << c.x << "," << c.y;

  const uint8_t* p = s.data() + 4;
  uint32_t carry = 0;
  // While the skip ends inside a run, the pointer stays on the run's code and carry holds how many
  // of its pixels are used up. Here 0x10 and 0xF3 take 2 pixels and the run gives the third.
  rle_skip(&p, 3, &carry);  // stops one pixel into the run
  EXPECT_EQ(p, s.data() + 6);
  EXPECT_EQ(carry, 1u);
  rle_skip(&p, 1, &carry);
  EXPECT_EQ(carry, 2u);
  // The third pixel completes the run, so the pointer moves past its code and carry returns to 0.
  // A carry left over would shorten the next run.
  rle_skip(&p, 1, &carry);  // finishes the run exactly
  EXPECT_EQ(p, s.data() + 7);
  EXPECT_EQ(carry, 0u);
  rle_skip(&p, 0, &carry);
  EXPECT_EQ(p, s.data() + 7);
}

// Calls one of 24 blitters, chosen by family, pixel size, mirroring and clipping. The rectangle is
// ignored unless clip is set.
void opaque_blits(int bpp, int family, bool mirror, bool clip, Target& t, int x, int y, const uint8_t* s, int a, int b,
                  int c, int d) {
  // family 0 opaque, 1 keyed
#define QM_CALL(fn, bits, pal)                                                                          \
  if (clip) {                                                                                           \
    (mirror ? fn##_mirror_clip_##bits : fn##_clip_##bits)(t.base(), t.pitch, x, y, s, a, b, c, d, pal); \
  } else {                                                                                              \
    (mirror ? fn##_mirror_##bits : fn##_##bits)(t.base(), t.pitch, x, y, s, pal);                       \
  }
  // The macro joins the parts into a function name: keyed, clipped and 24-bit become
  // blit_keyed_clip_24. It expands to a complete if and else, which is why the calls carry no
  // semicolon.
  if (family == 0 && bpp == 2) {
    QM_CALL(blit_opaque, 16, kPal.p16)
  }
  if (family == 0 && bpp == 3) {
    QM_CALL(blit_opaque, 24, kPal.p32)
  }
  if (family == 0 && bpp == 4) {
    QM_CALL(blit_opaque, 32, kPal.p32)
  }
  if (family == 1 && bpp == 2) {
    QM_CALL(blit_keyed, 16, kPal.p16)
  }
  if (family == 1 && bpp == 3) {
    QM_CALL(blit_keyed, 24, kPal.p32)
  }
  if (family == 1 && bpp == 4) {
    QM_CALL(blit_keyed, 32, kPal.p32)
  }
#undef QM_CALL
}

TEST(BlitBitmap, OpaqueAndKeyedInEveryForm) {
  // 3 x 2 indices, one of them the key 0xFF.
  auto s = sprite(3, 2, {0x01, 0xFF, 0x03, 0x04, 0x05, 0x06});
  // The same indices as in the sprite bytes above, so the two must be changed together. These
  // bitmaps have no run codes; each byte is one pixel.
  const int idx[2][3] = {{1, 0xFF, 3}, {4, 5, 6}};
  for (int bpp : {2, 3, 4})
    for (int family : {0, 1})
      for (bool mirror : {false, true})
        for (int rect = 0; rect < 3; ++rect) {
          // unclipped, clipped to the whole, clipped to columns 1..2 of row 1
          int a = rect == 2 ? 1 : 0, b = rect == 2 ? 1 : 0, c = 2, d = 1;
          Target t(5, 4, bpp);
          opaque_blits(bpp, family, mirror, rect > 0, t, 1, 1, s.data(), a, b, c, d);
          Target want(5, 4, bpp);
          for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 3; ++col) {
              // As with the sprites, the rectangle applies to the drawn column: mirrored, index 3
              // of row 0 appears in column 0.
              int dc = mirror ? 2 - col : col;
              if (dc < a || dc > c || r < b || r > d) continue;
              int i = idx[r][col];
              // Only the keyed family leaves 0xFF out. The opaque one draws it as palette entry
              // 255.
              if (family == 1 && i == 0xFF) continue;
              want.put(1 + dc, 1 + r, bpp == 2 ? kPal.p16[i] : kPal.p32[i]);
            }
          EXPECT_EQ(t.mem, want.mem) << "bpp " << bpp << " family " << family << " mirror " << mirror << " rect "
                                     << rect;
        }
}

// Source and target are each halved and masked before they are added, so the sum cannot overflow
// into another channel. The lost low bits show when white is drawn on white: 0x3DEF * 2 is 0x7BDE,
// not 0x7FFF.
TEST(BlitExtras, HalfBlends) {
  pixel_set_mode(2);
  uint16_t pal[256] = {};
  pal[1] = 0x7FFF;
  auto bm = sprite(2, 1, {0x01, 0x01});
  Target t(2, 1, 2);
  t.put(0, 0, 0x0000);
  t.put(1, 0, 0x7FFF);
  blit_half_opaque_16(t.base(), t.pitch, 0, 0, bm.data(), pal);
  EXPECT_EQ(t.get(0, 0), 0x3DEFu);
  EXPECT_EQ(t.get(1, 0), 0x3DEFu * 2);
  auto rs = sprite(3, 1, {0x01, 0xF7, 0xFF});  // effect codes are transparent here
  Target r(3, 1, 2);
  r.put(0, 0, 0);
  r.put(1, 0, 0x1234);
  r.put(2, 0, 0x4321);
  blit_half_rle_mirror_16(r.base(), r.pitch, 0, 0, rs.data(), pal);
  // Mirroring puts code 0x01 on the right. The target's half is 0x2180, so the sum is 0x5F6F.
  EXPECT_EQ(r.get(2, 0), 0x3DEFu + ((0x4321u >> 1) & 0x3DEF));
  EXPECT_EQ(r.get(1, 0), 0x1234u);
  EXPECT_EQ(r.get(0, 0), 0u);
}

TEST(BlitExtras, Color16KeyedShiftTableAndTo8) {
  pixel_set_mode(2);
  // The blits below take no key argument; they use the one set here. The first pixel is stored low
  // byte first as 0x34, 0x12 and therefore matches it.
  blit_set_color16_key(0x1234);
  const uint8_t bm[] = {3, 0, 1, 0, 0x34, 0x12, 0x11, 0x11, 0x22, 0x22};
  Target t(3, 1, 2);
  blit_color16_keyed_16(t.base(), t.pitch, 0, 0, bm);
  EXPECT_EQ(t.get(0, 0), 0xCDCDu);
  EXPECT_EQ(t.get(1, 0), 0x1111u);
  EXPECT_EQ(t.get(2, 0), 0x2222u);
  Target c(3, 1, 2);
  blit_color16_keyed_clip_16(c.base(), c.pitch, 0, 0, bm, 2, 0, 2, 0);
  EXPECT_EQ(c.get(1, 0), 0xCDCDu);
  EXPECT_EQ(c.get(2, 0), 0x2222u);

  // Entry 0x0205: shift 1, colour table[0x0205]; entry 0x2001: shift 16, nothing shows through.
  std::vector<uint16_t> table(65536, 0);
  table[0x0205] = 0x0100;
  table[0x2001] = 0x0042;
  const uint8_t sb[] = {2, 0, 1, 0, 0x05, 0x02, 0x01, 0x20};
  Target st(2, 1, 2);
  st.put(0, 0, 0x7FFF);
  st.put(1, 0, 0x7FFF);
  blit_shift_table_16(st.base(), st.pitch, 0, 0, sb, table.data());
  // The old pixel is shifted right by 1, masked to 0x3DEF and added to the table colour, giving
  // 0x3EEF.
  EXPECT_EQ(st.get(0, 0), 0x0100u + 0x3DEFu);
  EXPECT_EQ(st.get(1, 0), 0x0042u);

  uint8_t xlat[256];
  for (int i = 0; i < 256; ++i) xlat[i] = static_cast<uint8_t>(255 - i);
  auto s = sprite(3, 2, {0x01, 0xF7, 0xFD, 0x02});
  Target b(3, 2, 1);
  blit_rle_to8(b.base(), b.pitch, 0, 0, s.data(), xlat);
  EXPECT_EQ(b.get(0, 0), 254u);
  // An effect code goes through the table like any colour, 255 - 0xF7 = 8, and changes nothing
  // already in the target. Only runs leave pixels untouched.
  EXPECT_EQ(b.get(1, 0), 255u - 0xF7);
  EXPECT_EQ(b.get(2, 0), 0xCDu);
  EXPECT_EQ(b.get(2, 1), 253u);
}

TEST(BlitExtras, CopyRectAndMaskedCopy) {
  Target src(4, 3, 3), dst(4, 3, 3);
  src.paint();
  // The rectangle has the same position in both surfaces, and the rest of the target must keep its
  // fill.
  blit_copy_rect_24(dst.base(), dst.pitch, src.base(), src.pitch, 1, 1, 2, 2);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.get(x, y), (x >= 1 && x <= 2 && y >= 1) ? src.get(x, y) : 0xCDCDCDu);

  Target back(3, 1, 4), out(3, 1, 4);
  back.paint();
  auto s = sprite(2, 1, {0xFF, 0x02});
  // A transparent sprite pixel copies the background at the same target position, while a coloured
  // one draws the palette entry. Pixel 0 lies outside the sprite and gets neither.
  blit_masked_copy_32(out.base(), out.pitch, back.base(), back.pitch, 1, 0, s.data(), kPal.p32);
  EXPECT_EQ(out.get(1, 0), back.get(1, 0));
  EXPECT_EQ(out.get(2, 0), kPal.p32[2]);
  EXPECT_EQ(out.get(0, 0), 0xCDCDCDCDu);
}

TEST(BlitExtras, DiamondPlacesPixelPairs) {
  // 4 x 3 indices 0..11; origin column (H - 1) AND NOT 1 = 2.
  auto s = sprite(4, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  Target t(8, 6, 2);
  blit_diamond_16(t.base(), t.pitch, 0, 0, s.data(), kPal.p16);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      // Two columns further on means 2 right and 1 down, and two rows further means 2 left and 1
      // down. An odd row lies directly below the even one before it. For column 3 of row 1 this
      // gives x = 2 + 2 + 1 = 5 and y = 1 + 1 = 2.
      int dx = 2 - 2 * (r / 2) + 2 * (c / 2) + c % 2, dy = r / 2 + r % 2 + c / 2;
      EXPECT_EQ(t.get(dx, dy), kPal.p16[r * 4 + c]) << c << "," << r;
    }
  EXPECT_EQ(t.get(2, 0), kPal.p16[0]);
  EXPECT_EQ(t.get(5, 2), kPal.p16[7]);  // (3, 1)
  Target c(8, 6, 2);
  // The rectangle clips the drawn shape, not the index rows. Index 2 belongs to row 0 of the
  // bitmap but is drawn at (4, 1), so it is cut.
  blit_diamond_clip_16(c.base(), c.pitch, 0, 0, s.data(), 0, 0, 7, 0, kPal.p16);  // only the top row
  EXPECT_EQ(c.get(2, 0), kPal.p16[0]);
  EXPECT_EQ(c.get(3, 0), kPal.p16[1]);
  EXPECT_EQ(c.get(4, 1), 0xCDCDu);
}

}  // namespace QM_FILE_LOCAL

/*
 * Checks how five bitmap kinds lay out one memory block: a 4-byte header with width and height,
 * then the pixels. The kinds differ in pixel size, from one bit to four bytes. Blocks made by
 * create are counted by Mem and freed by the caller, while init sets up a header in storage the
 * caller already has.
 */
#include "Engine/ilib/Bitmap.h"
#include "Engine/ilib/BitmapD.h"
#include "Engine/ilib/BitmapM.h"
#include "Engine/ilib/BitmapT.h"
#include "Engine/ilib/BitmapW.h"
#include "Engine/ilib/Mem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace QM_FILE_LOCAL {

// Byte kinds need 4 + w * h * bytes. The bit kind rounds up once for the whole picture, not per
// row: 10 x 3 takes 4 bytes, where padded rows would take 6. The largest four-byte case exceeds a
// signed 32-bit integer, hence the 64-bit sizes.
TEST(Bitmap, BlockSizesPerKind) {
  struct Case {
    int16_t w, h;
    int64_t b1, b2, b3, b4, bits;
  };
  const Case cases[] = {
      {10, 3, 34, 64, 94, 124, 8},  // 30 bits round up to 4 bytes
      {0, 7, 4, 4, 4, 4, 4},
      {1, 1, 5, 6, 7, 8, 5},
      {8, 1, 12, 20, 28, 36, 5},
      {9, 1, 13, 22, 31, 40, 6},
      {32767, 32767, 1073676293, 2147352582, 3221028871, 4294705160, 134209541},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bitmap::size_for(c.w, c.h), c.b1) << c.w << "x" << c.h;
    EXPECT_EQ(BitmapW::size_for(c.w, c.h), c.b2) << c.w << "x" << c.h;
    EXPECT_EQ(BitmapT::size_for(c.w, c.h), c.b3) << c.w << "x" << c.h;
    EXPECT_EQ(BitmapD::size_for(c.w, c.h), c.b4) << c.w << "x" << c.h;
    EXPECT_EQ(BitmapM::size_for(c.w, c.h), c.bits) << c.w << "x" << c.h;
  }
}

TEST(Bitmap, CreateTakesOneTrackedBlockWithTheHeader) {
  int before = Mem::count;
  BitmapT* t = BitmapT::create(10, 3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Mem::count, before + 1);
  EXPECT_EQ(Mem::get_mem_size(t), 94u);
  int16_t header[2];
  std::memcpy(header, t, 4);
  EXPECT_EQ(header[0], 10);
  EXPECT_EQ(header[1], 3);
  EXPECT_EQ(t->size(), 94);
  EXPECT_EQ(t->width(), 10);
  EXPECT_EQ(t->pitch(), 30);
  std::memset(t->pixel_at(0, 0), 0x11, 90);  // the whole pixel area is the caller's
  Mem::del(t, __FILE__, __LINE__);
  EXPECT_EQ(Mem::count, before);

  BitmapM* m = BitmapM::create(10, 3);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Mem::get_mem_size(m), 8u);
  Mem::del(m, __FILE__, __LINE__);

  // An empty bitmap is still a real block holding just the header, so it must be freed like the
  // others.
  Bitmap* empty = Bitmap::create(0, 5);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Mem::get_mem_size(empty), 4u);
  Mem::del(empty, __FILE__, __LINE__);

  // A negative size has no block.
  EXPECT_EQ(BitmapD::create(-1, 4), nullptr);
  EXPECT_EQ(BitmapW::create(4, -2), nullptr);
  EXPECT_EQ(Mem::count, before);
}

TEST(Bitmap, PixelAddressesAndPitch) {
  BitmapW* w = BitmapW::create(5, 4);
  ASSERT_NE(w, nullptr);
  // 4 + (1 * 5 + 2) * 2 = 18.
  EXPECT_EQ(w->pixel_at(2, 1) - reinterpret_cast<uint8_t*>(w), 18);
  EXPECT_EQ(w->pitch(), 10);
  Mem::del(w, __FILE__, __LINE__);

  // 28 bytes fit both layouts tried below, 3 x 2 pixels of four bytes and 6 x 4 of one byte.
  alignas(4) uint8_t block[4 + 4 * 6] = {};
  BitmapD* d = reinterpret_cast<BitmapD*>(block);
  d->init(3, 2);
  EXPECT_EQ(d->size(), 28);
  EXPECT_EQ(d->pixel_at(2, 1) - block, 4 + (1 * 3 + 2) * 4);
  Bitmap* b = reinterpret_cast<Bitmap*>(block);
  b->init(6, 4);
  EXPECT_EQ(b->pixel_at(5, 3) - block, 4 + 23);
  EXPECT_EQ(b->pitch(), 6);
}

// Two headers follow each other, the bitmap's and then the sprite's own. The coordinates refer to
// the sprite's 3 x 2, not to the bitmap's 9 x 1, which merely gives the payload length.
TEST(Bitmap, RunLengthCodeBehindTheHeader) {
  // The 1-byte kind's block holding a 3 x 2 run-length sprite with its own header.
  const uint8_t sprite[] = {3, 0, 2, 0, 0x07, 0xF8, 0x03, 0xF2, 0xFF};
  alignas(4) uint8_t block[4 + sizeof sprite];
  reinterpret_cast<Bitmap*>(block)->init(9, 1);
  std::memcpy(block + 4, sprite, sizeof sprite);
  const Bitmap* b = reinterpret_cast<const Bitmap*>(block);
  struct Case {
    int x, y;
    uint8_t code;
  };
  // The run of 3 covers the rest of row 0 and the first pixel of row 1. A column past the row also
  // reads as 0xFF.
  const Case cases[] = {{0, 0, 0x07}, {1, 0, 0xFF}, {0, 1, 0xFF}, {1, 1, 0xF2}, {2, 1, 0xFF}, {3, 0, 0xFF}};
  for (const Case& c : cases) EXPECT_EQ(b->rle_code_at(c.x, c.y), c.code) << c.x << "," << c.y;
}

}  // namespace QM_FILE_LOCAL

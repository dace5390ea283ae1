/*
 * Renders DejaVu fonts into face pages and glyph archives, then takes the results apart byte by
 * byte to pin down their layout. The tests work in memory, but the fonts themselves are read from
 * fontgen's DejaVu folder, so they have to be installed there. An archive is made in two steps:
 * the glyph blocks are built first, then packed into one image behind a directory of names and
 * offsets. The calls that can fail return false and leave the reason in the error string.
 */
#include "tools/fontgen/FontGen.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>

namespace QM_FILE_LOCAL {

std::string dejavu(const char* family) { return std::string(fontgen::kDejaVuFolder) + "/" + family + ".ttf"; }

TEST(FontGen, FacePageHoldsEveryGlyphInsideThePageWithoutOverlap) {
  fontgen::FaceSpec spec;
  spec.ttf = dejavu("DejaVuSans");
  spec.pixel_height = 14;
  spec.slot_rows = 2;
  spec.slot_width = 12;
  spec.slot_height = 14;
  fontgen::FacePage page;
  std::string error;
  ASSERT_TRUE(fontgen::render_face(spec, &page, &error)) << error;
  // A power of two has a single bit set, so n & (n - 1) is zero. Zero would pass too, but the
  // glyph checks below rule it out, since a glyph of positive width must fit in the page.
  EXPECT_EQ(page.width & (page.width - 1), 0);
  EXPECT_EQ(page.height & (page.height - 1), 0);
  // Printable ASCII and Latin-1 without the C1 controls.
  EXPECT_EQ(page.glyphs.size(), 95u + 96u);
  for (size_t i = 0; i < page.glyphs.size(); ++i) {
    const fontgen::GlyphBox& g = page.glyphs[i];
    ASSERT_GT(g.width, 0) << g.code;
    ASSERT_LE(g.x + g.width, page.width);
    ASSERT_LE(g.y + g.height, page.slot_y) << "glyphs stay above the slot region";
    // Only neighbours in the list that share a row are compared, so this relies on glyphs being
    // listed from left to right. Boxes may touch: after one at x 10 with width 5, the next may
    // start at 15 but not at 14.
    if (i > 0 && page.glyphs[i - 1].y == g.y) {
      EXPECT_GT(g.x, page.glyphs[i - 1].x + page.glyphs[i - 1].width - 1);
    }
  }
  // Each of the two slot rows takes one pixel more than the slot height of 14.
  EXPECT_EQ(page.slot_h, 2 * 15);
  EXPECT_LE(page.slot_y + page.slot_h, page.height);
  // The space has room but no ink; "A" has ink.
  auto alpha_sum = [&](int code) {
    for (const fontgen::GlyphBox& g : page.glyphs) {
      if (g.code != code) continue;
      int sum = 0;
      for (int y = g.y; y < g.y + g.height; ++y)
        for (int x = g.x; x < g.x + g.width; ++x) sum += page.bgra[(static_cast<size_t>(y) * page.width + x) * 4 + 3];
      return sum;
    }
    // A code with no glyph gives -1, so the zero expected for the space also proves that the space
    // is in the page.
    return -1;
  };
  EXPECT_EQ(alpha_sum(' '), 0);
  EXPECT_GT(alpha_sum('A'), 0);
}

TEST(FontGen, BadInputIsRefusedWithAReason) {
  fontgen::FaceSpec spec;
  fontgen::FacePage page;
  std::string error;
  spec.ttf = "/no/such/font.ttf";
  EXPECT_FALSE(fontgen::render_face(spec, &page, &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
  // The font is readable again here, which leaves the reversed code range as the only reason to
  // refuse.
  spec.ttf = dejavu("DejaVuSans");
  spec.min_code = 200;
  spec.max_code = 100;
  EXPECT_FALSE(fontgen::render_face(spec, &page, &error));
  std::vector<fontgen::ArchiveItem> items(9);
  // A directory entry has nine bytes ahead of its offset, and this name has eleven letters.
  items[0].name = "TOOLONGNAME";
  std::vector<uint8_t> image;
  EXPECT_FALSE(fontgen::resx_image(items, &image, &error));
}

TEST(FontGen, TgaHeaderSaysThirtyTwoBitsWithAlphaTopRowFirst) {
  const std::vector<uint8_t> tga = fontgen::tga_image(2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(tga.size(), 18u + 8u);
  EXPECT_EQ(tga[2], 2);
  EXPECT_EQ(le16(&tga[12]), 2);
  EXPECT_EQ(le16(&tga[14]), 1);
  EXPECT_EQ(tga[16], 32);
  // The low four bits give 8 bits of alpha, and 0x20 puts the first row at the top.
  EXPECT_EQ(tga[17], 0x28);
}

TEST(FontGen, GlyphArchiveHasOneBlockPerHighByteWithRecordsAndBitmaps) {
  fontgen::ArchiveSpec spec;
  spec.ttf = dejavu("DejaVuSans");
  spec.pixel_height = 14;
  spec.ranges = {{0x0410, 0x044F}, {0x03B1, 0x03C9}};  // Cyrillic and Greek letters
  std::vector<fontgen::ArchiveItem> items;
  fontgen::SlotSize slot;
  std::string error;
  ASSERT_TRUE(fontgen::build_glyph_archive(spec, &items, &slot, &error)) << error;
  ASSERT_EQ(items.size(), 2u);
  // The blocks come out in order of their high byte, not in the order of the ranges: Greek (03) is
  // first although Cyrillic (04) was asked for first.
  const std::vector<uint8_t>& greek = items[0].bytes;
  EXPECT_EQ(le16(&greek[6]), 0x03B1);
  EXPECT_EQ(le16(&greek[8]), 0x03C9);
  const std::vector<uint8_t>& cyr = items[1].bytes;
  ASSERT_EQ(le16(&cyr[6]), 0x0410);
  ASSERT_EQ(le16(&cyr[8]), 0x044F);
  // A block is a 10-byte header, a 7-byte record per code, then the bitmaps. 0x0410 to 0x044F is
  // 64 codes, so the bitmaps start at 10 + 448 = 458, and the offsets in the records count from
  // there.
  const size_t bitmaps = 10 + 7 * 64;
  for (int i = 0; i < 64; ++i) {
    const size_t rec = 10 + 7 * i;
    const int width = cyr[rec + 1], height = cyr[rec + 2];
    const uint32_t offset = le32(&cyr[rec + 3]);
    ASSERT_GT(width, 0);
    ASSERT_LE(width, slot.width);
    // Makes sure that the bitmap's own four bytes of width and height lie inside the block before
    // they are read.
    ASSERT_LT(bitmaps + offset + 4, cyr.size());
    const int bw = le16(&cyr[bitmaps + offset]), bh = le16(&cyr[bitmaps + offset + 2]);
    EXPECT_EQ(bh, height);
    EXPECT_LE(bw, slot.width);
    // The record's first byte is signed, so it must be cast before it is added to the height; read
    // as unsigned, -1 would count as 255.
    EXPECT_LE(static_cast<int8_t>(cyr[rec]) + bh, slot.height + 1);
    // Bitmaps take one bit per pixel, with no padding between rows: 9 x 10 pixels are 90 bits,
    // rounded up to 12 bytes.
    EXPECT_LE(bitmaps + offset + 4 + (static_cast<size_t>(bw) * bh + 7) / 8, cyr.size());
  }
  std::vector<uint8_t> image;
  ASSERT_TRUE(fontgen::resx_image(items, &image, &error));
  EXPECT_EQ(le16(&image[0]), 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(&image[2]), "B03");
  // The image starts with a two-byte count, then 13-byte entries with the offset at byte 9. Two
  // items need three entries, the last one closing the list, so the first block starts at 2 + 39 =
  // 41 and the closing entry's offset is the length of the image.
  EXPECT_EQ(le32(&image[2 + 9]), 2u + 13u * 3u);
  EXPECT_EQ(le32(&image[2 + 13 * 2 + 9]), image.size());
}

TEST(FontGen, GameFontsCoverTheIndexesAndTheAssetNames) {
  const std::vector<fontgen::FontEntry>& fonts = fontgen::game_fonts();
  ASSERT_GE(fonts.size(), 32u);
  for (const char* name : {"font_plain", "font_system", "font_small", "font_tiny heading", "font_button",
                           "font_big_button", "font_hi", "font_system_hi"})
    EXPECT_GE(fontgen::game_font_index(name), 32) << name;
  EXPECT_EQ(fontgen::game_font_index("nonesuch"), -1);
}

}  // namespace QM_FILE_LOCAL

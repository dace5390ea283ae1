// The sky textures: the shared flare texture holds the sun and the three rings in the cells the
// flare's region table names, the bolts differ, and every file is a 32-bit TGA of its size.
#include "tools/skytex/SkyTex.h"

#include <gtest/gtest.h>

namespace QM_FILE_LOCAL {

uint32_t at(const skytex::Image& img, int x, int y) { return img.argb[static_cast<size_t>(y) * img.width + x]; }

TEST(SkyTexTest, TheFlareTextureHoldsItsFourCells) {
  const skytex::Image flare = skytex::draw("LFlare");
  ASSERT_EQ(flare.width, 256);
  ASSERT_EQ(flare.height, 256);
  struct Cell {
    const char* name;
    int x0, y0;
    int probe;  // distance from the cell's centre where the shape is lit
  } cells[] = {{"sun01a", 0, 0, 0}, {"len01a", 128, 0, 10}, {"len02a", 0, 128, 51}, {"len03a", 128, 128, 5}};
  for (const Cell& c : cells) {
    const skytex::Image alone = skytex::draw(c.name);
    ASSERT_EQ(alone.width, 128) << c.name;
    EXPECT_NE(at(flare, c.x0 + 64 + c.probe, c.y0 + 64) >> 24, 0u) << c.name;
    EXPECT_EQ(at(flare, c.x0 + 1, c.y0 + 1) >> 24, 0u) << c.name << ": transparent corners";
    for (int y = 0; y < 128; y += 17)
      for (int x = 0; x < 128; x += 13) EXPECT_EQ(at(flare, c.x0 + x, c.y0 + y), at(alone, x, y)) << c.name;
  }
}

TEST(SkyTexTest, TheBoltsDifferAndUnknownNamesGiveNothing) {
  const skytex::Image a = skytex::draw("thunder01"), b = skytex::draw("thunder04");
  ASSERT_EQ(a.width, 64);
  ASSERT_EQ(a.height, 256);
  EXPECT_NE(a.argb, b.argb);
  EXPECT_TRUE(skytex::draw("thunder05").argb.empty());
  EXPECT_TRUE(skytex::draw("sun").argb.empty());
  const std::vector<uint8_t> tga = skytex::tga_bytes(skytex::draw("moon01"));
  EXPECT_EQ(tga.size(), 18u + 128u * 128u * 4u);
  EXPECT_EQ(tga[16], 32);
}

}  // namespace QM_FILE_LOCAL

/*
 * Checks colour conversion and arithmetic across three forms: a ColorRGBA built from separate
 * channels, a ColorBGRA record, and the packed 32-bit value with alpha in the top byte. Colours go
 * from one form to another and back, out to float colour values, and through add, subtract and
 * scale in both layouts. The tests share no state.
 */
#include "Engine/ar3d/ColorRGBA.h"

#include <gtest/gtest.h>

#include <cstring>

namespace QM_FILE_LOCAL {

TEST(ColorRGBA, PacksIntoD3DColorAndBack) {
  const ColorRGBA c(0x11, 0x22, 0x33, 0x44);
  EXPECT_EQ(c.to_color(), 0x44112233u);
  // The record holds the channels in memory as blue, green, red, alpha, which a little-endian
  // machine reads as the same 0x44112233 that to_color gives.
  ColorBGRA record;
  color_from_rgba(record, c);
  unsigned char bytes[4];
  std::memcpy(bytes, &record, 4);
  EXPECT_EQ(bytes[0], 0x33);
  EXPECT_EQ(bytes[1], 0x22);
  EXPECT_EQ(bytes[2], 0x11);
  EXPECT_EQ(bytes[3], 0x44);
  EXPECT_EQ(color_get_value(record), 0x44112233u);

  ColorRGBA back;
  back.set_from_color(record);
  EXPECT_EQ(back.to_color(), 0x44112233u);

  ColorRGBA v(0x80FF4020u);
  EXPECT_EQ(v.red, 0xFF);
  EXPECT_EQ(v.green, 0x40);
  EXPECT_EQ(v.blue, 0x20);
  EXPECT_EQ(v.alpha, 0x80);
  v = 0x01020304u;
  EXPECT_EQ(v.red, 2);
  EXPECT_EQ(v.alpha, 1);

  ColorBGRA r;
  color_set_value(r, 0x80FF4020u);
  EXPECT_EQ(r.red, 0xFF);
  EXPECT_EQ(r.blue, 0x20);
  // Three-channel setters make the colour opaque, so alpha comes out as 0xFF without being passed.
  color_from_rgb(r, 1, 2, 3);
  EXPECT_EQ(color_get_value(r), 0xFF010203u);
  EXPECT_EQ(ColorRGBA().set_from_rgb(1, 2, 3).to_color(), 0xFF010203u);
}

TEST(ColorRGBA, BytesConvertToFloatsWith255AsOne) {
  D3DCOLORVALUE f;
  ColorRGBA(255, 0, 128, 255).to_colorvalue(f);
  EXPECT_EQ(f.r, 1.0f);
  EXPECT_EQ(f.g, 0.0f);
  EXPECT_FLOAT_EQ(f.b, 128 / 255.0f);
  EXPECT_EQ(f.a, 1.0f);

  ColorRGBA(200, 100, 50, 255).to_colorvalue_scaled(f, 0.0f);
  EXPECT_EQ(f.r, 0.0f);
  EXPECT_EQ(f.g, 0.0f);
  EXPECT_EQ(f.b, 0.0f);
  EXPECT_EQ(f.a, 1.0f) << "alpha is not scaled";

  ColorBGRA r;
  // A factor of 2 takes red to 2.0, so results are not clamped to 1; green is 51 / 255 = 0.2,
  // doubled to 0.4.
  color_from_rgb(r, 255, 51, 0);
  color_to_colorvalue_scaled(r, f, 2.0f);
  EXPECT_FLOAT_EQ(f.r, 2.0f);
  EXPECT_FLOAT_EQ(f.g, 0.4f);
  EXPECT_EQ(f.a, 1.0f);
  color_to_colorvalue(r, f);
  EXPECT_EQ(f.r, 1.0f);
}

TEST(ColorRGBA, ChannelArithmeticWraps) {
  struct Case {
    const char* what;
    ColorRGBA got;
    int want;  // every channel
  } cases[] = {
      {"200 + 100", color_add(ColorRGBA(200, 200, 200, 200), ColorRGBA(100, 100, 100, 100)), 44},
      {"10 - 20", color_subtract(ColorRGBA(10, 10, 10, 10), ColorRGBA(20, 20, 20, 20)), 246},
      {"200 x 2", color_scale(ColorRGBA(200, 200, 200, 200), 2), 144},
      {"2 x 200", color_scale(2, ColorRGBA(200, 200, 200, 200)), 144},
      {"200 x 1.5", color_scale(ColorRGBA(200, 200, 200, 200), 1.5f), 44},
      {"1.5 x 200", color_scale(1.5f, ColorRGBA(200, 200, 200, 200)), 44},
      {"10 x -1", color_scale(ColorRGBA(10, 10, 10, 10), -1), 246},
      {"10 x -1.5", color_scale(ColorRGBA(10, 10, 10, 10), -1.5f), 241},
      {"3 x 0.9 truncates", color_scale(ColorRGBA(3, 3, 3, 3), 0.9f), 2},
      // Far past the range of int: 2.55e32 is a multiple of 256.
      {"255 x 1e30 stays defined", color_scale(ColorRGBA(255, 255, 255, 255), 1e30f), 0},
  };
  // Results keep only the low eight bits: 200 + 100 = 300 gives 44, and 10 x -1.5 = -15 gives 241.
  // Alpha wraps like the colours here.
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.red, c.want) << c.what;
    EXPECT_EQ(c.got.green, c.want) << c.what;
    EXPECT_EQ(c.got.blue, c.want) << c.what;
    EXPECT_EQ(c.got.alpha, c.want) << c.what;
  }
  // The same in the D3DCOLOR layout, channel by channel.
  ColorBGRA a, b;
  // Distinct channels show that nothing carries into a neighbour: blue FF + 01 becomes 00 while
  // green stays 01 + 02 = 03. Scaling blue by 1.5 gives 382.5, cut to 382 and wrapped to 7E.
  color_set_value(a, 0xC80A01FFu);
  color_set_value(b, 0x64140201u);
  EXPECT_EQ(color_get_value(color_add(a, b)), 0x2C1E0300u);
  EXPECT_EQ(color_get_value(color_subtract(a, b)), 0x64F6FFFEu);
  EXPECT_EQ(color_get_value(color_scale(a, 2)), 0x901402FEu);
  EXPECT_EQ(color_get_value(color_scale(1.5f, a)), 0x2C0F017Eu);
}

}  // namespace QM_FILE_LOCAL

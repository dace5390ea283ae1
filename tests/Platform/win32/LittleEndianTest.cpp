/*
 * Checks the little-endian readers, writers and appenders against fixed bytes and against each
 * other. Data starts at odd offsets, so an implementation relying on alignment or on the machine's
 * own byte order does not fit. Writers return the address behind their bytes, which lets calls be
 * chained.
 */
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

TEST(LittleEndian, FieldsAreLowByteFirstAtAnyAddress) {
  // Odd offsets: stored records give no alignment promise.
  const unsigned char bytes[] = {0xEE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
  EXPECT_EQ(le16(bytes + 1), 0x0201u);
  EXPECT_EQ(le32(bytes + 1), 0x04030201u);
  EXPECT_EQ(le64(bytes + 1), 0x8807060504030201ull);
  // 0x88 is the top byte here, so the signed readers must go negative: 0x8807 is 34823 - 65536 =
  // -30713.
  EXPECT_EQ(le_i16(bytes + 7), static_cast<int16_t>(0x8807));
  EXPECT_EQ(le_i32(bytes + 5), static_cast<int32_t>(0x88070605));
  const struct {
    int bytes;
    uint32_t value;
  } widths[] = {{1, 0x01u}, {2, 0x0201u}, {3, 0x030201u}, {4, 0x04030201u}};
  for (const auto& w : widths) EXPECT_EQ(le_n(bytes + 1, w.bytes), w.value) << w.bytes;
}

TEST(LittleEndian, WritersAndAppendersGiveWhatReadersRead) {
  unsigned char out[20] = {};
  // The chain moves p from out + 1 to + 3, + 7, + 15 and + 18; out[0] must stay untouched.
  unsigned char* p = put_le16(out + 1, 0xBEEF);
  p = put_le32(p, 0xFFFFFFFFu);  // -1 as a signed field
  p = put_le64(p, 0x0123456789ABCDEFull);
  p = put_le(p, 0xABCDEF, 3);
  EXPECT_EQ(p, out + 1 + 2 + 4 + 8 + 3);
  EXPECT_EQ(le_n(out + 15, 3), 0xABCDEFu);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0xEF);
  EXPECT_EQ(le16(out + 1), 0xBEEFu);
  EXPECT_EQ(le_i32(out + 3), -1);
  EXPECT_EQ(le64(out + 7), 0x0123456789ABCDEFull);

  std::vector<uint8_t> appended;
  append_le16(appended, 0x1234);
  append_le32(appended, 0xDEADBEEFu);
  append_le(appended, 0x0A0B0C, 3);
  EXPECT_EQ(appended, (std::vector<uint8_t>{0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0x0C, 0x0B, 0x0A}));
  std::string text;
  // The low byte 0x41 goes first, hence "AB".
  append_le16(text, 0x4241);
  EXPECT_EQ(text, "AB");
}

// Floats keep their bits: a negative zero and a NaN's payload come back as they went.
TEST(LittleEndian, FloatsTravelAsTheirBits) {
  const uint32_t nan = 0x7FC01234u;
  float quiet;
  std::memcpy(&quiet, &nan, 4);
  for (float v : {1.5f, -0.0f, quiet}) {
    unsigned char at[5] = {};
    EXPECT_EQ(put_le_f32(at + 1, v), at + 5);
    std::vector<uint8_t> appended;
    append_le_f32(appended, v);
    // Bits are compared because == fails for a NaN and cannot tell -0.0f from 0.0f.
    EXPECT_EQ(std::memcmp(appended.data(), at + 1, 4), 0);
    const float back = le_f32(at + 1);
    EXPECT_EQ(std::memcmp(&back, &v, 4), 0) << v;
  }
  EXPECT_EQ(le32(std::vector<uint8_t>{0x00, 0x00, 0xC0, 0x3F}.data()), 0x3FC00000u);
  // The temporary vector lives until the end of the full expression, so its pointer is still valid
  // during the read.
  EXPECT_EQ(le_f32(std::vector<uint8_t>{0x00, 0x00, 0xC0, 0x3F}.data()), 1.5f);
}

}  // namespace QM_FILE_LOCAL

// The shadow maps' falloff texture: a whole 2D DDS file whose red channel keeps the shadow near
// the light (0) and takes it away at the far end of the range (255), never growing back.
#include "tools/terraintex/ShadowFalloff.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>

namespace QM_FILE_LOCAL {

TEST(ShadowFalloffTest, AWhole2DFileThatFadesTheShadowOnlyTowardTheFarEnd) {
  const std::vector<uint8_t> b = terraintex::shadow_falloff_dds();
  const int w = terraintex::kShadowFalloffWidth, h = terraintex::kShadowFalloffHeight;
  ASSERT_EQ(b.size(), 128u + static_cast<size_t>(w) * h * 4);
  EXPECT_EQ(std::memcmp(b.data(), "DDS ", 4), 0);
  EXPECT_EQ(le32(&b[12]), static_cast<uint32_t>(h));
  EXPECT_EQ(le32(&b[16]), static_cast<uint32_t>(w));
  EXPECT_EQ(le32(&b[112]), 0u) << "a plain 2D texture, not a cube";
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = &b[128 + static_cast<size_t>(y) * w * 4];
    EXPECT_EQ(row[2], 0) << "whole shadow at the light";
    EXPECT_EQ(row[2 + (w / 2) * 4], 0) << "and half way out";
    EXPECT_EQ(row[2 + (w - 1) * 4], 255) << "none at the far end";
    for (int x = 1; x < w; ++x) ASSERT_GE(row[2 + x * 4], row[2 + (x - 1) * 4]) << x;
  }
}

}  // namespace QM_FILE_LOCAL

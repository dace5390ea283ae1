// The water's cube textures: whole six-face cubes of 32 pixels, the sky bright above and dark
// below, the reflection small looking straight down and near full at grazing angles.
#include "tools/terraintex/WaterCube.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>

namespace QM_FILE_LOCAL {

// The texel's four bytes (blue, green, red, alpha) at (x, y) of a face.
const uint8_t* Texel(const std::vector<uint8_t>& b, int face, int x, int y) {
  const int n = terraintex::kWaterCubeSize;
  return &b[128 + ((static_cast<size_t>(face) * n + y) * n + x) * 4];
}

TEST(WaterCubeTest, BothCubesAreWholeCubeFilesAndOtherNamesGiveNothing) {
  for (const char* name : {"water_env", "frensel_lookup"}) {
    const std::vector<uint8_t> b = terraintex::water_cube_dds(name);
    const int n = terraintex::kWaterCubeSize;
    ASSERT_EQ(b.size(), 128u + 6u * n * n * 4) << name;
    EXPECT_EQ(std::memcmp(b.data(), "DDS ", 4), 0);
    EXPECT_EQ(le32(&b[4]), 124u);
    EXPECT_EQ(le32(&b[12]), static_cast<uint32_t>(n));
    EXPECT_EQ(le32(&b[16]), static_cast<uint32_t>(n));
    EXPECT_EQ(le32(&b[76]), 32u);
    EXPECT_EQ(le32(&b[88]), 32u);
    EXPECT_EQ(le32(&b[112]), 0xFE00u) << "a cube with all six faces";
  }
  EXPECT_TRUE(terraintex::water_cube_dds("water").empty());
}

// Face 4 looks up (+z), face 5 down; texel (15, 16) of face 0 looks just above the horizon.
TEST(WaterCubeTest, TheSkyAndTheReflectionFollowTheDirection) {
  const std::vector<uint8_t> sky = terraintex::water_cube_dds("water_env");
  EXPECT_GT(Texel(sky, 4, 16, 16)[0], Texel(sky, 5, 16, 16)[0]) << "blue above, dark below";
  EXPECT_GT(Texel(sky, 0, 15, 16)[2], Texel(sky, 4, 16, 16)[2]) << "the horizon is the brightest";
  const std::vector<uint8_t> fresnel = terraintex::water_cube_dds("frensel_lookup");
  EXPECT_LT(Texel(fresnel, 5, 16, 16)[3], 10);
  EXPECT_GT(Texel(fresnel, 0, 15, 16)[3], 200);
  EXPECT_EQ(Texel(fresnel, 5, 16, 16)[3], Texel(fresnel, 4, 16, 16)[3]) << "up and down alike";
}

}  // namespace QM_FILE_LOCAL

// The selection rings' textures: a band in the ring's colour around a see-through hole whose
// size follows the ring kind, black outside the ring, and nine files for the game's kinds.
#include "tools/terraintex/RingTex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

// The texel's blue, green, red and alpha at (x, y).
const uint8_t* Texel(const std::vector<uint8_t>& b, int x, int y) {
  return &b[128 + (static_cast<size_t>(y) * terraintex::kRingTextureSize + x) * 4];
}

TEST(RingTexTest, ABandInTheRingsColourAroundAHoleSizedByTheKind) {
  const int n = terraintex::kRingTextureSize, mid = n / 2;
  const std::vector<uint8_t> small = terraintex::ring_texture_dds(0.4375f, 0x0000FF);
  ASSERT_EQ(small.size(), 128u + static_cast<size_t>(n) * n * 4);
  EXPECT_EQ(std::memcmp(small.data(), "DDS ", 4), 0);
  EXPECT_EQ(le32(&small[16]), static_cast<uint32_t>(n));
  EXPECT_EQ(Texel(small, mid, mid)[3], 0) << "the hole";
  EXPECT_EQ(Texel(small, 0, 0)[3], 0) << "outside the ring";
  // Three quarters out along the axis lies in every kind's band.
  const uint8_t* band = Texel(small, mid + n * 3 / 8, mid);
  EXPECT_GT(band[0], 100) << "blue";
  EXPECT_EQ(band[2], 0) << "no red in a blue ring";
  // Half way out is band for the small ring, hole for the huge one.
  const std::vector<uint8_t> huge = terraintex::ring_texture_dds(0.6875f, 0x0000FF);
  EXPECT_GT(Texel(small, mid + n / 4, mid)[3], 0);
  EXPECT_EQ(Texel(huge, mid + n / 4, mid)[3], 0);
}

TEST(RingTexTest, NineFilesAreWrittenForTheGamesKinds) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm_ringtex_test";
  std::filesystem::remove_all(folder);
  std::string error;
  ASSERT_TRUE(terraintex::write_ring_textures(folder.string(), &error)) << error;
  for (const char* size : {"Small", "Large", "Huge"})
    for (const char* colour : {"B", "R", "Y"}) {
      const std::filesystem::path file = folder / (std::string("Ring") + size + colour + ".dds");
      EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
  std::filesystem::remove_all(folder);
}

}  // namespace QM_FILE_LOCAL

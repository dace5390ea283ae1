/*
 * Writes the demo data into a temporary folder, reads the files back and compares their headers
 * and sizes with the tables the generator works from. The tables drive the loops, so an entry
 * added to one is checked without a change here, except that the cursor pictures and music tones
 * are also counted. The other two tests skip the disk: they ask for a texture's pixels directly
 * and probe the alpha of chosen texels.
 */
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

// A file that cannot be opened gives an empty vector, not an error, because the iterator over a
// failed stream equals the end at once. A missing file therefore shows up as a failed size check,
// which has to come before any byte is indexed.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DemoData, WritesEveryGeneratedFileInItsFormat) {
  TempFolder folder;
  const std::string root = folder.Path();
  ASSERT_FALSE(root.empty());
  std::string error;
  ASSERT_TRUE(demodata::generate(root, &error)) << error;

  for (const demodata::CursorPicture& c : demodata::cursor_pictures()) {
    const std::vector<uint8_t> bytes = ReadAll(root + "/Assets/Graphics/" + c.file);
    ASSERT_GT(bytes.size(), 18u) << c.file;
    if (std::string(c.file).find(".png") != std::string::npos) {
      EXPECT_EQ(bytes[1], 'P') << c.file;
      // PNG stores the width high byte first at offset 16, so 32 is the bytes 00 00 00 20, which
      // le32 reads as 0x20000000.
      EXPECT_EQ(le32(&bytes[16]), 0x20000000u) << c.file << ": 32 pixels wide, big-endian";
    } else {
      EXPECT_EQ(bytes[2], 2) << c.file << ": an uncompressed true-colour TGA";
      EXPECT_EQ(bytes[12] | (bytes[13] << 8), 32) << c.file;
      EXPECT_EQ(bytes[16], 32) << c.file;
    }
  }
  EXPECT_EQ(demodata::cursor_pictures().size(), 24u) << "25 cursors, one picture shared";

  for (const demodata::MusicTone& t : demodata::music_tones()) {
    const std::vector<uint8_t> wave = ReadAll(root + "/Assets/Sounds/Music/" + t.file);
    ASSERT_GE(wave.size(), 44u) << t.file;
    EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
    // The RIFF size leaves out its own eight bytes of tag and length. The data size at offset 40
    // leaves out the whole 44-byte header, so a wave of 1044 bytes holds 1036 and 1000.
    EXPECT_EQ(le32(&wave[4]), wave.size() - 8) << t.file;
    EXPECT_EQ(le32(&wave[40]), wave.size() - 44) << t.file;
  }
  EXPECT_EQ(demodata::music_tones().size(), 11u);

  EXPECT_EQ(ReadAll(root + "/RESOURCE/PAL_STD.RES").size(), 8u + 768u);

  const std::vector<uint8_t> spot = ReadAll(root + "/Assets/Ardune/Particle/campfire_flame.tga");
  ASSERT_EQ(spot.size(), 18u + 32u * 32u * 4u) << "an uncompressed 32 x 32 TGA";
  EXPECT_EQ(spot[2], 2);

  for (const demodata::MissileTexture& t : demodata::missile_textures())
    EXPECT_EQ(ReadAll(root + "/Assets/Missiles/" + t.file).size(), 18u + 32u * 32u * 4u) << t.file;
  for (const demodata::MissileSound& m : demodata::missile_sounds())
    EXPECT_GE(ReadAll(root + "/Assets/Sounds/Missiles/" + m.file).size(), 44u) << m.file;
}

TEST(DemoData, MissileLooksFillTheirShapes) {
  const struct {
    demodata::MissileLook look;
    int inX, inY, outX, outY;  // a texel inside the shape and one outside it
  } cases[] = {
      {demodata::MissileLook::Shaft, 16, 20, 4, 20},
      {demodata::MissileLook::Ball, 16, 16, 1, 1},
      {demodata::MissileLook::Glow, 16, 16, 31, 16},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> t = demodata::missile_texture({"t.tga", c.look, 200, 100, 50}, 32);
    ASSERT_EQ(t.size(), 32u * 32u * 4u);
    // Rows of 32 texels with four bytes each, alpha last: (16, 20) is byte (20 * 32 + 16) * 4 + 3
    // = 2627.
    auto alpha = [&](int x, int y) { return t[(static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4 + 3]; };
    EXPECT_GT(alpha(c.inX, c.inY), 200) << static_cast<int>(c.look);
    EXPECT_EQ(alpha(c.outX, c.outY), 0) << static_cast<int>(c.look);
  }
}

TEST(DemoData, TheParticleSpotIsOpaqueInTheMiddleAndClearAtTheEdge) {
  const std::vector<uint8_t> spot = demodata::particle_spot(32);
  ASSERT_EQ(spot.size(), 32u * 32u * 4u);
  auto alpha = [&](int x, int y) { return spot[(static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4 + 3]; };
  EXPECT_GT(alpha(16, 16), 200);
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 16), 0);
  EXPECT_GT(alpha(16, 16), alpha(20, 16)) << "falling from the centre";
  // Byte 0 belongs to the corner texel, whose alpha is 0 above: the colour stays white even where
  // the spot is clear.
  EXPECT_EQ(spot[0], 255) << "white: the scripts colour it";
}

}  // namespace QM_FILE_LOCAL

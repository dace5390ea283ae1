#include "tools/frontendart/FrontEndArt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

// The game folder's front-end pictures come only from the tool: each one the assets name is
// drawn, in a size the texture loader takes as it is.
TEST(FrontEndArt, DrawsEveryFrontEndPictureTheAssetsNameAPowerOfTwoInSize) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string assets = ReadAll(std::string(source) + "/data/Assets/Assets.xml");
  ASSERT_FALSE(assets.empty());

  std::map<std::string, frontendart::Picture> drawn;
  for (frontendart::Picture& p : frontendart::pictures()) drawn[p.file] = p;
  const std::string folder = "Assets\\Graphics\\FrontEnd\\";
  int named = 0;
  for (size_t at = assets.find(folder); at != std::string::npos; at = assets.find(folder, at + 1)) {
    const size_t start = at + folder.size();
    const std::string file = assets.substr(start, assets.find('<', start) - start);
    ++named;
    auto it = drawn.find(file);
    ASSERT_NE(it, drawn.end()) << file << " is not drawn";
    EXPECT_TRUE(PowerOfTwo(it->second.width) && PowerOfTwo(it->second.height)) << file;
    EXPECT_EQ(it->second.rgba.size(), static_cast<size_t>(it->second.width) * it->second.height * 4) << file;
  }
  EXPECT_EQ(named, static_cast<int>(drawn.size())) << "every picture drawn is used";
}

TEST(FrontEndArt, WritesThePicturesAsPngAndReportsAFolderItCannotMake) {
  char pattern[] = "/tmp/qm-frontendart-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  std::string error;
  ASSERT_TRUE(frontendart::generate((root / "Assets/Graphics/FrontEnd").string(), &error)) << error;
  for (const frontendart::Picture& p : frontendart::pictures()) {
    const std::string bytes = ReadAll((root / "Assets/Graphics/FrontEnd" / p.file).string());
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << p.file;
  }

  // A file stands where the folder should be.
  std::ofstream(root / "taken").put('x');
  EXPECT_FALSE(frontendart::generate((root / "taken/FrontEnd").string(), &error));
  EXPECT_NE(error.find("taken"), std::string::npos) << error;
  std::filesystem::remove_all(root);
}

// The HUD's sheets hold the cells the HUD cuts: the tooltip frame's gold edge and dark centre,
// and the move-point flag on a clear ground; every sheet is a power of two in size.
TEST(FrontEndArt, TheHudSheetsHoldTheFrameAndFlagCells) {
  std::map<std::string, frontendart::Picture> drawn;
  for (frontendart::Picture& p : frontendart::hudPictures()) drawn[p.file] = p;
  ASSERT_EQ(drawn.size(), 3u);
  for (const auto& [name, p] : drawn) {
    EXPECT_TRUE(PowerOfTwo(p.width) && PowerOfTwo(p.height)) << name;
    EXPECT_EQ(p.rgba.size(), static_cast<size_t>(p.width) * p.height * 4) << name;
  }
  const auto pixel = [](const frontendart::Picture& p, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * p.width + x) * 4;
    return std::array<int, 4>{p.rgba[at], p.rgba[at + 1], p.rgba[at + 2], p.rgba[at + 3]};
  };
  const frontendart::Picture& skin = drawn.at("VQR Skin1.tga");
  EXPECT_EQ(pixel(skin, 400, 843), (std::array<int, 4>{200, 160, 80, 255}));
  EXPECT_EQ(pixel(skin, 517, 864), (std::array<int, 4>{200, 160, 80, 255}));
  EXPECT_EQ(pixel(skin, 450, 852), (std::array<int, 4>{20, 16, 12, 200}));
  const frontendart::Picture& buttons = drawn.at("FunctionButtons.tga");
  EXPECT_EQ(pixel(buttons, 45, 245)[3], 0);
  EXPECT_EQ(pixel(buttons, 11, 220)[3], 255);
}

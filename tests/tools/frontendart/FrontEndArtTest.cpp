#include "tools/frontendart/FrontEndArt.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

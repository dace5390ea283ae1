#include "tools/terraintex/TerrainTex.h"

#include "WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace QM_FILE_LOCAL {

// The texture file names the demo game data's terrains and water name.
std::set<std::string> FilesNamedByTheGameData() {
  const char* source = std::getenv("QM_SOURCE_DIR");
  std::set<std::string> files;
  if (!source) return files;
  const std::string data = ReadWholeFile(std::string(source) + "/data/Assets/GameData.xml");
  for (const char* element : {"<Terrain ", "<Water "}) {
    for (size_t at = data.find(element); at != std::string::npos; at = data.find(element, at + 1)) {
      const size_t end = data.find('>', at);
      const size_t file = data.find(" file=\"", at);
      if (file == std::string::npos || file > end) continue;
      const size_t start = file + 7;
      files.insert(data.substr(start, data.find('"', start) - start));
    }
  }
  return files;
}

// Every texture the terrain catalogue names is drawn in its three detail levels, each a power
// of two and half the size of the one above.
TEST(TerrainTex, DrawsEveryTerrainTheGameDataNamesInThreeDetailLevels) {
  const std::set<std::string> named = FilesNamedByTheGameData();
  ASSERT_GE(named.size(), 9u);
  const auto& drawn = terraintex::base_names();
  for (const std::string& file : named) {
    SCOPED_TRACE(file);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), file), drawn.end());
    int previous = 0;
    for (int detail = 0; detail < 3; ++detail) {
      const terraintex::Texture t = terraintex::draw(file, detail);
      ASSERT_GT(t.size, 0);
      EXPECT_EQ(t.size & (t.size - 1), 0);
      if (previous) {
        EXPECT_EQ(t.size * 2, previous);
      }
      previous = t.size;
      ASSERT_EQ(t.rgba.size(), static_cast<size_t>(t.size) * t.size * 4);
    }
  }
  EXPECT_TRUE(terraintex::draw("Nothing01", 1).rgba.empty());
  EXPECT_TRUE(terraintex::draw("Grass01", 3).rgba.empty());
}

// A texture repeats across the ground: its opposite edges must meet without a seam, so the
// step across the wrap is no larger than the steps inside the picture.
TEST(TerrainTex, TexturesTileWithoutSeams) {
  for (const std::string& name : terraintex::base_names()) {
    const terraintex::Texture t = terraintex::draw(name, 1);
    auto at = [&](int x, int y, int c) {
      return static_cast<int>(t.rgba[(static_cast<size_t>(y) * t.size + x) * 4 + c]);
    };
    int inside = 0, across = 0;
    for (int y = 0; y < t.size; ++y)
      for (int c = 0; c < 3; ++c) {
        inside += std::abs(at(t.size / 2, y, c) - at(t.size / 2 - 1, y, c));
        across += std::abs(at(0, y, c) - at(t.size - 1, y, c));
      }
    EXPECT_LT(across, inside * 2 + t.size) << name;
  }
}

}  // namespace QM_FILE_LOCAL

#include "tools/frontendart/FrontEndArt.h"

#include "WholeFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The game folder's front-end pictures come only from the tool: each one the assets or the
// campaigns' chapters name is drawn, in a size the texture loader takes as it is.
TEST(FrontEndArt, DrawsEveryFrontEndPictureTheAssetsNameAPowerOfTwoInSize) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string assets = ReadWholeFile(std::string(source) + "/data/Assets/Assets.xml");
  ASSERT_FALSE(assets.empty());
  std::string data = assets;
  for (const char* campaign : {"Fordfolk", "Undermarch", "Trials"})
    data += ReadWholeFile(std::string(source) + "/data/Assets/Campaign/" + campaign + ".xml");

  std::map<std::string, frontendart::Picture> drawn;
  for (frontendart::Picture& p : frontendart::pictures()) drawn[p.file] = p;
  const std::string folder = "Assets\\Graphics\\FrontEnd\\";
  std::set<std::string> named;
  for (size_t at = data.find(folder); at != std::string::npos; at = data.find(folder, at + 1)) {
    const size_t start = at + folder.size();
    const std::string file = data.substr(start, data.find_first_of("<\"", start) - start);
    named.insert(file);
    auto it = drawn.find(file);
    ASSERT_NE(it, drawn.end()) << file << " is not drawn";
    EXPECT_TRUE(PowerOfTwo(it->second.width) && PowerOfTwo(it->second.height)) << file;
    EXPECT_EQ(it->second.rgba.size(), static_cast<size_t>(it->second.width) * it->second.height * 4) << file;
  }
  EXPECT_EQ(named.size(), drawn.size()) << "every picture drawn is used";
}

// A screen's box hides what lies behind it: the world under the end-of-game notice showed through
// a box whose ground was not wholly opaque.
TEST(FrontEndArt, TheBoxIsOpaque) {
  for (const frontendart::Picture& p : frontendart::pictures()) {
    if (std::string(p.file) != "Box.png") continue;
    for (size_t at = 3; at < p.rgba.size(); at += 4) ASSERT_EQ(p.rgba[at], 255) << "pixel " << at / 4;
    return;
  }
  FAIL() << "no box is drawn";
}

TEST(FrontEndArt, WritesThePicturesAsPngAndReportsAFolderItCannotMake) {
  char pattern[] = "/tmp/qm-frontendart-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  std::string error;
  ASSERT_TRUE(frontendart::generate((root / "Assets/Graphics/FrontEnd").string(), &error)) << error;
  for (const frontendart::Picture& p : frontendart::pictures()) {
    const std::string bytes = ReadWholeFile((root / "Assets/Graphics/FrontEnd" / p.file).string());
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
  // Five sheets, the demonstone icons, the one-pixel band, the loading screen's five pictures and
  // its bar, the race book's fourteen pages, the armies' three portrait sheets, the techs' one and
  // the buildings' one.
  ASSERT_EQ(drawn.size(), 32u);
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
  // The demonstone icons: a power's lit copy, 32 pixels below its cell, and the demon row differ.
  const frontendart::Picture& stones = drawn.at("VQR Demonstones.tga");
  EXPECT_NE(pixel(stones, 2 * 26 + 13, 16), pixel(stones, 2 * 26 + 13, 48));
  EXPECT_NE(pixel(stones, 2 * 26 + 13, 16), pixel(stones, 2 * 26 + 13, 80));
  const frontendart::Picture& buttons = drawn.at("FunctionButtons.tga");
  EXPECT_EQ(pixel(buttons, 45, 245)[3], 0);
  EXPECT_EQ(pixel(buttons, 11, 220)[3], 255);
  // The grey portraits are the mortal ones without colour, cell for cell.
  const frontendart::Picture& mortal = drawn.at("Portrait_MortalArmies.png");
  const std::array<int, 4> grey = pixel(drawn.at("Portrait_MortalArmiesGrey.png"), 5 * 64 + 5, 5 * 64 + 5);
  EXPECT_EQ(grey[0], grey[2]);
  EXPECT_NE(pixel(mortal, 5 * 64 + 5, 5 * 64 + 5)[0], pixel(mortal, 5 * 64 + 5, 5 * 64 + 5)[2]);
}

struct Cell {
  const char* sheet;
  const char* what;
  int x, y, width, height;
};

// Every rectangle the HUD cuts from its sheets.
std::vector<Cell> HudCells() {
  std::vector<Cell> cells = {
      {"VQR Skin1.tga", "tooltip frame", 400, 843, 118, 22},
      {"VQR Skin1.tga", "icon 1 reputation", 678, 843, 21, 21},
      {"VQR Skin1.tga", "icon 2 blood", 722, 843, 21, 21},
      {"VQR Skin1.tga", "icon 3 gold", 634, 843, 21, 21},
      {"VQR Skin1.tga", "icon 4 stone", 744, 843, 21, 21},
      {"VQR Skin1.tga", "icon 5 food", 656, 843, 21, 21},
      {"VQR Skin1.tga", "icon 6 souls", 700, 843, 21, 21},
      {"VQR Skin1.tga", "icon 7", 335, 859, 18, 20},
      {"VQR Skin1.tga", "icon 8 reputation", 788, 843, 21, 21},
      {"VQR Skin1.tga", "conversation banner", 921, 900, 30, 30},
      {"VQR Skin1.tga", "new objective", 886, 936, 35, 35},
      {"VQR Skin1.tga", "completed objective", 849, 936, 35, 35},
      {"VQR Skin1.tga", "army health, own", 896, 795, 32, 4},
      {"VQR Skin1.tga", "army health back, own", 896, 800, 32, 4},
      {"VQR Skin1.tga", "army health, others", 929, 795, 32, 4},
      {"VQR Skin1.tga", "army health back, others", 929, 800, 32, 4},
      {"VQR Skin1.tga", "building health, own", 694, 795, 100, 4},
      {"VQR Skin1.tga", "building health back, own", 694, 800, 100, 4},
      {"VQR Skin1.tga", "building health, others", 795, 795, 100, 4},
      {"VQR Skin1.tga", "building health back, others", 795, 800, 100, 4},
      {"VQR Skin1.tga", "power", 962, 795, 32, 4},
      {"VQR Skin1.tga", "power back", 962, 800, 32, 4},
      {"VQR Skin1.tga", "dotted line dot", 399, 810, 22, 22},
      {"VQR Skin1.tga", "dotted line end", 430, 810, 22, 22},
      {"FunctionButtons.tga", "move-point flag", 0, 200, 50, 50},
      {"VQR Skin1.tga", "resource bar, left", 311, 711, 640, 34},
      {"VQR Skin1.tga", "resource bar, right", 311, 748, 640, 34},
      {"VQR Skin1.tga", "resource bar plate", 903, 116, 111, 58},
      {"VQR Skin1.tga", "population icon", 766, 843, 20, 20},
      {"VQR Skin1.tga", "rising arrow", 837, 847, 10, 10},
      {"VQR Skin1.tga", "falling arrow", 850, 847, 10, 10},
      {"VQR Skin1.tga", "portrait frame", 854, 10, 65, 65},
      {"VQR Skin1.tga", "info bar back", 643, 796, 50, 10},
      {"VQR Skin1.tga", "info life", 592, 796, 50, 10},
      {"VQR Skin1.tga", "info power", 592, 785, 50, 10},
      {"VQR_1_pixel.tga", "pixel", 0, 0, 1, 1},
  };
  for (int s = 0; s < 3; ++s) {
    cells.push_back({"VQR Skin1.tga", "reputation help", 836 + 22 * s, 872, 17, 17});
    cells.push_back({"VQR Skin1.tga", "previous object", 233, 405 + 15 * s, 25, 15});
    cells.push_back({"VQR Skin1.tga", "next object", 258, 405 + 15 * s, 25, 15});
  }
  for (int kind = 0; kind < 16; ++kind)
    cells.push_back({"VQR Demonstones.tga", "demonstone", kind % 8 * 26, kind / 8 * 32, 26, 32});
  for (int s = 0; s < 4; ++s) {
    cells.push_back({"VQR Skin1.tga", "notification line icon", 749 + 23 * s, 958, 22, 22});
    cells.push_back({"VQR Skin1.tga", "clear-all button", 749 + 23 * s, 935, 22, 22});
  }
  for (int d = 0; d < 10; ++d) cells.push_back({"VQR Skin1.tga", "group number", 736 + 10 * d, 815, 10, 10});
  for (int x : {870, 886, 902, 918, 934}) cells.push_back({"VQR Skin1.tga", "level mark", x, 844, 15, 15});
  for (int column = 0; column < 20; ++column)
    for (int row : {0, 1, 2, 9})
      cells.push_back({"FunctionButtons.tga", "command button", column * 50, row * 50, 50, 50});
  for (int slot = 0; slot < 5; ++slot) cells.push_back({"SpellIcons.tga", "spell icon", slot * 64, 0, 64, 64});
  for (int p = 0; p < 8; ++p)
    cells.push_back({"Portrait_conversation.tga", "portrait", p % 4 * 128, p / 4 * 128, 128, 128});
  // The production pages' frames, missing-resource icons and badges, the info box's cost icons.
  for (int x : {724, 789}) cells.push_back({"VQR Skin1.tga", "production frame", x, 10, 64, 64});
  for (int x : {634, 658, 682, 706, 730, 754, 778, 802})
    cells.push_back({"VQR Skin1.tga", "missing resource", x, 869, 26, 25});
  for (int y : {181, 203, 225, 247, 269, 291}) cells.push_back({"VQR Skin1.tga", "badge", 988, y, 26, 18});
  for (int y : {928, 905, 813, 951, 882, 836, 859, 974})
    cells.push_back({"VQR Skin1.tga", "cost icon", 335, y, 18, 20});
  cells.push_back({"VQR_1_pixel.tga", "white pixel", 0, 0, 1, 1});
  return cells;
}

std::string CellPixels(const frontendart::Picture& p, const Cell& c) {
  std::string out;
  for (int y = c.y; y < c.y + c.height; ++y)
    out.append(reinterpret_cast<const char*>(&p.rgba[(static_cast<size_t>(y) * p.width + c.x) * 4]),
               static_cast<size_t>(c.width) * 4);
  return out;
}

bool Shows(const std::string& pixels) {
  for (size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] != 0) return true;
  return false;
}

// Each rectangle the HUD cuts shows something on the otherwise clear skin, and each button's
// four states are four different pictures.
TEST(FrontEndArt, EveryHudRectangleIsDrawnAndButtonStatesDiffer) {
  std::map<std::string, frontendart::Picture> drawn;
  for (frontendart::Picture& p : frontendart::hudPictures()) drawn[p.file] = p;
  for (const Cell& c : HudCells()) {
    const frontendart::Picture& p = drawn.at(c.sheet);
    ASSERT_LE(c.x + c.width, p.width) << c.what;
    ASSERT_LE(c.y + c.height, p.height) << c.what;
    EXPECT_TRUE(Shows(CellPixels(p, c))) << c.sheet << ": " << c.what << " at " << c.x << ", " << c.y;
  }
  const frontendart::Picture& skin = drawn.at("VQR Skin1.tga");
  EXPECT_FALSE(Shows(CellPixels(skin, {"", "ground", 0, 0, 64, 64}))) << "the skin's ground is clear";

  const auto differ = [](const frontendart::Picture& p, const std::vector<Cell>& states) {
    for (size_t i = 0; i < states.size(); ++i)
      for (size_t j = i + 1; j < states.size(); ++j)
        EXPECT_NE(CellPixels(p, states[i]), CellPixels(p, states[j])) << states[i].what << " " << i << " and " << j;
  };
  for (int y : {958, 935}) {
    std::vector<Cell> states;
    for (int s = 0; s < 4; ++s) states.push_back({"", y == 958 ? "line icon" : "clear-all", 749 + 23 * s, y, 22, 22});
    differ(skin, states);
  }
  std::vector<Cell> stop;
  for (int column = 8; column < 12; ++column) stop.push_back({"", "stop", column * 50, 100, 50, 50});
  differ(drawn.at("FunctionButtons.tga"), stop);
  // The spells' icons are five different pictures.
  std::vector<Cell> icons;
  for (int slot = 0; slot < 5; ++slot) icons.push_back({"", "spell icon", slot * 64, 0, 64, 64});
  differ(drawn.at("SpellIcons.tga"), icons);
  // The group numbers are ten different digits.
  std::vector<Cell> digits;
  for (int d = 0; d < 10; ++d) digits.push_back({"", "digit", 736 + 10 * d, 815, 10, 10});
  differ(skin, digits);
  // Every speaker of the conversation banner has a face of its own.
  std::vector<Cell> faces;
  for (int p = 0; p < 8; ++p) faces.push_back({"", "portrait", p % 4 * 128, p / 4 * 128, 128, 128});
  differ(drawn.at("Portrait_conversation.tga"), faces);
}

}  // namespace QM_FILE_LOCAL

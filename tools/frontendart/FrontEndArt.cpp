#include "tools/frontendart/FrontEndArt.h"

#include <filesystem>
#include <functional>
#include <system_error>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace frontendart {

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

Picture Draw(const char* file, int width, int height, const std::function<Rgba(int x, int y)>& pixel) {
  Picture p{file, width, height, {}};
  p.rgba.reserve(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgba c = pixel(x, y);
      p.rgba.push_back(c.r);
      p.rgba.push_back(c.g);
      p.rgba.push_back(c.b);
      p.rgba.push_back(c.a);
    }
  return p;
}

// A fill inside an edge `border` pixels wide.
std::function<Rgba(int, int)> Framed(Rgba fill, Rgba edge, int width, int height, int border) {
  return [=](int x, int y) {
    const bool inside = border <= x && x < width - border && border <= y && y < height - border;
    return inside ? fill : edge;
  };
}

// The title's letters, five by seven, a row a string ("#" set).
struct Letter {
  char name;
  const char* rows[7];
};
const Letter kLetters[] = {
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
};
const char kTitle[] = "QUELMARCH";
const int kTitleLength = sizeof kTitle - 1;
const int kTitleScale = 2;  // picture pixels per letter pixel

bool LetterSet(char name, int column, int row) {
  for (const Letter& l : kLetters)
    if (l.name == name) return l.rows[row][column] == '#';
  return false;
}

// The game's name in dark letters on a gold bar, framed in brown.
Rgba TitlePixel(int x, int y) {
  const Rgba border{120, 60, 20, 255}, gold{230, 180, 60, 255}, ink{70, 30, 10, 255};
  if (!(4 <= x && x < 124 && 4 <= y && y < 28)) return border;
  // Letters six font pixels apart, centred on the bar.
  const int width = (kTitleLength * 6 - 1) * kTitleScale;
  const int left = (128 - width) / 2, top = (32 - 7 * kTitleScale) / 2;
  if (x < left || y < top) return gold;
  const int fx = (x - left) / kTitleScale, fy = (y - top) / kTitleScale;
  if (fy >= 7) return gold;
  const int index = fx / 6, column = fx % 6;
  if (index < kTitleLength && column < 5 && LetterSet(kTitle[index], column, fy)) return ink;
  return gold;
}

}  // namespace

std::vector<Picture> pictures() {
  std::vector<Picture> out;
  // A dusk gradient behind the main menu.
  out.push_back(Draw("Backdrop.png", 64, 64, [](int, int y) {
    return Rgba{static_cast<uint8_t>(20 + y * 3 / 4), static_cast<uint8_t>(16 + y * 3 / 8),
                static_cast<uint8_t>(40 + y * 3 / 2), 255};
  }));
  out.push_back(Draw("Box.png", 64, 32, Framed({52, 40, 28, 245}, {190, 150, 80, 255}, 64, 32, 2)));
  out.push_back(Draw("Parchment.png", 32, 32, [](int x, int y) {
    return Rgba{static_cast<uint8_t>(222 - (x * 7 + y * 3) % 12), static_cast<uint8_t>(200 - (x * 5 + y * 11) % 10),
                150, 255};
  }));
  const struct {
    const char* file;
    Rgba fill;
  } buttons[] = {{"ButtonActive.png", {120, 40, 30, 255}},
                 {"ButtonHighlight.png", {170, 70, 40, 255}},
                 {"ButtonPressed.png", {90, 25, 20, 255}},
                 {"ButtonGrayed.png", {80, 80, 80, 255}}};
  for (const auto& b : buttons) out.push_back(Draw(b.file, 32, 8, Framed(b.fill, {220, 180, 90, 255}, 32, 8, 1)));
  out.push_back(Draw("EditBox.png", 32, 4, Framed({15, 12, 10, 255}, {190, 150, 80, 255}, 32, 4, 1)));
  out.push_back(Draw("Caret.png", 1, 4, [](int, int) { return Rgba{255, 230, 120, 255}; }));
  out.push_back(Draw("Title.png", 128, 32, TitlePixel));
  return out;
}

namespace {

// Stone ground with a faint grid every 32 pixels.
Rgba Stone(int x, int y) {
  const uint8_t v = static_cast<uint8_t>(70 + (x * 13 + y * 7) % 9);
  if (x % 32 == 0 || y % 32 == 0) return Rgba{static_cast<uint8_t>(v - 20), static_cast<uint8_t>(v - 24), 40, 255};
  return Rgba{v, static_cast<uint8_t>(v - 6), static_cast<uint8_t>(v - 16), 255};
}

// The tooltip frame: a 118 x 22 block at (400, 843) cut into a 6-pixel gold edge around a dark,
// half-transparent centre.
Rgba Skin(int x, int y) {
  if (x >= 400 && x < 518 && y >= 843 && y < 865) {
    const bool edge = x < 406 || x >= 512 || y < 849 || y >= 859;
    return edge ? Rgba{200, 160, 80, 255} : Rgba{20, 16, 12, 200};
  }
  return Stone(x, y);
}

// The move-point flag at (0, 200), 50 x 50: a pole and a red pennant on a clear ground.
Rgba Buttons(int x, int y) {
  if (x < 50 && y >= 200 && y < 250) {
    const int fx = x, fy = y - 200;
    if (fx >= 10 && fx < 13) return Rgba{90, 60, 30, 255};
    if (fx >= 13 && fx < 40 && fy < 20 && fx - 13 < 27 - fy / 2) return Rgba{200, 30, 30, 255};
    return Rgba{0, 0, 0, 0};
  }
  return Stone(x, y);
}

}  // namespace

std::vector<Picture> hudPictures() {
  std::vector<Picture> out;
  out.push_back(Draw("VQR Skin1.tga", 1024, 1024, Skin));
  out.push_back(Draw("VQR Skin2.tga", 1024, 1024, Skin));
  out.push_back(Draw("FunctionButtons.tga", 256, 256, Buttons));
  return out;
}

bool generateHud(const std::string& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    *error = "cannot make " + folder + ": " + ec.message();
    return false;
  }
  for (const Picture& p : hudPictures()) {
    const std::string name = (std::filesystem::path(folder) / p.file).string();
    if (!stbi_write_tga(name.c_str(), p.width, p.height, 4, p.rgba.data())) {
      *error = "cannot write " + name;
      return false;
    }
  }
  return true;
}

bool generate(const std::string& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    *error = "cannot make " + folder + ": " + ec.message();
    return false;
  }
  for (const Picture& p : pictures()) {
    const std::string name = (std::filesystem::path(folder) / p.file).string();
    if (!stbi_write_png(name.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4)) {
      *error = "cannot write " + name;
      return false;
    }
  }
  return true;
}

}  // namespace frontendart

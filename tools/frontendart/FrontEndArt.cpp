#include "tools/frontendart/FrontEndArt.h"

#include "tools/common/SideColours.h"
#include "tools/common/ToolFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <system_error>

#include "tools/common/StbImageWrite.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace frontendart {

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

// Digits three by five, for the unit-group numbers and the team badges.
const char* const kDigitRows[10][5] = {{"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
                                       {"###", "..#", "###", "#..", "###"}, {"###", "..#", ".##", "..#", "###"},
                                       {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
                                       {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."},
                                       {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"}};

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

// The title's face: a serif of the system's DejaVu fonts, which the game's own fonts come from.
const char kTitleFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
const char kTitle[] = "QUELMARCH";
constexpr int kTitleWidth = 512, kTitleHeight = 128;

// Coverage (0 to 255) of the title's letters, centred on the picture; empty where the face
// cannot be read.
std::vector<uint8_t> TitleInk() {
  std::vector<uint8_t> ink(static_cast<size_t>(kTitleWidth) * kTitleHeight, 0);
  FILE* f = std::fopen(kTitleFont, "rb");
  if (!f) return ink;
  std::vector<unsigned char> font;
  unsigned char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) font.insert(font.end(), chunk, chunk + n);
  std::fclose(f);
  stbtt_fontinfo info;
  const int offset = stbtt_GetFontOffsetForIndex(font.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&info, font.data(), offset)) return ink;
  const float scale = stbtt_ScaleForPixelHeight(&info, 66.0f);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // The letters spaced a little wider than set, as carved titles are.
  const int spacing = 4;
  float width = 0;
  for (const char* c = kTitle; *c; ++c) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, *c, &advance, &bearing);
    width += advance * scale + (c[1] ? stbtt_GetCodepointKernAdvance(&info, c[0], c[1]) * scale + spacing : 0);
  }
  float pen = (kTitleWidth - width) / 2;
  const int baseline = (kTitleHeight + static_cast<int>((ascent + descent) * scale)) / 2;
  for (const char* c = kTitle; *c; ++c) {
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&info, *c, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
      std::vector<unsigned char> glyph(static_cast<size_t>(w) * h);
      stbtt_MakeCodepointBitmap(&info, glyph.data(), w, h, w, scale, scale, *c);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int px = static_cast<int>(pen) + x0 + x, py = baseline + y0 + y;
          if (px < 0 || py < 0 || px >= kTitleWidth || py >= kTitleHeight) continue;
          uint8_t& at = ink[static_cast<size_t>(py) * kTitleWidth + px];
          at = std::max(at, glyph[static_cast<size_t>(y) * w + x]);
        }
    }
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, *c, &advance, &bearing);
    pen += advance * scale + (c[1] ? stbtt_GetCodepointKernAdvance(&info, c[0], c[1]) * scale + spacing : 0);
  }
  return ink;
}

// The game's name in gold letters with a dark outline and a shadow, on a dark red banner in a
// gold edge with cut corners; clear outside the banner.
Picture TitlePicture() {
  const std::vector<uint8_t> ink = TitleInk();
  const auto inkAt = [&](int x, int y) -> int {
    if (x < 0 || y < 0 || x >= kTitleWidth || y >= kTitleHeight) return 0;
    return ink[static_cast<size_t>(y) * kTitleWidth + x];
  };
  return Draw("Title.png", kTitleWidth, kTitleHeight, [&](int x, int y) {
    // The banner: its corners cut at 45 degrees.
    const int cut = 18, inset = 4;
    const int dx = std::min(x - inset, kTitleWidth - 1 - inset - x),
              dy = std::min(y - inset, kTitleHeight - 1 - inset - y);
    if (dx < 0 || dy < 0 || dx + dy < cut) return Rgba{0, 0, 0, 0};
    const bool edge = dx < 4 || dy < 4 || dx + dy < cut + 5;
    const float shade = 1.0f - 0.35f * static_cast<float>(y) / kTitleHeight;
    Rgba c = edge ? Rgba{static_cast<uint8_t>(215 * shade), static_cast<uint8_t>(170 * shade),
                         static_cast<uint8_t>(75 * shade), 255}
                  : Rgba{static_cast<uint8_t>(110 * shade), static_cast<uint8_t>(24 * shade),
                         static_cast<uint8_t>(18 * shade), 255};
    // The shadow, down and to the right, then the outline, then the letters.
    const int shadow = inkAt(x - 4, y - 4);
    const auto darken = [](Rgba base, int amount, Rgba to) {
      const auto mix = [&](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>((a * (255 - amount) + b * amount) / 255);
      };
      return Rgba{mix(base.r, to.r), mix(base.g, to.g), mix(base.b, to.b), base.a};
    };
    c = darken(c, shadow * 3 / 5, Rgba{20, 5, 4, 255});
    int outline = 0;
    for (int oy = -3; oy <= 3; ++oy)
      for (int ox = -3; ox <= 3; ++ox)
        if (ox * ox + oy * oy <= 9) outline = std::max(outline, inkAt(x + ox, y + oy));
    c = darken(c, outline, Rgba{45, 22, 8, 255});
    const float t = static_cast<float>(y) / kTitleHeight;
    const Rgba gold{255, static_cast<uint8_t>(235 - 90 * t), static_cast<uint8_t>(150 - 110 * t), 255};
    return darken(c, inkAt(x, y), gold);
  });
}

// The emblems of the end-of-game notice, on a clear ground: a round medal with a rim, holding a
// five-pointed star for a victory or a sword broken across for a defeat. `metal` is the rim and
// the star, `field` the medal's ground, `ink` the broken sword. Drawn at 128 x 128 and shown at
// 96 x 96: a picture whose sides are no powers of two is stretched onto its texture, and its
// source rectangle would then cut it.
constexpr int kEmblemSize = 128;
constexpr float kEmblemScale = 96.0f / kEmblemSize;

// Whether (x, y), taken from the centre, lies inside a five-pointed star of outer radius r.
bool InStar(float x, float y, float r) {
  const float pi = 3.14159265f;
  const float angle = std::atan2(x, -y);
  const float radius = std::sqrt(x * x + y * y);
  // The star's edge between a point (at r) and a notch (at 0.4 r), measured along the angle.
  const float sector = 2.0f * pi / 5.0f;
  float a = std::fmod(angle + 2.0f * pi, sector);
  a = std::fabs(a - sector / 2.0f) / (sector / 2.0f);
  const float inner = 0.4f * r;
  return radius <= inner + (r - inner) * a * a * 0.55f + (r - inner) * a * 0.45f;
}

// Whether (x, y), taken from the centre, lies on a sword held point down and broken across its
// middle: the upper piece straight, the lower one tilted away.
bool OnBrokenSword(float x, float y) {
  const auto blade = [](float u, float v, float top, float bottom) {
    return std::fabs(u) <= 4.0f && v >= top && v <= bottom;
  };
  // Hilt: the cross-guard and the grip with its pommel.
  if (std::fabs(x) <= 16.0f && y >= -22.0f && y <= -17.0f) return true;
  if (std::fabs(x) <= 3.0f && y >= -34.0f && y <= -22.0f) return true;
  if (x * x + (y + 36.0f) * (y + 36.0f) <= 16.0f) return true;
  if (blade(x, y, -17.0f, 2.0f)) return true;
  // The broken-off piece, turned by a quarter of a right angle about its upper end.
  const float c = std::cos(0.4f), s = std::sin(0.4f);
  const float u = (x - 5.0f) * c + (y - 8.0f) * s, v = -(x - 5.0f) * s + (y - 8.0f) * c;
  return blade(u, v, 0.0f, 26.0f) && (std::fabs(u) <= 4.0f - std::max(0.0f, v - 20.0f));
}

Picture Emblem(const char* file, Rgba metal, Rgba field, Rgba ink, bool victory) {
  return Draw(file, kEmblemSize, kEmblemSize, [=](int px, int py) {
    const float x = (px + 0.5f - kEmblemSize / 2.0f) * kEmblemScale,
                y = (py + 0.5f - kEmblemSize / 2.0f) * kEmblemScale;
    const float radius = std::sqrt(x * x + y * y);
    if (radius > 46.0f) return Rgba{0, 0, 0, 0};
    if (radius > 40.0f) return metal;
    const bool mark = victory ? InStar(x, y + 1.0f, 30.0f) : OnBrokenSword(x, y);
    if (mark) return victory ? metal : ink;
    // The ground darkens toward the rim, so the medal looks struck rather than painted.
    const float shade = 1.0f - 0.35f * radius / 40.0f;
    return Rgba{static_cast<uint8_t>(field.r * shade), static_cast<uint8_t>(field.g * shade),
                static_cast<uint8_t>(field.b * shade), 255};
  });
}

}  // namespace

std::vector<Picture> pictures() {
  std::vector<Picture> out;
  // A dusk sky behind the main menu's scene: deep blue above, warm toward the horizon, where the
  // scene's ground meets it in its fog.
  out.push_back(Draw("Backdrop.png", 64, 64, [](int, int y) {
    const float t = static_cast<float>(y) / 63.0f, w = t * t;
    return Rgba{static_cast<uint8_t>(28 + 150 * w), static_cast<uint8_t>(36 + 110 * w),
                static_cast<uint8_t>(84 + 40 * w), 255};
  }));
  // Boxes stretch their picture over hundreds of pixels: a picture of 32 rows blurred its
  // frame over the bottom 30 pixels of a tall box, where the buttons of most boxes stand.
  out.push_back(Draw("Box.png", 128, 128, Framed({52, 40, 28, 255}, {190, 150, 80, 255}, 128, 128, 3)));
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
  // Large lists stretch their picture over hundreds of pixels: a picture of few pixels would
  // blur its edge across the whole list, so theirs is large and its edge one pixel.
  out.push_back(Draw("ListBox.png", 128, 128, Framed({15, 12, 10, 255}, {190, 150, 80, 255}, 128, 128, 1)));
  // Check boxes: a dark box in a gold edge, checked with a gold mark inside; the pointer over
  // one lights its edge. Checked and unchecked differ in every state, so a click shows at once.
  for (int lit = 0; lit < 2; ++lit)
    for (int checked = 0; checked < 2; ++checked) {
      static const char* const kFiles[2][2] = {{"CheckOff.png", "CheckOn.png"}, {"CheckOffHi.png", "CheckOnHi.png"}};
      const Rgba edge = lit ? Rgba{255, 225, 130, 255} : Rgba{190, 150, 80, 255};
      out.push_back(Draw(kFiles[lit][checked], 16, 16, [=](int x, int y) {
        if (x < 2 || x >= 14 || y < 2 || y >= 14) return edge;
        if (checked && x >= 4 && x < 12 && y >= 4 && y < 12) return Rgba{240, 200, 90, 255};
        return Rgba{15, 12, 10, 255};
      }));
    }
  // The map list's size mark, repeated once for each size class: a small map sheet, green land
  // crossed by a winding river in a gold edge, so the marks read as "more map".
  out.push_back(Draw("MapSize.png", 8, 16, [](int x, int y) {
    if (x == 0 || x == 7 || y == 0 || y == 15) return Rgba{190, 150, 80, 255};
    if (x == 3 + (y / 4) % 2) return Rgba{70, 120, 210, 255};
    return (x + y) % 5 == 0 ? Rgba{50, 95, 40, 255} : Rgba{80, 140, 60, 255};
  }));
  // The letterbox bands of a scripted cinematic: plain black.
  out.push_back(Draw("CutsceneBand.png", 4, 4, [](int, int) { return Rgba{0, 0, 0, 255}; }));
  out.push_back(Draw("Caret.png", 1, 4, [](int, int) { return Rgba{255, 230, 120, 255}; }));
  out.push_back(TitlePicture());
  // The end-of-game notice's emblems: gold and blue for a mortal side, fire and ember for a
  // demon side.
  out.push_back(Emblem("Victory.png", {225, 180, 70, 255}, {40, 60, 120, 255}, {}, true));
  out.push_back(Emblem("Defeat.png", {150, 140, 125, 255}, {55, 45, 40, 255}, {200, 200, 205, 255}, false));
  out.push_back(Emblem("DemonVictory.png", {235, 120, 40, 255}, {80, 18, 16, 255}, {}, true));
  out.push_back(Emblem("DemonDefeat.png", {120, 60, 50, 255}, {35, 12, 12, 255}, {170, 150, 140, 255}, false));
  // The strategic map's frames: a dark stone edge for mortal sides, a red one for demon sides.
  out.push_back(Draw("StratMapFrameH.png", 32, 32, Framed({40, 34, 28, 255}, {190, 150, 80, 255}, 32, 32, 2)));
  out.push_back(Draw("StratMapFrameD.png", 32, 32, Framed({48, 16, 14, 255}, {200, 60, 40, 255}, 32, 32, 2)));
  // The side selection's colour swatches: side colour c fills the cell at 40 x c, of which the
  // screen shows the first 20 x 15 pixels.
  out.push_back(Draw("SideColours.png", 512, 16, [](int x, int y) {
    const int cell = x / 40, at = x % 40;
    if (cell >= 8 || at >= 20 || y >= 15) return Rgba{0, 0, 0, 0};
    const uint8_t* c = demo_art::kSideColourTable[cell];
    const bool edge = at == 0 || at == 19 || y == 0 || y == 14;
    return edge ? Rgba{40, 32, 24, 255} : Rgba{c[0], c[1], c[2], 255};
  }));
  // The side selection's colour buttons: side colour c fills the 32 x 32 cell at 32 x c inside
  // a dark rim, so that each row's button wears the colour it sets.
  out.push_back(Draw("ColourButtons.png", 256, 32, [](int x, int y) {
    const int cell = x / 32, at = x % 32;
    const uint8_t* c = demo_art::kSideColourTable[cell];
    if (at < 2 || at > 29 || y < 2 || y > 29) return Rgba{40, 32, 24, 255};
    const bool light = at == 2 || y == 2;
    const auto lit = [light](uint8_t v) { return static_cast<uint8_t>(light ? std::min(255, v + 50) : v); };
    return Rgba{lit(c[0]), lit(c[1]), lit(c[2]), 255};
  }));
  // The side selection's team badges: team t's 40 x 30 cell at 40 x t, a dark plaque with a
  // gold rim and the team's number.
  out.push_back(Draw("Teams.png", 512, 32, [](int x, int y) {
    const int cell = x / 40, at = x % 40;
    if (cell >= 8 || y >= 30) return Rgba{0, 0, 0, 0};
    if (at == 0 || at == 39 || y == 0 || y == 29) return Rgba{200, 160, 80, 255};
    // The number, three by five dots of four pixels, in the plaque's middle.
    const int dx = (at - 14) / 4, dy = (y - 5) / 4;
    if (at >= 14 && at < 26 && y >= 5 && y < 25 && kDigitRows[cell + 1][dy][dx] == '#') return Rgba{240, 210, 120, 255};
    return Rgba{52, 40, 28, 255};
  }));
  // The series' medal: a gold disc with a darker rim.
  out.push_back(Draw("Medal.png", 32, 32, [](int x, int y) {
    const int dx = 2 * x - 31, dy = 2 * y - 31, d = dx * dx + dy * dy;
    if (d > 31 * 31) return Rgba{0, 0, 0, 0};
    return d > 25 * 25 ? Rgba{150, 100, 30, 255} : Rgba{240, 200, 90, 255};
  }));
  // The campaigns' chapter pictures: a sky over a land of the chapter's own colour, its horizon
  // lower in each.
  const Rgba lands[4] = {{70, 120, 60, 255}, {120, 100, 60, 255}, {110, 40, 36, 255}, {70, 70, 90, 255}};
  static const char* const kChapterFiles[4] = {"Chapter0.png", "Chapter1.png", "Chapter2.png", "Chapter3.png"};
  for (int c = 0; c < 4; ++c) {
    out.push_back(Draw(kChapterFiles[c], 64, 64, [=](int x, int y) {
      const int horizon = 28 + 5 * c + (x * 3 % 7) / 3;
      if (y < horizon) return Rgba{static_cast<uint8_t>(90 + y * 2), static_cast<uint8_t>(120 + y * 2), 190, 255};
      const int percent = 100 - (y - horizon) * 2;
      return Rgba{static_cast<uint8_t>(lands[c].r * percent / 100), static_cast<uint8_t>(lands[c].g * percent / 100),
                  static_cast<uint8_t>(lands[c].b * percent / 100), 255};
    }));
  }
  return out;
}

namespace {

// Stone ground with a faint grid every 32 pixels.
Rgba Stone(int x, int y) {
  const uint8_t v = static_cast<uint8_t>(70 + (x * 13 + y * 7) % 9);
  if (x % 32 == 0 || y % 32 == 0) return Rgba{static_cast<uint8_t>(v - 20), static_cast<uint8_t>(v - 24), 40, 255};
  return Rgba{v, static_cast<uint8_t>(v - 6), static_cast<uint8_t>(v - 16), 255};
}

const Rgba kClear{0, 0, 0, 0};
const Rgba kGold{200, 160, 80, 255};
const Rgba kInk{30, 20, 12, 255};

Rgba Scaled(Rgba c, int percent) {
  const auto f = [percent](uint8_t v) { return static_cast<uint8_t>(std::min(255, v * percent / 100)); };
  return Rgba{f(c.r), f(c.g), f(c.b), c.a};
}
Rgba Grey(Rgba c) {
  const uint8_t v = static_cast<uint8_t>((c.r * 3 + c.g * 5 + c.b * 2) / 10 * 2 / 3 + 30);
  return Rgba{v, v, v, c.a};
}

// A sheet drawn piece by piece; what no piece covers stays as the ground gives it.
class Canvas {
public:
  Canvas(int width, int height, const std::function<Rgba(int, int)>& ground) : w_(width), h_(height) {
    px_.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) px_.push_back(ground(x, y));
  }
  void Set(int x, int y, Rgba c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y) * w_ + x] = c;
  }
  void Fill(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, c);
  }
  // An edge one pixel wide just inside the rectangle.
  void Edge(int x, int y, int w, int h, Rgba c) {
    Fill(x, y, w, 1, c);
    Fill(x, y + h - 1, w, 1, c);
    Fill(x, y, 1, h, c);
    Fill(x + w - 1, y, 1, h, c);
  }
  // A filled circle inside the box (x, y, size, size), shrunk by `inset`.
  void Disc(int x, int y, int size, int inset, Rgba c) {
    const float r = size / 2.0f - inset, cx = x + size / 2.0f, cy = y + size / 2.0f;
    for (int j = y; j < y + size; ++j)
      for (int i = x; i < x + size; ++i) {
        const float dx = i + 0.5f - cx, dy = j + 0.5f - cy;
        if (dx * dx + dy * dy <= r * r) Set(i, j, c);
      }
  }
  void Ring(int x, int y, int size, int inset, int thickness, Rgba c) {
    const float outer = size / 2.0f - inset, inner = outer - thickness, cx = x + size / 2.0f, cy = y + size / 2.0f;
    for (int j = y; j < y + size; ++j)
      for (int i = x; i < x + size; ++i) {
        const float dx = i + 0.5f - cx, dy = j + 0.5f - cy, d = dx * dx + dy * dy;
        if (d <= outer * outer && d >= inner * inner) Set(i, j, c);
      }
  }
  // A line of square dots `thick` pixels wide.
  void Line(int x0, int y0, int x1, int y1, int thick, Rgba c) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int s = 0; s <= steps; ++s) {
      const int x = steps ? x0 + (x1 - x0) * s / steps : x0, y = steps ? y0 + (y1 - y0) * s / steps : y0;
      Fill(x - thick / 2, y - thick / 2, thick, thick, c);
    }
  }
  // Rows of "#" (ink) and "o" (second colour) placed at (x, y), each pixel `scale` wide.
  void Pattern(int x, int y, const char* const* rows, int count, int scale, Rgba ink, Rgba second) {
    for (int j = 0; j < count; ++j)
      for (int i = 0; rows[j][i]; ++i)
        if (rows[j][i] == '#' || rows[j][i] == 'o')
          Fill(x + i * scale, y + j * scale, scale, scale, rows[j][i] == '#' ? ink : second);
  }
  Picture Take(const char* file) const {
    Picture p{file, w_, h_, {}};
    p.rgba.reserve(px_.size() * 4);
    for (const Rgba& c : px_) {
      p.rgba.push_back(c.r);
      p.rgba.push_back(c.g);
      p.rgba.push_back(c.b);
      p.rgba.push_back(c.a);
    }
    return p;
  }

private:
  int w_, h_;
  std::vector<Rgba> px_;
};

// A round button face of `size` in one of the four states a HUD button shows: normal, hover
// (brighter with a gold rim), pressed (darker, its mark one pixel down) and disabled (grey).
enum ButtonState { kNormal, kHover, kPressed, kDisabled };
Rgba StateColour(Rgba c, ButtonState state) {
  switch (state) {
    case kHover: return Scaled(c, 135);
    case kPressed: return Scaled(c, 70);
    case kDisabled: return Grey(c);
    default: return c;
  }
}
void RoundButton(Canvas& k, int x, int y, int size, Rgba face, ButtonState state) {
  k.Disc(x, y, size, 0, state == kHover ? kGold : kInk);
  k.Disc(x, y, size, 2, StateColour(face, state));
  k.Ring(x, y, size, 2, 1, state == kPressed ? Scaled(face, 45) : Scaled(face, 150));
}

// A rolled scroll of 35 x 35 with a mark on it.
void Scroll(Canvas& k, int x, int y, bool done) {
  const Rgba paper{225, 205, 150, 255}, rod{120, 70, 30, 255};
  k.Fill(x + 6, y + 5, 23, 25, paper);
  k.Edge(x + 6, y + 5, 23, 25, Scaled(paper, 70));
  k.Fill(x + 3, y + 2, 29, 4, rod);
  k.Fill(x + 3, y + 29, 29, 4, rod);
  if (done) {
    const Rgba green{40, 150, 50, 255};
    k.Line(x + 11, y + 17, x + 16, y + 23, 3, green);
    k.Line(x + 16, y + 23, x + 25, y + 10, 3, green);
  } else {
    const Rgba red{190, 30, 20, 255};
    k.Fill(x + 16, y + 9, 4, 11, red);
    k.Fill(x + 16, y + 22, 4, 4, red);
  }
}

// The resource icons of the cost lines, 21 x 21 each.
void GoldIcon(Canvas& k, int x, int y) {
  k.Disc(x, y, 21, 1, Rgba{150, 110, 20, 255});
  k.Disc(x, y, 21, 3, Rgba{240, 200, 60, 255});
  k.Fill(x + 9, y + 6, 3, 9, Rgba{170, 125, 25, 255});
}
// A loaf of bread.
void FoodIcon(Canvas& k, int x, int y) {
  const Rgba crust{170, 105, 40, 255}, top{215, 150, 70, 255}, cut{240, 210, 150, 255};
  for (int j = 0; j < 13; ++j) {
    const float dy = (j - 6.5f) / 6.5f;
    const int half = static_cast<int>(9.5f * std::sqrt(std::max(0.0f, 1.0f - dy * dy)) + 0.5f);
    k.Fill(x + 10 - half, y + 5 + j, half * 2 + 1, 1, j < 6 ? top : crust);
  }
  for (int c = 0; c < 3; ++c) k.Line(x + 5 + c * 5, y + 12, x + 8 + c * 5, y + 8, 1, cut);
}
void ShieldIcon(Canvas& k, int x, int y, Rgba field, Rgba charge) {
  for (int j = 0; j < 19; ++j) {
    const int half = j < 11 ? 9 : 9 - (j - 10);
    k.Fill(x + 10 - half, y + 1 + j, half * 2 + 1, 1, j == 0 ? kInk : field);
    k.Set(x + 10 - half, y + 1 + j, kInk);
    k.Set(x + 10 + half, y + 1 + j, kInk);
  }
  k.Fill(x + 9, y + 4, 3, 11, charge);
  k.Fill(x + 5, y + 8, 11, 3, charge);
}
void SoulsIcon(Canvas& k, int x, int y) {
  const Rgba ghost{190, 220, 255, 220};
  k.Disc(x + 3, y + 1, 15, 0, ghost);
  k.Fill(x + 4, y + 9, 13, 8, ghost);
  for (int i = 0; i < 3; ++i) k.Fill(x + 4 + i * 5, y + 17, 3, 3, ghost);
  k.Fill(x + 7, y + 6, 2, 3, kInk);
  k.Fill(x + 12, y + 6, 2, 3, kInk);
}
void BloodIcon(Canvas& k, int x, int y) {
  const Rgba red{170, 10, 15, 255};
  k.Disc(x + 3, y + 6, 15, 0, red);
  for (int j = 0; j < 8; ++j) k.Fill(x + 10 - j / 2, y + 1 + j, 1 + j, 1, red);
  k.Fill(x + 7, y + 10, 2, 4, Rgba{240, 120, 120, 255});
}
void StoneIcon(Canvas& k, int x, int y) {
  const Rgba gem{120, 50, 170, 255}, light{200, 140, 240, 255};
  for (int j = 0; j < 19; ++j) {
    const int half = j < 9 ? j : 18 - j;
    k.Fill(x + 10 - half, y + 1 + j, half * 2 + 1, 1, j < 9 ? light : gem);
  }
  k.Line(x + 10, y + 2, x + 10, y + 18, 1, Scaled(gem, 70));
}
// Icon 7, 18 x 20: an hourglass.
void TimeIcon(Canvas& k, int x, int y) {
  const Rgba wood{120, 70, 30, 255}, sand{230, 190, 110, 255}, glass{200, 220, 230, 160};
  k.Fill(x + 1, y, 16, 3, wood);
  k.Fill(x + 1, y + 17, 16, 3, wood);
  for (int j = 0; j < 14; ++j) {
    const int half = j < 7 ? 7 - j : j - 6;
    k.Fill(x + 9 - half, y + 3 + j, half * 2, 1, (j >= 3 && j < 7) || j >= 11 ? sand : glass);
  }
}

// The resource bar's and the info panel's pieces of "VQR Skin1.tga": the bar's two wooden
// strips and its centre crest, the population icon, the trend arrows, the reputation help
// button's three states, the portrait frame, the life and power bars, and the previous and next
// arrows' three states.
void BarAndInfoPieces(Canvas& k) {
  const Rgba wood{70, 48, 30, 235};
  for (int y : {711, 748}) {
    k.Fill(311, y, 640, 34, wood);
    k.Fill(311, y + 30, 640, 4, kGold);
  }
  // The centre plate hangs below the strips as a crest: a wooden shield, gold-rimmed, with a
  // gold star, so that the middle of the bar is an ornament rather than an empty panel.
  const auto half = [](int j) { return j < 26 ? 55 : 55 - (j - 26) * (j - 26) * 30 / (31 * 31); };
  for (int j = 0; j < 58; ++j) {
    const int h = half(j);
    k.Fill(958 - h, 116 + j, 2 * h + 1, 1, j < 3 || j > 54 ? kGold : wood);
    k.Fill(958 - h, 116 + j, 3, 1, kGold);
    k.Fill(958 + h - 2, 116 + j, 3, 1, kGold);
  }
  for (int j = 0; j < 58; ++j)
    for (int i = 0; i < 111; ++i) {
      const float x = (i - 55.0f) / 18.0f, y = (j - 27.0f) / 18.0f;
      if (InStar(x, y, 1.0f)) k.Set(903 + i, 116 + j, Scaled(kGold, 110));
    }
  // Population: two heads.
  k.Disc(767, 845, 8, 0, Rgba{230, 190, 150, 255});
  k.Disc(775, 847, 8, 0, Rgba{200, 160, 120, 255});
  k.Fill(766, 854, 18, 8, Rgba{60, 90, 150, 255});
  // Up in green, down in red.
  for (int j = 0; j < 5; ++j) {
    k.Fill(837 + 4 - j, 848 + j, 2 * j + 2, 1, Rgba{60, 200, 60, 255});
    k.Fill(850 + j, 848 + j, 10 - 2 * j, 1, Rgba{210, 40, 30, 255});
  }
  for (int s = 0; s < 3; ++s) {
    const ButtonState state = static_cast<ButtonState>(s);
    RoundButton(k, 836 + 22 * s, 872, 17, Rgba{60, 90, 150, 255}, state);
    k.Fill(836 + 22 * s + 7, 876, 3, 3, StateColour(kGold, state));
    k.Fill(836 + 22 * s + 7, 881, 3, 5, StateColour(kGold, state));
  }
  k.Edge(854, 10, 65, 65, kGold);
  k.Edge(855, 11, 63, 63, kInk);
  k.Fill(643, 796, 50, 10, Rgba{20, 20, 20, 230});
  k.Fill(592, 796, 50, 10, Rgba{60, 200, 60, 255});
  k.Fill(592, 785, 50, 10, Rgba{60, 110, 230, 255});
  for (int s = 0; s < 3; ++s) {
    const Rgba face = StateColour(Rgba{150, 120, 70, 255}, static_cast<ButtonState>(s));
    for (int j = 0; j < 7; ++j) {
      k.Fill(233 + 18 - 2 * j, 405 + 15 * s + 7 - j / 2 - 1, 2 * j + 1, 1, face);
      k.Fill(258 + 5, 405 + 15 * s + 4 + j, 2 * (7 - j) + 1, 1, face);
    }
  }
}

// The pieces of "VQR Skin1.tga" the HUD cuts, on a clear ground: what no piece covers shows
// nothing.
Picture Skin1() {
  Canvas k(1024, 1024, [](int, int) { return kClear; });
  // The tooltip frame: a 118 x 22 block cut into a 6-pixel gold edge around a dark,
  // half-transparent centre.
  k.Fill(400, 843, 118, 22, kGold);
  k.Fill(406, 849, 106, 10, Rgba{20, 16, 12, 200});
  // The resource icons.
  GoldIcon(k, 634, 843);
  FoodIcon(k, 656, 843);
  ShieldIcon(k, 678, 843, Rgba{40, 70, 160, 255}, kGold);
  SoulsIcon(k, 700, 843);
  BloodIcon(k, 722, 843);
  StoneIcon(k, 744, 843);
  ShieldIcon(k, 788, 843, Rgba{110, 20, 30, 255}, Rgba{230, 230, 230, 255});
  TimeIcon(k, 335, 859);
  // The conversation banner: dark wood inside a gold edge, stretched across the screen.
  for (int j = 0; j < 30; ++j) k.Fill(921, 900 + j, 30, 1, Rgba{static_cast<uint8_t>(60 - j), 40, 26, 235});
  k.Edge(921, 900, 30, 30, kGold);
  // The notification board: line icons (a letter) and the clear-all button (a cross), four
  // states each; the new and completed objective scrolls.
  for (int s = 0; s < 4; ++s) {
    const ButtonState state = static_cast<ButtonState>(s);
    const int x = 749 + 23 * s, sink = state == kPressed ? 1 : 0;
    RoundButton(k, x, 958, 22, Rgba{60, 90, 150, 255}, state);
    const Rgba paper = StateColour(Rgba{235, 225, 190, 255}, state);
    k.Fill(x + 6, 965 + sink, 10, 8, paper);
    k.Line(x + 6, 965 + sink, x + 11, 969 + sink, 1, kInk);
    k.Line(x + 15, 965 + sink, x + 11, 969 + sink, 1, kInk);
    RoundButton(k, x, 935, 22, Rgba{140, 40, 30, 255}, state);
    const Rgba cross = StateColour(Rgba{240, 230, 210, 255}, state);
    k.Line(x + 7, 942 + sink, x + 14, 949 + sink, 2, cross);
    k.Line(x + 14, 942 + sink, x + 7, 949 + sink, 2, cross);
  }
  Scroll(k, 886, 936, false);
  Scroll(k, 849, 936, true);
  // Health and power strips, 4 rows each: fills at y 795, backgrounds at y 800; the own side's
  // then the others', armies 32 wide at x 896, buildings and chests 100 wide at x 694; power at
  // x 962 (to the sheet's edge for the wider strip).
  const Rgba own{60, 200, 60, 255}, others{210, 40, 30, 255}, power{60, 110, 230, 255}, back{20, 20, 20, 230};
  const struct {
    int x, width;
    Rgba fill;
  } strips[] = {{694, 100, own}, {795, 100, others}, {896, 32, own}, {929, 32, others}, {962, 62, power}};
  for (const auto& s : strips) {
    for (int j = 0; j < 4; ++j) k.Fill(s.x, 795 + j, s.width, 1, Scaled(s.fill, j == 0 ? 130 : 100 - j * 8));
    k.Fill(s.x, 800, s.width, 4, back);
  }
  // The unit-group numbers: slots 1 to 9, then 0, 10 x 10 each at y 815.
  for (int d = 0; d < 10; ++d) {
    const int x = 736 + 10 * d;
    k.Fill(x, 815, 10, 10, Rgba{0, 0, 0, 170});
    k.Pattern(x + 2, 815, kDigitRows[(d + 1) % 10], 5, 2, Rgba{250, 240, 200, 255}, kClear);
  }
  // Level marks, 15 x 15 at y 844: one to four chevrons for levels 2 to 5, a crown for a
  // commander.
  for (int level = 0; level < 4; ++level) {
    const int x = 870 + 16 * level;
    k.Fill(x, 844, 15, 15, Rgba{40, 30, 20, 200});
    for (int c = 0; c <= level; ++c) {
      const int y = 855 - c * 3;
      k.Line(x + 2, y - 2, x + 7, y + 1, 1, kGold);
      k.Line(x + 12, y - 2, x + 7, y + 1, 1, kGold);
    }
  }
  static const char* const kCrown[] = {"#.#.#", "#####", "#o#o#", "#####"};
  k.Pattern(934, 847, kCrown, 4, 3, Rgba{240, 200, 50, 255}, Rgba{200, 30, 40, 255});
  // The animated line: a glowing dot and the end marker.
  k.Disc(399, 810, 22, 2, Rgba{250, 200, 60, 140});
  k.Disc(399, 810, 22, 6, Rgba{255, 240, 170, 255});
  k.Ring(430, 810, 22, 1, 3, Rgba{250, 200, 60, 255});
  k.Fill(440, 813, 2, 16, Rgba{250, 200, 60, 255});
  k.Fill(433, 820, 16, 2, Rgba{250, 200, 60, 255});
  // The command panel's backgrounds, 233 x 248: the demons' at x 233, the mortals' at x 467; a
  // framed board with the nine sockets of its grid.
  for (const auto& board : {std::pair<int, Rgba>{233, Rgba{70, 24, 24, 235}}, {467, Rgba{40, 50, 70, 235}}}) {
    const int x = board.first;
    k.Fill(x, 451, 233, 248, board.second);
    k.Edge(x, 451, 233, 248, kGold);
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) k.Fill(x + 35 + 60 * c, 500 + 60 * r, 50, 50, Scaled(board.second, 60));
  }
  BarAndInfoPieces(k);
  // The production pages: the button frames (mortal at x 724, demon at x 789, 64 x 64 at y 10),
  // the missing-resource icons 26 x 25 at y 869 (food, gold, reputation of both races, blood,
  // souls, stone, population), the level badges 26 x 18 at x 988 from y 181 and the done badge
  // below them; the info box's cost icons 18 x 20 at x 335 (time, icon 7, is drawn above).
  for (const auto& frame : {std::pair<int, Rgba>{724, Rgba{40, 50, 70, 255}}, {789, Rgba{70, 24, 24, 255}}}) {
    k.Fill(frame.first, 10, 64, 64, frame.second);
    k.Edge(frame.first, 10, 64, 64, kGold);
    k.Edge(frame.first + 3, 13, 58, 58, Scaled(kGold, 60));
  }
  const struct {
    int x;
    void (*draw)(Canvas&, int, int);
  } lacks[] = {{682, FoodIcon}, {802, GoldIcon}, {634, BloodIcon}, {778, SoulsIcon}, {730, StoneIcon}};
  for (const auto& lack : lacks) {
    k.Fill(lack.x, 869, 26, 25, Rgba{120, 20, 20, 200});
    lack.draw(k, lack.x + 3, 871);
  }
  for (int x : {706, 754}) {
    k.Fill(x, 869, 26, 25, Rgba{120, 20, 20, 200});
    ShieldIcon(k, x + 3, 871, x == 706 ? Rgba{40, 70, 160, 255} : Rgba{110, 20, 30, 255}, kGold);
  }
  k.Fill(658, 869, 26, 25, Rgba{120, 20, 20, 200});
  k.Disc(664, 871, 10, 0, Rgba{230, 190, 150, 255});
  k.Fill(662, 882, 14, 10, Rgba{230, 190, 150, 255});
  for (int level = 1; level <= 6; ++level) {
    const int y = level <= 5 ? 181 + 22 * (level - 1) : 291;
    k.Fill(988, y, 26, 18, Rgba{40, 30, 20, 220});
    k.Edge(988, y, 26, 18, kGold);
    const Rgba tick{90, 220, 90, 255};
    if (level <= 5) {
      for (int c = 0; c < level; ++c) k.Fill(991 + 4 * c, y + 5, 3, 8, kGold);
    } else {
      k.Line(993, y + 9, 999, y + 14, 2, tick);
      k.Line(999, y + 14, 1009, y + 3, 2, tick);
    }
  }
  ShieldIcon(k, 335, 928, Rgba{40, 70, 160, 255}, kGold);
  BloodIcon(k, 335, 905);
  GoldIcon(k, 335, 813);
  StoneIcon(k, 335, 951);
  FoodIcon(k, 335, 882);
  SoulsIcon(k, 335, 836);
  ShieldIcon(k, 335, 974, Rgba{110, 20, 30, 255}, Rgba{230, 230, 230, 255});
  return k.Take("VQR Skin1.tga");
}

// One white pixel, which the HUD stretches and tints into bars and boards.
Picture OnePixel() {
  Canvas k(1, 1, [](int, int) { return Rgba{255, 255, 255, 255}; });
  return k.Take("VQR_1_pixel.tga");
}

// The command buttons' sheet: 50 x 50 cells, four columns to a command (normal, hover,
// pressed, disabled), mortal commands blue and demon ones red, each row of a column group with a
// mark of its own; the move-point flag at (0, 200).
void CommandMark(Canvas& k, int x, int y, int kind, Rgba c) {
  switch (kind % 8) {
    case 0:  // a sword
      k.Line(x + 14, y + 36, x + 35, y + 13, 4, c);
      k.Line(x + 12, y + 26, x + 24, y + 38, 3, c);
      break;
    case 1:  // a ring
      k.Ring(x, y, 50, 13, 4, c);
      break;
    case 2:  // a block
      k.Fill(x + 15, y + 15, 20, 20, c);
      break;
    case 3:  // an arrow
      k.Line(x + 12, y + 25, x + 38, y + 25, 4, c);
      k.Line(x + 28, y + 15, x + 38, y + 25, 4, c);
      k.Line(x + 28, y + 35, x + 38, y + 25, 4, c);
      break;
    case 4:  // a cross
      k.Line(x + 15, y + 15, x + 35, y + 35, 5, c);
      k.Line(x + 35, y + 15, x + 15, y + 35, 5, c);
      break;
    case 5:  // a tent
      k.Line(x + 25, y + 12, x + 13, y + 36, 3, c);
      k.Line(x + 25, y + 12, x + 37, y + 36, 3, c);
      k.Line(x + 13, y + 36, x + 37, y + 36, 3, c);
      break;
    case 6:  // a plus
      k.Fill(x + 23, y + 12, 4, 26, c);
      k.Fill(x + 12, y + 23, 26, 4, c);
      break;
    default:  // an orb
      k.Disc(x + 15, y + 15, 20, 0, c);
      break;
  }
}

Picture FunctionButtons() {
  Canvas k(1024, 1024, [](int, int) { return kClear; });
  for (int column = 0; column < 20; ++column)
    for (int row = 0; row < 20; ++row) {
      const int x = column * 50, y = row * 50;
      const ButtonState state = static_cast<ButtonState>(column % 4);
      const int group = column / 4;
      const Rgba face = group >= 3 ? Rgba{130, 30, 30, 255} : Rgba{40, 70, 130, 255};
      k.Fill(x + 1, y + 1, 48, 48, state == kHover ? kGold : kInk);
      k.Fill(x + 3, y + 3, 44, 44, StateColour(face, state));
      k.Fill(x + 3, y + 3, 44, 2, state == kPressed ? Scaled(face, 40) : Scaled(face, 160));
      k.Fill(x + 3, y + 45, 44, 2, state == kPressed ? Scaled(face, 160) : Scaled(face, 40));
      const int sink = state == kPressed ? 1 : 0;
      CommandMark(k, x + sink, y + sink, group * 3 + row, StateColour(Rgba{235, 225, 200, 255}, state));
    }
  // The move-point flag, 50 x 50: a pole and a red pennant on a clear ground.
  k.Fill(0, 200, 50, 50, kClear);
  k.Fill(10, 200, 3, 50, Rgba{90, 60, 30, 255});
  for (int fy = 0; fy < 20; ++fy)
    for (int fx = 13; fx < 40; ++fx)
      if (fx - 13 < 27 - fy / 2) k.Set(fx, 200 + fy, Rgba{200, 30, 30, 255});
  return k.Take("FunctionButtons.tga");
}

// The spells' icons, 64 x 64 each in one row: the mire's bloom, copper rain, a storm of thorns,
// a waking eye, and in the fifth place the campaign's blessing of the river.
Picture SpellIcons() {
  Canvas k(512, 64, [](int, int) { return kClear; });
  const auto frame = [&](int slot, Rgba ground) {
    const int x = slot * 64;
    k.Fill(x, 0, 64, 64, kInk);
    k.Fill(x + 2, 2, 60, 60, ground);
    k.Edge(x + 2, 2, 60, 60, kGold);
    return x;
  };
  int x = frame(0, Rgba{60, 70, 40, 255});
  for (int petal = 0; petal < 6; ++petal) {
    const int px = x + 32 + (petal % 3 - 1) * 12, py = 26 + (petal / 3) * 14;
    k.Disc(px - 8, py - 8, 16, 0, Rgba{170, 110, 190, 255});
  }
  k.Disc(x + 24, 25, 16, 0, Rgba{230, 200, 60, 255});
  k.Fill(x + 31, 42, 3, 16, Rgba{40, 110, 40, 255});
  x = frame(1, Rgba{30, 40, 80, 255});
  for (int drop = 0; drop < 7; ++drop)
    k.Line(x + 8 + drop * 7, 8 + (drop % 3) * 6, x + 4 + drop * 7, 30 + (drop % 3) * 6 + 14, 3,
           Rgba{200, 120, 60, 255});
  x = frame(2, Rgba{30, 60, 35, 255});
  for (int thorn = 0; thorn < 5; ++thorn) {
    k.Line(x + 8, 10 + thorn * 10, x + 56, 54 - thorn * 10, 2, Rgba{150, 200, 110, 255});
    k.Line(x + 12 + thorn * 10, 8, x + 16 + thorn * 10, 16, 2, Rgba{220, 230, 180, 255});
  }
  x = frame(3, Rgba{45, 25, 60, 255});
  k.Disc(x + 8, 16, 48, 0, Rgba{220, 210, 190, 255});
  k.Disc(x + 20, 20, 24, 0, Rgba{150, 30, 40, 255});
  k.Disc(x + 27, 27, 10, 0, kInk);
  x = frame(4, Rgba{70, 70, 70, 255});
  k.Ring(x + 12, 12, 40, 0, 4, Rgba{200, 200, 200, 255});
  k.Line(x + 22, 22, x + 42, 42, 4, Rgba{200, 200, 200, 255});
  return k.Take("SpellIcons.tga");
}

// The conversation banner's portraits: 128 x 128 cells, four to a row, two rows; each a face in
// its own colours over a framed ground, so that every speaker is told apart.
Picture ConversationPortraits() {
  Canvas k(512, 256, [](int, int) { return kClear; });
  for (int p = 0; p < 8; ++p) {
    const int x = (p % 4) * 128, y = (p / 4) * 128;
    const uint8_t tone = static_cast<uint8_t>(40 + 20 * p);
    k.Fill(x, y, 128, 128, Rgba{tone, 50, static_cast<uint8_t>(200 - tone), 255});
    k.Edge(x, y, 128, 128, kGold);
    k.Disc(x + 24, y + 16, 80, 0, Rgba{230, 190, 150, 255});
    k.Disc(x + 46, y + 46, 10, 0, kInk);
    k.Disc(x + 72, y + 46, 10, 0, kInk);
    k.Line(x + 48, y + 76 + p % 3 * 3, x + 80, y + 76 + p % 3 * 3, 3, Rgba{120, 40, 40, 255});
    k.Fill(x + 24, y + 10, 80, 12 + 3 * p, Rgba{static_cast<uint8_t>(30 * (p % 3)), 30, 20, 255});
  }
  return k.Take("Portrait_conversation.tga");
}

}  // namespace

namespace {

// A landscape under a sky for the loading screen: hills whose shape and light change with the
// picture's number, so each load shows a different one.
Picture LoadImage(int index) {
  static char names[5][20];
  std::snprintf(names[index], sizeof names[index], "LoadImage%02d.tga", index);
  const Rgba skyTop[5] = {
      {40, 60, 120, 255}, {120, 50, 30, 255}, {20, 20, 50, 255}, {90, 110, 140, 255}, {60, 30, 70, 255}};
  const Rgba land[5] = {
      {50, 90, 40, 255}, {90, 60, 30, 255}, {30, 40, 60, 255}, {200, 200, 210, 255}, {80, 20, 20, 255}};
  return Draw(names[index], 512, 512, [index, skyTop, land](int x, int y) {
    const double hill = 300 + 40 * std::sin(x / (30.0 + 9 * index) + index) + 20 * std::sin(x / 11.0 + 2 * index);
    if (y > hill) return Scaled(land[index], 100 - std::min(60, (y - static_cast<int>(hill)) / 4));
    return Scaled(skyTop[index], 100 + y / 6);
  });
}

// The race book's pictures, 250 x 300 of each used: a field in the page's colour with a ring.
Picture RaceBookPicture(const char* file, Rgba colour) {
  return Draw(file, 256, 512, [colour](int x, int y) {
    const int dx = x - 125, dy = y - 150;
    const int d = dx * dx + dy * dy;
    if (d > 70 * 70 && d < 85 * 85) return kGold;
    if (y >= 300 || x >= 250) return kClear;
    return Scaled(colour, 60 + (300 - y) / 5);
  });
}

}  // namespace

// The demonstone screen's power icons: 26 x 32 cells, one column a power; mortal sides' row at
// 0 and demon sides' at 64, each with its lit copy 32 pixels below.
Picture DemonstoneIcons() {
  Canvas k(256, 128, [](int, int) { return kClear; });
  for (int row = 0; row < 4; ++row)
    for (int kind = 0; kind < 8; ++kind) {
      const int x = kind * 26, y = row * 32;
      const bool demon = row >= 2, lit = row % 2 == 1;
      const uint8_t glow = static_cast<uint8_t>(lit ? 255 : 150);
      const Rgba stone = demon ? Rgba{glow, static_cast<uint8_t>(40 + 12 * kind), 30, 255}
                               : Rgba{static_cast<uint8_t>(40 + 12 * kind), static_cast<uint8_t>(glow - 40), glow, 255};
      k.Fill(x + 3, y + 4, 20, 24, Rgba{25, 20, 16, 255});
      k.Disc(x + 5, y + 8, 16, 0, stone);
      k.Edge(x + 1, y + 1, 24, 30, kGold);
    }
  return k.Take("VQR Demonstones.tga");
}

// The portraits of the game data's armies and techs: 64 x 64 cells, eight to a row, every cell
// drawn so that any cell a type names shows a picture. An army is a figure on a framed ground,
// mortal sides' in cool colours, demon sides' in warm ones with horns; a tech a tool on
// parchment. The grey sheet is the mortal one without colour.
Picture Portraits(const char* file, int kind) {
  enum { kMortal = 0, kDemon = 1, kGreyMortal = 2, kTech = 3 };
  Canvas k(512, 512, [](int, int) { return kClear; });
  for (int cell = 0; cell < 64; ++cell) {
    const int x = (cell % 8) * 64, y = (cell / 8) * 64;
    const uint8_t a = static_cast<uint8_t>(40 + (cell * 37) % 160), b = static_cast<uint8_t>(60 + (cell * 53) % 140);
    if (kind == kTech) {
      k.Fill(x, y, 64, 64, Rgba{210, 190, 140, 255});
      k.Edge(x, y, 64, 64, kInk);
      k.Line(x + 14, y + 50, x + 44, y + 20, 5, Rgba{110, 70, 30, 255});
      k.Disc(x + 34, y + 8, 22, 0, Rgba{a, b, 90, 255});
      k.Ring(x + 4, y + 4, 56, 0, 2, Scaled(kGold, 80 + cell % 4 * 10));
      continue;
    }
    const Rgba ground = kind == kDemon ? Rgba{b, 30, a, 255} : Rgba{30, a, b, 255};
    const Rgba body = kind == kDemon
                          ? Rgba{170, static_cast<uint8_t>(a / 2), 40, 255}
                          : Rgba{static_cast<uint8_t>(a / 2 + 60), 90, static_cast<uint8_t>(b / 2 + 80), 255};
    const Rgba skin = kind == kDemon ? Rgba{200, 90, 70, 255} : Rgba{230, 190, 150, 255};
    k.Fill(x, y, 64, 64, ground);
    k.Fill(x + 16, y + 30, 32, 34 - cell % 3 * 2, body);
    k.Disc(x + 20, y + 8, 24, 0, skin);
    k.Disc(x + 26, y + 17, 4, 0, kInk);
    k.Disc(x + 34, y + 17, 4, 0, kInk);
    // A weapon or staff, its slope told by the cell, so neighbouring cells differ at a glance.
    k.Line(x + 50, y + 58, x + 46 + cell % 5 * 3, y + 12 + cell % 4 * 4, 3, Scaled(kGold, 70 + cell % 3 * 15));
    if (kind == kDemon) {
      k.Line(x + 22, y + 12, x + 16, y + 2, 3, kInk);
      k.Line(x + 42, y + 12, x + 48, y + 2, 3, kInk);
    }
    k.Edge(x, y, 64, 64, kGold);
  }
  Picture p = k.Take(file);
  if (kind == kGreyMortal)
    for (size_t at = 0; at + 3 < p.rgba.size(); at += 4) {
      const Rgba g = Grey(Rgba{p.rgba[at], p.rgba[at + 1], p.rgba[at + 2], p.rgba[at + 3]});
      p.rgba[at] = g.r;
      p.rgba[at + 1] = g.g;
      p.rgba[at + 2] = g.b;
    }
  return p;
}

// The portraits of the game data's buildings: 64 x 64 cells, eight to a row. The upper half
// (cells 0 to 31) shows mortal buildings, stone walls and towers under coloured roofs against
// the sky; the lower half demon ones, a dark mound with horns and a glowing mouth against a red
// dusk. Each cell varies the size, the towers and the colours, so that neighbours differ.
Picture BuildingPortraits() {
  Canvas k(512, 512, [](int, int) { return kClear; });
  for (int cell = 0; cell < 64; ++cell) {
    const int x = (cell % 8) * 64, y = (cell / 8) * 64;
    const bool demon = cell >= 32;
    for (int j = 0; j < 64; ++j) {
      const uint8_t t = static_cast<uint8_t>(j * 2);
      k.Fill(x, y + j, 64, 1,
             demon ? Rgba{static_cast<uint8_t>(90 + t), 30, 30, 255}
                   : Rgba{static_cast<uint8_t>(70 + t / 2), static_cast<uint8_t>(110 + t / 2), 170, 255});
    }
    k.Fill(x, y + 52, 64, 12, demon ? Rgba{50, 30, 25, 255} : Rgba{60, 110, 50, 255});
    const int variant = cell % 32;
    if (!demon) {
      const Rgba stone{static_cast<uint8_t>(150 + variant % 3 * 15), 145, 135, 255};
      const Rgba roof = variant % 4 == 0   ? Rgba{50, 80, 190, 255}
                        : variant % 4 == 1 ? Rgba{180, 50, 40, 255}
                        : variant % 4 == 2 ? Rgba{190, 130, 40, 255}
                                           : Rgba{70, 140, 70, 255};
      const int wall = 16 + variant % 3 * 5, top = 52 - wall;
      k.Fill(x + 12, y + top, 40, wall, stone);
      k.Edge(x + 12, y + top, 40, wall, Scaled(stone, 60));
      for (int c = 0; c < 5; ++c) k.Fill(x + 13 + c * 8, y + top - 4, 5, 4, stone);
      k.Fill(x + 28, y + 40, 8, 12, kInk);
      const int towers = 1 + variant % 3;
      for (int t = 0; t < towers; ++t) {
        const int tx = towers == 1 ? x + 26 : x + 8 + t * (44 / (towers - 1));
        const int th = 26 + (variant + t) % 3 * 4;
        k.Fill(tx, y + 52 - th, 12, th, Scaled(stone, 90));
        k.Edge(tx, y + 52 - th, 12, th, Scaled(stone, 55));
        for (int r = 0; r < 10; ++r) k.Fill(tx + 6 - r * 8 / 10 - 1, y + 52 - th - 10 + r, r * 16 / 10 + 2, 1, roof);
        k.Fill(tx + 4, y + 52 - th + 6, 4, 5, kInk);
      }
    } else {
      const Rgba hide{static_cast<uint8_t>(60 + variant % 4 * 12), 25, static_cast<uint8_t>(35 + variant % 3 * 15),
                      255};
      const int size = 40 + variant % 3 * 6;
      for (int j = 0; j < size / 2; ++j) {
        const float dy = 1.0f - static_cast<float>(j) / (size / 2.0f);
        const int w = static_cast<int>(size / 2.0f * std::sqrt(std::max(0.0f, 1.0f - dy * dy)));
        k.Fill(x + 32 - w, y + 52 - size / 2 + j, 2 * w, 1, hide);
      }
      const int horns = 2 + variant % 2;
      for (int h = 0; h < horns; ++h) {
        const int hx = x + 32 - size / 3 + h * (2 * size / 3) / (horns - 1);
        k.Line(hx, y + 52 - size / 2 + 6, hx + (hx < x + 32 ? -5 : 5), y + 52 - size / 2 - 8, 3,
               Rgba{220, 210, 180, 255});
      }
      k.Disc(x + 24, y + 36, 16, 0, Rgba{250, 140, 30, 255});
      k.Disc(x + 24, y + 36, 16, 4, Rgba{255, 220, 90, 255});
    }
    k.Edge(x, y, 64, 64, kGold);
  }
  return k.Take("Portrait_Buildings.png");
}

std::vector<Picture> hudPictures() {
  std::vector<Picture> out;
  out.push_back(Skin1());
  out.push_back(Draw("VQR Skin2.tga", 1024, 1024, Stone));
  out.push_back(FunctionButtons());
  out.push_back(SpellIcons());
  out.push_back(ConversationPortraits());
  for (int i = 0; i < 5; ++i) out.push_back(LoadImage(i));
  // The loading bar: the full bar in the upper 32 rows, the glow at (0, 32), 32 x 32.
  out.push_back(Draw("ProgressBar.tga", 512, 64, [](int x, int y) {
    if (y < 32) return y < 2 || y > 29 ? kInk : Scaled(kGold, 60 + std::abs(16 - y) * 3);
    const int dx = x - 16, dy = y - 48;
    const int d = dx * dx + dy * dy;
    return d < 256 ? Rgba{255, 230, 150, static_cast<uint8_t>(255 - d)} : kClear;
  }));
  const struct {
    const char* file;
    Rgba colour;
  } book[] = {{"EarlyBronzePicture.tga", {150, 110, 60, 255}}, {"LateBronzePicture.tga", {170, 120, 50, 255}},
              {"IronPicture.tga", {110, 110, 120, 255}},       {"RomanPicture.tga", {160, 40, 40, 255}},
              {"MiddlePicture.tga", {60, 80, 150, 255}},       {"ModernPicture.tga", {80, 120, 80, 255}},
              {"FuturePicture.tga", {60, 160, 190, 255}},      {"BeastPicture.tga", {100, 70, 30, 255}},
              {"NightmarePicture.tga", {60, 20, 80, 255}},     {"ShadowPicture.tga", {30, 30, 40, 255}},
              {"IcePicture.tga", {170, 200, 230, 255}},        {"PlaguePicture.tga", {90, 110, 30, 255}},
              {"SerpentPicture.tga", {30, 100, 60, 255}},      {"FirePicture.tga", {200, 70, 20, 255}}};
  for (const auto& page : book) out.push_back(RaceBookPicture(page.file, page.colour));
  out.push_back(DemonstoneIcons());
  out.push_back(OnePixel());
  out.push_back(Portraits("Portrait_MortalArmies.png", 0));
  out.push_back(Portraits("Portrait_DemonArmies.png", 1));
  out.push_back(Portraits("Portrait_MortalArmiesGrey.png", 2));
  out.push_back(Portraits("Portrait_Techs.png", 3));
  out.push_back(BuildingPortraits());
  return out;
}

namespace {

// Writes the pictures into folder, made when missing.
bool writePictures(const std::string& folder, const std::vector<Picture>& pictures, std::string* error) {
  if (!demo_tools::make_folder(folder, error)) return false;
  for (const Picture& p : pictures) {
    const std::string name = (std::filesystem::path(folder) / p.file).string();
    // The loader tells the formats apart by their contents; a name ending in ".png" is a PNG.
    const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    if (png ? !stbi_write_png(name.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4)
            : !stbi_write_tga(name.c_str(), p.width, p.height, 4, p.rgba.data())) {
      *error = "cannot write " + name;
      return false;
    }
  }
  return true;
}

}  // namespace

bool generateHud(const std::string& folder, std::string* error) { return writePictures(folder, hudPictures(), error); }

bool generate(const std::string& folder, std::string* error) { return writePictures(folder, pictures(), error); }

}  // namespace frontendart

/*
 * Paints small 32-bit images from brightness formulas and a seeded random walk, and saves them as
 * TGA files. write_all passes each name to draw, turns the image into file bytes with tga_bytes
 * and writes them, stopping at the first failure. draw starts from a transparent black cell, which
 * radial fills, or swaps it for a larger flare grid or a bolt. No state is kept between calls.
 */
#include "tools/skytex/SkyTex.h"

#include "Platform/win32/LittleEndian.h"
#include "tools/common/ToolFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace skytex {
namespace {

constexpr int kCell = 128;

uint32_t argb(float a, float r, float g, float b) {
  auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// A radial shape in one cell: f(d) gives the brightness at distance d (0 centre, 1 edge).
template <class F>
void radial(Image* img, int x0, int y0, float r, float g, float b, F f) {
  // Distances are taken from pixel centres and reach about 1.40 in the corners, past the edge at
  // 1, so f may leave 0..1 and is clamped.
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const float dx = (x + 0.5f - kCell / 2.0f) / (kCell / 2.0f), dy = (y + 0.5f - kCell / 2.0f) / (kCell / 2.0f);
      const float v = std::clamp(f(std::sqrt(dx * dx + dy * dy)), 0.0f, 1.0f);
      // The colour is scaled by v along with the alpha, so a shape fades to transparent black.
      img->argb[static_cast<size_t>(y0 + y) * img->width + (x0 + x)] = argb(v, r * v, g * v, b * v);
    }
}

void sun(Image* img, int x0, int y0) {
  // At 0.35 the curve gives 0.65 squared times 2.4, about 1.01, so it meets the flat disc without
  // a step. The test at 1 is needed because the square grows again beyond the edge.
  radial(img, x0, y0, 1.0f, 0.95f, 0.8f,
         [](float d) { return d < 0.35f ? 1.0f : (d >= 1.0f ? 0.0f : std::pow(1.0f - d, 2.0f) * 2.4f); });
}
void ring(Image* img, int x0, int y0, int kind) {
  // 1: a soft halo; 2: a thin ring; 3: a small bright spot.
  if (kind == 1) radial(img, x0, y0, 0.6f, 0.8f, 1.0f, [](float d) { return 0.5f * (1.0f - d); });
  if (kind == 2) radial(img, x0, y0, 0.9f, 0.7f, 1.0f, [](float d) { return 1.0f - std::fabs(d - 0.8f) * 10.0f; });
  if (kind == 3) radial(img, x0, y0, 1.0f, 0.9f, 0.6f, [](float d) { return 1.0f - d * 1.6f; });
}

Image blank(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.argb.assign(static_cast<size_t>(w) * h, 0u);
  return img;
}

Image thunder(int n) {
  Image img = blank(64, 256);
  uint32_t seed = 0x9E3779B9u * static_cast<uint32_t>(n);
  auto next = [&]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 16) % 7) - 3;
  };
  int x = 32;
  for (int y = 0; y < img.height; ++y) {
    // Every eighth row the middle moves by -3 to 3. Kept within 6..57, the eleven-pixel stroke
    // covers columns 1 to 62 at most and cannot spill into the next row.
    if (y % 8 == 0) x = std::clamp(x + next(), 6, 57);
    for (int dx = -5; dx <= 5; ++dx) {
      const float v = 1.0f - std::fabs(static_cast<float>(dx)) / 5.5f;
      uint32_t& p = img.argb[static_cast<size_t>(y) * img.width + (x + dx)];
      p = std::max(p, argb(v, 0.8f + 0.2f * v, 0.85f + 0.15f * v, 1.0f));
    }
  }
  return img;
}

}  // namespace

Image draw(const std::string& name) {
  Image img = blank(kCell, kCell);
  if (name == "sun01a") {
    sun(&img, 0, 0);
  } else if (name == "len01a" || name == "len02a" || name == "len03a") {
    ring(&img, 0, 0, name[4] - '0');
  } else if (name == "moon01") {
    radial(&img, 0, 0, 0.85f, 0.88f, 1.0f, [](float d) { return d < 0.8f ? 1.0f - 0.15f * d : (1.0f - d) * 5.0f; });
  } else if (name == "LFlare") {
    img = blank(2 * kCell, 2 * kCell);
    sun(&img, 0, 0);
    ring(&img, kCell, 0, 1);
    ring(&img, 0, kCell, 2);
    ring(&img, kCell, kCell, 3);
  } else if (name.rfind("thunder0", 0) == 0 && name.size() == 9 && name[8] >= '1' && name[8] <= '4') {
    img = thunder(name[8] - '0');
  } else {
    return Image();
  }
  return img;
}

std::vector<uint8_t> tga_bytes(const Image& image) {
  std::vector<uint8_t> f(18, 0);
  f[2] = 2;
  put_le16(&f[12], static_cast<uint32_t>(image.width));
  put_le16(&f[14], static_cast<uint32_t>(image.height));
  f[16] = 32;
  f[17] = 0x28;  // eight alpha bits, rows top-down
  for (uint32_t p : image.argb) append_le32(f, p);
  return f;
}

bool write_all(const std::string& folder, std::string* error) {
  // Each name must be one that draw knows: another gives an empty image, and a file of just the
  // header.
  for (const char* name : {"sun01a", "len01a", "len02a", "len03a", "moon01", "LFlare", "thunder01", "thunder02",
                           "thunder03", "thunder04"}) {
    const std::string path = folder + "/" + name + ".tga";
    if (!demo_tools::write_bytes(path, tga_bytes(draw(name)), error)) return false;
  }
  return true;
}

}  // namespace skytex

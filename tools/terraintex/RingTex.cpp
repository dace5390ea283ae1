/*
 * Computes ring images pixel by pixel and saves one DDS file for each pairing of hole size and
 * colour. write_ring_textures joins the two tables into names and stops at the first file that
 * fails; ring_texture_dds puts the header first and the texels after it.
 */
#include "tools/terraintex/RingTex.h"

#include <algorithm>
#include <cmath>

#include "tools/terraintex/DdsHeader.h"

namespace terraintex {

namespace {

struct RingSize {
  const char* name;
  float inner;  // the hole, as the game's ring kinds size it
};
constexpr RingSize kSizes[3] = {{"Small", 0.4375f}, {"Large", 0.5625f}, {"Huge", 0.6875f}};
struct RingColour {
  char letter;
  uint32_t rgb;
};
constexpr RingColour kColours[3] = {{'B', 0x3C9CFF}, {'R', 0xFF3C3C}, {'Y', 0xFFD83C}};

// Smooth step from 0 at edge0 to 1 at edge1; the edges must differ.
float Ramp(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

std::vector<uint8_t> ring_texture_dds(float innerRatio, uint32_t rgb) {
  const int n = kRingTextureSize;
  std::vector<uint8_t> out;
  out.reserve(128 + static_cast<size_t>(n) * n * 4);
  put_argb_dds_header(out, n, n, 0x1000, 0);
  // A pixel spans 2 / n of the radius, so each edge of the band is softened over about one pixel.
  const float centre = (n - 1) * 0.5f, soft = 2.0f / n;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (x - centre) / (n * 0.5f), dy = (y - centre) / (n * 0.5f);
      const float d = std::sqrt(dx * dx + dy * dy);
      const float band = Ramp(innerRatio, innerRatio + soft, d) * (1.0f - Ramp(0.97f - soft, 0.97f, d));
      // The cosine is positive in eight sectors around the circle, which stay bright; the gaps are
      // dimmed to 0.55.
      const float dash = std::cos(8.0f * std::atan2(dy, dx)) > 0.0f ? 1.0f : 0.55f;
      const float v = band * dash;
      // A8R8G8B8 texels lie in memory as blue, green, red, alpha.
      const uint8_t bgra[4] = {static_cast<uint8_t>((rgb & 0xFF) * v), static_cast<uint8_t>(((rgb >> 8) & 0xFF) * v),
                               static_cast<uint8_t>(((rgb >> 16) & 0xFF) * v), static_cast<uint8_t>(255.0f * v)};
      out.insert(out.end(), bgra, bgra + 4);
    }
  return out;
}

bool write_ring_textures(const std::string& folder, std::string* error) {
  for (const RingSize& size : kSizes)
    for (const RingColour& colour : kColours) {
      const std::string name = std::string("Ring") + size.name + colour.letter + ".dds";
      if (!write_texture_file(folder, name, ring_texture_dds(size.inner, colour.rgb), error)) return false;
    }
  return true;
}

}  // namespace terraintex

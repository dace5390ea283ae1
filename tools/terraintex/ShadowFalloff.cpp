#include "tools/terraintex/ShadowFalloff.h"

#include "tools/terraintex/DdsHeader.h"

namespace terraintex {

namespace {

// How much of the shadow is taken away at depth u.
float fade_at(float u) {
  const float start = 0.75f;
  if (u <= start) return 0.0f;
  const float x = (u - start) / (1.0f - start);
  return x >= 1.0f ? 1.0f : x * x * (3.0f - 2.0f * x);
}

}  // namespace

std::vector<uint8_t> shadow_falloff_dds() {
  const int w = kShadowFalloffWidth, h = kShadowFalloffHeight;
  std::vector<uint8_t> out;
  out.reserve(128 + static_cast<size_t>(w) * h * 4);
  put_argb_dds_header(out, w, h, 0x1000, 0);  // a texture
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Texel centres, so that the first and last texels hold the ends of the range.
      const float u = static_cast<float>(x) / static_cast<float>(w - 1);
      const float f = fade_at(u);
      const uint8_t v = static_cast<uint8_t>(f <= 0.0f ? 0 : (f >= 1.0f ? 255 : f * 255.0f + 0.5f));
      const uint8_t bgra[4] = {v, v, v, 255};
      out.insert(out.end(), bgra, bgra + 4);
    }
  }
  return out;
}

bool write_shadow_falloff(const std::string& folder, std::string* error) {
  return write_texture_file(folder, "shadowmap_falloff.dds", shadow_falloff_dds(), error);
}

}  // namespace terraintex

#include "tools/terraintex/ShadowFalloff.h"

#include <cstdio>
#include <filesystem>

namespace terraintex {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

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
  put32(out, 0x20534444);  // "DDS "
  put32(out, 124);
  put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
  put32(out, h);
  put32(out, w);
  put32(out, w * 4);
  put32(out, 0);  // depth
  put32(out, 0);  // one level
  for (int i = 0; i < 11; ++i) put32(out, 0);
  put32(out, 32);
  put32(out, 0x40 | 0x1);  // RGB with alpha
  put32(out, 0);
  put32(out, 32);
  put32(out, 0x00FF0000);
  put32(out, 0x0000FF00);
  put32(out, 0x000000FF);
  put32(out, 0xFF000000);
  put32(out, 0x1000);  // texture
  for (int i = 0; i < 4; ++i) put32(out, 0);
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
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    *error = "cannot make " + folder + ": " + ec.message();
    return false;
  }
  const std::vector<uint8_t> bytes = shadow_falloff_dds();
  const std::string file = (std::filesystem::path(folder) / "shadowmap_falloff.dds").string();
  FILE* f = std::fopen(file.c_str(), "wb");
  const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = !f || std::fclose(f) == 0;
  if (!written || !closed) {
    *error = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace terraintex

/*
 * Builds two DDS cube maps in memory and writes them to disk. For each texel, water_cube_dds gets
 * a unit direction from face_direction, and texel colours it from the vertical component alone,
 * whatever the face. Bytes are appended in file order, header first, then face, row and column, so
 * the loop nesting is the file layout.
 */
#include "tools/terraintex/WaterCube.h"

#include "tools/common/ToolFiles.h"
#include "tools/terraintex/DdsHeader.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace terraintex {

namespace {

// The direction through texel (s, t) of a face, in the device's face order +X, -X, +Y, -Y,
// +Z, -Z.
void face_direction(int face, float s, float t, float d[3]) {
  switch (face) {
    case 0: d[0] = 1, d[1] = -t, d[2] = -s; break;
    case 1: d[0] = -1, d[1] = -t, d[2] = s; break;
    case 2: d[0] = s, d[1] = 1, d[2] = t; break;
    case 3: d[0] = s, d[1] = -1, d[2] = -t; break;
    case 4: d[0] = s, d[1] = -t, d[2] = 1; break;
    default: d[0] = -s, d[1] = -t, d[2] = -1; break;
  }
  // One component is always 1 or -1 here, so the length is at least 1 and the division is defined.
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int i = 0; i < 3; ++i) d[i] /= length;
}

uint8_t byte_of(float v) { return static_cast<uint8_t>(v <= 0.0f ? 0 : (v >= 1.0f ? 255 : v * 255.0f + 0.5f)); }

// Blue, green, red, alpha of a direction (z up).
void texel(bool fresnel, const float d[3], uint8_t out[4]) {
  const float up = d[2];
  if (fresnel) {
    const float c = std::fabs(up);
    // Schlick's approximation: c = 1 (vertical) gives 0.02, stored as 5, and c = 0 (horizontal)
    // gives 1, stored as 255.
    const float r = 0.02f + 0.98f * std::pow(1.0f - c, 5.0f);
    out[0] = out[1] = out[2] = out[3] = byte_of(r);
    return;
  }
  float rgb[3];
  if (up >= 0.0f) {
    const float h = std::pow(1.0f - up, 3.0f);  // 1 at the horizon
    rgb[0] = 0.35f + 0.5f * h, rgb[1] = 0.55f + 0.35f * h, rgb[2] = 0.85f + 0.1f * h;
  } else {
    // Runs from 0 at the horizon to 1 straight down; the colour jumps at the horizon, red from
    // 0.85 to 0.1.
    const float deep = -up;
    rgb[0] = 0.1f * (1.0f - deep), rgb[1] = 0.25f - 0.1f * deep, rgb[2] = 0.3f - 0.1f * deep;
  }
  out[0] = byte_of(rgb[2]), out[1] = byte_of(rgb[1]), out[2] = byte_of(rgb[0]), out[3] = 255;
}

}  // namespace

std::vector<uint8_t> water_cube_dds(const std::string& name) {
  const bool fresnel = name == "frensel_lookup";
  if (!fresnel && name != "water_env") return {};
  const int n = kWaterCubeSize;
  std::vector<uint8_t> out;
  out.reserve(128 + 6 * n * n * 4);
  // A complex texture: a cube with all six faces.
  put_argb_dds_header(out, n, n, 0x1000 | 0x8, 0x200 | 0xFC00);
  for (int face = 0; face < 6; ++face) {
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        // Samples texel centres: with n = 32, x = 0 gives -0.96875 and x = 31 gives 0.96875.
        const float s = (2.0f * x + 1.0f) / n - 1.0f, t = (2.0f * y + 1.0f) / n - 1.0f;
        float d[3];
        face_direction(face, s, t, d);
        uint8_t bgra[4];
        texel(fresnel, d, bgra);
        out.insert(out.end(), bgra, bgra + 4);
      }
    }
  }
  return out;
}

bool write_water_cubes(const std::string& folder, std::string* error) {
  if (!demo_tools::make_folder(folder, error)) return false;
  for (const char* name : {"water_env", "frensel_lookup"}) {
    const std::string file = (std::filesystem::path(folder) / (std::string(name) + ".dds")).string();
    // A failure on the second cube leaves the first file in place.
    if (!demo_tools::write_bytes(file, water_cube_dds(name), error)) return false;
  }
  return true;
}

}  // namespace terraintex

/*
 * Builds open-bottomed sky domes as meshes and writes one section file for each shape in a fixed
 * table. Vertices are laid out row by row from a skirt below the horizon up to a ring under the
 * apex, then neighbouring rows are joined by triangles and the last ring is closed with a fan.
 * Normals point inward, towards the origin at horizon level.
 */
#include "tools/modeltool/SkyDome.h"

#include <cmath>
#include <filesystem>

namespace modeltool {

namespace {

constexpr float PI = 3.14159265f;
// The skirt reaches this share of the height below the horizon.
constexpr float SKIRT = 0.15f;

}  // namespace

const std::vector<SkyDomeShape>& sky_domes() {
  static const std::vector<SkyDomeShape> domes = {
      {"skydome01", 2000.0f, 800.0f, 8, 24},
      {"skydome02", 2000.0f, 500.0f, 6, 24},
      {"skydome03", 2400.0f, 1100.0f, 10, 32},
  };
  return domes;
}

Mesh build_sky_dome(const SkyDomeShape& shape) {
  Mesh mesh;
  Material& m = mesh.materials[static_cast<size_t>(mesh.material({1, 1, 1}))];
  const Vec3 white{1, 1, 1};
  // Row 0 is the skirt's lower edge, row 1 the horizon, the last row the ring under the apex.
  const int rows = shape.rings + 1;
  // The modulo puts the extra last segment exactly on segment 0, so rounding cannot open a crack
  // at the seam.
  auto point = [&](int row, int seg) {
    const float a = 2 * PI * static_cast<float>(seg % shape.segments) / static_cast<float>(shape.segments);
    float ring_radius, z;
    if (row == 0) {
      ring_radius = shape.radius;
      z = -SKIRT * shape.height;
    } else {
      // The horizon is row 1, hence row - 1. The angle stops one step short of upright: with 8
      // rings the last row, 8, stands at 7/8 of 90 degrees, 78.75, leaving the apex to a single
      // vertex.
      const float e = 0.5f * PI * static_cast<float>(row - 1) / static_cast<float>(shape.rings);
      ring_radius = shape.radius * std::cos(e);
      z = shape.height * std::sin(e);
    }
    return Vec3{ring_radius * std::cos(a), ring_radius * std::sin(a), z};
  };
  auto inward = [](Vec3 p) {
    const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return l > 0 ? Vec3{-p.x / l, -p.y / l, -p.z / l} : Vec3{0, 0, -1};
  };
  // One vertex per row and segment, the seam's twice for its texture coordinates.
  std::vector<std::vector<uint16_t>> at(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row)
    for (int seg = 0; seg <= shape.segments; ++seg) {
      const Vec3 p = point(row, seg);
      // The texture's v falls from 1 at the skirt to 1/rows on the last ring, and the apex takes
      // the remaining 0.
      at[static_cast<size_t>(row)].push_back(
          add_vertex(m, p, inward(p), static_cast<float>(seg) / static_cast<float>(shape.segments),
                     1.0f - static_cast<float>(row) / static_cast<float>(rows), white));
    }
  for (int row = 0; row + 1 < rows; ++row)
    for (int seg = 0; seg < shape.segments; ++seg) {
      const std::vector<uint16_t>& lo = at[static_cast<size_t>(row)];
      const std::vector<uint16_t>& hi = at[static_cast<size_t>(row + 1)];
      // Column k + 1 always exists because each row holds segments + 1 vertices.
      const size_t k = static_cast<size_t>(seg);
      const Vec3 in = inward(point(row, seg));
      add_triangle(m, lo[k], lo[k + 1], hi[k + 1], in);
      add_triangle(m, lo[k], hi[k + 1], hi[k], in);
    }
  const uint16_t apex = add_vertex(m, {0, 0, shape.height}, {0, 0, -1}, 0.5f, 0.0f, white);
  const std::vector<uint16_t>& top = at[static_cast<size_t>(rows - 1)];
  for (size_t k = 0; k < static_cast<size_t>(shape.segments); ++k)
    add_triangle(m, top[k], top[k + 1], apex, {0, 0, -1});
  return mesh;
}

bool generate_sky_domes(const std::string& game_folder, std::string* error) {
  const std::filesystem::path folder = std::filesystem::path(game_folder) / "Assets" / "Ardune" / "Sky";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const SkyDomeShape& shape : sky_domes()) {
    std::vector<uint8_t> bytes;
    // The first shape that fails ends the run; files saved before it stay on disk.
    if (!write_section_501(build_sky_dome(shape), &bytes, error) ||
        !save_bytes((folder / (std::string(shape.name) + ".SMO")).string(), bytes, error))
      return false;
  }
  return true;
}

}  // namespace modeltool

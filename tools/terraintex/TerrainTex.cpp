#include "tools/terraintex/TerrainTex.h"

#include "tools/common/ToolFiles.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "tools/common/StbImageWrite.h"

namespace terraintex {

namespace {

struct Colour {
  float r, g, b;
};

// The small shapes drawn over a material so that it holds up close: blades of grass, pebbles,
// cracks in stone.
enum class Detail { None, Blades, Pebbles, Cracks };

// The look of one material: two colours mixed by fractal noise, a grain of fine noise, how
// coarse the noise is, and its detail.
struct Material {
  const char* name;
  Colour dark, light;
  int cells;       // lattice cells across the coarsest octave
  float grain;     // strength of the per-pixel grain
  float contrast;  // sharpens the mix of the two colours
  uint32_t seed;
  Detail detail;
};

const Material kMaterials[] = {
    {"Grass01", {0.17f, 0.33f, 0.10f}, {0.36f, 0.56f, 0.20f}, 4, 0.10f, 1.4f, 11, Detail::Blades},
    {"Grass02", {0.14f, 0.28f, 0.08f}, {0.42f, 0.52f, 0.18f}, 8, 0.16f, 1.8f, 12, Detail::Blades},
    {"Dirt01", {0.30f, 0.21f, 0.13f}, {0.52f, 0.39f, 0.25f}, 4, 0.08f, 1.2f, 21, Detail::Pebbles},
    {"Sand01", {0.70f, 0.61f, 0.42f}, {0.86f, 0.79f, 0.58f}, 4, 0.06f, 1.0f, 22, Detail::Pebbles},
    {"Mud01", {0.18f, 0.13f, 0.08f}, {0.34f, 0.26f, 0.17f}, 2, 0.05f, 1.6f, 23, Detail::Pebbles},
    {"Rock01", {0.32f, 0.31f, 0.30f}, {0.60f, 0.58f, 0.55f}, 8, 0.12f, 2.2f, 31, Detail::Cracks},
    {"Snow01", {0.80f, 0.84f, 0.90f}, {0.97f, 0.98f, 1.00f}, 4, 0.03f, 1.0f, 41, Detail::None},
    {"Ash01", {0.22f, 0.21f, 0.21f}, {0.45f, 0.43f, 0.42f}, 4, 0.09f, 1.3f, 51, Detail::Cracks},
    {"Cinder01", {0.12f, 0.06f, 0.04f}, {0.55f, 0.18f, 0.06f}, 8, 0.10f, 2.6f, 52, Detail::Cracks},
    {"Water01", {0.10f, 0.30f, 0.42f}, {0.22f, 0.48f, 0.58f}, 4, 0.03f, 1.2f, 61, Detail::None},
    {"Water02", {0.03f, 0.12f, 0.25f}, {0.09f, 0.24f, 0.38f}, 2, 0.02f, 1.2f, 62, Detail::None},
};

const char* const kSuffixes[3] = {"_high", "", "_low"};
// Twice the texels a cell had, so that the ground's detail holds at the game's nearer zooms.
const int kSizes[3] = {512, 256, 128};
// Detail shapes across the texture, whatever its size: the lower levels draw the same shapes
// smaller.
constexpr int kDetailCells = 48;

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x85EBCA6Bu;
  h ^= h >> 16;
  return h;
}

float Lattice(int x, int y, int period, uint32_t seed) {
  const int wx = ((x % period) + period) % period, wy = ((y % period) + period) % period;
  return static_cast<float>(Hash(static_cast<uint32_t>(wx), static_cast<uint32_t>(wy), seed) & 0xFFFF) / 65535.0f;
}

float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise over a lattice of `period` cells across the unit square, so that it wraps.
float Noise(float u, float v, int period, uint32_t seed) {
  const float x = u * period, y = v * period;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = Smooth(x - x0), fy = Smooth(y - y0);
  const float a = Lattice(x0, y0, period, seed), b = Lattice(x0 + 1, y0, period, seed);
  const float c = Lattice(x0, y0 + 1, period, seed), d = Lattice(x0 + 1, y0 + 1, period, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Four octaves, each twice as fine and half as strong; 0 to 1.
float Fractal(float u, float v, int cells, uint32_t seed) {
  float sum = 0.0f, weight = 1.0f, total = 0.0f;
  for (int octave = 0; octave < 4; ++octave) {
    sum += Noise(u, v, cells << octave, seed + static_cast<uint32_t>(octave) * 101u) * weight;
    total += weight;
    weight *= 0.5f;
  }
  return sum / total;
}

uint8_t Channel(float v) {
  const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

float Hashed(int x, int y, uint32_t seed) {
  const int wx = ((x % kDetailCells) + kDetailCells) % kDetailCells;
  const int wy = ((y % kDetailCells) + kDetailCells) % kDetailCells;
  return static_cast<float>(Hash(static_cast<uint32_t>(wx), static_cast<uint32_t>(wy), seed) & 0xFFFF) / 65535.0f;
}

// How far the detail at (u, v) lightens (> 0) or darkens (< 0) the ground; the shapes wrap with
// the texture.
float DetailShade(const Material& m, float u, float v) {
  if (m.detail == Detail::None) return 0.0f;
  if (m.detail == Detail::Cracks) {
    // Thin dark lines where a fine noise crosses its middle.
    const float n = Noise(u, v, kDetailCells / 4, m.seed ^ 0x5151u) - 0.5f;
    const float edge = std::fabs(n) < 0.02f ? 1.0f - std::fabs(n) / 0.02f : 0.0f;
    return -0.35f * edge;
  }
  const float x = u * kDetailCells, y = v * kDetailCells;
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  float shade = 0.0f;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int gx = cx + dx, gy = cy + dy;
      for (int k = 0; k < (m.detail == Detail::Blades ? 3 : 1); ++k) {
        const uint32_t seed = m.seed * 7u + static_cast<uint32_t>(k) * 131u;
        const float px = gx + Hashed(gx, gy, seed), py = gy + Hashed(gx, gy, seed + 1);
        const float pick = Hashed(gx, gy, seed + 2);
        if (m.detail == Detail::Blades) {
          // A blade: a short stroke leaning its own way, light on one side of the cell's
          // blades and dark on the other.
          const float a = 1.2f + 0.8f * Hashed(gx, gy, seed + 3), len = 0.5f + 0.5f * pick;
          const float ex = std::cos(a) * len, ey = -std::sin(a) * len;
          const float t = std::fmax(0.0f, std::fmin(1.0f, ((x - px) * ex + (y - py) * ey) / (len * len)));
          const float qx = x - (px + ex * t), qy = y - (py + ey * t);
          if (qx * qx + qy * qy < 0.0036f) shade += pick > 0.5f ? 0.14f * (1 - t) + 0.04f : -0.12f;
        } else if (pick > 0.45f) {
          // A pebble: a light disc with a darker rim.
          const float r = 0.12f + 0.18f * Hashed(gx, gy, seed + 3);
          const float d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
          if (d < r) shade += d > r * 0.7f ? -0.10f : 0.12f;
        }
      }
    }
  return shade;
}

const Material* Find(const std::string& name) {
  for (const Material& m : kMaterials)
    if (name == m.name) return &m;
  return nullptr;
}

}  // namespace

const std::vector<std::string>& base_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Material& m : kMaterials) out.push_back(m.name);
    return out;
  }();
  return names;
}

Texture draw(const std::string& name, int detail) {
  Texture t{name, 0, {}};
  const Material* m = Find(name);
  if (!m || detail < 0 || detail > 2) return t;
  t.size = kSizes[detail];
  t.rgba.reserve(static_cast<size_t>(t.size) * t.size * 4);
  // The grain's lattice follows the pixels, so each level keeps its own fine detail; the
  // large shapes are the same in every level.
  const int grainCells = t.size / 2;
  for (int y = 0; y < t.size; ++y) {
    for (int x = 0; x < t.size; ++x) {
      const float u = (x + 0.5f) / t.size, v = (y + 0.5f) / t.size;
      float mix = (Fractal(u, v, m->cells, m->seed) - 0.5f) * m->contrast + 0.5f;
      mix = mix < 0.0f ? 0.0f : (mix > 1.0f ? 1.0f : mix);
      const float grain = (Noise(u, v, grainCells, m->seed ^ 0xA5A5u) - 0.5f) * m->grain + DetailShade(*m, u, v);
      t.rgba.push_back(Channel(m->dark.r + (m->light.r - m->dark.r) * mix + grain));
      t.rgba.push_back(Channel(m->dark.g + (m->light.g - m->dark.g) * mix + grain));
      t.rgba.push_back(Channel(m->dark.b + (m->light.b - m->dark.b) * mix + grain));
      t.rgba.push_back(255);
    }
  }
  return t;
}

bool generate(const std::string& folder, std::string* error) {
  if (!demo_tools::make_folder(folder, error)) return false;
  for (const std::string& name : base_names()) {
    for (int detail = 0; detail < 3; ++detail) {
      const Texture t = draw(name, detail);
      const std::string file = (std::filesystem::path(folder) / (name + kSuffixes[detail] + ".png")).string();
      if (!stbi_write_png(file.c_str(), t.size, t.size, 4, t.rgba.data(), t.size * 4)) {
        *error = "cannot write " + file;
        return false;
      }
    }
  }
  return true;
}

}  // namespace terraintex

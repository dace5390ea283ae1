#include "tools/terraintex/TerrainTex.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace terraintex {

namespace {

struct Colour {
  float r, g, b;
};

// The look of one material: two colours mixed by fractal noise, a grain of fine noise, and
// how coarse the noise is.
struct Material {
  const char* name;
  Colour dark, light;
  int cells;       // lattice cells across the coarsest octave
  float grain;     // strength of the per-pixel grain
  float contrast;  // sharpens the mix of the two colours
  uint32_t seed;
};

const Material kMaterials[] = {
    {"Grass01", {0.17f, 0.33f, 0.10f}, {0.36f, 0.56f, 0.20f}, 4, 0.10f, 1.4f, 11},
    {"Grass02", {0.14f, 0.28f, 0.08f}, {0.42f, 0.52f, 0.18f}, 8, 0.16f, 1.8f, 12},
    {"Dirt01", {0.30f, 0.21f, 0.13f}, {0.52f, 0.39f, 0.25f}, 4, 0.08f, 1.2f, 21},
    {"Sand01", {0.70f, 0.61f, 0.42f}, {0.86f, 0.79f, 0.58f}, 4, 0.06f, 1.0f, 22},
    {"Mud01", {0.18f, 0.13f, 0.08f}, {0.34f, 0.26f, 0.17f}, 2, 0.05f, 1.6f, 23},
    {"Rock01", {0.32f, 0.31f, 0.30f}, {0.60f, 0.58f, 0.55f}, 8, 0.12f, 2.2f, 31},
    {"Snow01", {0.80f, 0.84f, 0.90f}, {0.97f, 0.98f, 1.00f}, 4, 0.03f, 1.0f, 41},
    {"Ash01", {0.22f, 0.21f, 0.21f}, {0.45f, 0.43f, 0.42f}, 4, 0.09f, 1.3f, 51},
    {"Cinder01", {0.12f, 0.06f, 0.04f}, {0.55f, 0.18f, 0.06f}, 8, 0.10f, 2.6f, 52},
    {"Water01", {0.10f, 0.30f, 0.42f}, {0.22f, 0.48f, 0.58f}, 4, 0.03f, 1.2f, 61},
    {"Water02", {0.03f, 0.12f, 0.25f}, {0.09f, 0.24f, 0.38f}, 2, 0.02f, 1.2f, 62},
};

const char* const kSuffixes[3] = {"_high", "", "_low"};
const int kSizes[3] = {256, 128, 64};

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
      const float grain = (Noise(u, v, grainCells, m->seed ^ 0xA5A5u) - 0.5f) * m->grain;
      t.rgba.push_back(Channel(m->dark.r + (m->light.r - m->dark.r) * mix + grain));
      t.rgba.push_back(Channel(m->dark.g + (m->light.g - m->dark.g) * mix + grain));
      t.rgba.push_back(Channel(m->dark.b + (m->light.b - m->dark.b) * mix + grain));
      t.rgba.push_back(255);
    }
  }
  return t;
}

bool generate(const std::string& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    *error = "cannot make " + folder + ": " + ec.message();
    return false;
  }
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

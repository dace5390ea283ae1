/*
 * A linear congruential generator with one shared state: each draw advances it, so the order of
 * draws decides the values.
 */
#include "Game/Rules/ParticleRandom.h"

namespace particle_random {
namespace {
uint32_t g_state = 1;
}  // namespace

void Seed(uint32_t seed) { g_state = seed; }

int32_t Next() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int32_t>((g_state >> 16) & 0x7FFF);
}

float Range(float a, float b) { return a + (b - a) * static_cast<float>(Next()) / 32767.0f; }

int32_t Below(int32_t count) {
  if (count < 1) return 0;
  // Two 15-bit draws make a 30-bit number.
  const uint32_t wide = (static_cast<uint32_t>(Next()) << 15) | static_cast<uint32_t>(Next());
  return static_cast<int32_t>(wide % static_cast<uint32_t>(count));
}
}  // namespace particle_random

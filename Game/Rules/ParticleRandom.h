// This machine's cosmetic random stream: particles, smoke and fire on damaged buildings, missile
// flight variation, camera shake. What they draw depends on what each machine shows (a headless
// game draws none of it), so they must not touch the C library's `rand`, `cDice` or the
// engine's generator, which the game state draws from and which must give the same values on
// every machine and in every run from the same seed. Tests seed it.
#pragma once

#include <cstdint>

namespace particle_random {
// Values 0..32767, as the C library's generator gives them.
void Seed(uint32_t seed);
int32_t Next();
// a + (b - a) x Next() / 32767.
float Range(float a, float b);
// 0 .. count - 1 (0 for a count below 1), from two draws so that large counts are covered.
int32_t Below(int32_t count);
}  // namespace particle_random

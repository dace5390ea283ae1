// The game particle systems' own random stream. Which effects start and how they scatter depends
// on what each machine sees, so their draws must not touch the C library's `rand`, which scripts
// and computer players share and which must stay the same on every machine. Tests seed it.
#pragma once

#include <cstdint>

namespace particle_random {
// Values 0..32767, as the C library's generator gives them.
void Seed(uint32_t seed);
int32_t Next();
// a + (b - a) x Next() / 32767.
float Range(float a, float b);
}  // namespace particle_random

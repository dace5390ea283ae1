// The generators the game state draws from: `cDice`, the C library's `rand` (scripts, computer
// players, chests) and the engine's generator. A level start seeds them together from the game's
// seed, so that a game started with the same seed and played with the same inputs gives the same
// state on every machine and in every run. Cosmetic draws keep to their own stream
// (particle_random), since what they draw depends on what one machine shows.
#pragma once

#include <cstdint>

void SeedGameRandom(uint32_t seed);

// The game's names for the engine's particle scripts: game data names a script by the name its
// "ParticleSystem" line gives it, and the game keeps the script's number, the one the engine's
// script library gives it (1 to the count of scripts), to start its effects.
#pragma once

#include <cstdint>

struct ParticleSystemManager {
  enum { kNameLength = 32 };  // names are compared in this many leading characters
  // The number of the first loaded script whose name matches ignoring case; -1 when none does.
  static int32_t LookupParticleSystemId(const char* name);
};

// A map set up for one benchmark, whatever an earlier one left loaded (the world benchmarks keep
// Twin Fords): the map in place is let go first, so that no measure works on cells of another
// size than it asked for, and a map that cannot be set up ends the run with a message.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "Game/Map/cMapSystem.h"

namespace bench {

inline cMapSystem* FreshMap(int16_t width, int16_t height) {
  cMapSystem* map = cMapSystem::GetInstance();
  map->Uninitialize();
  if (!map->Initialize(width, height)) {
    std::fprintf(stderr, "a map of %d x %d cells could not be set up\n", width, height);
    std::abort();
  }
  return map;
}

}  // namespace bench

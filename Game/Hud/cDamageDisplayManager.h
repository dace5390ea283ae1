// The damage and resource numbers that rise over objects.
#pragma once

#include <cstdint>

class cMapObjectActiveInstance;

struct cDamageDisplayManager {
  static void DestroyInstance();
  // A number that rises over the hit object for the duration (ms).
  static void AddDamageNumber(cMapObjectActiveInstance* object, int16_t amount, float duration);
};

// The damage and resource numbers that rise over objects.
#pragma once

#include <cstdint>
#include <string>

class cMapObjectActiveInstance;

struct cDamageDisplayManager {
  // How long a number a script raises stays up, in ms.
  static constexpr float kScriptDuration = 1500.0f;

  static void DestroyInstance();
  // A number that rises over the hit object for the duration (ms).
  static void AddDamageNumber(cMapObjectActiveInstance* object, int16_t amount, float duration);
  // A gain or loss of a resource (kind 1 gold, 2 reputation, 3 blood, 4 souls, 10 leadership)
  // that rises over the object once the delay (ms) has passed.
  static void AddDamageDisplay(cMapObjectActiveInstance* object, int32_t kind, int32_t amount, float duration,
                               float delay);
  // What such a number reads: its sign, its size, a blank and the kind's word; a kind without a
  // word shows the signed number alone.
  static std::string DisplayText(int32_t kind, int32_t amount);
};

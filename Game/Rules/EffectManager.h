// The effects that spells and abilities lay on objects over time.
#pragma once

#include <cstdint>

struct EffectManager {
  static void Update();
  // The effect multiplier and addition on one statistic of the object; false (and 1, 0) while
  // no effect acts.
  static bool GetStatModifiers(int32_t instanceId, int32_t stat, float* multiply, float* add);
};

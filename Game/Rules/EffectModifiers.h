// What the effects (EffectManager) do to one object's statistics.
#pragma once

#include <cstdint>

// The effect multiplier and addition on one statistic; false (and 1, 0) while no effect acts.
bool GetEffectModifiers(int32_t instanceId, int32_t stat, float* multiply, float* add);

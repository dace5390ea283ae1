#include "Game/Rules/EffectModifiers.h"

// Not built yet: the effects that scale an object's statistics; none acts
bool GetEffectModifiers(int32_t, int32_t, float* multiply, float* add) {
  *multiply = 1.0f;
  *add = 0.0f;
  return false;
}

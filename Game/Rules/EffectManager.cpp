#include "Game/Rules/EffectManager.h"

// Not built yet: the effects; there are none to run.
void EffectManager::Update() {}
// Not built yet: the effects that scale an object's statistics; none acts
bool EffectManager::GetStatModifiers(int32_t, int32_t, float* multiply, float* add) {
  *multiply = 1.0f;
  *add = 0.0f;
  return false;
}

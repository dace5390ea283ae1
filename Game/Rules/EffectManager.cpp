#include "Game/Rules/EffectManager.h"

// Not built yet: the effects; there are none to run.
void EffectManager::Update() {}

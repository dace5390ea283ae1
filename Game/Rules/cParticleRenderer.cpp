// The game's particle systems, as the input handlers drive them.
#include "Game/VQRMain/VQRMainNeeds.h"

// Not built yet: the game particle systems' frame step.
void cParticleRenderer::Update(int32_t) {}
// Not built yet: the game particle systems' switch.
void cParticleRenderer::EnableAll(bool) {}

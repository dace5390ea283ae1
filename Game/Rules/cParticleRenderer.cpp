// The game's particle systems, as the input handlers drive them.
#include "Game/Rules/cParticleRenderer.h"

// Not built yet: the game particle systems' frame step.
void cParticleRenderer::Update(int32_t) {}
// Not built yet: the game particle systems' switch.
void cParticleRenderer::EnableAll(bool) {}

// Not built yet: the game's particle systems; there are none to drop.
void cParticleRenderer::Reset() {}
// Not built yet: the game's particle systems; nothing is read ahead.
void cParticleRenderer::Preload(const char*) {}
// Not built yet: the game's particle systems.
void cParticleRenderer::DestroyInstance() {}
// Not built yet: the game's particle systems; there are none to draw.
void cParticleRenderer::Render(uint32_t) {}
// Not built yet: the game's particle systems.
void cParticleRenderer::ReleaseDeviceResources() {}
// Not built yet: the game's particle systems.
void cParticleRenderer::RestoreDeviceResources() {}

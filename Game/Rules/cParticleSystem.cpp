#include "Game/Rules/cParticleSystem.h"

// Not built yet: the game's particle systems (the construction sparkle, the blood sprays)
ParticleEffect* cParticleSystem::StartAt(const char*, const float[3], float) { return nullptr; }
// Not built yet: the game's particle systems
void cParticleSystem::Stop(ParticleEffect*) {}
// Not built yet: the game's particle systems
void cParticleSystem::StartToward(const char*, const float[3], const float[3]) {}

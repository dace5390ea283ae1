#include "Engine/ar3d/EffectsNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins until the particle effects and the screen glow pass are built.

void ParticleEffectList::update(View*) { neighbour_call("ParticleEffectList::update"); }

void ScreenGlow::release() { neighbour_call("ScreenGlow::release"); }

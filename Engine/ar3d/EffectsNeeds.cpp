#include "Engine/ar3d/EffectsNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-in until the particle effects are built.

void ParticleEffectList::update(View*) { neighbour_call("ParticleEffectList::update"); }

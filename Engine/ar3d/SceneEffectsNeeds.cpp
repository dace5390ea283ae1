#include "Engine/ar3d/SceneEffectsNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins until the light glows and the sky lighting are built.

void light_glows_draw(View*) { neighbour_call("LightGlowList::draw"); }

const ScatteringParameters* sky_scattering_block() { return nullptr; }

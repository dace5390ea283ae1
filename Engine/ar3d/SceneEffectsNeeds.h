// What scenes and view rendering take from the actors, effects and environment subsystem,
// which is not built yet: the light glows, the sky lighting's scattering block and the object
// glow's render. The bodies in SceneEffectsNeeds.cpp are stand-ins: no glow is drawn and the sky
// lighting has no scattering block.
#pragma once

#include <cstdint>

#include "Platform/d3d9/D3D9Types.h"

class View;
struct ScatteringParameters;

// Draws the light glows of the view.
void light_glows_draw(View* view);
// The sky lighting's current scattering block, or null when there is none.
const ScatteringParameters* sky_scattering_block();

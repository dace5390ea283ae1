#include "Engine/ar3d/EffectsNeeds.h"

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/NeighbourCalls.h"

// Stand-ins until actors, effects and environment are built: the sky and day-cycle light
// system, the particle effects, the lens flares, the light modifiers, the screen-space 2D
// view, the glow and HDR post effects and the water reflections will fill these.

void LightSys::clear() { neighbour_call("LightSys::clear"); }
void LightSys::load(const char*, Scene*) { neighbour_call("LightSys::load"); }

void ParticleEffectList::update(View*) { neighbour_call("ParticleEffectList::update"); }
// No effect lives until the list exists, so it is never frozen.
bool ParticleEffectList::is_frozen() { return false; }
void ParticleEffectList::freeze_all() { neighbour_call("ParticleEffectList::freeze_all"); }
void ParticleEffectList::unfreeze_all() { neighbour_call("ParticleEffectList::unfreeze_all"); }

void FlareList::update(View*) { neighbour_call("FlareList::update"); }

void ModifyLightArray::update() { neighbour_call("ModifyLightArray::update"); }

// A stand-in modifier keeps no list; it only lets go of the light.
void LightModifier::remove_light(Light* light) {
  neighbour_call("LightModifier::remove_light");
  if (light && light->modifier == this) light->modifier = nullptr;
}

void ScreenGlow::release() { neighbour_call("ScreenGlow::release"); }


void WaterReflections::init() { neighbour_call("WaterReflections::init"); }

void WaterReflections::release() { neighbour_call("WaterReflections::release"); }

#include "Game/Objects/InstanceNeeds.h"

#include "Game/VQRMain/NeedsTrace.h"

// The actors will answer these; until then no actor is seen by the main view.
void actor_set_ambient(Actor*, uint8_t r, uint8_t g, uint8_t b) { needs_call("actor_set_ambient %d %d %d", r, g, b); }
bool actor_touches_main_view(Actor*) { return false; }
void actor_set_render_flag(Actor*, uint32_t flag) { needs_call("actor_set_render_flag 0x%x", flag); }
void actor_resort_in_scene(Actor*) { needs_call("actor_resort_in_scene"); }

InstanceNeeds g_InstanceNeeds;

// Until the particle system manager exists no script is loaded and no effect runs.
bool particle_system_known(int32_t particleSystemId) {
  if (g_InstanceNeeds.particleSystemKnown) return g_InstanceNeeds.particleSystemKnown(particleSystemId);
  return false;
}
int32_t particle_effect_system(int32_t liveEffectId) {
  if (g_InstanceNeeds.particleEffectSystem) return g_InstanceNeeds.particleEffectSystem(liveEffectId);
  return -1;
}

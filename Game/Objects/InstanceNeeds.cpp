#include "Game/Objects/InstanceNeeds.h"

#include "Engine/ParticleEffect.h"
#include "Engine/ParticleScriptLibrary.h"

#include "Game/VQRMain/NeedsTrace.h"

InstanceNeeds g_InstanceNeeds;

// The actors will answer these; until then no actor is seen by the main view.
void actor_set_ambient(Actor*, uint8_t r, uint8_t g, uint8_t b) { needs_call("actor_set_ambient %d %d %d", r, g, b); }
bool actor_touches_main_view(Actor* actor) {
  return g_InstanceNeeds.touchesMainView ? g_InstanceNeeds.touchesMainView(actor) : false;
}
void actor_set_render_flag(Actor*, uint32_t flag) { needs_call("actor_set_render_flag 0x%x", flag); }
void actor_resort_in_scene(Actor*) { needs_call("actor_resort_in_scene"); }

// The engine's script library numbers its systems 1..count and each playing effect carries the
// number of the script it plays.
bool particle_system_known(int32_t particleSystemId) {
  if (g_InstanceNeeds.particleSystemKnown) return g_InstanceNeeds.particleSystemKnown(particleSystemId);
  return ParticleScriptLibrary::emitter(particleSystemId) != nullptr;
}
int32_t particle_effect_system(int32_t liveEffectId) {
  if (g_InstanceNeeds.particleEffectSystem) return g_InstanceNeeds.particleEffectSystem(liveEffectId);
  const ParticleEffect* e = ParticleEffectList::get(liveEffectId);
  if (!e || !e->running) return -1;
  return e->emitter.system_number;
}

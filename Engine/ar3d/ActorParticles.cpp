/*
 * Forwards actors' particle requests to the script library and the effect list, looking effects up
 * again by id on each call, so actors hold no effect pointers.
 */
#include "Engine/ar3d/ActorParticles.h"

#include "Engine/ParticleEffect.h"
#include "Engine/ParticleEmitter.h"
#include "Engine/ParticleScriptLibrary.h"

int32_t particle_script_find(const char* name) { return ParticleScriptLibrary::find(name); }

int32_t particle_effect_add(SceneObject* scene_object, int32_t script, uint8_t mode, int32_t delay, int32_t duration) {
  ParticleEmitter* source = ParticleScriptLibrary::emitter(script);
  if (!source) return 0;
  const D3DVECTOR zero{0.0f, 0.0f, 0.0f};
  return ParticleEffectList::add(scene_object, source, zero, zero, mode, 0.0f, delay, duration);
}

// On false, out keeps its old value, so test the result before reading it.
bool particle_effect_attached_actor(int32_t id, Actor** out) {
  ParticleEffect* e = ParticleEffectList::get(id);
  if (!e) return false;
  *out = e->attached_actor;
  return true;
}

void particle_effect_attach(int32_t id, Actor* actor, TransformFrame* frame) {
  if (ParticleEffect* e = ParticleEffectList::get(id)) e->attach(actor, frame);
}

void particle_effect_stop_emission(int32_t id, uint32_t end_time) {
  ParticleEffect* e = ParticleEffectList::get(id);
  if (!e) return;
  e->stop_emission();
  // Written after stop_emission so that a non-zero time has the last word; 0 keeps whatever end
  // the effect then has.
  if (end_time != 0) e->end_time = end_time;
}

void particle_effect_remove(int32_t id) { ParticleEffectList::remove(id); }

int32_t particle_effect_highest_id() { return ParticleEffectList::count(); }

// The cast is unchecked: emitter must really point to a ParticleEmitter. On false, out is
// untouched.
bool emitter_position(void* emitter, D3DVECTOR* out) {
  if (!emitter || !out) return false;
  *out = static_cast<const ParticleEmitter*>(emitter)->position;
  return true;
}

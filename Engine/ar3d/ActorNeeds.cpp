#include "Engine/ar3d/ActorNeeds.h"


#include <cstring>

// Morphs are not built: a morph loads no data and changes no vertex. Its name is kept, as the
// actor finds morphs by name.
int MorphAnimation::load(const char*, const char*, Morph*) { return 0; }

Morph::Morph(const char* morph_name) : name{} {
  if (morph_name) std::strncpy(name, morph_name, MORPH_NAME_MAX);
}
Morph::~Morph() { delete animation; }
int Morph::load(const char*, const char*, const D3DMATRIX*) { return 0; }
void Morph::copy_from(const Morph*, const D3DMATRIX*) {}
void Morph::set_target(const char*) {}
void Morph::blend_to(const char*, int32_t) {}
void Morph::blend_to_at(const char*, int32_t, int32_t) {}
void Morph::apply(Plane*, SkinMesh*) {}

// The particle effects are not built: unless a test fills the table, no script is known, so no
// action starts an effect and no effect exists to stop, attach or remove.
ParticleEffectNeeds particle_effect_needs;

int32_t particle_script_find(const char* name) {
  return particle_effect_needs.find_script ? particle_effect_needs.find_script(name) : 0;
}
int32_t particle_effect_add(SceneObject* so, int32_t script, uint8_t mode, int32_t delay, int32_t duration) {
  return particle_effect_needs.add ? particle_effect_needs.add(so, script, mode, delay, duration) : 0;
}
bool particle_effect_attached_actor(int32_t id, Actor** out) {
  return particle_effect_needs.attached_actor ? particle_effect_needs.attached_actor(id, out) : false;
}
void particle_effect_attach(int32_t id, Actor* actor, TransformFrame* frame) {
  if (particle_effect_needs.attach) particle_effect_needs.attach(id, actor, frame);
}
void particle_effect_stop_emission(int32_t id, uint32_t end_time) {
  if (particle_effect_needs.stop_emission) particle_effect_needs.stop_emission(id, end_time);
}
void particle_effect_remove(int32_t id) {
  if (particle_effect_needs.remove) particle_effect_needs.remove(id);
}
int32_t particle_effect_highest_id() { return particle_effect_needs.highest_id ? particle_effect_needs.highest_id() : 0; }

// Particle emitters are not built: no proxy actor has an emitter to be placed by yet.
bool emitter_position(void*, D3DVECTOR*) { return false; }

// What actors take from pieces not built yet: morph controllers and their animations, the
// particle effects that actions start (the script library, the effect list, the effects and
// their emitters), and the emitter whose position places its proxy actor.
// Each body in ActorNeeds.cpp stands in honestly until its piece lands and replaces it: a
// morph loads nothing, no particle script is known (so no action starts an effect) and an
// emitter has no position. Tests fill `particle_effect_needs` with their own doubles.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

class Actor;
class RenderQueue;
class SceneObject;
class SkinMesh;
class TransformFrame;
class View;
struct Plane;

constexpr int MORPH_NAME_MAX = 63;

class MorphAnimation {
public:
  // Loads folder + file + ".MA"; 0 while morph animations are not built.
  int load(const char* folder, const char* file, class Morph* morph);
};

// A controller over a plane's vertices, named.
class Morph {
public:
  explicit Morph(const char* morph_name);
  ~Morph();
  Morph(const Morph&) = delete;
  Morph& operator=(const Morph&) = delete;

  // Loads folder + file + ".MDA"; 0 while morphs are not built.
  int load(const char* folder, const char* file, const D3DMATRIX* m);
  void copy_from(const Morph* source, const D3DMATRIX* m);
  void set_target(const char* target);
  void blend_to(const char* target, int32_t ms);
  void blend_to_at(const char* target, int32_t start, int32_t ms);
  void apply(Plane* plane, SkinMesh* skin);

  char name[MORPH_NAME_MAX + 1];
  uint8_t playing = 0;
  uint32_t start_time = 0;
  MorphAnimation* animation = nullptr;  // owned
};

// Particle effects by their id in the effect list (1-based, 0 none).
struct ParticleEffectNeeds {
  // ParticleScriptLibrary::find: the library entry of a script name, 0 none.
  int32_t (*find_script)(const char* name) = nullptr;
  // ParticleEffectList::add with the entry's emitter, zero offset and position, heading 0:
  // the new effect's id, 0 when none was made. delay and duration count from the call.
  int32_t (*add)(SceneObject* scene_object, int32_t script, uint8_t mode, int32_t delay, int32_t duration) = nullptr;
  // The actor the effect is attached to; false when no effect has the id.
  bool (*attached_actor)(int32_t id, Actor** out) = nullptr;
  // ParticleEffect::attach (null, null detaches).
  void (*attach)(int32_t id, Actor* actor, TransformFrame* frame) = nullptr;
  // ParticleEmitter::stop_emission on the effect's emitter, and its end time.
  void (*stop_emission)(int32_t id, uint32_t end_time) = nullptr;
  // ParticleEffectList::remove.
  void (*remove)(int32_t id) = nullptr;
  // The highest id in use, 0 none.
  int32_t (*highest_id)() = nullptr;
};
extern ParticleEffectNeeds particle_effect_needs;

int32_t particle_script_find(const char* name);
int32_t particle_effect_add(SceneObject* scene_object, int32_t script, uint8_t mode, int32_t delay, int32_t duration);
bool particle_effect_attached_actor(int32_t id, Actor** out);
void particle_effect_attach(int32_t id, Actor* actor, TransformFrame* frame);
void particle_effect_stop_emission(int32_t id, uint32_t end_time);
void particle_effect_remove(int32_t id);
int32_t particle_effect_highest_id();

// The world position of the particle emitter that owns an actor (owner type 2); false while
// emitters are not built.
bool emitter_position(void* emitter, D3DVECTOR* out);

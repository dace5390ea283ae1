// The particle effects that actors start, bind and stop, addressed by their id in the effect list
// (1-based, 0 none), and the place of an emitter's proxy.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

class Actor;
class SceneObject;
class TransformFrame;

// ParticleScriptLibrary::find: the library entry of a script name, 0 none.
int32_t particle_script_find(const char* name);
// ParticleEffectList::add with the entry's emitter, zero offset and position, heading 0: the new
// effect's id, 0 when none was made. delay and duration count from the call.
int32_t particle_effect_add(SceneObject* scene_object, int32_t script, uint8_t mode, int32_t delay, int32_t duration);
// The actor the effect is bound to; false when no effect has the id.
bool particle_effect_attached_actor(int32_t id, Actor** out);
// ParticleEffect::attach (null, null unbinds).
void particle_effect_attach(int32_t id, Actor* actor, TransformFrame* frame);
// Stops the effect's emission; its living particles play out. A non-zero end time becomes the
// effect's end.
void particle_effect_stop_emission(int32_t id, uint32_t end_time);
void particle_effect_remove(int32_t id);
// The highest id in use, 0 none.
int32_t particle_effect_highest_id();

// The world position of the particle emitter that owns a proxy actor (owner type 2).
bool emitter_position(void* emitter, D3DVECTOR* out);

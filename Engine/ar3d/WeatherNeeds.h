// What the weather takes from the particle runtime and its script library, which are not built
// yet. The bodies in WeatherNeeds.cpp are stand-ins: the library finds no script, so the
// weather sets up no emitter and nothing rains.
#pragma once

#include <cstdint>

class ParticleEmitter;

struct WeatherParticleNeeds {
  // ParticleScriptLibrary::find: the emitter of the named script, null when the library lacks it.
  static ParticleEmitter* find_script(const char* name);
  // ParticleEmitter::init, share_sequences (source), set_name, the source's blends, started; an
  // Actor proxy on an ActorDef around the emitter's plane (sphere at the origin, radius 200),
  // in no scene object; the given attach mode. Null when it could not be made.
  static ParticleEmitter* create(ParticleEmitter* source, int32_t attach_mode);
  // ParticleEmitter::reset_particles.
  static void reset_particles(ParticleEmitter* emitter);
  // ParticleEmitter::live_particle_count.
  static int32_t live_particle_count(ParticleEmitter* emitter);
  // The proxy taken out of its scene object, ParticleEmitter::deinit (keep_plane), and the
  // emitter freed.
  static void destroy(ParticleEmitter* emitter, int keep_plane);
};

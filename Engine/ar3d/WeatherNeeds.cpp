#include "Engine/ar3d/WeatherNeeds.h"

// Stand-ins until the particle emitter and the particle script library are built: the library
// will find the scripts, and the emitter's own calls will fill the rest.

ParticleEmitter* WeatherParticleNeeds::find_script(const char*) { return nullptr; }

ParticleEmitter* WeatherParticleNeeds::create(ParticleEmitter*, int32_t) { return nullptr; }

void WeatherParticleNeeds::reset_particles(ParticleEmitter*) {}

int32_t WeatherParticleNeeds::live_particle_count(ParticleEmitter*) { return 0; }

void WeatherParticleNeeds::destroy(ParticleEmitter*, int) {}

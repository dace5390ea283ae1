// The game's particle systems: scripts started by name at a point, aimed, and stopped.
#pragma once

class ParticleEffect;

struct cParticleSystem {
  // The named script at a point with its emission area; null when it cannot be made.
  static ParticleEffect* StartAt(const char* name, const float position[3], float area);
  static void Stop(ParticleEffect* effect);
  // The named script at a point, sprayed toward another.
  static void StartToward(const char* name, const float position[3], const float toward[3]);
};

// One "EVENTSEQUENCE" block of a compiled particle script: its properties and its events, sorted
// by time. Compiled sequences are shared by every playing instance of the script; only the
// particles are per instance.
#pragma once

#include "Engine/ilib/DynArray.h"
#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

class ActorDef;
class ParticleEvent;
class TextureBase;
struct Particle;

// Name fields hold this many characters and a terminator; longer names are cut.
constexpr int PARTICLE_NAME_MAX = 32;
// A sequence's events are numbered by 16-bit indices (fade links, and a particle's next event,
// which may stand one past the last).
constexpr int PARTICLE_MAX_EVENTS = 32766;

class ParticleSequence {
public:
  uint8_t initialised = 0;
  float lifetime[2] = {0, 0};   // seconds
  float emit_rate[2] = {0, 0};  // particles per second
  float emit_rate_copy[2] = {0, 0};
  D3DVECTOR spawn_dir[2] = {};
  D3DVECTOR emit_radius[2] = {};
  D3DVECTOR gravity[2] = {};
  uint8_t follow_camera = 0;
  D3DVECTOR orientation = {0, 0, 0};
  float orir = 0;  // degrees
  D3DVECTOR offset = {0, 0, 0};
  float time_delay = 0;  // milliseconds
  uint8_t self_rotation = 0;
  D3DVECTOR self_rot_axis = {0, 0, 0};
  float self_rot_speed[2] = {0, 0};  // turns per second
  uint8_t has_rotation = 0;
  float rotation_speed[2] = {0, 0};  // turns per second
  D3DVECTOR rotation_center = {0, 0, 0};
  D3DVECTOR rotation_axis = {0, 0, 0};
  char model_name[PARTICLE_NAME_MAX + 1] = {};
  char texture_name[PARTICLE_NAME_MAX + 1] = {};
  char name[PARTICLE_NAME_MAX + 1] = {};
  uint8_t random_frames = 0;
  float texture_period = 0;  // seconds
  int32_t texture_frames = 0;
  int32_t color_op = 0;  // 0, 1 or 2
  int32_t alpha_op = 0;  // 0, 16 or 32
  int32_t max_particles = 0;
  int32_t loop = 0;
  int16_t source_blend = 0;
  int16_t dest_blend = 0;
  uint8_t use_models = 0;
  ActorDef* model_def = nullptr;   // made at the first model particle; owned
  TextureBase* texture = nullptr;  // one reference owned
  DynArray events;                 // of ParticleEvent*, owned, sorted by time

  ParticleSequence();
  ~ParticleSequence();
  ParticleSequence(const ParticleSequence&) = delete;
  ParticleSequence& operator=(const ParticleSequence&) = delete;

  void init() { initialised = 1; }
  // Deletes the events and the model definition and releases the texture; nothing for a
  // sequence never initialised.
  void clear();

  int event_count() const { return events.count; }
  // 1-based; null outside 1 .. event_count.
  ParticleEvent* event(int i) const;
  // Takes ownership; false (and the event is deleted) when the sequence holds all it can.
  bool add_event(ParticleEvent* event);

  void set_name(const char* text);
  // Stores the name and loads the texture as a 2D texture, releasing the one held so far.
  void set_texture(const char* text);
  // An empty name is ignored; the model itself is loaded at the first spawn.
  void set_model_name(const char* text);

  // Closing a block: each event's time drawn from its range, the events sorted by time, and
  // every event linked to the next later fading event of its kind.
  void roll_event_times();
  void sort_events();
  void link_fades();

  // Applies the events from the particle's next_event on whose time its event clock has
  // reached, following event-timer jumps of the clock, and stores where it stopped.
  void apply_due_events(Particle& particle) const;
};

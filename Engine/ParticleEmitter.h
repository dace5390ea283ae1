// A particle system that plays: the compiled sequences of a script (its own, or taken over from
// a template by reference), one pool of particles per sequence, its place in the world, and the
// plane and proxy actor through which its particles are drawn. The owner moves it each frame and
// calls update with the elapsed time; update steps the particles, applies the script's events at
// their own times, emits at the script's rate and, given a view, writes the quads.
#pragma once

#include "Engine/Particle.h"
#include "Engine/ParticleSequence.h"
#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class Actor;
class ParticleScript;
class SceneObject;
class TransformFrame;
class View;
struct Plane;

// One fill of the shared dynamic buffers holds 32,768 vertices and 65,536 16-bit indices, so a
// plane of quads (four vertices and six indices each) carries at most this many; particles past
// it are simulated but not drawn that frame.
constexpr int32_t PARTICLE_MAX_QUADS_PER_PLANE = 8192;

// The particles of one sequence in one emitter. Slots are never given back while the list
// plays: a dead particle keeps its slot for the next spawn, so a running list allocates nothing.
class ParticleList {
public:
  std::vector<Particle> particles;  // slot i is particles[i - 1]
  std::vector<int32_t> free_slots;  // freed slots, the latest last
  int32_t has_particles = 0;        // some particle is alive
  int32_t stopped = 0;
  int32_t emitted = 0;
  uint32_t start_time = 0;  // engine clock, ms
  float remainder = 0.0f;

  ParticleList() = default;
  ~ParticleList() { clear(); }
  ParticleList(ParticleList&& other) noexcept;
  ParticleList& operator=(ParticleList&& other) noexcept;
  ParticleList(const ParticleList&) = delete;
  ParticleList& operator=(const ParticleList&) = delete;

  int32_t add();
  void kill(int32_t slot);
  bool revive(int32_t slot, SceneObject* scene_object);
  void remove(int32_t slot);
  void kill_all();
  void remove_all();
  void clear();
  void reset();
  int32_t slot_count() const { return static_cast<int32_t>(particles.size()); }
  int32_t occupied_count() const { return slot_count() - static_cast<int32_t>(free_slots.size()); }
  bool is_free(int32_t slot) const;
  Particle& at(int32_t slot) { return particles[static_cast<size_t>(slot - 1)]; }

private:
  // Living particles, so that a death need not look at every slot to know whether any is left.
  int32_t alive_ = 0;
  void count_alive(int32_t change) {
    alive_ += change;
    has_particles = alive_ > 0 ? 1 : 0;
  }
};

class ParticleEmitter {
public:
  uint8_t initialised = 0;
  uint8_t started = 0;
  uint8_t attach_mode = 0;
  char name[PARTICLE_NAME_MAX + 1] = {};
  int32_t system_number = 0;
  Plane* plane = nullptr;  // owned, unless it is the proxy's own plane
  Actor* proxy = nullptr;  // owned
  D3DVECTOR position_range[2] = {};
  D3DVECTOR position = {0, 0, 0};
  D3DVECTOR previous_position = {0, 0, 0};
  float heading = 0.0f;
  int16_t source_blend = 0;
  int16_t dest_blend = 0;
  int32_t owns_sequences = 0;
  std::vector<ParticleList> particle_lists;  // one per sequence, made on first need

  ParticleEmitter() = default;
  ~ParticleEmitter() { deinit(false); }
  ParticleEmitter(const ParticleEmitter&) = delete;
  ParticleEmitter& operator=(const ParticleEmitter&) = delete;

  void init();
  void deinit(bool keep_plane);
  void free_plane();
  // Compiles the script text into this emitter's own sequences; false with the reason in
  // particle_compile_message (what was built stays, as for any script with errors).
  bool compile(const char* text);
  // Takes over the source's sequences by reference. The sequences live as long as any emitter
  // plays them, so a template may go while its copies still play. Null when the source has
  // none. Lists made for the previous sequences are dropped and made anew on next need.
  ParticleEmitter* share_sequences(ParticleEmitter* source);
  void set_name(const char* text);
  // Makes this emitter a playing instance of a compiled template: initialised, playing the
  // template's sequences with its name and blends, and drawn through a proxy actor (attached to
  // the scene object when one is given) whose plane the particles are written into.
  void instance_of(ParticleEmitter* source, SceneObject* scene_object);
  bool start(SceneObject* scene_object);
  bool activate();
  void stop();
  void stop_emission();
  void restart_emission();
  void reset_particles();
  // Empties every list as a new instance has them (keeping their room) and the plane of what was
  // drawn last, so that a finished effect taken again plays and draws as a new one: its
  // particles are spawned afresh in order, not the dead ones of its last play brought back.
  void renew_particles();
  int32_t live_particle_count() const;
  bool is_visible() const;
  bool all_sequences_use_models() const;
  void ensure_particle_lists();
  // Nothing without a proxy: the proxy's frame places the particles.
  void update(float elapsed_ms, View* view);

  // Emitters that play these sequences besides the owner (for the owner; 0 for a borrower).
  int32_t user_count() const;
  int32_t sequence_count() const;
  ParticleSequence* sequence(int32_t i) const;  // 1-based
  const ParticleScript* script() const { return script_.get(); }

private:
  std::shared_ptr<ParticleScript> script_;
};

// The step of one sequence of an emitter (its particles, then its emission), and its drawing.
struct ParticleStepContext {
  float t;  // seconds
  D3DVECTOR a, b;
  float heading;
  TransformFrame* frame;
  D3DMATRIX world;
  uint8_t mode;
  int16_t source_blend, dest_blend;
  SceneObject* scene_object;
};
void particle_sequence_update(ParticleSequence& sequence, const ParticleStepContext& c, ParticleList& list);
bool particle_step(Particle& p, float s, const D3DVECTOR& a, const D3DVECTOR& b, uint8_t mode, const D3DMATRIX& rh);
// Writes the quads of the list's living particles into the plane, at most as many as the
// plane's room in one buffer fill allows; returns the quads written.
int32_t particle_draw_quads(ParticleSequence& sequence, Plane* plane, View* view, const D3DMATRIX& m,
                            int16_t source_blend, int16_t dest_blend, float t, ParticleList& list);
// The heading and pitch a model particle starts with from the sequence's "ORIENTATION"; each
// flag is set when the orientation chooses that angle at all (else the model keeps its own).
void particle_orientation_angles(const D3DVECTOR& orientation, float* heading, bool* has_heading, float* pitch,
                                 bool* has_pitch);
// Turns the model particles of a sequence by its "FOLLOWCAMERA" mode.
void particle_orient_models(ParticleSequence& sequence, View* view, float heading, float t, ParticleList& list);
// Non-zero when the angles differ by at least one whole unit step.
int32_t angle_step_changed(float a, float b, float unit, int32_t modulo);

/*
 * Simulates the particles of an emitter and shows them as quads in its plane or as model actors.
 * An emitter compiles its own sequences or shares a source's through a counted script, and keeps
 * one particle list per sequence, matched by index. An update gathers the frame's values into a
 * step context, then for each sequence steps the living particles, emits new ones and, given a
 * view, draws the quads or turns the models. Killed particles keep their slot and model, and are
 * respawned before a list grows. update does nothing until instance_of has made the proxy and the
 * started flag is set.
 */
#include "Engine/ParticleEmitter.h"

#include "Engine/ParticleEvent.h"
#include "Engine/ParticleScript.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/ColorRGBA.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ilib/ByteAngle.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/Util.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace {

bool is_zero(const D3DVECTOR& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Each component is drawn on its own, so the results fill a box between the two corners, not a
// sphere.
D3DVECTOR random_vector(const D3DVECTOR (&range)[2]) {
  D3DVECTOR v;
  v.x = util.random_float(range[0].x, range[1].x);
  v.y = util.random_float(range[0].y, range[1].y);
  v.z = util.random_float(range[0].z, range[1].z);
  return v;
}

// Takes the model out of the scene but keeps it for a respawn. The list's count of living
// particles is left to the caller.
void particle_kill(Particle& p) {
  if (p.model) SceneObject::detach_actor(p.model);
  p.alive = 0;
  p.age = 0.0f;
}

// Frees the actor but not its definition, which the sequence's other models share. The frame
// leaves its parent first, as in mode 2 it hangs on the emitter's proxy.
void particle_free_actor(Particle& p) {
  if (p.model) {
    if (p.model->frame) p.model->frame->set_parent(nullptr);
    SceneObject::detach_actor(p.model);
    p.model->deinit();
    delete p.model;
    p.model = nullptr;
  }
  p.alive = 0;
}

// Attaches the model only if it is not in that scene already. The result tells whether it was
// attached, not whether the particle was dead.
bool particle_revive(Particle& p, SceneObject* scene_object) {
  p.alive = 1;
  if (p.model && scene_object && p.model->scene_object != scene_object) {
    scene_object->attach_actor(p.model);
    return true;
  }
  return false;
}

// Only for a slot fresh from add: the model pointer is overwritten without being freed.
// particle_reset_look is the one for a slot that keeps its model.
void particle_reset(Particle& p) {
  const int32_t in_use = p.in_use;
  p = Particle{};
  p.in_use = in_use;
  p.lifetime = 1.0f;
  p.size = 1.0f;
  p.color[0] = p.color[1] = p.color[2] = p.color[3] = 255;
  p.alive = 1;
}

void particle_reset_look(Particle& p) {
  p.lifetime = 1.0f;
  p.size = 1.0f;
  p.color[0] = p.color[1] = p.color[2] = p.color[3] = 255;
}

// A channel moved by its rate; false when it did not change.
bool step_channel(uint8_t& channel, float rate, float s) {
  if (rate == 0.0f) return false;
  // Clamped before the cast, since a float outside 0..255 has no defined uint8_t value: 250 at
  // rate 100 for 0.1 s gives 260 and is stored as 255.
  const float v = static_cast<float>(channel) + s * rate;
  if (rate < 0.0f) {
    if (channel == 0) return false;
    channel = v <= 0.0f ? 0 : static_cast<uint8_t>(v);
  } else {
    if (channel == 255) return false;
    channel = v >= 255.0f ? 255 : static_cast<uint8_t>(v);
  }
  return true;
}

// The initial turn of a model particle from "ORIENTATION" and "ORIR".
void orient_new_model(Actor* a, const ParticleSequence& s) {
  float heading = 0.0f, pitch = 0.0f;
  bool has_heading = false, has_pitch = false;
  particle_orientation_angles(s.orientation, &heading, &has_heading, &pitch, &has_pitch);
  if (has_heading) a->set_heading(heading);
  if (has_pitch) a->set_pitch(pitch);
  if (s.orir != 0.0f) a->set_roll(s.orir * kTwoPi / 360.0f);
}

// The model of a particle of a model sequence: made on the sequence's definition, loaded at the
// first model particle.
Actor* make_model(ParticleSequence& s) {
  if (!s.model_def) {
    s.model_def = new ActorDef();
    s.model_def->load_from_files("ASSETS\\ARDUNE\\MODEL\\", s.model_name, 1, 0, nullptr);
  }
  Actor* a = new Actor();
  a->def = s.model_def;
  a->init();
  return a;
}

// Steps 9.3 on of a spawn for a model sequence.
void place_model(Particle& p, ParticleSequence& s, const ParticleStepContext& c, ParticleList& list, int32_t slot) {
  list.revive(slot, c.scene_object);
  Actor* a = p.model;
  // In mode 2 the model hangs on the proxy's frame and moves with it, so its position is relative
  // to that frame.
  if (c.mode == 2 && c.frame && a->frame) a->frame->set_parent(c.frame);
  a->set_position(p.world_position);
  a->set_transparent(1);
  a->scale = p.size;
  a->kind = ACTOR_KIND_PARTICLE;
  if (a->plane) {
    ColorRGBA rgba{p.color[0], p.color[1], p.color[2], p.color[3]};
    ColorBGRA bgra;
    color_from_rgba(bgra, rgba);
    a->plane->set_color(color_get_value(bgra));
    for (int32_t i = 0; i < a->plane->material_count; ++i) {
      PlaneMaterial& m = a->plane->materials[i];
      // The source blend sits in the low bits and the destination blend four bits up: 5 and 6 give
      // 0x10065.
      m.render_mode = c.source_blend | 0x10000 | (c.dest_blend << 4);
      m.texture_mode = s.color_op | 0x20000 | s.alpha_op;
      m.render_layer = 2;
    }
    a->plane->mark_dirty(1);
  }
  orient_new_model(a, s);
}

// What spawning and respawning share: the particle's draws from the sequence, its start
// position and its initial events.
void seed_particle(Particle& p, ParticleSequence& s, const D3DVECTOR& at, const ParticleStepContext& c, bool fresh) {
  p.lifetime = util.random_float(s.lifetime[0], s.lifetime[1]);
  const D3DVECTOR e = random_vector(s.emit_radius);
  ByteAngle h;
  h.from_radians(c.heading);
  const float cs = h.cos(), sn = h.sin();
  // Only the random part turns with the emitter's heading; the sequence's own offset is added
  // unturned.
  const D3DVECTOR turned{cs * e.x - sn * e.y, sn * e.x + cs * e.y, e.z};
  D3DVECTOR local{turned.x + s.offset.x, turned.y + s.offset.y, turned.z + s.offset.z};
  // Modes 3 and 4 take the start point into the local position, so a particle keeps its own place
  // along the emitter's path.
  if (c.mode == 3 || c.mode == 4) {
    vector_add_in_place(local, at);
    p.local_position = local;
    p.world_position = local;
  } else if (c.mode == 5 || c.mode == 6) {
    point_transform(p.local_position, local, c.world);
    vector_add(p.world_position, at, p.local_position);
  } else {
    p.local_position = local;
    vector_add(p.world_position, at, local);
  }
  p.velocity = random_vector(s.spawn_dir);
  p.orbit_speed = util.random_float(s.rotation_speed[0], s.rotation_speed[1]);
  p.spin_speed = util.random_float(s.self_rot_speed[0], s.self_rot_speed[1]);
  // Gives a new particle a random share of the frame as head start, so those born together do not
  // move in step. The remainder keeps it below the lifetime: 0.045 drawn against a lifetime of
  // 0.02 leaves 0.005. A zero lifetime is skipped because fmod by zero gives NaN.
  if (fresh && p.lifetime != 0.0f) p.pending_time = std::fmod(util.random_float(0.0f, c.t), p.lifetime);
  p.event_clock = 0.0f;
  p.age = 0.0f;
  int32_t i = 1;
  const int32_t n = s.event_count();
  // Applies the events due at birth. The loop ends at the first event with a time above 0, so the
  // events must be in order of time. next_event becomes the index of the first one left, or n + 1
  // when none is, which the update reads as no event.
  for (; i <= n; ++i) {
    ParticleEvent* ev = s.event(i);
    if (ev->time > 0.0f) break;
    ev->apply(p);
  }
  // Done after the initial events, so that whatever they do to the velocity is transformed as
  // well.
  if (c.mode == 5 || c.mode == 6) vector_transform(p.velocity, c.world);
  p.next_event = static_cast<int16_t>(i);
}

void spawn_particle(ParticleSequence& s, const D3DVECTOR& at, const ParticleStepContext& c, ParticleList& list) {
  const int32_t slot = list.add();
  // The reference holds only until the next add, which may move the particles to new memory.
  Particle& p = list.at(slot);
  particle_reset(p);
  seed_particle(p, s, at, c, true);
  const int16_t next = p.next_event;
  if (s.use_models) {
    p.model = make_model(s);
    place_model(p, s, c, list, slot);
  }
  p.next_event = next;
}

void respawn_particle(ParticleSequence& s, int32_t slot, const D3DVECTOR& at, const ParticleStepContext& c,
                      ParticleList& list) {
  // The slot is dead but still in use, so its model, if it has one, is taken again. revive puts it
  // back into the living count.
  Particle& p = list.at(slot);
  particle_reset_look(p);
  seed_particle(p, s, at, c, false);
  const int16_t next = p.next_event;
  if (!s.use_models) {
    list.revive(slot, nullptr);
  } else {
    if (!p.model) p.model = make_model(s);
    place_model(p, s, c, list, slot);
  }
  p.next_event = next;
}

}  // namespace

// Whole units between the two angles, wrapped to modulo and 0 when both fall in the same unit.
// With unit 0.5 and modulo 256, 1.7 against 0.4 gives 3 - 0 = 3, and the other way round -3. unit
// and modulo must not be 0.
int32_t angle_step_changed(float a, float b, float unit, int32_t modulo) {
  const int64_t d = static_cast<int64_t>(a / unit) - static_cast<int64_t>(b / unit);
  return static_cast<int32_t>(d % modulo);
}

// --- ParticleList

ParticleList::ParticleList(ParticleList&& o) noexcept
    : particles(std::move(o.particles)),
      free_slots(std::move(o.free_slots)),
      has_particles(o.has_particles),
      stopped(o.stopped),
      emitted(o.emitted),
      start_time(o.start_time),
      remainder(o.remainder),
      alive_(o.alive_) {
  // The source is left empty with its counts at 0: it must not free the actors that now belong
  // here.
  o.particles.clear();
  o.free_slots.clear();
  o.alive_ = 0;
  o.has_particles = 0;
}

ParticleList& ParticleList::operator=(ParticleList&& o) noexcept {
  // clear below frees the actors this list owns, so assigning a list to itself would lose them.
  if (this == &o) return *this;
  clear();
  particles = std::move(o.particles);
  free_slots = std::move(o.free_slots);
  has_particles = o.has_particles;
  stopped = o.stopped;
  emitted = o.emitted;
  start_time = o.start_time;
  remainder = o.remainder;
  alive_ = o.alive_;
  o.particles.clear();
  o.free_slots.clear();
  o.alive_ = 0;
  o.has_particles = 0;
  return *this;
}

// Slots are 1-based, and the one freed last is taken first. The particle comes back in use, alive
// and counted.
int32_t ParticleList::add() {
  int32_t slot;
  if (!free_slots.empty()) {
    slot = free_slots.back();
    free_slots.pop_back();
    particles[static_cast<size_t>(slot - 1)] = Particle{};
  } else {
    // Grown by a hundred at a time, as the slots of a list are.
    if (particles.size() == particles.capacity()) particles.reserve(particles.size() + 100);
    particles.push_back(Particle{});
    slot = static_cast<int32_t>(particles.size());
  }
  Particle& p = at(slot);
  p.in_use = 1;
  p.alive = 1;
  count_alive(1);
  return slot;
}

// A slot out of range counts as free, which makes kill, revive and remove ignore it.
bool ParticleList::is_free(int32_t slot) const {
  if (slot < 1 || slot > slot_count()) return true;
  return particles[static_cast<size_t>(slot - 1)].in_use == 0;
}

// The slot stays in use for a respawn. The count drops only if the particle was alive, so killing
// it twice does not count twice.
void ParticleList::kill(int32_t slot) {
  if (is_free(slot)) return;
  Particle& p = at(slot);
  const bool was_alive = p.alive != 0;
  particle_kill(p);
  if (was_alive) count_alive(-1);
}

bool ParticleList::revive(int32_t slot, SceneObject* scene_object) {
  if (is_free(slot)) return false;
  Particle& p = at(slot);
  const bool was_alive = p.alive != 0;
  particle_revive(p, scene_object);
  if (!was_alive) count_alive(1);
  return true;
}

// Unlike kill, gives up the model and the slot, which the next add may take.
void ParticleList::remove(int32_t slot) {
  if (is_free(slot)) return;
  Particle& p = at(slot);
  const bool was_alive = p.alive != 0;
  particle_free_actor(p);
  p.in_use = 0;
  free_slots.push_back(slot);
  if (was_alive) count_alive(-1);
}

// Slots and models stay for respawning. Clearing emitted lets a sequence with a limited number of
// particles run its full count again.
void ParticleList::kill_all() {
  emitted = 0;
  for (Particle& p : particles)
    if (p.in_use) particle_kill(p);
  alive_ = 0;
  has_particles = 0;
}

// The actors are freed one by one first, because the particles hold plain pointers that clearing
// the vector would lose. Unlike clear, keeps the vectors' memory.
void ParticleList::remove_all() {
  for (Particle& p : particles)
    if (p.in_use) {
      particle_free_actor(p);
      p.in_use = 0;
    }
  // Every slot is free: the next spawns fill them again from the first.
  particles.clear();
  free_slots.clear();
  alive_ = 0;
  has_particles = 0;
}

void ParticleList::clear() {
  remove_all();
  particles.shrink_to_fit();
  free_slots.shrink_to_fit();
}

void ParticleList::reset() {
  remove_all();
  stopped = 0;
  emitted = 0;
  start_time = 0;
  remainder = 0.0f;
}

// --- ParticleEmitter

void ParticleEmitter::init() {
  if (initialised) return;
  Plane* p = new (std::nothrow) Plane();
  if (!p) {
    ErrorHandler::out_of_memory();
    return;
  }
  // Rebuilt every frame, so drawn from the shared dynamic buffers.
  p->init(4, 1);
  p->setup(0, 0, 0, 1);
  p->kind = 6;
  plane = p;
  script_ = std::make_shared<ParticleScript>();
  owns_sequences = 1;
  particle_lists.clear();
  attach_mode = 1;
  initialised = 1;
}

// Makes this emitter a player of the source's sequences. The system number copied here is what the
// effect list later matches for reuse. Called again, it takes over the new source but keeps the
// proxy it has.
void ParticleEmitter::instance_of(ParticleEmitter* source, SceneObject* scene_object) {
  init();
  if (!initialised) return;
  if (source) {
    share_sequences(source);
    set_name(source->name);
    source_blend = source->source_blend;
    dest_blend = source->dest_blend;
    system_number = source->system_number;
  }
  if (proxy) return;
  // The proxy stands for the emitter in the scene: a definition made around its plane,
  // with a sphere large enough for the particles around it.
  ActorDef* def = new ActorDef();
  const float sphere[4] = {0.0f, 0.0f, 0.0f, 200.0f};
  def->init_from_plane(plane, sphere);
  Actor* made = new Actor();
  made->def = def;
  made->kind = ACTOR_KIND_PARTICLE;
  made->owner_type = ACTOR_OWNER_EMITTER;
  made->owner = this;
  made->init();
  if (scene_object) scene_object->attach_actor(made);
  proxy = made;
  // The definition owns the plane it was made around; the emitter writes into the proxy's own.
  plane = proxy->plane;
  if (plane) plane->kind = 6;
}

// keep_plane matters only for a plane of the emitter's own; one that belongs to the proxy goes
// with it.
void ParticleEmitter::deinit(bool keep_plane) {
  if (!initialised) return;
  particle_lists.clear();
  script_.reset();
  owns_sequences = 1;
  // Asked before the proxy is deleted, since the answer reads the proxy's plane. It keeps that
  // plane from being freed a second time.
  const bool proxy_plane = proxy && plane == proxy->plane;
  if (proxy) {
    SceneObject::detach_actor(proxy);
    proxy->deinit();
    delete proxy;
    proxy = nullptr;
  }
  if (proxy_plane)
    plane = nullptr;
  else if (!keep_plane)
    free_plane();
  started = 0;
  initialised = 0;
}

void ParticleEmitter::free_plane() {
  if (plane) plane_delete(plane);
  plane = nullptr;
}

// The script's settings are copied even when compiling fails; the result is the only sign of
// failure. The lists go first because they match the old sequences by index.
bool ParticleEmitter::compile(const char* text) {
  if (!initialised) init();
  if (!owns_sequences || !script_ || script_.use_count() > 1) {
    // Never recompile sequences that other emitters play: this emitter gets its own.
    script_ = std::make_shared<ParticleScript>();
    owns_sequences = 1;
  }
  particle_lists.clear();
  const bool ok = script_->compile(text);
  std::snprintf(name, sizeof name, "%s", script_->name);
  position_range[0] = script_->position_range[0];
  position_range[1] = script_->position_range[1];
  position = script_->position;
  source_blend = script_->source_blend;
  dest_blend = script_->dest_blend;
  return ok;
}

// The shared pointer keeps the script alive even if the source goes first. Returns null and
// changes nothing without a source, for a source without a script, or for the emitter itself.
ParticleEmitter* ParticleEmitter::share_sequences(ParticleEmitter* source) {
  if (!source || !source->script_ || source == this) return nullptr;
  // Lists sized for other sequences would be read out of step with the new ones.
  particle_lists.clear();
  script_ = source->script_;
  owns_sequences = 0;
  return source;
}

void ParticleEmitter::set_name(const char* text) { std::snprintf(name, sizeof name, "%s", text ? text : ""); }

// Other holders of the script, asked of its owner: with three emitters sharing it the use count is
// 4 and the result 3. A sharing emitter answers 0.
int32_t ParticleEmitter::user_count() const {
  if (!owns_sequences || !script_) return 0;
  return static_cast<int32_t>(script_.use_count() - 1);
}

int32_t ParticleEmitter::sequence_count() const { return script_ ? script_->sequence_count() : 0; }

ParticleSequence* ParticleEmitter::sequence(int32_t i) const { return script_ ? script_->sequence(i) : nullptr; }

bool ParticleEmitter::start(SceneObject* scene_object) {
  if (started) return false;
  started = 1;
  restart_emission();
  if (proxy && scene_object) scene_object->attach_actor(proxy);
  return true;
}

// Sets the flag alone; start also restarts emission and puts the proxy into the scene.
bool ParticleEmitter::activate() {
  if (started) return false;
  started = 1;
  return true;
}

void ParticleEmitter::stop() {
  started = 0;
  if (proxy && proxy->scene_object) SceneObject::detach_actor(proxy);
  for (ParticleList& l : particle_lists) l.kill_all();
}

// Living particles play on to their end. The lists are made here if needed, since one made later
// would not carry the stop.
void ParticleEmitter::stop_emission() {
  ensure_particle_lists();
  for (ParticleList& l : particle_lists) l.stopped = 1;
}

// Lifts the stop and counts each sequence's time_delay from now. Particles and the emitted counts
// are left alone.
void ParticleEmitter::restart_emission() {
  ensure_particle_lists();
  for (ParticleList& l : particle_lists) {
    l.stopped = 0;
    l.start_time = sys.game_time;
  }
}

// Kills the particles and stops emission but keeps slots and models; renew_particles frees them
// and leaves the lists ready to emit.
void ParticleEmitter::reset_particles() {
  if (plane) plane->clear();
  for (ParticleList& l : particle_lists) {
    l.kill_all();
    l.stopped = 1;
  }
}

void ParticleEmitter::renew_particles() {
  if (plane) plane->clear();
  for (ParticleList& l : particle_lists) l.reset();
}

int32_t ParticleEmitter::live_particle_count() const {
  int32_t n = 0;
  for (const ParticleList& l : particle_lists)
    if (l.has_particles) n += l.occupied_count();
  return n;
}

bool ParticleEmitter::is_visible() const {
  if (!proxy) return false;
  // An empty plane counts as visible. ParticleEffect::update skips hidden emitters, so one without
  // vertices would otherwise never be updated and never get any.
  return proxy->visible != 0 || !plane || plane->vertex_count == 0;
}

// Also true for an emitter without sequences.
bool ParticleEmitter::all_sequences_use_models() const {
  for (int32_t i = 1; i <= sequence_count(); ++i)
    if (!sequence(i)->use_models) return false;
  return true;
}

// Sized once to the sequence count and then left alone, which is why a change of sequences clears
// the lists first.
void ParticleEmitter::ensure_particle_lists() {
  if (!particle_lists.empty() || sequence_count() == 0) return;
  particle_lists.resize(static_cast<size_t>(sequence_count()));
}

void ParticleEmitter::update(float elapsed_ms, View* view) {
  if (!started || !proxy || !proxy->frame || !plane) return;
  ParticleStepContext c;
  c.t = elapsed_ms / 1000.0f;
  plane->clear();
  ensure_particle_lists();
  c.world = *proxy->frame->get_world_matrix();
  c.heading = heading;
  c.frame = proxy->frame;
  c.mode = attach_mode;
  c.scene_object = proxy->scene_object;
  const D3DMATRIX& identity = identity_matrix;
  const int32_t n = static_cast<int32_t>(particle_lists.size());
  for (int32_t i = n; i >= 1; --i) {
    ParticleSequence* s = sequence(i);
    if (!s) continue;
    // In these modes the particles are already in world space, so the quads are drawn with the
    // identity matrix; the proxy's matrix would move them twice.
    if (attach_mode == 5 || attach_mode == 6) plane->world_space = 1;
    // Quads outside mode 0, and mode 2 as a whole, are kept relative to the proxy: a is the origin
    // and b the way back to where the emitter was. Moving from x = 0 to x = 10 gives b.x = -10.
    // The rest work from the emitter's position with no drift.
    if ((attach_mode != 0 && !s->use_models) || attach_mode == 2) {
      c.a = D3DVECTOR{0, 0, 0};
      vector_subtract(c.b, previous_position, position);
    } else {
      c.a = position;
      c.b = D3DVECTOR{0, 0, 0};
    }
    // Each sequence blends as its own script block says.
    c.source_blend = s->source_blend;
    c.dest_blend = s->dest_blend;
    ParticleList& list = particle_lists[static_cast<size_t>(i - 1)];
    particle_sequence_update(*s, c, list);
    // Without a view the particles still move, die and are emitted.
    if (!view) continue;
    if (!s->use_models) {
      particle_draw_quads(*s, plane, view, plane->world_space ? identity : c.world, s->source_blend, s->dest_blend, c.t,
                          list);
    } else {
      particle_orient_models(*s, view, heading, c.t, list);
    }
  }
}

// --- Simulation

bool particle_step(Particle& p, float s, const D3DVECTOR& a, const D3DVECTOR& b, uint8_t mode, const D3DMATRIX& rh) {
  if (!p.alive) return false;
  if (p.pending_time > 0.0f) {
    s += p.pending_time;
    p.pending_time = 0.0f;
  }
  p.age += s;
  p.event_clock += s;
  if (p.age >= p.lifetime) return false;
  p.local_position.x += s * p.velocity.x;
  p.local_position.y += s * p.velocity.y;
  p.local_position.z += s * p.velocity.z;
  // In mode 0 the world position is carried forward by itself and ignores a, so a particle stays
  // free of its emitter once born.
  if (mode == 0) {
    p.world_position.x += s * p.velocity.x;
    p.world_position.y += s * p.velocity.y;
    p.world_position.z += s * p.velocity.z;
  } else {
    if (!is_zero(b)) {
      // Mode 3 takes the whole way back, which cancels the emitter's movement and leaves the
      // particle where it was in the world.
      if (mode == 3) {
        vector_add_in_place(p.local_position, b);
      } else {
        // The other modes lag only slightly. Lengths from 0.1 to 4 give a shift of 0.1: length 2
        // gives f = 20. Below that f stays at 1 and the whole of b counts; above it f stops at 40,
        // so length 8 shifts by 0.2.
        float f = length(b) * 10.0f;
        if (f < 1.0f) f = 1.0f;
        if (f > 40.0f) f = 40.0f;
        p.local_position.x += b.x / f;
        p.local_position.y += b.y / f;
        p.local_position.z += b.z / f;
      }
    }
    D3DVECTOR local = p.local_position;
    // A model's position is turned by the heading here. Mode 2 is left out because its models hang
    // on the proxy's frame, which turns them.
    if (p.model && mode != 2) point_transform(local, rh);
    vector_add(p.world_position, a, local);
  }
  bool size_changed = false;
  if (p.size_rate != 0.0f) {
    p.size += s * p.size_rate;
    size_changed = true;
  }
  bool colour_changed = step_channel(p.color[0], p.red_rate, s);
  // step_channel does the moving, so it must run for each channel even when an earlier one has
  // changed.
  colour_changed |= step_channel(p.color[1], p.green_rate, s);
  colour_changed |= step_channel(p.color[2], p.blue_rate, s);
  bool hidden = false;
  // A particle faded to nothing lives on until its lifetime ends, but its model is no longer
  // updated.
  if (p.alpha_rate < 0.0f && p.color[3] == 0)
    hidden = true;
  else
    colour_changed |= step_channel(p.color[3], p.alpha_rate, s);
  // Changed after the move, so this step used the old velocity and the next one uses the new.
  p.velocity.x += s * p.acceleration.x;
  p.velocity.y += s * p.acceleration.y;
  p.velocity.z += s * p.acceleration.z;
  if (p.model && !hidden) {
    p.model->set_position(p.world_position);
    if (size_changed) {
      p.model->scale = p.size;
      p.model->set_heading(p.model->get_heading());
    }
    if (colour_changed && p.model->plane) {
      ColorRGBA rgba{p.color[0], p.color[1], p.color[2], p.color[3]};
      ColorBGRA bgra;
      color_from_rgba(bgra, rgba);
      p.model->plane->set_color(color_get_value(bgra));
    }
  }
  return true;
}

// Steps the living particles first and emits afterwards, so a new particle is first stepped in the
// next update, with its pending time added.
void particle_sequence_update(ParticleSequence& s, const ParticleStepContext& c, ParticleList& list) {
  D3DVECTOR b = c.b;
  // b is a world movement; the inverse matrix brings it into the proxy's own axes, in which modes
  // 2 and 6 need it.
  if (c.mode == 2 || c.mode == 6) {
    D3DMATRIX inverse;
    matrix_inverse(inverse, c.world);
    vector_transform(b, inverse);
  }
  D3DMATRIX rh;
  matrix_rotation_z(rh, c.heading);
  D3DVECTOR axis;
  vector_transform(axis, s.rotation_axis, rh);
  // A zero axis gives no rotation to build, so such a sequence does not orbit.
  const bool orbit_ok = s.has_rotation && length_sq(axis) > 0.0f;
  const bool gravity_on = !is_zero(s.gravity[0]) || !is_zero(s.gravity[1]);
  const int32_t events = s.event_count();

  for (int32_t slot = list.slot_count(); slot >= 1; --slot) {
    Particle& p = list.at(slot);
    if (!p.in_use || !p.alive) continue;
    float r = c.t + p.pending_time;
    if (p.pending_time > 0.0f) p.pending_time = 0.0f;
    if (r <= 0.0f) continue;
    while (r > 0.0f) {
      float step;
      const ParticleEvent* e = p.next_event >= 1 && p.next_event <= events ? s.event(p.next_event) : nullptr;
      // Cuts the frame at the next event so that it applies at its own time. With clock 0.98,
      // event at 1.0 and r = 0.05, the first step is about 0.02 and 0.03 is left. The tiny
      // addition carries the clock past the event despite rounding, and the minimum of 0.001 keeps
      // the loop moving when the event is already due. A particle that would die within the rest
      // is not cut.
      if (p.age + r < p.lifetime && e && p.event_clock + r >= e->time) {
        step = e->time - p.event_clock + 0.000001f;
        if (step < 0.001f) step = 0.001f;
        r -= step;
      } else {
        step = r;
        r = 0.0f;
      }
      if (!particle_step(p, step, c.a, b, c.mode, rh)) {
        list.kill(slot);
        break;
      }
      if (s.texture_frames > 1 && !s.use_models) {
        // Moves on one texture frame at most per step and starts the timer again at 0. In sequence
        // the frames wrap: after 3 of 4 comes 0.
        if (p.frame_timer + step >= s.texture_period) {
          p.frame =
              static_cast<int16_t>(s.random_frames ? util.random(s.texture_frames) : (p.frame + 1) % s.texture_frames);
          p.frame_timer = 0.0f;
        } else {
          p.frame_timer += step;
        }
      }
      if (gravity_on) {
        // Drawn anew for each step, so a range with two different corners makes the pull waver.
        const D3DVECTOR g = random_vector(s.gravity);
        p.velocity.x += step * g.x;
        p.velocity.y += step * g.y;
        p.velocity.z += step * g.z;
      }
      if (orbit_ok) {
        p.orbit_angle += step * kTwoPi * p.orbit_speed;
        if (p.orbit_angle <= -kTwoPi) p.orbit_angle += kTwoPi;
        if (p.orbit_angle >= kTwoPi) p.orbit_angle -= kTwoPi;
        D3DMATRIX rot;
        // A model outside mode 0 has its position rebuilt from the unturned local one in each
        // step, so it needs the whole angle so far. In mode 0 the world position already holds the
        // earlier turns, and only this step's turn is added.
        matrix_rotation_axis(rot, axis, p.model && c.mode != 0 ? p.orbit_angle : step * kTwoPi * p.orbit_speed);
        D3DVECTOR centre;
        vector_add(centre, s.rotation_center, c.a);
        D3DVECTOR d;
        vector_subtract(d, p.world_position, centre);
        vector_transform(d, rot);
        vector_add(p.world_position, d, centre);
        if (p.model) p.model->set_position(p.world_position);
      }
      s.apply_due_events(p);
    }
  }

  // Emission.
  if (list.stopped || static_cast<double>(sys.game_time) < static_cast<double>(list.start_time) + s.time_delay) return;
  const float rate = util.random_float(s.emit_rate[0], s.emit_rate[1]);
  const float due = rate * c.t;
  int32_t n = due > 0.0f ? static_cast<int32_t>(due) : 0;
  // The fraction left over is carried to later frames. With rate 12 and 0.125 s, 1.5 are due: the
  // first frame emits 1 and keeps 0.5, the second emits 1 and keeps 1.0, which is not above 1, and
  // the third emits 2 and keeps 0.5.
  list.remainder += due - static_cast<float>(n);
  if (list.remainder > 1.0f) {
    const int32_t whole = static_cast<int32_t>(list.remainder);
    n += whole;
    list.remainder -= static_cast<float>(whole);
  }
  int32_t k = n;
  const bool spread = c.mode == 3 || c.mode == 4;
  auto start_point = [&](int32_t j) {
    D3DVECTOR at = c.a;
    // Modes 3 and 4 spread the births along the way the emitter came this frame, so a fast one
    // leaves a trail and not clumps. With n = 4 they start at 0, 1/4, 1/2 and 3/4 of b.
    if (spread && n > 0) {
      at.x += c.b.x * static_cast<float>(j) / static_cast<float>(n);
      at.y += c.b.y * static_cast<float>(j) / static_cast<float>(n);
      at.z += c.b.z * static_cast<float>(j) / static_cast<float>(n);
    }
    return at;
  };
  // Counting: false when the loop limit ends emission.
  auto count = [&]() {
    // With loop at 0 nothing is counted and emission is endless. Otherwise max_particles is also
    // the total: at 20, the twentieth particle stops the list.
    if (s.loop == 0) return true;
    ++list.emitted;
    if (list.emitted >= s.max_particles && !list.stopped) {
      list.stopped = 1;
      return false;
    }
    return true;
  };
  int32_t j = 0;
  // Dead particles are used again first, which saves making new models.
  for (int32_t slot = list.occupied_count(); slot >= 1 && k > 0; --slot) {
    if (list.is_free(slot) || list.at(slot).alive) continue;
    respawn_particle(s, slot, start_point(j++), c, list);
    --k;
    if (!count()) return;
  }
  j = 0;
  while (k-- > 0) {
    // The list never grows past max_particles here; what is still due this frame is dropped.
    if (list.occupied_count() >= s.max_particles) return;
    spawn_particle(s, start_point(j++), c, list);
    if (!count()) return;
  }
}

// Turns a facing direction into angles in radians; upward is negative pitch. (1, 1, 0) gives a
// heading of an eighth turn, (0, 0, 1) no heading and a pitch of minus a quarter turn. A zero
// vector sets neither flag.
void particle_orientation_angles(const D3DVECTOR& o, float* heading, bool* has_heading, float* pitch, bool* has_pitch) {
  // Later rules replace earlier ones, as successive turns of the model would.
  *has_heading = *has_pitch = false;
  *heading = *pitch = 0.0f;
  auto set_heading = [&](float v) { *heading = v, *has_heading = true; };
  auto set_pitch = [&](float v) { *pitch = v, *has_pitch = true; };
  if (o.x > 0.0f) set_heading(0.0f);
  if (o.x < 0.0f) set_heading(kTwoPi / 2);
  if (o.y > 0.0f) set_heading(kTwoPi / 4);
  if (o.y < 0.0f) set_heading(-kTwoPi / 4);
  if (o.z > 0.0f) set_pitch(-kTwoPi / 4);
  if (o.z < 0.0f) set_pitch(kTwoPi / 4);
  if (o.x != 0.0f && o.y != 0.0f) {
    const float h = std::acos(o.x / std::sqrt(o.x * o.x + o.y * o.y));
    set_heading(o.y < 0.0f ? -h : h);
  }
  // x goes before y for the pitch: with all three set, as in (1, 1, 1), only x and z count and the
  // pitch is minus an eighth turn. The tests for 0 also keep the divisor from being 0.
  if (o.x != 0.0f && o.z != 0.0f) {
    const float p = std::acos(o.x * o.x / (std::sqrt(o.x * o.x + o.z * o.z) * std::fabs(o.x)));
    set_pitch(o.z > 0.0f ? -p : p);
  } else if (o.y != 0.0f && o.z != 0.0f) {
    const float p = std::acos(o.y * o.y / (std::sqrt(o.y * o.y + o.z * o.z) * std::fabs(o.y)));
    set_pitch(o.z > 0.0f ? -p : p);
  }
}

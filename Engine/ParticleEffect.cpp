/*
 * Starts, places, ends and reuses the particle effects playing in the world, all held in one
 * static state that the list functions share. An add restarts a finished effect of the same system
 * and mode if it finds one, and otherwise makes a new one and stores it in a slot. Each frame the
 * list updates its running effects: an effect places its emitter's proxy, hands the elapsed time
 * to the emitter, and returns 0 once its end time has passed and its particles are gone. The list
 * then pools the id and stops the effect, which keeps its slot until remove or clear.
 */
#include "Engine/ParticleEffect.h"

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ilib/ByteAngle.h"

#include <algorithm>
#include <cstring>

namespace {

// Ids are 16-bit: the list refuses to grow past the last one.
constexpr int32_t kMaxEffects = 32767;

struct EffectListState {
  std::vector<std::unique_ptr<ParticleEffect>> effects;  // slot id is effects[id - 1]
  std::vector<int32_t> free_slots;                       // the latest freed last
  int32_t pool[ParticleEffectList::kPoolSize] = {};
  int32_t pool_count = 0;
  // Finished effects the full pool pushed out, the latest last. They stay in the list as the
  // pooled ones do; forgotten, each would be a lost effect that a later start makes anew.
  std::vector<int32_t> spilled;
  uint8_t suspended = 0;
};

EffectListState& state() {
  static EffectListState s;
  return s;
}

// Drops every pooled entry of the id: an id is pooled for the effect that finished in its slot,
// and must not stand for whatever takes the slot next.
void pool_forget(int32_t id) {
  EffectListState& s = state();
  int32_t kept = 0;
  // Compacts in place: kept never runs ahead of i, so the entries left keep their order from
  // oldest to latest.
  for (int32_t i = 0; i < s.pool_count; ++i)
    if (s.pool[i] != id) s.pool[kept++] = s.pool[i];
  s.pool_count = kept;
  s.spilled.erase(std::remove(s.spilled.begin(), s.spilled.end(), id), s.spilled.end());
}

// Keeps the finished effect the full pool pushes out for a later add. One that plays again (its
// holder started it once more) is not finished; one already kept is kept once.
void spill(int32_t id) {
  EffectListState& s = state();
  const ParticleEffect* e = ParticleEffectList::get(id);
  if (!e || e->running || std::find(s.spilled.begin(), s.spilled.end(), id) != s.spilled.end()) return;
  s.spilled.push_back(id);
}

// Only a stopped effect qualifies, because start_emitter does nothing while running is set. The
// system number must match because restart keeps the sequences the emitter already shares and
// ignores its source argument.
bool reusable(const ParticleEffect* e, const ParticleEmitter* source, uint8_t mode) {
  return e && !e->running && e->emitter.system_number == source->system_number && e->emitter.attach_mode == mode;
}

}  // namespace

// --- ParticleEffect

ParticleEffect::~ParticleEffect() {
  // The proxy's frame leaves its parent before deinit deletes the proxy, so an actor or bone frame
  // is not left with a deleted child.
  attach(nullptr, nullptr);
  follow(nullptr);
  emitter.deinit(false);
}

// Turns the offset about the z axis by the heading and adds it to the base; z is only added. A
// quarter turn takes offset (1, 0, 0) to about (0, 1, 0).
void ParticleEffect::place(const D3DVECTOR& base, float h, D3DVECTOR* out) const {
  ByteAngle a;
  a.from_radians(h);
  const float s = a.sin(), c = a.cos();
  out->x = base.x + c * offset.x - s * offset.y;
  out->y = base.y + c * offset.y + s * offset.x;
  out->z = base.z + offset.z;
}

void ParticleEffect::setup(ParticleEmitter* source, const D3DVECTOR&, SceneObject* scene_object) {
  emitter.instance_of(source, scene_object);
}

// Both times count from now, so a delay eats into the duration: at game time 10000, delay 500 and
// duration 2000 give a start at 10500 and an end at 12000. A last_update of 0 marks an effect not
// yet updated, which makes its first update use the plain frame time.
void ParticleEffect::begin(const D3DVECTOR& off, int32_t delay, int32_t duration) {
  in_use = 1;
  start_time = sys.game_time + static_cast<uint32_t>(delay);
  end_time = duration != 0 ? sys.game_time + static_cast<uint32_t>(duration) : 0;
  last_update = 0;
  offset = off;
}

// The emitter's actor is moved along only in the modes other than 0, 3 and 4.
void ParticleEffect::place_emitter(const D3DVECTOR& position, uint8_t mode, float h) {
  heading = h;
  D3DVECTOR point;
  place(position, h, &point);
  emitter.attach_mode = mode;
  if (mode != 0 && mode != 3 && mode != 4 && emitter.proxy) {
    emitter.proxy->set_heading(h);
    emitter.proxy->set_position(point);
    emitter.heading = h;
  }
  // With both positions equal the emitter sees no movement on its first update; a stale previous
  // position would drag or spread the first particles across the jump.
  emitter.previous_position = point;
  emitter.position = point;
}

void ParticleEffect::start(SceneObject* scene_object, ParticleEmitter* source, const D3DVECTOR& off,
                           const D3DVECTOR& position, uint8_t mode, float h, int32_t delay, int32_t duration) {
  begin(off, delay, duration);
  setup(source, off, scene_object);
  place_emitter(position, mode, h);
  set_running();
}

// For a stopped effect whose sequences already suit the caller. The old particles go before the
// new placement, and the proxy, which stop took out of the scene, is attached again.
void ParticleEffect::restart(SceneObject* scene_object, ParticleEmitter*, const D3DVECTOR& off,
                             const D3DVECTOR& position, uint8_t mode, float h, int32_t delay, int32_t duration) {
  begin(off, delay, duration);
  emitter.renew_particles();
  if (scene_object && emitter.proxy) scene_object->attach_actor(emitter.proxy);
  place_emitter(position, mode, h);
  start_emitter(scene_object);
}

// Binds to an actor, or to one of its bones when a frame is given; a null actor unbinds. A proxy
// parented under the earlier binding is released first, since modes 2 and 6 hang its frame on the
// parent. update does the new parenting.
ParticleEffect* ParticleEffect::attach(Actor* actor, TransformFrame* frame) {
  Actor* proxy = emitter.proxy;
  if (proxy && proxy->frame) {
    if (attached_actor) proxy->frame->set_parent(nullptr);
    if (bone_frame) proxy->frame->set_parent(nullptr);
  }
  attached_actor = actor;
  bone_frame = frame;
  attached = actor ? 1 : 0;
  return actor ? this : nullptr;
}

// The followed actor is read once, when update starts the emitter, to take its place and heading
// at that moment. Later movement of the actor is not tracked; attach is for that.
void ParticleEffect::follow(Actor* actor) {
  followed_actor = actor;
  following = actor ? 1 : 0;
}

// Marks the effect as playing but leaves the emitter unstarted, so update can hold it back until
// start_time. start_emitter starts the emitter at once.
ParticleEffect* ParticleEffect::set_running() {
  if (running) return nullptr;
  running = 1;
  return this;
}

int ParticleEffect::start_emitter(SceneObject* scene_object) {
  if (running) return 0;
  running = 1;
  return emitter.start(scene_object) ? 1 : 0;
}

// Looks at the clock alone: an expired effect may still have particles living out their time.
bool ParticleEffect::is_expired() const { return end_time != 0 && sys.game_time > end_time; }

// A second call does nothing. The binding is dropped first, so the zero position and heading are
// set on a proxy without a parent, ready for a restart. The slot, in_use and the shared sequences
// stay.
void ParticleEffect::stop() {
  if (!running) return;
  running = 0;
  attach(nullptr, nullptr);
  follow(nullptr);
  emitter.stop();
  if (emitter.proxy) {
    emitter.proxy->set_heading(0.0f);
    emitter.proxy->set_position(D3DVECTOR{0, 0, 0});
  }
  emitter.heading = 0.0f;
}

// Returns 0 when the effect is finished or not running, which tells the list to pool and stop it,
// and 1 to keep it.
int ParticleEffect::update(View* view) {
  if (!in_use) return 1;
  if (!running) return 0;
  Actor* proxy = emitter.proxy;
  // An effect without a proxy (a blank one) has nothing to place or draw.
  if (!proxy) return 1;
  const uint32_t clock = sys.game_time;
  if (!emitter.started) {
    if (clock < start_time) return 1;
    if (following && followed_actor) {
      heading = followed_actor->get_heading();
      emitter.heading = heading;
      if (emitter.attach_mode != 0) proxy->set_heading(heading);
      D3DVECTOR base, point;
      followed_actor->get_position(&base);
      place(base, heading, &point);
      proxy->set_position(point);
      emitter.previous_position = emitter.position;
      emitter.position = point;
    }
    emitter.started = 1;
    // Moves the start time of the particle lists to now, so each sequence's own delay counts from
    // here and not from when the effect was added.
    emitter.restart_emission();
    proxy->sphere_cached = 0;
  }
  if (end_time != 0 && clock > end_time) {
    if (emitter.live_particle_count() == 0) return 0;
    emitter.stop_emission();
  }
  if (attached) {
    TransformFrame* parent = bone_frame ? bone_frame : (attached_actor ? attached_actor->frame : nullptr);
    if (!parent) {
      attached = 0;
    } else {
      D3DVECTOR point;
      // The offset is given in the parent's space, so its world matrix yields the emitter's world
      // position in every mode.
      point_transform(point, offset, *parent->get_world_matrix());
      switch (emitter.attach_mode) {
        case 1:
        case 3:
        case 4:
        case 5: proxy->set_position(point); break;
        case 2:
        // Here the proxy hangs on the parent's frame, so it takes the offset itself; setting the
        // world point would apply the parent's transform twice.
        case 6:
          proxy->set_position(offset);
          if (proxy->frame && proxy->frame->get_parent() != parent) proxy->frame->set_parent(parent);
          break;
        default: attached = 0; break;
      }
      emitter.previous_position = emitter.position;
      emitter.position = point;
      proxy->sphere_cached = 0;
    }
    // If the actor has moved to another scene, the proxy goes with it.
    if (attached_actor && attached_actor->scene_object && proxy->scene_object != attached_actor->scene_object)
      attached_actor->scene_object->attach_actor(proxy);
  }
  const bool ended = end_time != 0 && clock > end_time;
  // Hidden effects are not updated, except that an ended one gets a step about every two seconds
  // so its particles can die and the effect can finish. Last updated at 5000 and still hidden at
  // 7100, it takes one step of 2100 ms.
  if (last_update == 0 || emitter.is_visible() || (ended && last_update + 2000 < clock)) {
    // Endless effects do not catch up on the frames they skipped.
    const uint32_t elapsed = last_update == 0 || end_time == 0 ? sys.game_frame_time : clock - last_update;
    emitter.update(static_cast<float>(elapsed), view);
    last_update = clock;
  }
  // Checked again after the step, which may have killed the last particles.
  if (ended) {
    if (emitter.live_particle_count() == 0) return 0;
    emitter.stop_emission();
  }
  return 1;
}

// --- ParticleEffectList

ParticleEffect* ParticleEffectList::get(int32_t id) {
  EffectListState& s = state();
  if (id < 1 || id > static_cast<int32_t>(s.effects.size())) return nullptr;
  return s.effects[static_cast<size_t>(id - 1)].get();
}

int32_t ParticleEffectList::count() { return static_cast<int32_t>(state().effects.size()); }

namespace {
// Takes the slot freed last, or appends one. With three effects and slot 2 free, the new effect
// gets id 2. Growing the vector moves only the owning pointers, so an effect's address stays
// valid.
int16_t store(std::unique_ptr<ParticleEffect> effect) {
  EffectListState& s = state();
  int32_t slot;
  if (!s.free_slots.empty()) {
    slot = s.free_slots.back();
    s.free_slots.pop_back();
    s.effects[static_cast<size_t>(slot - 1)] = std::move(effect);
  } else {
    if (s.effects.size() == s.effects.capacity()) s.effects.reserve(s.effects.size() + 20);
    s.effects.push_back(std::move(effect));
    slot = static_cast<int32_t>(s.effects.size());
  }
  ParticleEffect* e = s.effects[static_cast<size_t>(slot - 1)].get();
  e->id = static_cast<int16_t>(slot);
  return e->id;
}

bool full() {
  EffectListState& s = state();
  return s.free_slots.empty() && static_cast<int32_t>(s.effects.size()) >= kMaxEffects;
}
}  // namespace

int16_t ParticleEffectList::add(SceneObject* scene_object, ParticleEmitter* source, const D3DVECTOR& offset,
                                const D3DVECTOR& position, uint8_t mode, float heading, int32_t delay,
                                int32_t duration) {
  if (!source) return 0;
  EffectListState& s = state();
  ParticleEffect* effect = nullptr;
  // The pool is searched from its oldest entry. restart sets running, so another pooled entry of
  // the same id no longer passes reusable.
  for (int32_t i = 0; i < s.pool_count; ++i) {
    ParticleEffect* e = get(s.pool[i]);
    if (!reusable(e, source, mode)) continue;
    e->restart(scene_object, source, offset, position, mode, heading, delay, duration);
    pool_remove(i, false);
    effect = e;
    break;
  }
  // i is only counted down while nothing was found, so the erase is followed by no further access
  // through a shifted index.
  for (size_t i = s.spilled.size(); !effect && i-- > 0;) {
    ParticleEffect* e = get(s.spilled[i]);
    if (!reusable(e, source, mode)) continue;
    e->restart(scene_object, source, offset, position, mode, heading, delay, duration);
    s.spilled.erase(s.spilled.begin() + static_cast<std::ptrdiff_t>(i));
    effect = e;
  }
  if (!effect) {
    if (full()) return 0;
    std::unique_ptr<ParticleEffect> made(new ParticleEffect());
    made->start(scene_object, source, offset, position, mode, heading, delay, duration);
    effect = made.get();
    store(std::move(made));
  }
  if (s.suspended) {
    // Marked as started so that update skips its start branch, whose restart_emission would lift
    // the stop set on the next line.
    effect->emitter.started = 1;
    effect->emitter.stop_emission();
  }
  return effect->id;
}

// A blank effect has no sequences and no proxy, so its update keeps returning 1: it stays until
// its holder stops or removes it.
int16_t ParticleEffectList::add_blank() {
  if (full()) return 0;
  std::unique_ptr<ParticleEffect> made(new ParticleEffect());
  made->in_use = 1;
  made->set_running();
  ParticleEffect* effect = made.get();
  store(std::move(made));
  if (state().suspended) {
    effect->emitter.started = 1;
    effect->emitter.stop_emission();
  }
  return effect->id;
}

void ParticleEffectList::remove(int32_t id) {
  EffectListState& s = state();
  if (!get(id)) return;
  s.effects[static_cast<size_t>(id - 1)].reset();
  s.free_slots.push_back(id);
  pool_forget(id);
}

// Ids start again at 1 afterwards, so the free slots must go too: they would index past the empty
// vector. The suspended flag is kept.
void ParticleEffectList::clear() {
  EffectListState& s = state();
  for (int32_t id = static_cast<int32_t>(s.effects.size()); id >= 1; --id)
    s.effects[static_cast<size_t>(id - 1)].reset();
  s.effects.clear();
  s.effects.shrink_to_fit();
  s.free_slots.clear();
  // The pooled and spilled ids named effects that are gone.
  s.pool_count = 0;
  s.spilled.clear();
  s.spilled.shrink_to_fit();
}

void ParticleEffectList::reset() {
  EffectListState& s = state();
  s.pool_count = 0;
  s.spilled.clear();
  s.suspended = 0;
}

void ParticleEffectList::update(View* view) {
  for (int32_t id = count(); id >= 1; --id) {
    ParticleEffect* e = get(id);
    if (!e || !e->running) continue;
    if (e->update(view) == 0) {
      // Pushed while still running: if the full pool's oldest entry is this same id, spill passes
      // over it, and the id is not held in both places.
      pool_push(id);
      e->stop();
    }
  }
}

void ParticleEffectList::suspend() {
  for (int32_t id = count(); id >= 1; --id)
    if (ParticleEffect* e = get(id)) e->stop_emission();
  state().suspended = 1;
}

// Restarts emission in stopped effects too, and each sequence's delay counts anew from now.
void ParticleEffectList::resume() {
  for (int32_t id = count(); id >= 1; --id)
    if (ParticleEffect* e = get(id)) e->restart_emission();
  state().suspended = 0;
}

bool ParticleEffectList::is_suspended() { return state().suspended != 0; }

int ParticleEffectList::set_running(int32_t id) {
  ParticleEffect* e = get(id);
  if (!e) return 0;
  e->set_running();
  return 1;
}

int ParticleEffectList::start_emitter(int32_t id, SceneObject* scene_object) {
  ParticleEffect* e = get(id);
  if (!e) return 0;
  e->start_emitter(scene_object);
  return 1;
}

// The effect keeps its slot and id, so the holder can start it again. It is not pooled here;
// update pools those that finish by themselves.
int ParticleEffectList::stop(int32_t id) {
  ParticleEffect* e = get(id);
  if (!e) return 0;
  e->stop();
  return 1;
}

// Entries run from oldest to latest. With 100 pooled, entry 0 goes to spill, the other 99 move
// down and the new id lands at index 99.
int ParticleEffectList::pool_push(int32_t id) {
  EffectListState& s = state();
  if (s.pool_count == kPoolSize) {
    spill(s.pool[0]);
    std::memmove(s.pool, s.pool + 1, sizeof(int32_t) * (kPoolSize - 1));
    --s.pool_count;
  }
  s.pool[s.pool_count++] = id;
  return 1;
}

int ParticleEffectList::pool_remove(int32_t index, bool destroy) {
  EffectListState& s = state();
  if (index < 0 || index >= s.pool_count) return 0;
  const int32_t id = s.pool[index];
  if (destroy) {
    // remove drops every pooled entry of the id, this one included.
    remove(id);
    return 1;
  }
  // Closes the gap and keeps the order: removing index 1 of 5 moves three entries down, removing
  // the last moves none.
  std::memmove(s.pool + index, s.pool + index + 1, sizeof(int32_t) * static_cast<size_t>(s.pool_count - index - 1));
  --s.pool_count;
  return 1;
}

int32_t ParticleEffectList::pool_count() { return state().pool_count; }

int32_t ParticleEffectList::pool_id(int32_t index) {
  EffectListState& s = state();
  return index >= 0 && index < s.pool_count ? s.pool[index] : 0;
}

#include "Engine/ParticleSequence.h"

#include "Engine/Particle.h"
#include "Engine/ParticleEvent.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ilib/Util.h"

#include <cstdio>

namespace {

void copy_particle_name(char (&field)[PARTICLE_NAME_MAX + 1], const char* text) {
  std::snprintf(field, sizeof field, "%s", text ? text : "");
}

ParticleEvent* const* slot(const DynArray& events, int i) {
  return static_cast<ParticleEvent* const*>(events.element(i));
}

int compare_event_times(const void* a, const void* b) {
  const float x = (*static_cast<ParticleEvent* const*>(a))->time;
  const float y = (*static_cast<ParticleEvent* const*>(b))->time;
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Timers that set the clock back to or before their own time in the current call. Each applies
// at most once per call, so that a timer such as AT 0 EVENTTIMER = 0, or two timers that send
// the clock to each other, cannot keep the scan going round.
struct RewindLog {
  static constexpr int kSize = 16;
  int index[kSize];
  int count = 0;
  bool contains(int i) const {
    for (int k = 0; k < count; ++k)
      if (index[k] == i) return true;
    return false;
  }
  // False when the log is full: the caller stops rather than risk an endless round.
  bool add(int i) {
    if (count == kSize) return false;
    index[count++] = i;
    return true;
  }
};

}  // namespace

ParticleSequence::ParticleSequence() : events(sizeof(ParticleEvent*), 16, 0) {}

ParticleSequence::~ParticleSequence() {
  initialised = 1;  // a sequence being destroyed gives back whatever it holds
  clear();
}

void ParticleSequence::clear() {
  if (!initialised) return;
  for (int i = 1; i <= events.count; ++i) delete *slot(events, i);
  events.clear(1);
  if (model_def) {
    model_def->deinit();
    delete model_def;
    model_def = nullptr;
  }
  if (texture) {
    TextureManager::release(texture);
    texture = nullptr;
  }
}

ParticleEvent* ParticleSequence::event(int i) const {
  ParticleEvent* const* e = slot(events, i);
  return e ? *e : nullptr;
}

bool ParticleSequence::add_event(ParticleEvent* e) {
  if (events.count >= PARTICLE_MAX_EVENTS) {
    delete e;
    return false;
  }
  events.append(&e);
  return true;
}

void ParticleSequence::set_name(const char* text) { copy_particle_name(name, text); }

void ParticleSequence::set_texture(const char* text) {
  copy_particle_name(texture_name, text);
  if (texture) TextureManager::release(texture);
  texture = TextureManager::load(texture_name, TEXTURE_LOAD_2D, 0);
}

void ParticleSequence::set_model_name(const char* text) {
  if (!text || !*text) return;
  copy_particle_name(model_name, text);
}

void ParticleSequence::roll_event_times() {
  for (int i = 1; i <= events.count; ++i) {
    ParticleEvent* e = event(i);
    e->time = util.random_float(e->time_range[0], e->time_range[1]);
  }
}

void ParticleSequence::sort_events() { events.sort(&compare_event_times); }

void ParticleSequence::link_fades() {
  // From the last event back, the nearest later fading event of each kind is at hand, so a long
  // list links in one pass.
  int16_t nearest[PARTICLE_EVENT_EVENT_TIMER + 1] = {};
  for (int i = events.count; i >= 1; --i) {
    ParticleEvent* e = event(i);
    if (e->kind < 0 || e->kind > PARTICLE_EVENT_EVENT_TIMER) {
      e->next_fade = 0;
      continue;
    }
    e->next_fade = nearest[e->kind];
    if (e->fade) nearest[e->kind] = static_cast<int16_t>(i);
  }
}

void ParticleSequence::apply_due_events(Particle& p) const {
  const int count = events.count;
  RewindLog rewinds;
  int i = p.next_event < 1 ? 1 : p.next_event;
  while (i <= count) {
    ParticleEvent* e = event(i);
    if (e->time > p.event_clock) break;
    const bool timer = e->kind == PARTICLE_EVENT_EVENT_TIMER;
    if (timer && rewinds.contains(i)) {
      ++i;  // once is enough: again would send the scan back here for ever
      continue;
    }
    const float before = p.event_clock;
    e->apply(p);
    if (!timer || p.event_clock == before) {
      ++i;
      continue;
    }
    if (!(p.event_clock > e->time) && !rewinds.add(i)) {
      ++i;
      break;
    }
    // Go on at the first event not earlier than the new clock (after this one when none is).
    int lo = 1, hi = count + 1;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (event(mid)->time < p.event_clock)
        lo = mid + 1;
      else
        hi = mid;
    }
    i = lo <= count ? lo : i + 1;
  }
  p.next_event = static_cast<int16_t>(i);
}

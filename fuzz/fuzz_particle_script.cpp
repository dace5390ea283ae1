// Particle scripts, read whole from their text files and compiled: the tokenizer, the value
// readers, the compiler's blocks and the events; then each compiled sequence's events are run
// over a particle, as the emitters will run them.
#include "FuzzSupport.h"

#include "Engine/Particle.h"
#include "Engine/ParticleEvent.h"
#include "Engine/ParticleScript.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check_sequence(const ParticleSequence& q) {
  const int n = q.event_count();
  if (n > PARTICLE_MAX_EVENTS) std::abort();
  for (int i = 1; i <= n; ++i) {
    const ParticleEvent* e = q.event(i);
    if (e->sequence != &q) std::abort();
    if (i > 1 && q.event(i - 1)->time > e->time) std::abort();
    if (e->next_fade) {
      const ParticleEvent* t = q.event(e->next_fade);
      if (!t || e->next_fade <= i || t->kind != e->kind || !t->fade) std::abort();
    }
  }
  if (q.max_particles < 0 || q.max_particles > PARTICLE_MAX_PARTICLES) std::abort();
  if (q.texture_frames < 0 || q.texture_frames > PARTICLE_MAX_TEXTURE_FRAMES) std::abort();
  if (std::strlen(q.name) > PARTICLE_NAME_MAX || std::strlen(q.texture_name) > PARTICLE_NAME_MAX ||
      std::strlen(q.model_name) > PARTICLE_NAME_MAX)
    std::abort();

  // A particle living through the events, its clock stepping across each event time.
  Particle p = {};
  p.alive = p.in_use = 1;
  p.size = p.lifetime = 1.0f;
  p.next_event = 1;
  for (int step = 0; step < 64; ++step) {
    q.apply_due_events(p);
    if (p.next_event < 1 || p.next_event > n + 1) std::abort();
    p.event_clock += 0.125f;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  fuzz::quiet_textures();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  // The library reads a script whole and ends it with a zero byte; a zero inside ends it early.
  const std::string text(reinterpret_cast<const char*>(data), size);
  ParticleScript script;
  const bool ok = script.compile(text.c_str());
  if (std::strlen(particle_compile_message) > PARTICLE_MESSAGE_MAX) std::abort();
  if (std::strlen(script.name) > PARTICLE_NAME_MAX) std::abort();
  if (!ok && script.sequence_count() != 0) std::abort();
  for (int i = 1; i <= script.sequence_count(); ++i) check_sequence(*script.sequence(i));
  return 0;
}

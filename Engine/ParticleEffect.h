// Playing particle effects: one instance of a compiled particle system placed in the world, at a
// position with an offset and heading, optionally bound to an actor or one of its bones, starting
// after a delay and ending after a duration. The engine keeps them all in one list and callers
// address them by the list's 1-based ids. Finished effects stay in the list, stopped, and are
// offered again to a later add of the same system and mode: the most recent hundred first (the
// pool), then those the pool pushed out, so that no finished effect is kept and never taken.
#pragma once

#include "Engine/ParticleEmitter.h"
#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class Actor;
class SceneObject;
class TransformFrame;
class View;

class ParticleEffect {
public:
  int16_t id = 0;
  uint8_t running = 0;
  D3DVECTOR offset = {0, 0, 0};
  float heading = 0.0f;
  Actor* attached_actor = nullptr;
  TransformFrame* bone_frame = nullptr;
  Actor* followed_actor = nullptr;
  uint8_t attached = 0;
  uint8_t following = 0;
  uint32_t start_time = 0;
  uint32_t end_time = 0;  // 0: endless
  uint32_t last_update = 0;
  uint8_t in_use = 0;
  ParticleEmitter emitter;

  ParticleEffect() = default;
  ~ParticleEffect();
  ParticleEffect(const ParticleEffect&) = delete;
  ParticleEffect& operator=(const ParticleEffect&) = delete;

  void start(SceneObject* scene_object, ParticleEmitter* source, const D3DVECTOR& offset, const D3DVECTOR& position,
             uint8_t mode, float heading, int32_t delay, int32_t duration);
  void restart(SceneObject* scene_object, ParticleEmitter* source, const D3DVECTOR& offset, const D3DVECTOR& position,
               uint8_t mode, float heading, int32_t delay, int32_t duration);
  void setup(ParticleEmitter* source, const D3DVECTOR& offset, SceneObject* scene_object);
  ParticleEffect* attach(Actor* actor, TransformFrame* frame);
  void follow(Actor* actor);
  int update(View* view);
  void stop();
  void stop_emission() { emitter.stop_emission(); }
  void restart_emission() { emitter.restart_emission(); }
  bool is_expired() const;
  ParticleEffect* set_running();
  int start_emitter(SceneObject* scene_object);
  void activate() {
    in_use = 1;
    set_running();
  }
  int activate_in(SceneObject* scene_object) {
    in_use = 1;
    return start_emitter(scene_object);
  }

private:
  void place(const D3DVECTOR& base, float h, D3DVECTOR* out) const;
  void begin(const D3DVECTOR& off, int32_t delay, int32_t duration);
  void place_emitter(const D3DVECTOR& position, uint8_t mode, float h);
};

class ParticleEffectList {
public:
  static constexpr int32_t kPoolSize = 100;

  // The id of the effect that now plays; 0 (nothing made) without a source.
  static int16_t add(SceneObject* scene_object, ParticleEmitter* source, const D3DVECTOR& offset,
                     const D3DVECTOR& position, uint8_t mode, float heading, int32_t delay, int32_t duration);
  static int16_t add_blank();
  static void remove(int32_t id);
  static void clear();
  static void reset();
  static void update(View* view);
  static void suspend();
  static void resume();
  static bool is_suspended();
  // These three do nothing (0) for an id that names no effect.
  static int set_running(int32_t id);
  static int start_emitter(int32_t id, SceneObject* scene_object);
  static int stop(int32_t id);
  static int pool_push(int32_t id);
  static int pool_remove(int32_t index, bool destroy);
  static int32_t pool_count();
  static int32_t pool_id(int32_t index);

  // The effect in slot id; null for an empty slot or an id outside 1..count.
  static ParticleEffect* get(int32_t id);
  static int32_t count();
};

#include "Engine/ar2d/ModelHolder.h"

#include "Engine/ar2d/ModelHolderNeeds.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/Plane.h"

int32_t screen_model_texture_mode(int32_t mode) {
  if (mode & 0x20000) {
    int32_t out = 0x20000;
    const int32_t low = mode & 3, stage = mode & 0x30;
    if (low == 1 || low == 2) out |= low;
    if (stage == 0x10 || stage == 0x20) out |= stage;
    return out;
  }
  if (!(mode & 0x10000)) return 0x10002;
  return mode;
}

ModelHolder::ModelHolder() = default;

ModelHolder::~ModelHolder() { release(); }

void ModelHolder::load(const char* model, const char* anim_name) {
  release();
  def = std::make_unique<ActorDef>();
  if (anim_name) {
    anim = std::make_unique<AnimDef>();
    anim->load("ANIM\\", anim_name);
    def->load_from_files("ASSETS\\ARDUNE\\MODEL\\", model, 0, 1, anim.get());
  } else {
    def->load_from_files("ASSETS\\ARDUNE\\MODEL\\", model, 0, 0, nullptr);
  }
  actor = screen_actor_create(def.get(), anim.get());
  Plane* plane = screen_actor_plane(actor);
  if (!plane || plane->material_count < 1) return;
  PlaneMaterial& m = plane->materials[0];
  m.render_mode = 6;
  m.texture_mode = screen_model_texture_mode(m.texture_mode);
  m.render_layer = 2;
  plane->mark_dirty(1);
}

int ModelHolder::attach(Actor* a, ActorDef* d, AnimDef* set) {
  release();
  actor = a;
  def.reset(d);
  anim.reset(set);
  Plane* plane = screen_actor_plane(actor);
  if (!plane) return 0;
  for (int32_t i = 0; i < plane->material_count; ++i) {
    PlaneMaterial& m = plane->materials[i];
    if (m.render_mode != 0 && m.render_mode != 1) continue;
    m.render_mode = 6;
    m.texture_mode = 0x10022;
    m.render_layer = 2;
    plane->mark_dirty(1);
  }
  return plane->material_count;
}

void ModelHolder::release() {
  // The actor reads its set and definition until it is let go, so they go after it.
  if (actor) screen_actor_destroy(actor);
  actor = nullptr;
  if (anim) anim->unload();
  anim.reset();
  def.reset();
}

void ModelHolder::play(const char* action, int32_t a, int32_t b, int32_t c, int32_t d) {
  screen_actor_play(actor, anim.get(), action, a, b, c, d, 1.0f);
}

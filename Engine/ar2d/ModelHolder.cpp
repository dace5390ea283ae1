/*
 * Builds or adopts an actor, turns its materials into screen materials and frees the actor with
 * its definition and animation set. Both load and attach begin with release, so a holder has one
 * actor at most. The definition and set are reached through the actor's own pointers, not kept
 * separately.
 */
#include "Engine/ar2d/ModelHolder.h"

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/Plane.h"

// With bit 0x20000 set, just the low values 1 and 2 and the stage values 0x10 and 0x20 survive:
// 0x20012 stays as it is, 0x20033 becomes 0x20000. Otherwise a mode with 0x10000 passes unchanged
// and one without it becomes 0x10002.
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

ActorDef* ModelHolder::get_def() const { return actor ? actor->def : nullptr; }

AnimDef* ModelHolder::get_anim() const { return actor ? actor->anim : nullptr; }

void ModelHolder::load(const char* model, const char* anim_name) {
  release();
  actor = std::make_unique<Actor>();
  actor->def = new ActorDef();
  if (anim_name) {
    actor->anim = new AnimDef();
    actor->anim->load("ANIM\\", anim_name);
    actor->def->load_from_files("ASSETS\\ARDUNE\\MODEL\\", model, 0, 1, actor->anim);
  } else {
    actor->def->load_from_files("ASSETS\\ARDUNE\\MODEL\\", model, 0, 0, nullptr);
  }
  actor->init();
  Plane* plane = actor->plane;
  // A model without a plane or material stays loaded and is simply not adapted.
  if (!plane || plane->material_count < 1) return;
  PlaneMaterial& m = plane->materials[0];
  m.render_mode = 6;
  m.texture_mode = screen_model_texture_mode(m.texture_mode);
  m.render_layer = 2;
  plane->mark_dirty(1);
}

int ModelHolder::attach(std::unique_ptr<Actor> a) {
  release();
  actor = std::move(a);
  Plane* plane = actor ? actor->plane : nullptr;
  if (!plane) return 0;
  // Materials of other render modes keep their settings but still count in the result.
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
  if (!actor) return;
  // The actor's plane is a copy over the definition's and its pose reads the set, so the actor
  // is let go before either of them.
  ActorDef* def = actor->def;
  AnimDef* set = actor->anim;
  actor->deinit();
  actor.reset();
  if (set) set->unload();
  delete set;
  if (def) def->deinit();
  delete def;
}

void ModelHolder::play(const char* action, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (!actor) return;
  actor->play_action(actor->anim, action, static_cast<uint32_t>(a), b, c, static_cast<float>(d), 1.0f);
}

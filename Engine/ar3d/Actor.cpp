/*
 * Builds, places, colours and takes down an actor: planes cloned from its definitions' models and
 * hung on the actor's own transform frame. A normal actor has one plane; a parted one has a plane
 * for each filled part slot, and parts can share one skeleton through part_frames. Definitions
 * must be set before init, which makes the clones. Settings then change the clones, while the
 * models keep the values that restore them. Transform setters write the frame's local matrix and
 * invalidate it. A change of skeleton also reallocates the pose and key cache, whose length is
 * bone_count.
 */
#include "Engine/ar3d/Actor.h"

#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Morph.h"
#include "Engine/ar3d/ActorParticles.h"
#include "Engine/ar3d/Billboard.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureProjector.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/View.h"
#include "Platform/win32/CRuntime.h"

#include <algorithm>
#include <cstring>

ActorGameHooks actor_game_hooks;

namespace {

// 0 where the kind is enabled.
uint8_t kind_switches[ACTOR_KIND_COUNT] = {};

// Callback for the actor's own frame: it ignores its argument and answers 0.
int frame_changed(void*) { return 0; }

const D3DMATRIX& identity() {
  static const D3DMATRIX m = [] {
    D3DMATRIX i{};
    i._11 = i._22 = i._33 = i._44 = 1.0f;
    return i;
  }();
  return m;
}

// The plane and each of its levels of detail.
template <class F>
void plane_and_lods(Plane* p, F fn) {
  // Only the plane's direct levels are visited, and empty level slots are skipped.
  if (!p) return;
  fn(p);
  for (Plane* l : p->lods)
    if (l) fn(l);
}

// Each part plane (the actor's one plane in a normal actor) with the definition's model plane
// it was cloned from, or null.
template <class F>
void each_part(Actor& a, F fn) {
  if (!a.parted) {
    if (a.plane) fn(a.plane, a.def && a.def->model ? a.def->model->plane : nullptr);
    return;
  }
  for (int i = 0; i < MAX_PARTS; ++i) {
    const ActorDef* d = a.part_defs[i];
    if (a.part_planes[i]) fn(a.part_planes[i], d && d->model ? d->model->plane : nullptr);
  }
}

// A material whose render mode has 1 in its upper 16 bits, such as 0x10003, is left as it is. In
// the others only bits 8 to 11 of the raster state are replaced: 0x0734 becomes 0x0134.
void make_blended(PlaneMaterial& m) {
  if ((static_cast<uint32_t>(m.render_mode) & 0xFFFF0000u) == 0x10000u) return;
  m.render_mode = 1;
  m.render_layer = 2;
  m.raster_state = (m.raster_state & ~0xF00u) | 0x100u;
}

}  // namespace

// Kind -1 is treated as kind 0, here and in the setter, so both address the same switch.
bool actor_kind_enabled(int32_t kind) {
  if (kind == -1) kind = 0;
  // Kinds past the table are never switched off.
  if (kind < 0 || kind >= ACTOR_KIND_COUNT) return true;
  return kind_switches[kind] == 0;
}

// A kind outside the table is ignored, which agrees with the query answering true for it.
void set_actor_kind_enabled(int32_t kind, bool on) {
  if (kind == -1) kind = 0;
  if (kind < 0 || kind >= ACTOR_KIND_COUNT) return;
  kind_switches[kind] = on ? 0 : 1;
}

// Only members are set here. The frame, planes and pose come from init, so a position set before
// init has no frame to go to and is dropped.
Actor::Actor()
    : def(nullptr),
      anim(nullptr),
      kind(0),
      owner_type(0),
      owner(nullptr),
      scene_object(nullptr),
      scene(nullptr),
      next_attached(nullptr),
      prev_attached(nullptr),
      scale(1.0f),
      fade_speed(0.0f),
      fade_max(0),
      fade_start(0),
      action_effect(0),
      action(0),
      sub_library(0),
      action_start(0),
      anim_speed(1.0f),
      clock_scale(0.0f),
      loop(0),
      last_anim_time(0),
      last_shadow_anim_time(0),
      blending(0),
      blend_ms(0.0f),
      blend_pending(0),
      key_cache_owner(nullptr),
      bone_count(0),
      frame(nullptr),
      plane(nullptr),
      drawn_plane(nullptr),
      sphere_cached(0),
      world_sphere{},
      last_lod(0),
      detail_on(0),
      visible(0),
      camera_distance(0.0f),
      transparent(0),
      tinted(0),
      stencil_mark(0),
      cast_shadow(0),
      alpha_distance(0),
      alpha_fade(0),
      alpha_user(0),
      draw_list{},
      heading(0.0f),
      pitch(0.0f),
      roll(0.0f),
      second_action(0),
      second_sub_library(0),
      second_start(0),
      second_loop(0),
      shadow_cast_level(0),
      shadow_receive_level(0),
      fade_stamp(0),
      distance_fade_started(0),
      shown(1),
      parted(0),
      part_defs{},
      part_planes{},
      part_anims{},
      part_frames(nullptr),
      part_frame_count(0),
      parts_sphere{} {}

// An owner that forgets deinit must not leave the plane or frame behind.
Actor::~Actor() { deinit(); }

// May run again on a live actor: an existing frame and existing planes are kept, only missing ones
// are built, and the action, alpha and shadow settings return to their starting values.
void Actor::init() {
  blend_pending = 0;
  if (!frame) {
    frame = new TransformFrame();
    frame->init(this, frame_changed);
    frame->local = identity();
    frame->invalidate();
  }
  const Model* model = def && def->model ? def->model.get() : nullptr;
  if (parted) {
    // The first part built brings the skeleton; the others share it.
    for (int i = 0; i < MAX_PARTS; ++i)
      if (part_defs[i] && !part_planes[i]) build_part(i, part_defs[i], -1);
    recompute_parts_sphere();
    // The first built part's model decides whether the shared skeleton gets a key cache, so the
    // bone state is set up once more after all parts are in place.
    model = nullptr;
    for (int i = 0; i < MAX_PARTS && !model; ++i)
      if (part_planes[i] && part_defs[i]) model = part_defs[i]->model.get();
    reset_bone_state(model);
  } else if (!plane && model && model->plane) {
    plane = new Plane();
    plane->clone(model->plane, true);
    plane->kind = 4;
    plane->set_owner(this);
    // The clone starts as unchanged; the glow and texture animation setters raise this mark when
    // the plane departs from its model.
    plane->changed = 0;
    // Only root frames are hung on the actor's frame. The other frames already have a parent in
    // the skeleton and follow through it.
    for (int i = 0; i < plane->frame_count; ++i)
      if (!plane->frames[i].get_parent()) plane->frames[i].set_parent(frame);
  }
  if (!parted) reset_bone_state(model);
  action = 1;
  action_start = sys.game_time;
  scale = 1.0f;
  fade_max = 255;
  cast_shadow = 1;
  transparent = 0;
  shadow_cast_level = 0;
  shadow_receive_level = 0;
  distance_fade_started = 0;
  alpha_user = 255;
  alpha_fade = 255;
}

// Keeps bone_count equal to the length of the pose and key cache arrays, so it must run after each
// change of skeleton. With no bones both arrays are null. Old contents are lost, and blending
// stops.
void Actor::reset_bone_state(const Model* model) {
  key_cache_owner = nullptr;
  if (parted)
    bone_count = part_frames ? part_frame_count : 0;
  else
    bone_count = plane && plane->frames ? plane->frame_count : 0;
  pose.reset(bone_count > 0 ? new BonePose[static_cast<size_t>(bone_count)]() : nullptr);
  // A parted actor's bones start at the identity rotation (0, 0, 0, 1), since an all-zero
  // quaternion is no rotation.
  if (parted && pose) {
    for (int32_t i = 0; i < bone_count; ++i) {
      pose[i].time = 0.0f;
      pose[i].rotation = D3DXQUATERNION{0.0f, 0.0f, 0.0f, 1.0f};
      pose[i].translation = D3DVECTOR{0.0f, 0.0f, 0.0f};
    }
  }
  blending = 0;
  // Only a model with animated equal to 1 gets a key cache; otherwise the pointer is null and must
  // be tested before use.
  key_cache.reset(bone_count > 0 && model && model->animated == 1 ? new int32_t[static_cast<size_t>(bone_count)]()
                                                                  : nullptr);
  if (key_cache) std::fill(key_cache.get(), key_cache.get() + bone_count, -1);
}

// Leaves the scene first, then frees planes before the frame they hang on, and a definition the
// actor owns after the planes cloned from it. Pointers to freed objects are nulled, so the
// destructor can call it again. Part definitions stay in their slots, so a later init can rebuild
// the parts.
void Actor::deinit() {
  if (scene_object) scene_object->detach_actor(this);
  scene_object = nullptr;
  if (actor_game_hooks.remove_actor_particle_systems) actor_game_hooks.remove_actor_particle_systems(this);
  key_cache_owner = nullptr;
  key_cache.reset();
  blending = 0;
  pose.reset();
  bone_count = 0;
  if (action_effect != 0) {
    Actor* attached = nullptr;
    if (particle_effect_attached_actor(action_effect, &attached)) {
      // The link is cut only when the effect is attached to this actor, but the effect is removed
      // either way.
      if (attached == this) particle_effect_attach(action_effect, nullptr, nullptr);
      particle_effect_remove(action_effect);
    }
    action_effect = 0;
  }
  plane_delete(plane);
  plane = nullptr;
  // Every part is off the hierarchy before any goes: parts may share the skeleton's frames.
  for (Plane* p : part_planes)
    if (p && p->frames && p->frame_count > 0 && p->frames[0].get_parent()) p->frames[0].set_parent(nullptr);
  for (int i = 0; i < MAX_PARTS; ++i) {
    plane_delete(part_planes[i]);
    part_planes[i] = nullptr;
  }
  // The pointer was borrowed from a part plane, so it is cleared and not freed here.
  part_frames = nullptr;
  part_frame_count = 0;
  drawn_plane = nullptr;
  for (Plane*& p : draw_list) p = nullptr;
  if (frame) {
    frame->detach();
    delete frame;
    frame = nullptr;
  }
  // Sweeps up other effects still attached to this actor, which would otherwise keep a pointer to
  // it. Ids are walked downwards from the highest one, read once before the first removal.
  if (kind != ACTOR_KIND_PARTICLE) {
    for (int32_t id = particle_effect_highest_id(); id >= 1; --id) {
      Actor* attached = nullptr;
      if (particle_effect_attached_actor(id, &attached) && attached == this) {
        particle_effect_attach(id, nullptr, nullptr);
        particle_effect_remove(id);
      }
    }
  }
  // Only with these three owner types does the actor own its definition. With another owner type
  // def is neither freed nor cleared.
  if (owner_type == ACTOR_OWNER_BILLBOARD || owner_type == ACTOR_OWNER_EMITTER || owner_type == ACTOR_OWNER_DEF) {
    delete def;
    // The definition owned the billboard's plane and has freed it already.
    if (owner_type == ACTOR_OWNER_BILLBOARD && owner) {
      Billboard* billboard = static_cast<Billboard*>(owner);
      billboard->release(1);
      delete billboard;
    }
    owner = nullptr;
    def = nullptr;
  }
  morphs.clear();
  projectors.clear();
  bone_rotations.clear();
}

// --- Transform

void Actor::get_position(D3DVECTOR* out) const {
  // The position is relative to the frame's parent, if it has one; get_world_matrix gives the
  // world placement.
  if (!frame) {
    *out = D3DVECTOR{0, 0, 0};
    return;
  }
  matrix_get_translation(*out, frame->local);
}

void Actor::set_position(const D3DVECTOR& p) {
  if (!frame) return;
  // The cached world sphere depends on the position, so it is dropped along with the frame's old
  // matrices.
  matrix_set_translation(frame->local, p);
  frame->invalidate();
  sphere_cached = 0;
}

void Actor::set_position(float x, float y, float z) { set_position(D3DVECTOR{x, y, z}); }

// Recomputes the matrix from the stored angles and scale instead of turning the old one, so
// repeated calls don't accumulate error. The position stays as it is.
void Actor::rebuild_rotation() {
  if (!frame) return;
  D3DMATRIX r;
  matrix_from_euler(r, heading, pitch, roll);
  // Scale is multiplied into the rotation rows, so a new scale shows only after a rebuild. With
  // zero angles and scale 2 the diagonal becomes 2, 2, 2.
  if (scale != 1.0f) {
    r._11 *= scale, r._12 *= scale, r._13 *= scale;
    r._21 *= scale, r._22 *= scale, r._23 *= scale;
    r._31 *= scale, r._32 *= scale, r._33 *= scale;
  }
  matrix_copy_rotation(frame->local, r);
  frame->invalidate();
}

void Actor::set_heading(float h) {
  heading = h;
  rebuild_rotation();
}
void Actor::set_pitch(float p) {
  pitch = p;
  rebuild_rotation();
}
void Actor::set_roll(float r) {
  roll = r;
  rebuild_rotation();
}
void Actor::set_heading_pitch_roll(float h, float p, float r) {
  heading = h, pitch = p, roll = r;
  rebuild_rotation();
}
void Actor::get_heading_pitch_roll(float* h, float* p, float* r) const { *h = heading, *p = pitch, *r = roll; }

// Takes over the rotation part only. The stored angles and scale are not updated, so the next
// heading, pitch or roll setter replaces this matrix with one built from them.
void Actor::set_local_matrix(const D3DMATRIX& m) {
  if (!frame) return;
  matrix_copy_rotation(frame->local, m);
  frame->invalidate();
}

// Only the translation is cleared; a scale multiplied into the rows remains in the result.
void Actor::get_rotation_matrix(D3DMATRIX* out) const {
  *out = frame ? frame->local : identity();
  out->_41 = out->_42 = out->_43 = 0.0f;
}

// Also hands back the actor's live frame, which is null before init; the matrix is then the
// identity.
TransformFrame* Actor::get_local_matrix(D3DMATRIX* out) const {
  *out = frame ? frame->local : identity();
  return frame;
}

void Actor::get_world_matrix(D3DMATRIX* out) const {
  if (!frame) {
    *out = identity();
    return;
  }
  *out = frame->get_parent() ? *frame->get_world_matrix() : frame->local;
}

// Gives false and leaves out untouched when a normal actor has no model. With world zero the
// centre stays in the actor's own space, but the radius is scaled in both cases.
bool Actor::get_bounding_sphere(BoundingSphere* out, int world) const {
  if (!parted && (!def || !def->model)) return false;
  BoundingSphere s = parted ? parts_sphere : BoundingSphere{def->model->centre, def->model->radius};
  if (world) {
    if (owner_type == ACTOR_OWNER_NONE) {
      if (frame) point_transform(s.center, frame->get_parent() ? *frame->get_world_matrix() : frame->local);
    } else if (owner_type == ACTOR_OWNER_BILLBOARD || owner_type == ACTOR_OWNER_EMITTER) {
      D3DVECTOR at;
      bool placed = false;
      if (owner_type == ACTOR_OWNER_BILLBOARD) {
        if (owner) {
          at = static_cast<const Billboard*>(owner)->position;
          placed = true;
        }
      } else {
        placed = emitter_position(owner, &at);
      }
      // Billboards and emitters are placed by their owner's position, which is added to the centre
      // without any rotation.
      if (placed) {
        s.center.x += at.x;
        s.center.y += at.y;
        s.center.z += at.z;
      }
    }
  }
  s.radius *= scale;
  *out = s;
  return true;
}

// --- Settings

void Actor::set_anim_speed(float s) {
  // A negative speed is ignored and the old one kept.
  if (s >= 0.0f) anim_speed = s;
}

// At anim_speed 2, a time of 100 scales to 200, and unscale_anim_time turns 200 back into 100.
float Actor::scale_anim_time(float t) const { return anim_speed == 1.0f ? t : t * anim_speed; }
float Actor::unscale_anim_time(float t) const { return anim_speed == 1.0f ? t : (1.0f / anim_speed) * t; }

// Three alphas are multiplied: the user's, the fade's and the distance's. A which of neither 0 nor
// 1 sets the distance alpha and also resets the user's to 255.
void Actor::set_alpha(int32_t a, int32_t which) {
  const uint8_t v = static_cast<uint8_t>(std::min(std::max(a, 0), 255));
  if (which == 0) {
    alpha_user = v;
  } else if (which == 1) {
    alpha_fade = v;
  } else {
    alpha_user = 255;
    alpha_distance = v;
  }
  // The largest product, 255 cubed, fits in 32 bits. Values 128, 128 and 255 give 16384 after the
  // first division and 64 after the second. Division rounds down, so 255 comes out only when all
  // three are 255.
  const uint32_t p = (static_cast<uint32_t>(alpha_user) * alpha_fade * alpha_distance / 255) / 255;
  if (p == 255) {
    restore_opaque();
    return;
  }
  const D3DCOLOR alpha = static_cast<D3DCOLOR>(p) << 24;
  // Remembers whether this call starts the blended state, so that the full switch of materials and
  // tint happens once and later steps stay cheap.
  const bool first = !tinted;
  tinted = 1;
  // Later steps change only the alpha of a part plane; its levels of detail take the blended
  // settings again, as whatever drew them meanwhile may have reset them. A parted actor is
  // treated alike: levels of detail left at an old alpha would draw at it.
  each_part(*this, [&](Plane* base, const Plane*) {
    plane_and_lods(base, [&](Plane* q) {
      q->set_color((q->tint & 0x00FFFFFFu) | alpha);
      if (first) q->set_texture_factor_tint(1);
      if (first || q != base)
        for (int i = 0; i < q->material_count; ++i) make_blended(q->materials[i]);
    });
  });
}

// Does nothing unless set_alpha has made the actor blended. The tint's colour is kept and only its
// alpha returns to 255; the texture factor tint stays on for a transparent actor.
void Actor::restore_opaque() {
  if (!tinted) return;
  tinted = 0;
  // A part takes back its own model's settings, raster state included: its alpha reference
  // must not stay at the blended value once the part is opaque again.
  each_part(*this, [&](Plane* base, const Plane* model) {
    plane_and_lods(base, [&](Plane* q) {
      q->set_color(q->tint | 0xFF000000u);
      q->set_texture_factor_tint(transparent);
      if (!model || model->material_count == 0) return;
      // Materials are matched by index only when both counts agree; otherwise the model's first
      // material supplies the settings for all of them.
      const bool same = model->material_count == q->material_count;
      for (int i = 0; i < q->material_count; ++i) {
        const PlaneMaterial& from = model->materials[same ? i : 0];
        q->materials[i].render_mode = from.render_mode;
        q->materials[i].render_layer = from.render_layer;
        q->materials[i].raster_state = from.raster_state;
      }
    });
  });
}

void Actor::set_transparent(uint8_t on) {
  transparent = on;
  // While an alpha below 255 is in force the tint must stay on, or switching transparency off
  // would lose the fade.
  const uint8_t tint_on = (on || tinted) ? 1 : 0;
  each_part(*this, [&](Plane* base, const Plane*) {
    plane_and_lods(base, [&](Plane* q) { q->set_texture_factor_tint(tint_on); });
  });
}

// Keeps the alpha that set_alpha wrote: a tint of 0x80FFFFFF given 0xFF102030 becomes 0x80102030.
void Actor::set_tint_rgb(D3DCOLOR rgb) {
  each_part(*this, [&](Plane* base, const Plane*) {
    plane_and_lods(base, [&](Plane* q) { q->set_color((q->tint & 0xFF000000u) | (rgb & 0x00FFFFFFu)); });
  });
}

namespace {

// The part planes a part index addresses: one slot, or every part for ACTOR_ALL_PARTS; in a
// normal actor always the one plane.
template <class F>
void addressed_parts(Actor& a, int32_t part, F fn) {
  // A normal actor ignores the part index. In a parted one an empty slot or an index out of range
  // calls nothing.
  if (!a.parted) {
    if (a.plane) fn(a.plane, a.def);
    return;
  }
  if (part == ACTOR_ALL_PARTS) {
    for (int i = 0; i < MAX_PARTS; ++i)
      if (a.part_planes[i]) fn(a.part_planes[i], a.part_defs[i]);
  } else if (part >= 0 && part < MAX_PARTS && a.part_planes[part]) {
    fn(a.part_planes[part], a.part_defs[part]);
  }
}

const Plane* model_plane_of(const ActorDef* d) { return d && d->model ? d->model->plane : nullptr; }

}  // namespace

void Actor::set_glow(uint8_t on, int32_t part) {
  addressed_parts(*this, part, [&](Plane* base, const ActorDef* d) {
    plane_and_lods(base, [&](Plane* q) { q->glow = on; });
    const Plane* model = model_plane_of(d);
    // The mark is only raised here; setting the model's own value again does not lower it.
    if (model && model->glow != base->glow) base->changed = 1;
  });
}

// For all parts the answer is the last non-zero glow in slot order, or 0 when none glows. The
// const_cast serves the shared helper; the callback only reads.
uint8_t Actor::get_glow(int32_t part) const {
  uint8_t glows = 0;
  addressed_parts(const_cast<Actor&>(*this), part, [&](Plane* base, const ActorDef*) {
    if (base->glow) glows = base->glow;
  });
  return glows;
}

// Unlike the glow, the id is written to the base plane alone and not to its levels of detail.
void Actor::set_texture_animation(int32_t id, int32_t part) {
  addressed_parts(*this, part, [&](Plane* base, const ActorDef* d) {
    base->texture_animation = id;
    const Plane* model = model_plane_of(d);
    if (model && model->texture_animation != id) base->changed = 1;
  });
}

// Parts may differ, so asking for all of them at once gives 0, as does an empty slot.
int32_t Actor::get_texture_animation(int32_t part) const {
  if (parted && part == ACTOR_ALL_PARTS) return 0;
  int32_t id = 0;
  addressed_parts(const_cast<Actor&>(*this), part, [&](Plane* base, const ActorDef*) { id = base->texture_animation; });
  return id;
}

// Switching off copies the texture mode back from the model's material of the same index; a
// material without such a counterpart keeps its current mode.
void Actor::set_detail(uint8_t on) {
  each_part(*this, [&](Plane* base, const Plane* model) {
    plane_and_lods(base, [&](Plane* q) {
      for (int i = 0; i < q->material_count; ++i) {
        PlaneMaterial& m = q->materials[i];
        if (!m.detail_flag) continue;
        if (on) {
          m.texture_mode = 15;
        } else if (model && i < model->material_count) {
          m.texture_mode = model->materials[i].texture_mode;
        }
      }
    });
  });
  detail_on = on;
}

// Bits are added and never cleared here. set_alpha and restore_opaque write the same raster_state
// word.
void Actor::add_material_flags(uint32_t bits) {
  each_part(*this, [&](Plane* base, const Plane*) {
    plane_and_lods(base, [&](Plane* q) {
      for (int i = 0; i < q->material_count; ++i) q->materials[i].raster_state |= bits;
    });
  });
}

// Outside the shadow view only the plane's levels are zeroed. The actor keeps its own, so they
// apply again once its scene object is back inside.
void Actor::apply_shadow_levels(View*, Plane* p) const {
  if (!p) return;
  if (scene_object && scene_object->outside_shadow_view) {
    p->shadow_cast_level = 0;
    p->shadow_receive_level = 0;
    return;
  }
  p->shadow_cast_level = shadow_cast_level;
  p->shadow_receive_level = shadow_receive_level;
}

int32_t Actor::draw_group() const {
  if (kind == 10) return 1;
  if (kind == 2 || kind == 8 || kind == 14 || kind == 18) return 3;
  return 2;
}

// Records the link only and attaches nothing. The scene follows the object, so the two cannot
// disagree; null clears both.
void Actor::set_scene_object(SceneObject* so) {
  scene_object = so;
  scene = so ? so->scene : nullptr;
}

// Puts the actor in a scene without a scene object, so deinit then has nothing to detach it from.
void Actor::set_scene(Scene* s) {
  scene_object = nullptr;
  scene = s;
}

// --- Morphs

MorphData* Actor::add_morph(const char* name, const char* folder, const char* file, const D3DMATRIX* m) {
  // The actor owns the morph. The returned pointer stays valid as the list grows, because only the
  // unique_ptrs move, and ends with deinit.
  morphs.emplace_back(new MorphData());
  MorphData* morph = morphs.back().get();
  morph->load(name, folder, file, m);
  return morph;
}

MorphData* Actor::add_morph_copy(const MorphData* source, const D3DMATRIX* m) {
  morphs.emplace_back(new MorphData());
  MorphData* morph = morphs.back().get();
  morph->copy_from(source, m);
  return morph;
}

// Ignores case and gives the first match. The morph setters do nothing when it returns null.
MorphData* Actor::find_morph(const char* name) const {
  if (!name) return nullptr;
  for (const auto& m : morphs)
    if (_stricmp(m->name, name) == 0) return m.get();
  return nullptr;
}

void Actor::set_morph_target(const char* name, const char* target) {
  if (MorphData* m = find_morph(name)) m->set_target(target);
}
void Actor::blend_morph(const char* name, const char* target, int32_t ms) {
  // A negative duration becomes 0, since cast to unsigned -1 would turn into 4294967295 ms.
  if (MorphData* m = find_morph(name)) m->set_target_timed(target, static_cast<uint32_t>(ms > 0 ? ms : 0));
}
void Actor::blend_morph_at(const char* name, const char* target, int32_t start, int32_t ms) {
  if (MorphData* m = find_morph(name))
    m->set_target_at(target, static_cast<uint32_t>(start), static_cast<uint32_t>(ms > 0 ? ms : 0));
}

void Actor::play_morph_animation(const char* name, const char* folder, const char* file) {
  MorphData* m = find_morph(name);
  if (!m) return;
  // Loaded into a local first, so a failed load leaves the morph's present animation running.
  std::unique_ptr<MorphAnim> a(new MorphAnim());
  if (!a->load(folder, file, m)) return;
  m->anim = std::move(a);
  m->animated = 1;
  m->anim_start = sys.game_time;
}

// --- Bone rotations

void Actor::add_bone_rotation(BoneRotation* r) {
  // Takes ownership: the record must come from new, be added only once and not be deleted by the
  // caller.
  if (r) bone_rotations.emplace_back(r);
}

// --- Projectors

void Actor::add_projector(TextureProjector* p) {
  if (!p) return;
  // The actor owns the projector from here on, and counts as transparent while it has one.
  projectors.emplace_back(p);
  transparent = 1;
}

void Actor::remove_projector(TextureProjector* p) {
  for (size_t i = 0; i < projectors.size(); ++i) {
    if (projectors[i].get() != p) continue;
    // Overwriting the slot deletes the projector, so p is invalid afterwards. The last entry fills
    // the gap, which changes the order. If p is itself the last, the self-move keeps it and
    // pop_back deletes it.
    projectors[i] = std::move(projectors.back());
    projectors.pop_back();
    if (projectors.empty()) transparent = 0;
    return;
  }
}

void Actor::remove_bone_rotation(BoneRotation* r) {
  for (size_t i = 0; i < bone_rotations.size(); ++i) {
    if (bone_rotations[i].get() != r) continue;
    // Deletes the record by the same swap with the last entry, so the list's order is not kept.
    bone_rotations[i] = std::move(bone_rotations.back());
    bone_rotations.pop_back();
    return;
  }
}

BoneRotation* Actor::find_bone_rotation(int32_t part, int32_t bone) const {
  for (const auto& r : bone_rotations)
    if (r->part == part && r->bone == bone) return r.get();
  return nullptr;
}

// Multiplies each record's turn onto whatever the bone's local matrix holds now. Two calls without
// a new pose between them turn the bone twice.
void Actor::apply_bone_rotations(int32_t part) {
  // A parted actor turns the bones of its shared skeleton, whichever part a record names.
  TransformFrame* frames = parted ? part_frames : plane ? plane->frames : nullptr;
  const int32_t frame_total = parted ? part_frame_count : plane ? plane->frame_count : 0;
  if (!frames) return;
  for (const auto& r : bone_rotations) {
    // A bone the skeleton has no frame for is left alone.
    if (r->part != part || r->bone == BONE_NONE || r->bone < 0 || r->bone >= frame_total) continue;
    TransformFrame& f = frames[r->bone];
    D3DMATRIX m;
    matrix_from_euler(m, r->a, r->b, r->c);
    D3DVECTOR t;
    matrix_get_translation(t, f.local);
    // The offset is set aside during the multiplication and put back unchanged, so the bone turns
    // in place at its joint.
    matrix_set_translation(f.local, D3DVECTOR{0, 0, 0});
    D3DMATRIX turned;
    matrix_multiply(turned, m, f.local);
    f.local = turned;
    matrix_set_translation(f.local, t);
    f.invalidate();
    f.update();
  }
}

// --- Parted mode

Plane* Actor::clone_part_plane(const ActorDef* d) {
  // The clone is neither stored nor hung on a frame yet; build_part decides both. Null means the
  // definition has no plane to clone.
  if (!d || !d->model || !d->model->plane) return nullptr;
  Plane* p = new Plane();
  p->clone(d->model->plane, true);
  p->kind = 4;
  p->set_owner(this);
  p->changed = 0;
  return p;
}

// Averages the part centres, then takes the radius that reaches round the farthest part sphere.
// Centres at x = 0 and x = 4 with radius 1 give centre 2 and radius 3.
void Actor::recompute_parts_sphere() {
  D3DVECTOR at[MAX_PARTS];
  float radius[MAX_PARTS];
  int32_t n = 0;
  D3DVECTOR centre{0, 0, 0};
  for (int i = 0; i < MAX_PARTS; ++i) {
    Plane* p = part_planes[i];
    if (!p || !part_defs[i] || !part_defs[i]->model) continue;
    D3DVECTOR c = part_defs[i]->model->centre;
    // A part with frames of its own may hang on a bone, so its centre goes through its first frame
    // to world space and back into the actor's space. Parts on the shared skeleton use the model's
    // centre directly.
    if (p->frames && p->frames != part_frames && p->frame_count > 0 && frame) {
      D3DMATRIX to_actor;
      matrix_inverse(to_actor, *frame->get_world_matrix());
      point_transform(c, *p->frames[0].get_world_matrix());
      point_transform(c, to_actor);
    }
    at[n] = c;
    radius[n] = part_defs[i]->model->radius;
    vector_add_in_place(centre, c);
    ++n;
  }
  parts_sphere = BoundingSphere{{0, 0, 0}, 0.0f};
  // Without parts the sphere stays empty, and the division by n below is avoided.
  if (n == 0) return;
  vector_scale_in_place(centre, 1.0f / static_cast<float>(n));
  float r = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    D3DVECTOR d;
    vector_subtract(d, centre, at[i]);
    r = std::max(r, length(d) + radius[i]);
  }
  parts_sphere = BoundingSphere{centre, r};
}

// Borrows the plane's frames as the actor's skeleton; the plane goes on owning them. The bone
// state is rebuilt because its arrays are sized by the new frame count.
void Actor::adopt_skeleton(Plane* p, const Model* model) {
  part_frames = p->frames;
  part_frame_count = p->frame_count;
  for (int f = 0; f < p->frame_count; ++f)
    if (!p->frames[f].get_parent()) p->frames[f].set_parent(frame);
  reset_bone_state(model);
}

// The caller must have emptied the plane's slot first, because the search for a new skeleton below
// would otherwise read the deleted plane.
void Actor::release_part_plane(Plane* old) {
  const bool on_skeleton = part_frames && old->frames == part_frames;
  if (on_skeleton && old->owns_frames) {
    // Parts still sharing the skeleton keep it: the first of them takes the frames over.
    for (Plane* p : part_planes) {
      if (!p || p == old || p->frames != part_frames) continue;
      p->owns_frames = 1;
      old->owns_frames = 0;
      // The frames' callbacks are pointed at the new owner, as the old plane is about to be
      // deleted.
      for (int32_t f = 0; f < part_frame_count; ++f) part_frames[f].set_callback(p, Plane::on_frame_changed);
      break;
    }
  }
  // Read before plane_delete, after which old must not be touched.
  const bool skeleton_freed = on_skeleton && old->owns_frames;
  // A part hung on the skeleton leaves it; the skeleton itself stays where it hangs while
  // others use it.
  if (!on_skeleton && old->frames && old->frame_count > 0 && old->frames[0].get_parent())
    old->frames[0].set_parent(nullptr);
  plane_delete(old);
  if (!skeleton_freed) return;
  part_frames = nullptr;
  part_frame_count = 0;
  // Parts that hung on the freed bones are roots now: the first remaining part becomes the
  // skeleton, on the actor's frame.
  for (int i = 0; i < MAX_PARTS; ++i) {
    Plane* p = part_planes[i];
    if (!p || !p->frames || p->frame_count == 0) continue;
    adopt_skeleton(p, part_defs[i] && part_defs[i]->model ? part_defs[i]->model.get() : nullptr);
    return;
  }
  // No part with frames is left, so the bone count drops to 0 and both arrays are released.
  reset_bone_state(nullptr);
}

// Replaces whatever the slot held; a null definition just empties it. The actor never frees part
// definitions, so they must outlive their use here. Before init only the definition is stored, and
// init later builds the part with bone -1.
void Actor::set_part(int32_t index, ActorDef* d, int32_t bone) {
  if (index < 0 || index >= MAX_PARTS) return;
  if (Plane* old = part_planes[index]) {
    // The slot is emptied before the release so that the old plane is not found as a remaining
    // part.
    part_defs[index] = nullptr;
    part_planes[index] = nullptr;
    release_part_plane(old);
  }
  part_defs[index] = d;
  if (d && frame) build_part(index, d, bone);
  recompute_parts_sphere();
}

// Places a part in one of three ways: as the new skeleton when there is none, on the shared
// skeleton for bone -1, or with its own frames hung on the given bone.
void Actor::build_part(int32_t index, ActorDef* d, int32_t bone) {
  Plane* p = clone_part_plane(d);
  if (!p) return;
  part_planes[index] = p;
  if (!part_frames) {
    // No skeleton left to share: this part's frames become it.
    adopt_skeleton(p, d->model.get());
  } else if (bone == -1) {
    // A model with more frames than the skeleton would index past it.
    if (p->frame_count <= part_frame_count) {
      // With a skeleton of 40 frames, a part of 30 drops its own and shares these. A part of 50
      // keeps its own, and its first frame hangs on the actor's frame.
      TransformFrame* own = p->frames;
      if (p->owns_frames) delete[] own;
      // Without ownership, deleting this part later leaves the shared skeleton to the plane that
      // owns it.
      p->owns_frames = 0;
      p->frames = part_frames;
      // Its levels of detail and shadow plane borrowed the frames just freed.
      for (Plane* l : p->lods)
        if (l && l->frames == own) l->frames = part_frames;
      if (p->shadow_plane && p->shadow_plane->frames == own) p->shadow_plane->frames = part_frames;
    } else if (p->frames && p->frame_count > 0) {
      p->frames[0].set_parent(frame);
    }
  } else if (p->frames && p->frame_count > 0) {
    // A bone outside the skeleton falls back to the actor's frame, so the part still moves with
    // the actor.
    p->frames[0].set_parent(bone >= 0 && bone < part_frame_count ? &part_frames[bone] : frame);
  }
}

void Actor::remove_part(int32_t index) {
  if (index < 0 || index >= MAX_PARTS) return;
  set_part(index, nullptr, -1);
}

// Rehangs an existing part without rebuilding it. It needs a parted actor, a skeleton and a part
// with frames of its own, and otherwise changes nothing.
void Actor::attach_part_to_bone(int32_t skeleton_part, int32_t part, int32_t bone_id) {
  if (!parted || part < 0 || part >= MAX_PARTS || skeleton_part < 0 || skeleton_part >= MAX_PARTS) return;
  Plane* p = part_planes[part];
  if (!p || !p->frames || p->frame_count == 0 || !part_frames) return;
  // The id is looked up in the first bone tree found in slot order. If no part has a tree the
  // index stays 0, and the part hangs on the skeleton's first frame.
  int32_t index = 0;
  for (int i = 0; i < MAX_PARTS; ++i) {
    if (part_defs[i] && part_defs[i]->model && part_defs[i]->model->bone_tree) {
      index = part_defs[i]->model->bone_tree->find_bone(bone_id);
      break;
    }
  }
  // An unknown bone leaves the part where it hangs.
  if (index < 0 || index >= part_frame_count) return;
  // The skeleton's own frames cannot hang from themselves.
  if (p->frames == part_frames) return;
  p->frames[0].set_parent(&part_frames[index]);
}

// Actions, posing, visibility and drawing of actors. Preparing, testing and drawing run for
// every visible actor in every pass of every frame: they allocate nothing.
#include "Engine/ar3d/Actor.h"

#include "Engine/ar3d/ActorBatchNeeds.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Morph.h"
#include "Engine/ar3d/ActorParticles.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/TextureProjector.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/View.h"
#include "Engine/uti3d/TexelAnimationLibrary.h"
#include "Platform/d3dx/D3DX9Math.h"

#include <algorithm>
#include <cmath>

namespace {

// Milliseconds from start to now; a start still ahead of now counts as just begun rather
// than as a wrapped, enormous time.
uint32_t elapsed(uint32_t now, uint32_t start) { return now >= start ? now - start : 0; }

// A map cell coordinate of a world coordinate: outside what the map's 16-bit cell coordinates
// can hold it sticks to the edge instead of wrapping onto a cell far away.
int32_t map_cell(float v) {
  // Clamped while still a float, because converting a float too large for int32_t is undefined.
  // 125.0 gives cell 2; 40000.0 is held at 32767 and gives cell 546.
  const float clamped = std::min(std::max(v, -32768.0f), 32767.0f);
  return static_cast<int32_t>(clamped) / ACTOR_MAP_CELL_SIZE;
}

}  // namespace

uint32_t Actor::animation_clock() const {
  // Worked out in double, since a float no longer holds each whole millisecond above 2^24, under
  // five hours. A total of 1001 at scale 1.5 gives 1501. A negative product becomes 0, as
  // converting it to an unsigned type would be undefined.
  const double t = static_cast<double>(game_clock_total()) * clock_scale;
  return t > 0.0 ? static_cast<uint32_t>(t) : 0u;
}

// Null means that there is no map and track numbers serve directly as bone indices, as
// start_action_effects does.
const int32_t* Actor::bone_map() const {
  const ActorDef* d = bones_def();
  return d && !d->bone_map.empty() ? d->bone_map.data() : nullptr;
}

const ActorDef* Actor::bones_def() const {
  if (!parted) return def;
  for (int i = 0; i < MAX_PARTS; ++i)
    if (part_defs[i]) return part_defs[i];
  return nullptr;
}

SkinMesh* Actor::model_skin() const { return def && def->model ? def->model->skin : nullptr; }

Plane* Actor::skeleton_plane() const {
  if (!parted) return plane;
  // Slots are matched by frame pointer, so a part hung from a bone with frames of its own is
  // passed over. Null until a skeleton exists.
  for (Plane* p : part_planes)
    if (p && part_frames && p->frames == part_frames) return p;
  return nullptr;
}

bool Actor::holds_bone_arrays(const Plane* target) const {
  // pose and key_cache have bone_count entries, so a target with more frames would be indexed past
  // their end.
  if (!target || target->frame_count > bone_count) return false;
  // In a parted actor they are the shared skeleton's, not those of a part with its own frames.
  return !parted || target->frames == part_frames;
}

void Actor::pose_with(const AnimDef* set, Plane* target, uint32_t now, const int32_t* map, int32_t part, bool hints) {
  // No action record exists for a missing ACTION_ID: the actor keeps the pose it had.
  if (!set || !target || action <= 0) return;
  // A target that does not fit is still posed, but without the blend source and the key cache,
  // whose entries belong to other bones.
  const bool fits = holds_bone_arrays(target);
  BonePose* from = blending && fits ? pose.get() : nullptr;
  const AnimDef** hint_owner = key_cache && fits ? &key_cache_owner : nullptr;
  int32_t* cache = hint_owner ? key_cache.get() : nullptr;
  set->animate(target, action, scale_anim_time(static_cast<float>(elapsed(now, action_start))), loop, map, from,
               blend_ms, hints ? hint_owner : nullptr, hints ? cache : nullptr);
  // The second action goes onto the same target after the first and takes no blend source. It has
  // its own start time and loop setting but shares the anim speed.
  if (second_action > 0)
    set->animate(target, second_action, scale_anim_time(static_cast<float>(elapsed(now, second_start))), second_loop,
                 map, nullptr, 0.0f, hint_owner, cache);
  // Comes last because animate writes the bones afresh and would wipe out the rotations.
  apply_bone_rotations(part);
}

void Actor::pose_bones(Plane* target, uint32_t now) { pose_with(anim, target, now, bone_map(), 0, true); }

void Actor::capture_pose() {
  const Plane* skeleton = skeleton_plane();
  if (!skeleton || !skeleton->frames || !pose) return;
  // Limited by both the frames present and the entries in pose. A parted actor counts the shared
  // skeleton's frames.
  const int32_t n = std::min<int32_t>(parted ? part_frame_count : skeleton->frame_count, bone_count);
  for (int32_t i = 0; i < n; ++i) pose[i].set_from_matrix(0.0f, skeleton->frames[i].local);
}

void Actor::play_action(AnimDef* set, const char* action_id, uint32_t start, int32_t loop_it, int32_t blend,
                        float blend_duration, float scale_of_clock) {
  clock_scale = scale_of_clock;
  // This step needs the outgoing set, action, start and loop, so it has to stay above the
  // assignments that replace them.
  if (blend && pose) {
    blend_pending = 1;
    // The pose to blend from must not hold the bone rotations: pose the current action once
    // more, on the animation clock it plays on.
    Plane* skeleton = skeleton_plane();
    if (!bone_rotations.empty() && anim && action > 0 && skeleton) {
      const bool fits = holds_bone_arrays(skeleton);
      anim->animate(skeleton, action, static_cast<float>(elapsed(animation_clock(), action_start)), loop, bone_map(),
                    blending && fits ? pose.get() : nullptr, blend_ms, fits && key_cache ? &key_cache_owner : nullptr,
                    fits ? key_cache.get() : nullptr);
    }
  }
  anim = set;
  if (parted) part_anims[0] = set;
  // Index 0 stands for no action. pose_with then leaves the bones alone, so a null set, a null id
  // or an unknown id freezes the last pose.
  const int32_t index = set && action_id ? set->find_action(action_id) : 0;
  const int32_t library = 0;  // our sets hold their actions themselves
  // Compared while action still holds the old index: starting the same action again lets its
  // texture animation run on instead of jumping back to the beginning.
  if (index != action || library != sub_library) start_action_texture_animation(action_id);
  action = index;
  sub_library = static_cast<int8_t>(library);
  action_start = start;
  loop = loop_it;
  if (blend && pose) {
    // Reads the frames as they stand, so it must run before the new action is first posed. If an
    // earlier blend was still under way, its half-blended pose becomes the new source and the
    // movement does not jump.
    capture_pose();
    blending = blend;
    blend_ms = blend_duration;
    // A duration under one millisecond is a hard cut: blending goes off, and blend_ms is left at 1
    // rather than at zero or a negative value.
    if (blend_ms < 1.0f) {
      blending = 0;
      blend_ms = 1.0f;
    }
  } else {
    blending = 0;
  }
  if (kind != -1) start_action_effects();
}

// Works as a switch on action_effect. At 0, and with markers in the set, it starts effects for the
// current action; otherwise it ends the effect that is recorded. It reads anim, action, loop and
// blend_ms, so play_action calls it after setting them.
void Actor::start_action_effects() {
  if (anim && !anim->markers.empty() && action_effect == 0) {
    const AnimAction* a = anim->get_action(action);
    if (!a) return;
    for (const AnimEffectMarker& e : anim->markers) {
      // Stopping here relies on the markers being sorted by ascending time. Those before the
      // action's start are skipped, as one set holds the markers of all its actions on one time
      // line.
      if (e.time > a->end_time) break;
      if (e.time < a->start_time) continue;
      const int32_t script = particle_script_find(e.script);
      if (script == 0) continue;
      int32_t id;
      if (loop) {
        // A looping action uses the blend time plus 100 ms in place of the marker's own offset: a
        // blend of 200 gives 300. The id is kept so that a later call can end the effect.
        id = particle_effect_add(scene_object, script, e.mode, static_cast<int32_t>(blend_ms + 100.0f), 0);
        action_effect = id;
      } else {
        // Marker times are on the set's time line, so the action's start is taken off. With a
        // start of 2000 and a marker at 2400, t is 400 and the call gets 400 and 5400.
        const int32_t t = static_cast<int32_t>(e.time - a->start_time);
        id = particle_effect_add(scene_object, script, e.mode, t, t + 5000);
      }
      if (id == 0) continue;
      if (e.track == BONE_NONE) {
        particle_effect_attach(id, this, nullptr);
        continue;
      }
      const ActorDef* bones = bones_def();
      const int32_t* map = bone_map();
      // With a map, the track is checked against its size before the lookup; without one it is
      // taken as the bone index. The result may still be out of range, so it is checked against
      // the frame count before a frame is addressed.
      const int32_t b =
          map ? (e.track >= 0 && static_cast<size_t>(e.track) < bones->bone_map.size() ? map[e.track] : BONE_NONE)
              : e.track;
      TransformFrame* frames = parted ? part_frames : plane ? plane->frames : nullptr;
      const int32_t frame_total = parted ? part_frame_count : plane ? plane->frame_count : 0;
      if (frames && b >= 0 && b < frame_total) particle_effect_attach(id, this, &frames[b]);
    }
    return;
  }
  if (action_effect != 0) {
    Actor* attached = nullptr;
    // Emission is stopped and the effect detached only while it is still attached to an actor. The
    // id is forgotten either way, which lets the next call start effects again.
    if (particle_effect_attached_actor(action_effect, &attached)) {
      particle_effect_stop_emission(action_effect, sys.game_time);
      particle_effect_attach(action_effect, nullptr, nullptr);
    }
    action_effect = 0;
  }
}

void Actor::set_second_action(const char* action_id, uint32_t start, int32_t loop_it, int32_t) {
  if (!action_id) {
    second_action = 0;
    second_sub_library = 0;
    return;
  }
  // The id is looked up in the set now playing, so play_action has to come first. Without a set
  // the result is 0, which pose_with takes as no second action.
  second_action = anim ? anim->find_action(action_id) : 0;
  second_sub_library = 0;
  second_start = start;
  second_loop = loop_it;
}

void Actor::start_action_texture_animation(const char* action_id) {
  if (!parted) {
    start_texture_animation_on(def, plane, action_id);
    return;
  }
  for (int i = 0; i < MAX_PARTS; ++i) start_texture_animation_on(part_defs[i], part_planes[i], action_id);
}

void Actor::start_texture_animation_on(const ActorDef* d, Plane* p, const char* action_id) {
  // A definition without texture animation leaves the plane's setting untouched, so a value set by
  // other means survives a change of action.
  if (!d || !p || d->texture_animation <= 0 || !d->model) return;
  const TexelAnimationModel* found = TexelAnimationLibrary::find_model(d->model->name);
  if (!found) return;
  const TexelAnimationSet* r = action_id ? found->find_set(d->model->animated, action_id) : nullptr;
  // An action with no matching set writes 0, which ends the animation of the action before it. The
  // start is on the game clock, not the scaled animation clock.
  p->texture_animation = r ? r->number : 0;
  p->texture_animation_start = r ? static_cast<int32_t>(sys.game_time) : 0;
  p->changed = 1;
}

// --- Visibility

bool Actor::has_glow_part(View*) const {
  if (parted) {
    for (Plane* p : part_planes)
      if (p && p->get_glow()) return true;
    return false;
  }
  return plane && plane->get_glow();
}

bool Actor::has_geometry() const {
  if (!shown) return false;
  if (parted) {
    for (Plane* p : part_planes)
      if (p && p->has_geometry()) return true;
    return false;
  }
  return plane && plane->has_geometry();
}

// Mode 1 does the full test and stores the answer in visible; the other modes read that answer
// back, so mode 1 must run first for the view. Mode 3 also rejects actors without a glowing part
// while the glow pass is 2.
bool Actor::is_visible(View* view, int32_t mode) {
  if (mode == 2) return visible != 0;
  if (mode == 3) return View::get_glow_pass() == 2 && !has_glow_part(view) ? false : visible != 0;
  if (mode != 1) return visible != 0;

  // Cleared first, so that each early return below leaves the actor marked as not visible.
  visible = 0;
  auto hidden = [&] {
    // Forgetting the fade makes the actor take its full or zero alpha at once when it next comes
    // into view, instead of fading in at the screen edge. A shadow depth pass must not disturb the
    // fade of the main view.
    if (!view->shadow_depth_pass) distance_fade_started = 0;
    return false;
  };
  if (!shown) return hidden();
  if (!sphere_cached) {
    // The sphere is kept only for an actor whose frame has no parent. Under a parent it can move
    // without a change to the actor itself, so it is worked out again on each test.
    sphere_cached = frame && !frame->get_parent() ? 1 : 0;
    get_bounding_sphere(&world_sphere, 1);
  }
  if (view->classify_bounding_sphere(&world_sphere, 0.0f) == 0 || view->is_sphere_occluded(&world_sphere, 0.0f))
    return hidden();
  // Returns false directly rather than through hidden(), so the distance fade keeps its state
  // while the cell is covered.
  if (kind == ACTOR_KIND_PARTICLE && actor_game_hooks.cell_hidden &&
      actor_game_hooks.cell_hidden(map_cell(world_sphere.center.x), map_cell(world_sphere.center.y)))
    return false;
  if (kind == ACTOR_KIND_NEAR_TEST && view->option_byte && !view->sphere_reaches_near_plane(&world_sphere))
    return hidden();
  if (!has_geometry()) return hidden();

  const D3DMATRIX& camera = *view->get_camera_matrix();
  // The fourth row of the camera matrix holds its world position.
  const D3DVECTOR offset{world_sphere.center.x - camera._41, world_sphere.center.y - camera._42,
                         world_sphere.center.z - camera._43};
  camera_distance = length(offset);

  if (!view->shadow_depth_pass) {
    // The view test may run several times in one real-time tick; the stamp limits the fade to one
    // step per tick.
    if (!distance_fade_started || fade_stamp != sys.real_time) {
      fade_stamp = sys.real_time;
      // Measures to the near side of the sphere and compares with the middle of the fog range.
      // With near plane 1, radius 5 and fog from 100 to 300, the actor counts as far from a
      // distance of 204.
      const bool far =
          camera_distance + view->near_plane - world_sphere.radius >= (view->fog_start + view->fog_end) / 2.0f;
      const int32_t c = alpha_distance;
      if (!distance_fade_started) {
        distance_fade_started = 1;
        // The first test after being hidden sets the end value directly. Later tests move by 15,
        // so a full fade takes 17 ticks and lands exactly on 0 or 255.
        set_alpha(far ? 0 : 255, 2);
      } else if (far && c != 0) {
        set_alpha(std::max(c - ACTOR_DISTANCE_FADE_STEP, 0), 2);
      } else if (!far && c != 255) {
        set_alpha(std::min(c + ACTOR_DISTANCE_FADE_STEP, 255), 2);
      }
    }
    // Stands outside the tick check so that repeated tests in a tick agree. distance_fade_started
    // stays set here, which lets the actor fade back in when it comes nearer.
    if (alpha_distance == 0) return false;
  }
  visible = 1;
  return true;
}

// --- Posing and drawing

void Actor::prepare(View* view, int32_t, Plane*** planes, int32_t* count) {
  if (planes) *planes = draw_list;
  if (count) *count = 0;
  if (parted) {
    prepare_parts(view, planes, count);
    return;
  }
  if (!plane) return;
  const uint32_t now = animation_clock();
  int level = plane->select_lod(view);
  Plane* lod = level != 0 ? plane->get_lod(&level, true) : nullptr;
  // A level that could not be supplied falls back to the full plane, and the number must follow,
  // since it also selects the skin and is compared with last_lod.
  if (!lod) level = 0;
  Plane* drawn;
  SkinMesh* skin = nullptr;
  if (!anim) {
    drawn = lod ? lod : plane;
  } else {
    SkinMesh* model = model_skin();
    if (lod) {
      skin = model ? model->get_lod(level) : nullptr;
    } else {
      lod = plane;
      skin = model;
    }
    // Further passes at the same clock value reuse the pose. A change of level forces a new one,
    // because each level has its own plane that may hold an older pose.
    if (now != last_anim_time || level != last_lod) {
      blend_pending = 0;
      pose_with(anim, lod, now, bone_map(), 0, true);
      // Skinning reads the bones, so it must follow the posing. skin is null for a model without
      // one, whose frames alone carry the movement.
      if (skin) skin->deform(lod);
      last_anim_time = now;
      last_lod = level;
    }
    drawn = lod;
  }
  draw_list[0] = drawn;
  if (count) *count = 1;
  // Runs on each call, even when the pose was reused, and after skinning so that the morphs work
  // on the deformed plane.
  for (const auto& m : morphs) m->apply(drawn, skin);
  drawn_plane = drawn;
}

void Actor::prepare_shadow_mesh(Plane** out_plane, TransformFrame** out_frame) {
  *out_plane = nullptr;
  *out_frame = nullptr;
  if (parted) {
    prepare_parts_shadow_mesh(out_plane, out_frame);
    return;
  }
  if (!plane) return;
  const uint32_t now = animation_clock();
  // An unanimated actor hands back its frame along with the plane; an animated one leaves the
  // frame null.
  if (!anim) {
    *out_plane = plane->get_shadow_plane() ? plane->get_shadow_plane() : plane;
    *out_frame = frame;
    drawn_plane = *out_plane;
    return;
  }
  Plane* s = plane->get_shadow_plane();
  // Has its own time stamp, because the shadow plane is posed apart from the visible one and
  // neither tells whether the other is up to date.
  if (now != last_shadow_anim_time) {
    SkinMesh* model = model_skin();
    SkinMesh* skin;
    if (s) {
      skin = model ? model->get_shadow_skin() : nullptr;
    } else {
      s = plane;
      skin = model;
    }
    pose_with(anim, s, now, bone_map(), 0, false);
    if (skin) skin->deform(s);
    last_shadow_anim_time = now;
  }
  *out_plane = s ? s : plane;
  drawn_plane = *out_plane;
}

void Actor::update_timed_fade(View* view) {
  if (fade_speed == 0.0f || sys.game_frame_time == 0 || !has_part_plane()) return;
  const uint32_t t = elapsed(sys.game_time, fade_start);
  const float length_ms = 1000.0f / std::fabs(fade_speed);
  if (static_cast<float>(t) > length_ms) return;
  prepare(view, 1);
  // draw and queue leave a plane with opaque_state 1 out of pass 2, so the state is reset while
  // the alpha is changing.
  if (plane) plane->opaque_state = 0;
  if (parted)
    for (Plane* p : part_planes)
      if (p) p->opaque_state = 0;
  // With fade_max 255 and speed 2 the fade lasts 500 ms, and at 250 ms v is 127. At speed -2 the
  // product is -127, and adding fade_max gives 128.
  int32_t v = static_cast<int32_t>(static_cast<float>(t) / 1000.0f * static_cast<float>(fade_max) * fade_speed);
  if (fade_speed < 0.0f) {
    v += fade_max;
    if (v <= 0) v = 0;
  } else if (v >= fade_max) {
    v = fade_max;
  }
  set_alpha(std::min(std::max(v, 0), fade_max), 1);
}

void Actor::draw(View* view, int32_t pass) {
  if (parted) {
    if (!shown) return;
    update_timed_fade(view);
    Plane** planes = nullptr;
    int32_t count = 0;
    prepare(view, pass, &planes, &count);
    draw_parts(view, pass, planes, count);
    if (!projectors.empty()) draw_projections(view, pass);
    return;
  }
  if (!plane || !shown || (pass == 2 && plane->opaque_state == 1)) return;
  update_timed_fade(view);
  prepare(view, pass);
  Plane* p = draw_list[0];
  // Tested again because prepare may have picked a detail plane whose opaque state differs from
  // the full plane's.
  if (!p || (pass == 2 && p->opaque_state == 1)) return;
  apply_shadow_levels(view, p);
  // A shallow copy draws from its source's buffers, which nothing else fills when the
  // definition's own plane is never drawn.
  if (p->is_shallow && p->source) p->source->update_buffers();
  p->draw(view, pass);
  if (!projectors.empty()) draw_projections(view, pass);
}

void Actor::draw_projections(View* view, int32_t pass) {
  Plane* p = drawn_plane ? drawn_plane : plane;
  if (!view || !p || p->material_count <= 0 || view->shadow_depth_pass) return;
  // A faded actor would show its projections at full strength over a see-through body.
  if (alpha_user != 255 || alpha_fade != 255 || alpha_distance != 255) return;
  int stages = 0;
  D3DXMATRIX inverse_view;
  if (!begin_projector_pass(view, &stages, &inverse_view)) return;

  // Switched off for the projector draws and put back at the end; an early return added between
  // the two would leave the view changed.
  const uint8_t lit_pass = view->shadow_lit_pass;
  view->shadow_lit_pass = 0;
  const SavedMaterials saved(p);
  size_t next = 0;
  // With four stages and six visible projectors this draws twice, with four and then two. next
  // also moves past culled projectors, which use up no stage.
  while (next < projectors.size()) {
    PlaneMaterial m;
    init_projector_material(&m, 0x100);
    // The fourth value of each row in use is replaced by its projector's intensity; the rows sent
    // are just the used ones.
    float constants[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 0.5f}, {1, 1, 1, 0.25f}, {1, 1, 1, 0.125f}};
    int used = 0;
    for (; used < stages && next < projectors.size(); ++next) {
      const TextureProjector* tp = projectors[next].get();
      BoundingSphere sphere{tp->position, tp->visibility_radius()};
      if (view->classify_bounding_sphere(&sphere, 0) == 0) continue;
      // A kind that makes no matrix leaves the stage untransformed.
      D3DMATRIX tm = identity_matrix;
      tp->compute_matrix(inverse_view, &tm);
      m.set_texture(used, tp->texture);
      if (RenderDevice::device)
        RenderDevice::device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + used), &tm);
      constants[used][3] = tp->intensity;
      ++used;
    }
    m.texture_mode = static_cast<int32_t>(used | 0x2000000);
    // All materials of the plane take the batch's textures for this draw, which is why their own
    // were saved before the loop.
    for (int32_t i = 0; i < p->material_count; ++i) p->materials[i].copy(m);
    m.release_textures();
    if (used > 0) {
      if (RenderDevice::device) RenderDevice::device->SetPixelShaderConstantF(1, &constants[0][0], used);
      p->draw(view, pass);
    }
  }
  // Texture matrices are device state and would otherwise carry over into whatever is drawn next.
  for (int s = stages - 1; s >= 0; --s)
    if (RenderDevice::device)
      RenderDevice::device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + s), &identity_matrix);
  view->shadow_lit_pass = lit_pass;
}

void Actor::queue(RenderQueue* q, View* view, int32_t pass) {
  if (!parted && (!plane || (pass == 2 && plane->opaque_state == 1))) return;
  Plane** planes = nullptr;
  int32_t count = 0;
  prepare(view, pass, &planes, &count);
  for (int32_t i = 0; i < count; ++i) planes[i]->queue(q, view, pass);
}

// --- What batched drawing asks of an actor

ActorBatchNeeds actor_batch_needs;

bool actor_batch_facts(Actor* actor, int32_t, ActorBatchFacts* out) {
  if (!actor) return false;
  *out = ActorBatchFacts{};
  out->plane = actor->plane;
  out->transparent = actor->transparent;
  const uint32_t product =
      (static_cast<uint32_t>(actor->alpha_user) * actor->alpha_fade * actor->alpha_distance / 255) / 255;
  out->faded = product < 255 ? 1 : 0;
  out->third_alpha = actor->alpha_distance;
  out->fade_rate = actor->fade_speed != 0.0f ? 1 : 0;
  out->morph_count = actor->morph_count();
  return true;
}

bool actor_batch_apply_lighting(Actor*, View*, Plane* plane, const Plane* from) {
  if (!plane || !from || !plane->materials || !from->materials) return false;
  // The two planes may differ in material count; the shared leading materials are matched by
  // index.
  const int32_t n = plane->material_count < from->material_count ? plane->material_count : from->material_count;
  bool changed = false;
  for (int32_t m = 0; m < n; ++m) {
    // Equal values are skipped so that the result tells the caller whether anything really
    // changed.
    if (plane->materials[m].ambient == from->materials[m].ambient) continue;
    plane->materials[m].ambient = from->materials[m].ambient;
    changed = true;
  }
  return changed;
}

void actor_batch_update_pose(Actor* actor, int32_t, Plane* plane, const ActorDef*) {
  if (!actor || !plane) return;
  const uint32_t now = actor->animation_clock();
  // Does nothing when the clock has not moved, for instance while the game is paused. The stamp is
  // the same one that prepare tests.
  if (now == actor->last_anim_time) return;
  actor->pose_bones(plane, now);
  actor->last_anim_time = now;
}

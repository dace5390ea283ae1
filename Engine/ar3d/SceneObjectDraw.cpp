// Drawing a scene object: its own geometry, its projectors, its shadow plane faded with the
// camera's distance, its private actor, and the actors attached to it, each drawing bracketed
// by the object's own lights.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/ar3d/ColorRGBA.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderQueue.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorBatch.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/StillBackdrop.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureProjector.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/ObjectGlow.h"
#include "Platform/d3dx/D3DX9Math.h"

namespace {
// Up to the first distance the plane is drawn untinted, and past the second it is not drawn at
// all.
constexpr float SHADOW_FADE_START = 1450.0f;
constexpr float SHADOW_FADE_END = 3072.0f;
// The vertex limit is exclusive and the index limit inclusive where queue_indexed tests them.
// 65535 is a multiple of three, so a full run ends between triangles.
constexpr int32_t QUEUE_MAX_VERTICES = 32768;
constexpr int32_t QUEUE_MAX_INDICES = 65535;

// False beyond the fade; otherwise the plane is tinted toward transparent with distance.
bool fade_with_distance(Plane* p, View* view, const BoundingBox& bounds) {
  // The distance is taken in x and y from the middle of the box to the camera's target; height
  // plays no part.
  const float mx = (bounds.min.x + bounds.max.x) * 0.5f, my = (bounds.min.y + bounds.max.y) * 0.5f;
  const float dx = view->camera.target.x - mx, dy = view->camera.target.y - my;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d <= SHADOW_FADE_START) {
    if (p) p->set_texture_factor_tint(0);
    return true;
  }
  if (d > SHADOW_FADE_END) return false;
  // Without a plane there is nothing to tint, but the caller may still draw: an actor with no
  // plane counts as visible up to the end of the fade.
  if (!p) return true;
  p->set_texture_factor_tint(1);
  // Falls in a straight line from 255 to 0. At 2261, halfway along the fade, the sum is 127.5 and
  // the alpha becomes 127.
  const int alpha =
      static_cast<int>((d - SHADOW_FADE_START) / (SHADOW_FADE_END - SHADOW_FADE_START) * -255.0f + 255.0f);
  ColorBGRA colour;
  color_from_rgba(colour, ColorRGBA(255, 255, 255, static_cast<uint8_t>(std::clamp(alpha, 0, 255))));
  p->set_color(color_get_value(colour));
  for (int32_t i = 0; i < p->material_count; ++i) p->materials[i].raster_state &= ~0xF00u;
  return true;
}

// Draws and empties every definition the actors of one pass were queued on.
void flush_batches(ActorBatchList* list, View* view, int pass) {
  while (list->first) list->first->flush_batches(view, pass, -1);
}
}  // namespace

void SceneObject::enable_own_lights() { enable_active_lights(lights); }

void SceneObject::disable_own_lights() { disable_active_lights(lights); }

bool SceneObject::passes_cull_box(View* view) const {
  // An object without a cull box passes. With one, the box must be in view and not hidden by an
  // occluder.
  if (!has_cull_box) return true;
  return view->classify_box(&cull_box) != 0 && !view->is_box_occluded(&cull_box);
}

void SceneObject::queue(RenderQueue* q, View* view, int pass) {
  // The light set names its lights by their pool ids.
  for (Light* l : lights) l->queue_id = q->find_light(l->queue_id, l);
  queue_light_set = q->find_light_set(queue_light_set, this);
  // The key has to carry this object's light set before its meshes are queued, since they are
  // submitted under the current key.
  q->get_key()->light_set = static_cast<uint32_t>(queue_light_set);
  if (plane && plane->has_geometry()) plane->queue(q, view, pass);
  if (shadow_plane && shadow_plane->has_geometry()) shadow_plane->queue(q, view, pass);
  if (actor && actor->has_geometry()) actor->queue(q, view, pass);
}

void SceneObject::update_outside_shadow_view(View* view) {
  outside_shadow_view = 0;
  if (!view->shadow_lit_pass || !scene) return;
  // Walks from the newest light back. The first one that passes check_shadow_level decides the
  // flag and ends the search, even when it has no shadow view and the flag stays 0.
  for (size_t i = scene->lights.size(); i-- > 0;) {
    Light* l = scene->lights[i];
    if (!l->check_shadow_level(view)) continue;
    if (l->shadow_view) outside_shadow_view = l->shadow_view->classify_box(&bounds) == 0 ? 1 : 0;
    return;
  }
}

// sub 0 draws the object's own parts and any other sub the attached actors. Within sub 0 a nonzero
// filter draws the plane through draw_filtered, while a zero filter draws the shadow plane and the
// private actor, so a caller that wants both makes two calls.
void SceneObject::draw(View* view, int pass, int sub, uint32_t filter) {
  update_outside_shadow_view(view);
  enable_own_lights();
  // In pass 1 with a render queue the object's own geometry goes through queue instead, and
  // drawing it here would show it twice.
  const bool queued = pass == 1 && view->render_queue;
  if (sub == 0 && !queued) {
    const bool plane_passes = plane && plane->has_geometry() && passes_cull_box(view);
    if (filter) {
      if (plane_passes) {
        // In glow pass 2 a plane without a glow is passed over.
        if (View::get_glow_pass() != 2 || plane->get_glow())
          plane->draw_filtered(view, pass, static_cast<int32_t>(filter));
        if (!projectors.empty()) draw_projectors(view, pass);
      }
    } else {
      if (plane_passes && !projectors.empty()) draw_projectors(view, pass);
      if (shadow_plane && shadow_plane->has_geometry() && shadow_plane_visible(view)) shadow_plane->draw(view, pass);
      if (actor && actor->has_geometry() && actor_visible(view)) actor->draw(view, pass);
    }
  }
  if (sub != 0) draw_attached(view, pass, sub);
  disable_own_lights();
}

void SceneObject::draw_attached(View* view, int pass, int sub) {
  if (!scene) return;
  // Actors that queue_instance accepts are not drawn on the spot but wait here, so each path that
  // queues must flush the list before it returns.
  ActorBatchList batches;
  if (pass == 1 || pass == 3) {
    for (Actor* a = first; a; a = a->next_attached) {
      // The full test runs once, in the opaque pass; later passes read its result.
      if (!StillBackdrop::draws(*a) || !a->is_visible(view, pass == 1 ? 1 : 3)) continue;
      if (a->def && a->def->queue_instance(a, 0, view, pass, &batches)) continue;
      a->draw(view, pass);
    }
    flush_batches(&batches, view, pass);
    return;
  }
  // Pass 2 draws the actors for sub 1 alone; other values draw nothing.
  if (pass != 2 || sub != 1) return;
  // A scratch list shared through the scene to save allocations. It holds nothing between calls,
  // and its contents are lost when another object draws its attached actors.
  std::vector<Actor*>& sorted = scene->sort_scratch;
  sorted.clear();
  for (Actor* a = first; a; a = a->next_attached)
    if (a->visible && StillBackdrop::draws(*a)) sorted.push_back(a);
  // Lower draw groups come first, and within a group the farthest actor, so that nearer blended
  // ones land on top. Group 0 at distances 10 and 50 with group 1 at 90 gives 50, 10, 90.
  std::sort(sorted.begin(), sorted.end(), [](Actor* a, Actor* b) {
    const int ca = a->draw_group(), cb = b->draw_group();
    if (ca != cb) return ca < cb;
    return a->camera_distance > b->camera_distance;
  });
  for (Actor* a : sorted) {
    // Leaves out actors whose plane has no second pass and a nonzero opaque_state. An actor
    // without a plane is not held back by this test.
    if (a->plane && !a->plane->has_pass(2) && a->plane->opaque_state != 0) continue;
    if (a->def && a->def->queue_instance(a, 0, view, pass, &batches)) continue;
    a->draw(view, pass);
  }
  flush_batches(&batches, view, pass);
}

void SceneObject::draw_simple(View* view, int pass) {
  enable_own_lights();
  // Pass 1 without a render queue is the only case that draws. Unlike draw, this route applies no
  // distance fade and leaves out the attached actors.
  if (pass == 1 && !view->render_queue) {
    if (plane && plane->has_geometry() && passes_cull_box(view)) {
      plane->draw(view, pass);
      if (!projectors.empty()) draw_projectors(view, pass);
    }
    if (shadow_plane && shadow_plane->has_geometry()) shadow_plane->draw(view, pass);
    if (actor && actor->has_geometry()) actor->draw(view, pass);
  }
  disable_own_lights();
}

bool SceneObject::shadow_plane_visible(View* view) { return fade_with_distance(shadow_plane, view, bounds); }

bool SceneObject::actor_visible(View* view) { return fade_with_distance(actor ? actor->plane : nullptr, view, bounds); }

void SceneObject::draw_projectors(View* view, int pass) {
  if (!plane || plane->material_count <= 0) return;
  int stages = 0;
  D3DXMATRIX inverse_view;
  if (!begin_projector_pass(view, &stages, &inverse_view)) return;

  // Has to be taken before the loop below overwrites the plane's materials.
  const SavedMaterials saved(plane);
  size_t next = 0;
  // Draws the plane once for each group of projectors that fits the texture stages: five usable
  // projectors on two stages take three draws, of 2, 2 and 1. Only the inner loop advances next,
  // so stages must be at least 1.
  while (next < projectors.size()) {
    PlaneMaterial m;
    init_projector_material(&m, 0x110);
    int used = 0;
    for (; used < stages && next < projectors.size(); ++next) {
      TextureProjector* p = projectors[next];
      // A skipped projector uses up no stage, so the stages in use stay consecutive from 0.
      if (!p || !p->texture) continue;
      // A kind that makes no matrix leaves the stage untransformed.
      D3DMATRIX tm = identity_matrix;
      p->compute_matrix(inverse_view, &tm);
      m.set_texture(used, p->texture);
      if (RenderDevice::device)
        RenderDevice::device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + used), &tm);
      ++used;
    }
    // Stays 0 when the projectors left over are all empty or without texture, and then nothing is
    // drawn.
    if (used > 0) {
      m.texture_mode = 0x2000000 + used;
      for (int32_t i = 0; i < plane->material_count; ++i) plane->materials[i].copy(m);
      plane->draw(view, pass);
    }
    m.release_textures();
  }
}

void SceneObject::render_mirrors(View* view) {
  // The object's own box gates everything, so attached actors get no mirror either when it is out
  // of view.
  if (view->classify_box(&bounds) == 0) return;
  if (plane && plane->has_geometry() && plane->has_reflective_material() && passes_cull_box(view))
    plane->render_mirror(view);
  if (shadow_plane && shadow_plane->has_geometry() && shadow_plane->has_reflective_material())
    shadow_plane->render_mirror(view);
  for (Actor* a = first; a; a = a->next_attached) {
    BoundingSphere sphere;
    if (!a->has_geometry() || !a->get_bounding_sphere(&sphere, 1) ||
        view->classify_sphere(&sphere.center, sphere.radius) == 0)
      continue;
    // has_geometry was tested above, and the plane is read here on the strength of that.
    if (a->plane->has_reflective_material()) a->plane->render_mirror(view);
  }
}

void SceneObject::queue_indexed(RenderQueue* q, TransformFrame* a, uint32_t b, const void* vertices,
                                const uint16_t* indices, int32_t vertex_count, int32_t index_count) {
  if (!q || !vertices || !indices || vertex_count <= 0 || index_count <= 0) return;
  const uint32_t vc = static_cast<uint32_t>(vertex_count);
  // The common case: the whole mesh goes in as one run.
  if (vertex_count < QUEUE_MAX_VERTICES && index_count <= QUEUE_MAX_INDICES) {
    q->add_indexed_run(vertices, vc, 0, vertex_count, indices, 0, static_cast<uint32_t>(index_count),
                       static_cast<uint32_t>(index_count / 3), a, b);
    return;
  }
  // Trailing indices that do not fill a triangle are dropped before splitting.
  const int32_t whole = index_count - index_count % 3;
  if (vertex_count < QUEUE_MAX_VERTICES) {
    // With few enough vertices only the indices need cutting. 100000 indices are trimmed to 99999
    // and go out as 0 to 65535 and 65535 to 99999, which is 21845 and 11488 triangles.
    for (int32_t start = 0; start < whole; start += QUEUE_MAX_INDICES) {
      const int32_t end = std::min(whole, start + QUEUE_MAX_INDICES);
      q->add_indexed_run(vertices, vc, 0, vertex_count, indices, static_cast<uint32_t>(start),
                         static_cast<uint32_t>(end), static_cast<uint32_t>((end - start) / 3), a, b);
    }
    return;
  }
  // Runs of whole triangles whose index span fits one submission; each index may move either
  // end of the span.
  int32_t start = 0, taken_end = 0;
  // Starting values turned inside out, so that the first triangle sets the span.
  int32_t lowest = vertex_count, highest = 0;
  for (int32_t i = 0; i < whole; i += 3) {
    int32_t lo = vertex_count, hi = 0;
    for (int k = 0; k < 3; ++k) {
      lo = std::min<int32_t>(lo, indices[i + k]);
      hi = std::max<int32_t>(hi, indices[i + k]);
    }
    // Triangles accepted before the bad one are still submitted after the loop.
    if (hi >= vertex_count) break;  // an index past the vertices ends the submission
    const int32_t new_lo = std::min(lowest, lo), new_hi = std::max(highest, hi);
    // A run using indices 0 to 32766 spans 32767 vertices and fits. A triangle that reaches 32767
    // would make it 32768, so the run is closed and that triangle opens the next one.
    if (new_hi - new_lo + 1 < QUEUE_MAX_VERTICES && i + 3 - start <= QUEUE_MAX_INDICES) {
      lowest = new_lo;
      highest = new_hi;
      taken_end = i + 3;
      continue;
    }
    if (taken_end > start)
      q->add_indexed_run(vertices, vc, lowest, highest + 1, indices, static_cast<uint32_t>(start),
                         static_cast<uint32_t>(taken_end), static_cast<uint32_t>((taken_end - start) / 3), a, b);
    start = taken_end = i;
    // A triangle whose own span is too wide for any submission ends the operation.
    if (hi - lo + 1 >= QUEUE_MAX_VERTICES) return;
    // The triangle that did not fit becomes the first of the new run, with its own span as the
    // starting one.
    lowest = lo;
    highest = hi;
    taken_end = i + 3;
  }
  if (taken_end > start)
    q->add_indexed_run(vertices, vc, lowest, highest + 1, indices, static_cast<uint32_t>(start),
                       static_cast<uint32_t>(taken_end), static_cast<uint32_t>((taken_end - start) / 3), a, b);
}

void SceneObject::pick_shader_light(View* view) {
  // The choice is kept in the state of main_scene, whichever scene this object belongs to.
  scene_pick_shader_light(&main_scene.shader_light_state, view, lights.data(), lights.size());
}

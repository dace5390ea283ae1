// Drawing a scene through a view: sky and billboards, culling and ordering of the objects,
// the opaque pass near to far, the stencil step, overlay, actors and the blended pass far to
// near, with the scene lights switched per object.
#include <algorithm>

#include "Engine/ar3d/Billboard.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMath.h"
#include "Engine/ar3d/Portal.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderQueue.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/LightSys.h"
#include "Engine/ar3d/LightGlow.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/StillBackdrop.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/ObjectGlow.h"

namespace {
// Any nonzero filter sends SceneObject::draw down its filtered branch; zero selects the other one.
constexpr uint32_t SCENE_FILTER_ALL = 0x3000001;

bool stencil_shadows(const Scene* scene) { return scene->shadow_volumes_on() && RenderDevice::stencil_bits >= 4; }
}  // namespace

void Scene::sort_visible(View* view) {
  const D3DMATRIX* cam = view->get_camera_matrix();
  D3DXPLANE plane;
  // The plane passes through the camera's position, row four of its matrix, and faces along row
  // three. Boxes are ordered by their nearest distance to it, so depth along the view counts and
  // not distance to the eye.
  plane_from_point_normal(&plane, D3DVECTOR{cam->_41, cam->_42, cam->_43}, D3DVECTOR{cam->_31, cam->_32, cam->_33});
  sort_pairs.clear();
  // Distances are worked out once for each object, not inside the comparison. Distances 50, 10 and
  // 20 leave the visible list as 10, 20, 50.
  for (SceneObject* o : visible) sort_pairs.emplace_back(plane_box_min_distance(plane, o->bounds, nullptr), o);
  std::sort(sort_pairs.begin(), sort_pairs.end(),
            [](const std::pair<float, SceneObject*>& a, const std::pair<float, SceneObject*>& b) {
              return a.first < b.first;
            });
  for (size_t i = 0; i < sort_pairs.size(); ++i) visible[i] = sort_pairs[i].second;
}

// Fills the visible list and returns true when it came from the portals. In that case the objects'
// clip planes apply and the order is the one the portal walk left, because sort_visible runs only
// on the tree route.
bool Scene::cull_visible(View* view, bool shadow_view) {
  if (visible.capacity() < objects.capacity()) visible.reserve(objects.capacity());
  visible.clear();
  if (view->portals_enabled) {
    view->camera_sector = nullptr;
    // Walks from the end, so where sectors overlap the one added last becomes the camera's sector.
    for (size_t i = objects.size(); i-- > 0;) {
      if (objects[i]->bounds.contains_point(view->camera.target)) {
        view->camera_sector = objects[i];
        break;
      }
    }
    if (view->camera_sector && portal_collect_visible(this, view, view->camera_sector, &visible)) return true;
    // A failed portal walk may have left objects behind, and the tree would list them again.
    visible.clear();
  }
  build_tree();
  if (!tree.empty()) {
    // A shadow view is culled against the main view as well as its own.
    if (shadow_view)
      tree[0].cull_two_views(view, &main_view, &visible);
    else
      tree[0].cull(view, &visible);
  }
  sort_visible(view);
  return false;
}

void Scene::draw_sky_and_billboards(View* view) {
  const int glow_pass = View::get_glow_pass();
  if (view->camera.projection == 0 && sky && sky->has_geometry() && (glow_pass != 2 || sky->get_glow())) {
    TransformFrame* frame = sky->get_frame(0);
    if (frame) {
      const D3DMATRIX* cam = view->get_camera_frame()->get_world_matrix();
      // The sky moves with the camera, so the viewer never gets closer to it. Its height follows
      // too unless the view sets one.
      frame->local._41 = cam->_41;
      frame->local._42 = cam->_42;
      frame->local._43 = view->sky_height_set ? view->sky_height : cam->_43;
      // The local matrix was written directly, so the frame has to be told that it changed.
      frame->invalidate();
    }
    if (sky->material_count > 0 && sky->materials[0].texture_mode == 17) {
      const ScatteringParameters* block = LightSys::scattering();
      if (block && VertexShaderSystem::instance()) VertexShaderSystem::instance()->scattering = *block;
    }
    sky->draw(view, 1);
  }
  for (Billboard* b : billboards) {
    b->orient(view);
    D3DVECTOR centre;
    b->get_draw_position(&centre, view);
    const float radius = std::max(b->get_width() * 0.5f, b->get_height() * 0.5f);
    if (b->get_plane() && view->classify_sphere(&centre, radius) != 0) b->get_plane()->draw(view, 1);
  }
}

void Scene::object_prologue(View* view, SceneObject* object, bool portals) {
  // Planes added here stay on the view until object_epilogue clears them. Without that call they
  // would cut the next object too.
  if (portals)
    for (int32_t i = 0; i < object->clip_plane_count; ++i) view->add_cull_plane(&object->clip_planes[i]);
  if (shader_light && VertexShaderSystem::instance())
    VertexShaderSystem::instance()->set_dot3_light(shader_light->get_device_slot());
  // Despite its name, lights_on holds the ignore_scene_lights value last applied: 0 means the
  // scene lights are enabled. They switch only when the value changes, so objects with 0, 0, 1, 1,
  // 0 cause two switches.
  if (object->ignore_scene_lights != lights_on) {
    if (object->ignore_scene_lights)
      disable_lights();
    else
      enable_lights();
    lights_on = object->ignore_scene_lights;
  }
}

void Scene::object_epilogue(View* view, bool portals) {
  if (portals) view->clear_cull_planes();
}

void Scene::draw_every_part(View* view, SceneObject* object, int pass, bool still, bool portals) {
  object_prologue(view, object, portals);
  // Both filter values are needed to cover the object's own parts; the attached actors follow in
  // either case.
  if (still) {
    object->draw(view, pass, 0, SCENE_FILTER_ALL);
    object->draw(view, pass, 0, 0);
  }
  object->draw(view, pass, 1, 0);
  object_epilogue(view, portals);
}

void Scene::render(View* view) {
  const bool shadow_view = view->shadow_depth_pass != 0;
  const int glow_pass = View::get_glow_pass();
  const int stage = RenderDevice::pass_stage;  // a shadow view's drawing stays in the shadow pass
  const bool own_stages = stage != PASS_SHADOWS;
  // The part of a kept still picture (StillBackdrop): the sky, the objects' own planes and the
  // overlays are still; actors are drawn by whether they move.
  const bool still = StillBackdrop::draws_still();
  if (own_stages) RenderDevice::set_pass_stage(PASS_SKY);
  if (!shadow_view && still) draw_sky_and_billboards(view);
  if (own_stages) RenderDevice::set_pass_stage(PASS_MESHES);
  view->request_clip_planes();
  // Occluders are chosen before culling and object drawing, both of which can depend on them.
  select_occluders(view);
  enable_lights();
  // Matches the enable_lights call just above, so the first object that ignores the scene lights
  // triggers a switch.
  lights_on = 0;

  bool portals = false;
  // The glow pass does no culling of its own. It goes over the list left by the last one, so a
  // normal render must have come before it.
  if (glow_pass != 2) portals = cull_visible(view, shadow_view);
  const bool stencil = stencil_shadows(this);
  IDirect3DDevice9* dev = RenderDevice::device;
  if (stencil && dev) {
    dev->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    // With these states, pixels that pass the depth test write the stencil reference value, and
    // hidden ones leave the stencil as it was.
    dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    dev->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    dev->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    dev->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
    dev->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
  }

  if (glow_pass == 2) {
    for (SceneObject* o : visible) {
      object_prologue(view, o, portals);
      o->draw(view, 3, 1, 0);
      object_epilogue(view, portals);
    }
  } else {
    view->pass_counter = 0;
    // With a queue, the objects' own geometry is collected first and drawn by flush. The loop
    // after it draws the attached actors, which queue does not collect.
    if (RenderQueue* q = view->render_queue) {
      q->rewind();
      if (still) {
        for (SceneObject* o : visible) {
          if (portals)
            for (int32_t i = 0; i < o->clip_plane_count; ++i) view->add_cull_plane(&o->clip_planes[i]);
          o->queue(q, view, 1);
          if (portals) view->clear_cull_planes();
        }
      }
      q->age();
      q->flush(this, view, 1);
      if (own_stages) RenderDevice::set_pass_stage(PASS_OBJECTS);
      // The attached actors are drawn once: each draw of them walks every actor.
      for (SceneObject* o : visible) {
        object_prologue(view, o, portals);
        if (still) o->draw(view, 1, 0, SCENE_FILTER_ALL);
        o->draw(view, 1, 1, 0);
        object_epilogue(view, portals);
      }
    } else {
      for (SceneObject* o : visible) draw_every_part(view, o, 1, still, portals);
    }
    if (own_stages) RenderDevice::set_pass_stage(PASS_SHADOWS);
    // Shadow volumes are tested against depth, so they wait until the objects' opaque drawing has
    // filled it.
    if (stencil)
      draw_shadow_volumes(view, visible.data(), static_cast<int>(visible.size()), RenderDevice::stencil_bits);
    if (own_stages) RenderDevice::set_pass_stage(PASS_OVERLAY);
    if (still && overlay && overlay->has_geometry()) overlay->draw(view, 1);
    if (own_stages) RenderDevice::set_pass_stage(PASS_OBJECTS);
    // These actors belong to the scene itself and not to an object, so no object's lights or clip
    // planes are set for them.
    for (Actor* a : actors)
      if (a->has_geometry() && StillBackdrop::draws(*a)) a->draw(view, 1);
    if (own_stages) RenderDevice::set_pass_stage(PASS_OVERLAY);
    if (still && show_occluders && occluder_display && occluder_display->has_geometry())
      occluder_display->draw(view, 1);
    if (still && overlay && overlay->has_geometry()) overlay->draw(view, 2);
    // The second pass: what is drawn over the first, each by its render mode.
    if (own_stages) RenderDevice::set_pass_stage(PASS_MESHES);
    view->pass_counter = 0;
    // Runs the list backwards. After sort_visible that means far to near, which blending needs.
    for (size_t i = visible.size(); i-- > 0;) draw_every_part(view, visible[i], 2, still, portals);
    for (Actor* a : actors)
      if (a->has_geometry() && StillBackdrop::draws(*a)) a->draw(view, 2);
    // Dropped only now, because the second pass still reads the clip planes.
    if (view->portals_enabled)
      for (SceneObject* o : visible) o->clip_plane_count = 0;
  }

  if (own_stages) RenderDevice::set_pass_stage(stage);
  // At 0 the scene lights are still enabled. Otherwise the last object's prologue has already
  // disabled them.
  if (lights_on == 0) disable_lights();
  clear_active_occluders(view);
  view->disable_clip_planes();
  // Glows fade with what hides them: they move.
  if (StillBackdrop::part() != SCENE_PART_STILL) light_glows.draw(view);
}

void Scene::queue(RenderQueue* q, View* view) {
  // Takes the tree route without portals and overwrites the same visible list that render uses.
  // Only pass 1 is queued.
  if (visible.capacity() < objects.capacity()) visible.reserve(objects.capacity());
  visible.clear();
  build_tree();
  if (!tree.empty()) tree[0].cull(view, &visible);
  sort_visible(view);
  view->pass_counter = 0;
  for (SceneObject* o : visible) o->queue(q, view, 1);
}

void Scene::prepare_mirrors(View* view) {
  // Goes over every object, not the visible list, so it needs no culling beforehand;
  // render_mirrors tests each one against the view.
  for (SceneObject* o : objects) o->render_mirrors(view);
}

#include "Engine/ar3d/SceneObject.h"

#include <algorithm>

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/PortalNeeds.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneActorNeeds.h"
#include "Engine/ar3d/SceneEffectsNeeds.h"

void SceneObject::construct() {
  scene = nullptr;
  tree_node = nullptr;
  bounds = BoundingBox{};
  placement = BoundingBox{};
  plane = nullptr;
  actor = nullptr;
  shadow_plane = nullptr;
  outside_shadow_view = 0;
  portal_references = 0;
  portal_processed = 0;
  clip_planes_ready = 0;
  for (D3DXPLANE& p : clip_planes) p = D3DXPLANE{};
  clip_plane_count = 0;
  first = last = nullptr;
  ignore_scene_lights = 0;
  visible = 0;
  has_cull_box = 0;
  cull_box = BoundingBox{};
  queue_light_set = 0;
}

void SceneObject::release() {
  detach_all_actors();
  remove_all_lights();
  lights.shrink_to_fit();
  plane_delete(plane);
  plane = nullptr;
  plane_delete(shadow_plane);
  shadow_plane = nullptr;
  actor_delete_with_def(actor);
  actor = nullptr;
  clip_plane_count = 0;
  for (TextureProjector* p : projectors) projector_delete(p);
  projectors.clear();
  projectors.shrink_to_fit();
}

void SceneObject::reset(const BoundingBox* box) {
  release();
  bounds = *box;
  placement = *box;
  ignore_scene_lights = 0;
  visible = 1;
  has_cull_box = 0;
}

void SceneObject::set_plane(Plane* p) {
  if (p == plane) return;
  plane_delete(plane);
  plane = p;
}

void SceneObject::set_shadow_plane(Plane* p) {
  if (p == shadow_plane) return;
  plane_delete(shadow_plane);
  shadow_plane = p;
}

void SceneObject::set_actor(Actor* a) {
  if (a == actor) return;
  actor_delete_with_def(actor);
  actor = a;
}

void SceneObject::set_cull_box(const BoundingBox* box) {
  if (box) {
    has_cull_box = 1;
    cull_box = *box;
  } else {
    has_cull_box = 0;
  }
}

void SceneObject::unlink(Actor* a) {
  ActorSceneFields* f = actor_fields(a);
  if (f->prev)
    actor_fields(f->prev)->next = f->next;
  else if (first == a)
    first = f->next;
  if (f->next)
    actor_fields(f->next)->prev = f->prev;
  else if (last == a)
    last = f->prev;
  f->next = f->prev = nullptr;
}

void SceneObject::attach_actor(Actor* a) {
  if (!a) return;
  SceneObject* holder = actor_fields(a)->scene_object;
  if (holder != this) {
    if (holder) holder->unlink(a);
    ActorSceneFields* f = actor_fields(a);
    f->prev = last;
    f->next = nullptr;
    if (last)
      actor_fields(last)->next = a;
    else
      first = a;
    last = a;
  }
  actor_set_scene_object(a, this);
}

void SceneObject::detach_actor(Actor* a) {
  if (!a) return;
  SceneObject* holder = actor_fields(a)->scene_object;
  if (holder) holder->unlink(a);
  actor_set_scene_object(a, nullptr);
}

void SceneObject::detach_all_actors() {
  for (Actor* a = last; a;) {
    ActorSceneFields* f = actor_fields(a);
    Actor* prev = f->prev;
    f->next = f->prev = nullptr;
    actor_set_scene_object(a, nullptr);
    a = prev;
  }
  first = last = nullptr;
}

Light* SceneObject::add_light() {
  Light* l = new Light();
  lights.push_back(l);
  return l;
}

void SceneObject::remove_light(Light* light) {
  auto it = std::find(lights.begin(), lights.end(), light);
  if (it == lights.end()) return;
  lights.erase(it);
  delete light;
}

void SceneObject::remove_all_lights() {
  while (!lights.empty()) {
    Light* l = lights.back();
    lights.pop_back();
    delete l;
  }
}

Light* SceneObject::get_light(int32_t index) const {
  if (index < 0 || index >= light_count()) return nullptr;
  return lights[static_cast<size_t>(index)];
}

void SceneObject::add_portal(Portal* portal) { portals.push_back(portal); }

void SceneObject::remove_portal(Portal* portal) {
  auto it = std::find(portals.begin(), portals.end(), portal);
  if (it == portals.end()) return;
  // The portal links two sectors; the other one must not keep a pointer to a deleted portal.
  for (SceneObject* sector : portal->sectors) {
    if (!sector) continue;
    auto& list = sector->portals;
    list.erase(std::remove(list.begin(), list.end(), portal), list.end());
  }
  portals.erase(std::remove(portals.begin(), portals.end(), portal), portals.end());
  portal->destroy();
  delete portal;
}

int32_t SceneObject::add_projector(TextureProjector* projector) {
  projectors.push_back(projector);
  return static_cast<int32_t>(projectors.size());
}

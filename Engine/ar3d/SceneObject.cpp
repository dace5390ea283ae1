/*
 * Builds up, resets and takes down a scene object and edits what hangs on it: planes, a private
 * actor, lights, projectors, portals and the chain of attached actors. Planes, the private actor,
 * lights and projectors go with the object, while attached actors are only unlinked and portals
 * stay listed until remove_portal. The chain runs through link fields inside the actors, so an
 * actor can stand in one object's chain at a time and has to leave the old one first. reset
 * empties the object through release before it takes the new box.
 */
#include "Engine/ar3d/SceneObject.h"

#include <algorithm>

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/Portal.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/TextureProjector.h"
#include "Engine/ilib/LinkedChain.h"

namespace {
// An object's own actor goes with its own definition.
void delete_private_actor(Actor* actor) {
  if (!actor) return;
  // Read before deinit, because the definition is still needed once the actor has been torn down.
  ActorDef* def = actor->def;
  // Owner types from ACTOR_OWNER_BILLBOARD to ACTOR_OWNER_DEF leave the definition alone; with any
  // other type it is deleted along with the actor.
  const bool owns_def = actor->owner_type >= ACTOR_OWNER_BILLBOARD && actor->owner_type <= ACTOR_OWNER_DEF;
  actor->deinit();
  if (!owns_def && def) {
    def->deinit();
    delete def;
  }
  delete actor;
}
}  // namespace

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
  delete_private_actor(actor);
  actor = nullptr;
  clip_plane_count = 0;
  for (TextureProjector* p : projectors) delete p;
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

void SceneObject::set_plane(Plane* p) { plane_replace(plane, p); }

void SceneObject::set_shadow_plane(Plane* p) { plane_replace(shadow_plane, p); }

void SceneObject::set_actor(Actor* a) {
  // Setting the actor already held must change nothing, or the next line would delete the one
  // being kept.
  if (a == actor) return;
  delete_private_actor(actor);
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
  // At an end of the chain the end pointer moves instead. An actor without neighbours that is
  // neither first nor last here leaves both ends untouched.
  if (a->prev_attached)
    a->prev_attached->next_attached = a->next_attached;
  else if (first == a)
    first = a->next_attached;
  if (a->next_attached)
    a->next_attached->prev_attached = a->prev_attached;
  else if (last == a)
    last = a->prev_attached;
  a->next_attached = a->prev_attached = nullptr;
}

void SceneObject::attach_actor(Actor* a) {
  if (!a) return;
  SceneObject* holder = a->scene_object;
  // An actor already here keeps its place. One from elsewhere is unlinked before the append, which
  // writes the same link fields.
  if (holder != this) {
    if (holder) holder->unlink(a);
    linked_chain::append(first, last, a, &Actor::next_attached, &Actor::prev_attached);
  }
  a->set_scene_object(this);
}

void SceneObject::detach_actor(Actor* a) {
  if (!a) return;
  SceneObject* holder = a->scene_object;
  if (holder) holder->unlink(a);
  a->set_scene_object(nullptr);
}

void SceneObject::detach_all_actors() {
  for (Actor* a = last; a;) {
    // Taken before the links are cleared, or the walk would stop after one actor.
    Actor* prev = a->prev_attached;
    a->next_attached = a->prev_attached = nullptr;
    a->set_scene_object(nullptr);
    a = prev;
  }
  first = last = nullptr;
}

Light* SceneObject::add_light() { return add_owned_light(lights); }

void SceneObject::remove_light(Light* light) { remove_owned_light(lights, light); }

void SceneObject::remove_all_lights() { remove_owned_lights(lights); }

Light* SceneObject::get_light(int32_t index) const { return owned_light_at(lights, index); }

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
  // Covers an object that lists the portal without being among the portal's own sectors.
  portals.erase(std::remove(portals.begin(), portals.end(), portal), portals.end());
  portal->destroy();
  delete portal;
}

int32_t SceneObject::add_projector(TextureProjector* projector) {
  projectors.push_back(projector);
  // The count after the push is returned, so the first projector gives 1, not 0.
  return static_cast<int32_t>(projectors.size());
}

#include "Engine/ar3d/SceneActorNeeds.h"

#include <unordered_map>

#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/NeighbourCalls.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/SceneObject.h"

// Stand-ins until actors are built: the actor record will carry these fields and its own
// drawing and batching; here nothing is drawn and the fields live beside the actors.

namespace {
// Never destroyed: the main scene, a static object, may detach its actors at exit.
std::unordered_map<const Actor*, ActorSceneFields>& table() {
  static auto* fields = new std::unordered_map<const Actor*, ActorSceneFields>();
  return *fields;
}
}  // namespace

ActorSceneFields* actor_fields(Actor* actor) {
  auto it = table().find(actor);
  if (it == table().end()) it = table().emplace(actor, ActorSceneFields{}).first;
  return &it->second;
}

void actor_forget(Actor* actor) { table().erase(actor); }

void actor_set_scene_object(Actor* actor, SceneObject* object) {
  ActorSceneFields* f = actor_fields(actor);
  f->scene_object = object;
  f->scene = object ? object->scene : nullptr;
}

void actor_set_scene(Actor* actor, Scene* scene) { actor_fields(actor)->scene = scene; }

bool actor_is_drawable(Actor* actor) { return actor_fields(actor)->drawable != 0; }

bool actor_visible_in_pass(Actor* actor, View*, int) { return actor_fields(actor)->drawable != 0; }

void actor_draw(Actor*, View*, int pass) {
  neighbour_call(pass == 1 ? "Actor::draw 1" : pass == 2 ? "Actor::draw 2" : "Actor::draw 3");
}

void actor_queue(Actor*, RenderQueue*, View*, int) { neighbour_call("Actor::queue"); }

void actor_delete_with_def(Actor* actor) {
  if (!actor) return;
  ActorDef* def = actor_fields(actor)->def;
  if (def) {
    def->deinit();
    delete def;
  }
  actor_forget(actor);
  delete actor;
}

int actor_def_add_to_batch(ActorDef*, Actor*, int, View*, int) { return 0; }

void actor_def_flush_batch(ActorDef*, View*, int) {}

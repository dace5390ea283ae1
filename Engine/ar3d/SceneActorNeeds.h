// What scenes take from actors, which are not built yet: the links an actor keeps to the
// scene object and scene it stands in, its place in an object's list of attached actors, and
// what the scene asks of it while drawing. The actor will hold these fields itself; until then
// SceneActorNeeds.cpp keeps them in a table keyed by the actor, an actor is never drawable, and
// no definition takes an actor into a batch.
#pragma once

#include <cstdint>

#include "Engine/ar3d/BoundingBox.h"

class Actor;
class ActorDef;
struct Plane;
class RenderQueue;
class Scene;
class SceneObject;
class View;

struct ActorSceneFields {
  SceneObject* scene_object;
  Scene* scene;
  Actor* next;  // along the attached list of its scene object
  Actor* prev;
  uint8_t drawable;     // the actor reports itself drawable
  uint8_t transparent;  // it has blended parts, drawn far to near in pass 2
  int32_t kind;
  float camera_distance;
  ActorDef* def;       // its main definition
  ActorDef* part_def;  // set when it draws through a part definition
  Plane* part_plane;   // that definition's part plane, or null
  Plane* main_plane;
  BoundingSphere sphere;
};

// The actor's fields (made zeroed on first use).
ActorSceneFields* actor_fields(Actor* actor);
// Drops the actor's fields; called when an actor is deleted.
void actor_forget(Actor* actor);
// Sets the actor's scene object, and its scene to that object's scene (both null with null).
void actor_set_scene_object(Actor* actor, SceneObject* object);
void actor_set_scene(Actor* actor, Scene* scene);
bool actor_is_drawable(Actor* actor);
// The actor's own visibility test for one pass.
bool actor_visible_in_pass(Actor* actor, View* view, int pass);
void actor_draw(Actor* actor, View* view, int pass);
void actor_queue(Actor* actor, RenderQueue* queue, View* view, int pass);
// Deletes an actor the scene owns, with its own definition.
void actor_delete_with_def(Actor* actor);
// Not 0 when the definition's instance batch took the actor (the caller then does not draw it).
int actor_def_add_to_batch(ActorDef* def, Actor* actor, int part, View* view, int pass);
void actor_def_flush_batch(ActorDef* def, View* view, int pass);

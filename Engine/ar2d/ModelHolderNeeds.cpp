/*
 * Forwards each actor operation to the function set in screen_actor_needs, and does nothing when
 * the actor is null or the entry is unset.
 */
#include "Engine/ar2d/ModelHolderNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

ScreenActorNeeds screen_actor_needs;

// Without a create entry the missing call is reported through neighbour_call and the caller gets
// null, which the other functions here accept as an actor.
Actor* screen_actor_create(ActorDef* def, AnimDef* set) {
  if (screen_actor_needs.create) return screen_actor_needs.create(def, set);
  neighbour_call("Actor::init");
  return nullptr;
}

Plane* screen_actor_plane(Actor* actor) {
  // Null therefore means either no actor or no way to ask for its plane.
  return actor && screen_actor_needs.plane ? screen_actor_needs.plane(actor) : nullptr;
}

void screen_actor_place(Actor* actor, float x, float y, float z, float heading, float pitch, float roll, float scale) {
  if (actor && screen_actor_needs.place) screen_actor_needs.place(actor, x, y, z, heading, pitch, roll, scale);
}

void screen_actor_render(Actor* actor, View* view, int32_t pass) {
  if (actor && screen_actor_needs.render) screen_actor_needs.render(actor, view, pass);
}

void screen_actor_play(Actor* actor, AnimDef* set, const char* action, int32_t a, int32_t b, int32_t c, int32_t d,
                       float speed) {
  if (actor && screen_actor_needs.play_action) screen_actor_needs.play_action(actor, set, action, a, b, c, d, speed);
}

void screen_actor_destroy(Actor* actor) {
  if (actor && screen_actor_needs.destroy) screen_actor_needs.destroy(actor);
}

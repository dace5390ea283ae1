// What the model holder and the screen view take from the actor, which is not built yet: making
// an actor over a definition, its plane, placing it, drawing it, starting an action and freeing
// it. The actors' subsystem fills this table (and replaces this pair of files); until then an
// unset entry stands in honestly: no actor can be made, so a holder holds none and draws
// nothing. Tests fill the table with their own doubles.
#pragma once

#include <cstdint>

class Actor;
class ActorDef;
class AnimDef;
class View;
struct Plane;

struct ScreenActorNeeds {
  // Actor::Actor with the definition (and the set, when given) as its own, then Actor::init;
  // null when no actor can be made.
  Actor* (*create)(ActorDef* def, AnimDef* set) = nullptr;
  // The actor's plane.
  Plane* (*plane)(Actor* actor) = nullptr;
  // The uniform scale, then Actor::set_position and Actor::set_angles.
  void (*place)(Actor* actor, float x, float y, float z, float heading, float pitch, float roll, float scale) = nullptr;
  // Actor::render for one pass (1 opaque, 2 blended).
  void (*render)(Actor* actor, View* view, int32_t pass) = nullptr;
  // Actor::play_action with the actor's set.
  void (*play_action)(Actor* actor, AnimDef* set, const char* action, int32_t a, int32_t b, int32_t c, int32_t d,
                      float speed) = nullptr;
  // Actor::deinit, then the actor is freed.
  void (*destroy)(Actor* actor) = nullptr;
};
extern ScreenActorNeeds screen_actor_needs;

Actor* screen_actor_create(ActorDef* def, AnimDef* set);
Plane* screen_actor_plane(Actor* actor);
void screen_actor_place(Actor* actor, float x, float y, float z, float heading, float pitch, float roll, float scale);
void screen_actor_render(Actor* actor, View* view, int32_t pass);
void screen_actor_play(Actor* actor, AnimDef* set, const char* action, int32_t a, int32_t b, int32_t c, int32_t d,
                       float speed);
void screen_actor_destroy(Actor* actor);

// What the batched drawing of actors asks of an actor (its planes, transparency, fading,
// morphs, pose and lighting) and takes from pieces of the plane not built yet (its extra vertex
// arrays, two drawing-option bytes and parameter list). The
// actor's calls go through the table below, which starts filled from the actor itself (tests
// put their own doubles in and restore it with ActorBatchNeeds()); the plane's go through the
// plane_ functions, stand-ins that the plane replaces.
#pragma once

#include <cstdint>

class Actor;
class ActorDef;
class View;
struct Plane;

// What queueing reads of one actor, or of one part of an actor made of parts.
struct ActorBatchFacts {
  Plane* plane;           // the part's plane, or the actor's own; null: none
  uint8_t made_of_parts;  // the plane above is a part's
  uint8_t transparent;
  uint8_t faded;        // the product of the three alpha factors is below 255
  uint8_t third_alpha;  // the alpha factor that set_alpha sets for kinds other than 0 and 1
  int32_t fade_rate;    // non-zero while the actor fades in or out
  int32_t morph_count;  // morph animations it carries
};

// The actor's own answers.
bool actor_batch_facts(Actor* actor, int32_t part, ActorBatchFacts* out);
void actor_batch_update_pose(Actor* actor, int32_t part, Plane* plane, const ActorDef* def);
// An actor's light is the ambient colour of its plane's materials, which the game sets from the
// ground under it: each material of the batch plane takes that of the actor's plane.
bool actor_batch_apply_lighting(Actor* actor, View* view, Plane* plane, const Plane* from);

struct ActorBatchNeeds {
  // The actor's facts for one part (ignored for an actor not made of parts); false: unknown.
  bool (*actor_facts)(Actor* actor, int32_t part, ActorBatchFacts* out) = actor_batch_facts;
  // Brings the part's pose up to date on plane, as the actor does before it draws itself:
  // samples its action (and second action) with the definition's bone map when the game
  // time at its clock rate has moved since its last pose, then its bone overrides.
  void (*update_pose)(Actor* actor, int32_t part, Plane* plane, const ActorDef* def) = actor_batch_update_pose;
  // Gives the batch plane the light of the actor's own plane (`from`) for the view; true when
  // that changed the batch plane, whose state must then be set again for the actor's copy.
  bool (*apply_lighting)(Actor* actor, View* view, Plane* plane, const Plane* from) = actor_batch_apply_lighting;
};
extern ActorBatchNeeds actor_batch_needs;

// The other plane's extra per-vertex blend arrays.
void plane_copy_vertex_extras(Plane* to, const Plane* from);
// The plane's two further drawing-option bytes.
void plane_copy_drawing_options(Plane* to, const Plane* from);
// The parameter list an actor fills on its plane; from null: none.
void plane_copy_parameter_list(Plane* to, const Plane* from);

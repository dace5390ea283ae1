// What the batched drawing of actors asks of an actor (its planes, transparency, fading,
// morphs, pose and lighting) and takes from pieces of the plane not built yet (its
// per-instance flag, extra vertex arrays, two drawing-option bytes and parameter list). The
// actor's calls go through the table below, which starts filled from the actor itself (tests
// put their own doubles in and restore it with ActorBatchNeeds()); the plane's go through the
// plane_ functions, stand-ins that the plane replaces. The actor's lighting is not built:
// until it is, an unset entry lights nothing.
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

struct ActorBatchNeeds {
  // The actor's facts for one part (ignored for an actor not made of parts); false: unknown.
  bool (*actor_facts)(Actor* actor, int32_t part, ActorBatchFacts* out) = actor_batch_facts;
  // Brings the part's pose up to date on plane, as the actor does before it draws itself:
  // samples its action (and second action) with the definition's bone map when the game
  // time at its clock rate has moved since its last pose, then its bone overrides.
  void (*update_pose)(Actor* actor, int32_t part, Plane* plane, const ActorDef* def) = actor_batch_update_pose;
  // Sets the plane's lighting for the view from the actor's.
  // Not built yet: the actor's lighting; unset, a batched plane keeps the lighting it has.
  void (*apply_lighting)(Actor* actor, View* view, Plane* plane) = nullptr;
};
extern ActorBatchNeeds actor_batch_needs;

// The plane carries per-instance settings that differ from its definition's plane.
bool plane_is_individual(const Plane* plane);
// The other plane's extra per-vertex blend arrays.
void plane_copy_vertex_extras(Plane* to, const Plane* from);
// The plane's two further drawing-option bytes.
void plane_copy_drawing_options(Plane* to, const Plane* from);
// The parameter list an actor fills on its plane; from null: none.
void plane_copy_parameter_list(Plane* to, const Plane* from);

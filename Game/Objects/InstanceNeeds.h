// What the map object instances ask of the actors that the actor does not offer yet. The bodies
// in InstanceNeeds.cpp are minimal stand-ins that note their call (needs_call) and do no work
// they cannot do: the actors will fill them with the ambient colour of their planes (and
// level-of-detail planes), the main view's sphere test, the render flag of their planes and
// their re-sorting in the scene.
#pragma once

#include <cstdint>

class Actor;

// Sets the ambient colour of every material of the actor's plane and level-of-detail planes and
// marks them changed.
void actor_set_ambient(Actor* actor, uint8_t r, uint8_t g, uint8_t b);
// False while no view can classify the actor's bounding sphere.
bool actor_touches_main_view(Actor* actor);
// The render flag word of the actor's plane and its level-of-detail planes.
void actor_set_render_flag(Actor* actor, uint32_t flag);
// Takes an actor that is in a scene out and puts it back, so the renderer sorts it anew.
void actor_resort_in_scene(Actor* actor);

// The doubles: a filled hook answers in place of the stand-in.
struct InstanceNeeds {
  bool (*touchesMainView)(Actor* actor) = nullptr;
};
extern InstanceNeeds g_InstanceNeeds;

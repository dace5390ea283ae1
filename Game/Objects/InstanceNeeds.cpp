#include "Game/Objects/InstanceNeeds.h"

#include "Game/VQRMain/NeedsTrace.h"

InstanceNeeds g_InstanceNeeds;

// The actors will answer these; until then no actor is seen by the main view.
void actor_set_ambient(Actor*, uint8_t r, uint8_t g, uint8_t b) { needs_call("actor_set_ambient %d %d %d", r, g, b); }
bool actor_touches_main_view(Actor* actor) {
  return g_InstanceNeeds.touchesMainView ? g_InstanceNeeds.touchesMainView(actor) : false;
}
void actor_set_render_flag(Actor*, uint32_t flag) { needs_call("actor_set_render_flag 0x%x", flag); }
void actor_resort_in_scene(Actor*) { needs_call("actor_resort_in_scene"); }

#include "Game/Objects/InstanceNeeds.h"

#include "Game/VQRMain/NeedsTrace.h"

// The actors will answer these; until then no actor is shown or has a size, and none is seen.
bool actor_is_shown(Actor*) { return false; }
void actor_set_shown(Actor*, bool shown) { needs_call("actor_set_shown %d", shown ? 1 : 0); }
float actor_get_bounding_radius(Actor*) { return 0.0f; }
void actor_set_ambient(Actor*, uint8_t r, uint8_t g, uint8_t b) { needs_call("actor_set_ambient %d %d %d", r, g, b); }
bool actor_touches_main_view(Actor*) { return false; }
void actor_set_transparent(Actor*, bool on) { needs_call("actor_set_transparent %d", on ? 1 : 0); }
void actor_set_alpha(Actor*, uint8_t alpha) { needs_call("actor_set_alpha %d", alpha); }
void actor_set_render_flag(Actor*, uint32_t flag) { needs_call("actor_set_render_flag 0x%x", flag); }
void actor_resort_in_scene(Actor*) { needs_call("actor_resort_in_scene"); }

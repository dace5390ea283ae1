/*
 * Forwards each call through the one shared hook table, testing every pointer just before its
 * call, so hooks may be set singly.
 */
#include "Engine/ar3d/HdrBloomNeeds.h"

HdrGameHooks hdr_game_hooks;

int32_t hdr_game_run_mode() { return hdr_game_hooks.run_mode ? hdr_game_hooks.run_mode() : 0; }

void hdr_draw_game_scene(uint32_t now_ms) {
  if (hdr_game_hooks.render_missiles) hdr_game_hooks.render_missiles();
  if (hdr_game_hooks.render_particles) hdr_game_hooks.render_particles(now_ms);
  if (hdr_game_hooks.render_overlays) hdr_game_hooks.render_overlays();
}

/*
 * Answers the engine's questions to the game by testing the hook at each call, so a hook set or
 * cleared later takes effect at the next call. The readers fall back to game_values, startup_log
 * falls back to neighbour_call, and the device notices do nothing without their hook.
 */
#include "Engine/ar3d/GameNeeds.h"

#include "Engine/ar3d/NeighbourCalls.h"

GameValues game_values;
GameHooks game_hooks;

int32_t game_clock_total() { return game_hooks.game_time ? game_hooks.game_time() : game_values.game_time; }

int32_t game_shadow_quality() { return game_hooks.shadows ? game_hooks.shadows() : game_values.shadows; }

// `out` must point to a real struct, since the fallback overwrites it whole.
void game_hdr_settings(HDRSettings* out) {
  if (game_hooks.hdr_settings)
    game_hooks.hdr_settings(out);
  else
    *out = game_values.hdr;
}

void startup_log(const char* text) {
  if (game_hooks.startup_log)
    game_hooks.startup_log(text);
  else
    neighbour_call(text);
}

void game_video_settings(GameVideoSettings* out) {
  if (game_hooks.video_settings)
    game_hooks.video_settings(out);
  else
    *out = game_values.video;
}

void game_device_lost() {
  if (game_hooks.device_lost) game_hooks.device_lost();
}

void game_device_reset() {
  if (game_hooks.device_reset) game_hooks.device_reset();
}

void game_adapter_failed() {
  if (game_hooks.adapter_failed) game_hooks.adapter_failed();
}

float game_lod_range_modifier() {
  return game_hooks.lod_range_modifier ? game_hooks.lod_range_modifier() : game_values.lod_range_modifier;
}

// What the engine reads from the game application above it: the game clock that the engine
// tick follows, the video settings that choose the render path, and the start-up log. The
// engine does not link the game, so the game hands its readers in through `game_hooks` when
// it starts; until then (and in the engine's own tests) the plain `game_values` stand.
#pragma once

#include <cstdint>

// The HDR part of the video settings, as the game keeps it.
struct HDRSettings {
  uint8_t enable;
  uint8_t bloom;
  float threshold;
  float gaussian_multiplier;
  float exposure;
  float intensity;
  float second_intensity;
};

// Read while no hook is set.
struct GameValues {
  int32_t game_time = 0;  // ms, the game clock's total
  int32_t shadows = 0;    // 0 none, 1 to 3 shadow maps of rising quality
  HDRSettings hdr{};
};
extern GameValues game_values;

// Each hook that is set replaces its value above.
struct GameHooks {
  int32_t (*game_time)() = nullptr;
  int32_t (*shadows)() = nullptr;
  void (*hdr_settings)(HDRSettings* out) = nullptr;
  // One line to the start-up log "Startup.log"; unset, the line is noted among the neighbour
  // calls (literal texts only).
  void (*startup_log)(const char* text) = nullptr;
};
extern GameHooks game_hooks;

int32_t game_clock_total();
int32_t game_shadow_quality();
void game_hdr_settings(HDRSettings* out);
void startup_log(const char* text);

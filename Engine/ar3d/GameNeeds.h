// What the engine reads from the game application above it: the game clock that the engine
// tick follows, the video settings that choose the render path, and the start-up log.
// Layers depend downward only (platform <- engine <- framework <- game): a lower layer never
// includes or names a type of a higher one. Where it must call up, it owns a table of hooks
// like this one, which the higher layer fills when it starts and clears when it ends. The
// game hands its readers in through `game_hooks`; until then (and in the engine's own tests)
// the plain `game_values` stand.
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

// The video settings the render device is created and its gamma ramp built from.
struct GameVideoSettings {
  int32_t fullscreen = 0;
  int32_t bitdepth = 1;      // not 0: 32-bit full screen, 0: 16-bit
  int32_t antialiasing = 0;  // 1..3 ask for multisampling of that quality
  float gamma = 1.0f;
  float contrast = 1.0f;
  float brightness = 0.0f;
  int32_t shader_quality = 0;  // 0 to 4; the pixel shaders' quality ceiling is the adapter's tier
};

// Read while no hook is set.
struct GameValues {
  int32_t game_time = 0;            // ms, the game clock's total
  int32_t shadows = 0;              // 0 none, 1 to 3 shadow maps of rising quality
  float lod_range_modifier = 1.0f;  // scales the distances of the levels of detail
  HDRSettings hdr{};
  GameVideoSettings video{};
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
  void (*video_settings)(GameVideoSettings* out) = nullptr;
  // The application object around a device reset: release and restore what it owns on the
  // device. Unset, nothing happens.
  void (*device_lost)() = nullptr;
  void (*device_reset)() = nullptr;
  // A render texture could not be made: the game rates the adapter again and saves the
  // video settings that rating gives.
  void (*adapter_failed)() = nullptr;
  float (*lod_range_modifier)() = nullptr;
};
extern GameHooks game_hooks;

int32_t game_clock_total();
int32_t game_shadow_quality();
void game_hdr_settings(HDRSettings* out);
void startup_log(const char* text);
void game_video_settings(GameVideoSettings* out);
void game_device_lost();
void game_device_reset();
void game_adapter_failed();
float game_lod_range_modifier();

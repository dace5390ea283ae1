// What planes take from their neighbours: the device layer's world transform record and the
// game's Reflection video setting, which the game hands in through the hook at start-up (until
// it has, no setting asks for projected reflections).
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

// The device layer's record of the world transform: which one the device's world matrix holds,
// the object matrix the vertex shaders read, the flag that tells the vertex-shader system to
// send its transform constants again, its distance scale, and the bump light vector of the
// texture-effect programs. The device layer's own fields replace this record.
enum { DEVICE_WORLD_IDENTITY = 0, DEVICE_WORLD_OBJECT = 1 };
struct DeviceWorldRecord {
  static int32_t world_state;
  static D3DMATRIX object_matrix;
  static uint8_t transforms_stale;
  static float distance_scale;
  static float bump_light[3];
};

// The Reflection video setting (2: projected reflections); read through the hook when the game
// has set one, else 0.
extern int32_t (*reflection_setting_hook)();
int32_t game_reflection_setting();

// What planes take from subsystems not built yet: the actor that owns a model part (the actors'
// subsystem), the vertex-shader constant table (the shader system), the device layer's world
// transform record and the game's Reflection video setting. The bodies in PlaneNeeds.cpp are
// stand-ins that those subsystems replace: no constant id is known, no setting asks for
// projected reflections.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

class Plane;
struct BoundingSphere;

// A model part's owner (plane kind 4).
class Actor {
public:
  int32_t get_stencil_mark() const;
  // The actor's bounds in world space; false while actors have none.
  bool get_bounding_sphere(BoundingSphere* out) const;
};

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

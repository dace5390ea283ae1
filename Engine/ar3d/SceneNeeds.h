// What the engine takes from the scenes of the meshes, scenes and views subsystem, which are
// not built yet: the main scene, the view's rendering passes and the shadow maps. The bodies
// in SceneNeeds.cpp are stand-ins that note their calls; the subsystem's own Scene, scene
// rendering and ShadowMap replace this pair of files.
#pragma once

#include <cstdint>

#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3dx/D3DX9Math.h"

class Light;

// A quad occluder of the scene; the view writes its planes each frame (View::setup_occluder).
struct SceneOccluder {
  D3DVECTOR corners[4];  // a convex quad
  D3DXPLANE planes[5];   // the quad's plane, then up to four edge planes
  int32_t plane_count;
};

// A scene object: what its map sector's mesh reads of it for level selection.
class SceneObject {
 public:
  BoundingBox bounds{};
  // The object's world bounds; the stand-in answers with the box it was given.
  bool get_bounds(BoundingBox* out) const {
    *out = bounds;
    return true;
  }

  // The lights that reach the object, its light-set id in the view's render queue and whether
  // the scene's own lights are to be off while it is drawn.
  Light** lights = nullptr;
  int32_t light_count = 0;
  int32_t light_set = 0;
  uint8_t exclude_global_lights = 0;
  // Light i, or null.
  Light* get_light(int32_t i) const;
};

class Scene {
 public:
  bool shadow_volumes = false;
  BoundingBox world_bounds{};
  // The occluders that passed this frame's set-up; the scene will fill them, until then none.
  SceneOccluder* occluders = nullptr;
  int32_t occluder_count = 0;

  // The scene's own lights, and whether the render queue last switched them off.
  Light** lights = nullptr;
  int32_t light_count = 0;
  uint8_t global_lights_off = 0;

  int32_t active_occluder_count() const { return occluder_count; }
  void enable_global_lights();
  void disable_global_lights();
  SceneOccluder* get_occluder(int32_t i) const { return occluders + i; }

  void init();
  void release();
  void set_shadow_volumes(int on);
};

extern Scene main_scene;

struct ShadowMap {
  static void init();
  static void release();
};

// What views take from subsystems not built yet: the object glow effect of the environment
// subsystem and the render queue of the render device. The bodies in ViewNeeds.cpp are
// stand-ins that those subsystems replace: a glow can never be switched on, so the view falls
// back to its plain paths, and the queue keeps and draws nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/d3d9/D3D9Types.h"

class Light;
class Scene;
class SceneObject;
class TransformFrame;
class View;

class ObjectGlow {
public:
  uint8_t enabled = 0;

  void init();
  void release();
  // False when the glow cannot run on this device; no glow can be drawn yet.
  bool set_enabled(bool on);
  // The glow system's current pass; drawing is always outside one.
  static int32_t get_pass();
  // Renders the view through the glow passes; while off, only the view as the flag chooses.
  void render(View* view, int unused, int with_shadow_maps);
};

// The state key of the queue's next item.
struct QueueKey {
  uint32_t light_set;
  uint32_t vertex_type;
  uint32_t render_flags;
  uint32_t material;
  uint32_t primitive;
};

class RenderQueue {
public:
  QueueKey key{};

  void construct();
  void init();
  void destroy();
  QueueKey* get_key() { return &key; }
  // Pool ids of the light and of the object's light set; 0 when none could be added.
  int32_t find_light(int32_t hint, const Light* light);
  int32_t find_light_set(int32_t hint, const SceneObject* object);
  // A limit below the minimum takes the vertex range from the indices.
  void add_indexed_run(const void* vertex_data, uint32_t vertex_count, int32_t minimum, int32_t limit,
                       const uint16_t* indices, uint32_t start, uint32_t end, uint32_t primitive_count, TransformFrame* transform,
                       uint32_t bone_count);
  void rewind();
  void age();
  void flush(Scene* scene, View* view, int32_t pass);
};

// One indexed run handed to the stand-in queue.
struct TracedIndexedRun {
  int32_t minimum, limit;
  uint32_t start, end, primitives;
};
// While neighbour calls are traced, the stand-in queue keeps the indexed runs it is given, so
// that their split can be checked.
std::vector<TracedIndexedRun>& render_queue_traced_runs();

// The draws of a view's scene pass, collected before they are sent: sectors and meshes hand
// the queue runs of geometry under a state key (light set, vertex type, render flags,
// material, primitive), in numbered layers. Each layer keeps its items sorted by key, so that
// the flush changes lights, render flags and materials only between groups of equal ones.
// Items, run nodes and the pooled copies of lights, light sets and materials live from frame
// to frame: each frame rewinds and refills them, and what has not been used for more than
// three frames is aged out, so a frame that queues what the last one did allocates nothing.
#pragma once

#include "Engine/ar3d/PlaneMaterial.h"
#include "Platform/d3d9/D3D9.h"

#include <cstdint>
#include <memory>
#include <vector>

class Light;
class Scene;
class SceneObject;
class TransformFrame;
class View;

// Frames an unused item or pool entry is kept.
constexpr uint32_t RENDER_QUEUE_MAX_AGE = 3;
// Light ids a light set holds.
constexpr int RENDER_QUEUE_SET_LIGHTS = 32;
// Nodes each process-wide free list keeps.
constexpr int RENDER_QUEUE_FREE_NODES = 40;

// Compared byte by byte as unsigned bytes, each field little-endian, so that the order is the
// same on every machine.
struct QueueKey {
  uint32_t light_set;
  uint32_t vertex_type;  // only the low byte is used
  uint32_t render_flags;
  uint32_t material;
  uint32_t primitive;  // 4 triangle list, 5 triangle strip

  void set(uint32_t light_set_id, int vertex_type_number, uint32_t flags, uint32_t material_id,
           uint32_t primitive_code);
};
// Negative, zero or positive as memcmp of the two keys' stored bytes.
int compare_queue_keys(const QueueKey& a, const QueueKey& b);

struct VertexRun {
  uint32_t vertex_count;
  uint32_t first_vertex;       // in vertex_buffer
  const uint8_t* vertex_data;  // system memory, offset to the run's first vertex
  IDirect3DVertexBuffer9* vertex_buffer;
  uint32_t primitive_count;
  TransformFrame* transform;  // the world, or the first bone frame of bone-blended types; null = identity
  uint32_t bone_count;
  std::unique_ptr<VertexRun> next;
};

struct IndexedRun {
  uint32_t vertex_count;  // spanned by the indices
  uint32_t min_index;
  const uint8_t* vertex_data;  // system memory, not offset
  IDirect3DVertexBuffer9* vertex_buffer;
  uint32_t index_count;
  uint32_t first_index;        // in index_buffer
  const uint16_t* index_data;  // system memory, offset to the run's first index
  IDirect3DIndexBuffer9* index_buffer;
  uint32_t primitive_count;
  TransformFrame* transform;
  uint32_t bone_count;
  std::unique_ptr<IndexedRun> next;
};

struct QueueItem {
  QueueKey key{};
  uint32_t stamp = 0;  // frame of last use
  std::unique_ptr<VertexRun> vertex_runs;
  VertexRun* vertex_cursor = nullptr;  // last run filled this frame
  std::unique_ptr<IndexedRun> indexed_runs;
  IndexedRun* indexed_cursor = nullptr;
};

struct QueueLayer {
  std::vector<QueueItem> items;  // sorted by key
  int32_t flush_cursor = 0;
};

// Pool entries: a 1-based slot id (0: free) and the frame of last use, then the payload.
struct QueuedLight {
  int32_t id = 0;
  uint32_t stamp = 0;
  std::unique_ptr<Light> light;
};
struct QueuedLightSet {
  int32_t id = 0;
  uint32_t stamp = 0;
  int32_t count = 0;
  int32_t light_ids[RENDER_QUEUE_SET_LIGHTS] = {};
  uint8_t ignore_scene_lights = 0;
};
struct QueuedMaterial {
  int32_t id = 0;
  uint32_t stamp = 0;
  PlaneMaterial material{};
};

// Slots keep their numbers while others are freed; the newest freed slot is filled first.
template <class Entry>
struct QueuePool {
  std::vector<Entry> slots;
  std::vector<int32_t> free_slots;

  int32_t slot_count() const { return static_cast<int32_t>(slots.size()); }
  Entry* live(int32_t id) {
    return id >= 1 && id <= slot_count() && slots[static_cast<size_t>(id - 1)].id != 0
               ? &slots[static_cast<size_t>(id - 1)]
               : nullptr;
  }
  int32_t live_count() const { return slot_count() - static_cast<int32_t>(free_slots.size()); }
};

class RenderQueue {
public:
  QueuePool<QueuedLight> lights;
  QueuePool<QueuedLightSet> light_sets;
  QueuePool<QueuedMaterial> materials;
  std::vector<QueueLayer> layers;  // size is the layer count
  int32_t current_layer = 0;
  QueueItem* current_item = nullptr;
  QueueKey key{};

  RenderQueue();
  ~RenderQueue();
  RenderQueue(const RenderQueue&) = delete;
  RenderQueue& operator=(const RenderQueue&) = delete;

  // Joins the process-wide free lists of run nodes (the owning view does it once).
  void register_queue();
  // Drops every item, layer and pool entry and leaves the free lists.
  void clear();

  int32_t layer_count() const { return static_cast<int32_t>(layers.size()); }
  void select_layer(int32_t layer);
  QueueKey* get_key() { return &key; }
  void begin_item(uint8_t force_new);
  void add_vertex_run(const void* vertex_data, uint32_t first, uint32_t end, uint32_t primitive_count,
                      TransformFrame* transform, uint32_t bone_count);
  void add_vertex_run_from_buffer(IDirect3DVertexBuffer9* buffer, uint32_t first, uint32_t end,
                                  uint32_t primitive_count, TransformFrame* transform, uint32_t bone_count);
  // A limit below the minimum takes the vertex range from the indices.
  void add_indexed_run(const void* vertex_data, uint32_t vertex_count, int32_t minimum, int32_t limit,
                       const uint16_t* indices, uint32_t start, uint32_t end, uint32_t primitive_count,
                       TransformFrame* transform, uint32_t bone_count);
  void add_indexed_run_from_buffers(IDirect3DVertexBuffer9* vertex_buffer, uint32_t minimum, uint32_t limit,
                                    IDirect3DIndexBuffer9* index_buffer, uint32_t start, uint32_t end,
                                    uint32_t primitive_count, TransformFrame* transform, uint32_t bone_count);

  // Pool ids of entries equal to the argument, a copy added when there is none; 0 when none
  // could be added.
  int32_t find_light(int32_t hint, const Light* light);
  int32_t find_light_set(int32_t hint, const SceneObject* object);
  int32_t find_material(int32_t hint, const PlaneMaterial* material);

  void rewind();
  void age();
  void flush(Scene* scene, View* view, int32_t pass);

  // The nodes on the process-wide free lists.
  static int free_vertex_runs();
  static int free_indexed_runs();
  static int registered_queues();

private:
  bool registered_ = false;

  // The current item's next run, its extent and transform set: the caller says where its
  // vertices (and indices) lie.
  VertexRun* next_vertex_run(uint32_t first, uint32_t end, uint32_t primitive_count, TransformFrame* transform,
                             uint32_t bone_count);
  IndexedRun* next_indexed_run(uint32_t minimum, uint32_t limit, uint32_t start, uint32_t end, uint32_t primitive_count,
                               TransformFrame* transform, uint32_t bone_count);
  void draw_item(QueueItem& item, Scene* scene, View* view, bool first, const QueueKey& previous);
  void switch_lights(int32_t set_id, bool on);
  void release_light(int32_t id);
  void release_material(int32_t id);
};

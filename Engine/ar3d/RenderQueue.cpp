/*
 * Collects the geometry of a frame as runs under sorted keys, then draws it with as few state
 * changes as the sorting allows. Callers look up pool ids for lights, light sets and materials,
 * put them in the key, select a layer, open an item with begin_item and add runs to it; flush then
 * walks the layers light set by light set and draws the items whose material belongs to the pass.
 * Items, run nodes and pool entries outlive the frame: rewind empties the runs for refilling, and
 * age drops what has not been used for a while. Run nodes pass between queues through one shared
 * free list, which is emptied when the last registered queue leaves. Runs keep pointers to vertex
 * data, buffers and transforms rather than copies, so these must stay valid until the flush.
 */
#include "Engine/ar3d/RenderQueue.h"

#include "Engine/ar3d/Fog.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/VertexType.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Platform/d3dx/D3DX9Math.h"

#include <algorithm>
#include <cstring>

namespace {

// Run nodes shared by every registered queue; a dropped item's nodes wait here for the next
// item that needs them.
struct FreeLists {
  // Singly linked stacks: each node owns the next, and the count beside the head must change with
  // every push and pop because it enforces the limit in give_back.
  std::unique_ptr<VertexRun> vertex_head;
  int vertex_count = 0;
  std::unique_ptr<IndexedRun> indexed_head;
  int indexed_count = 0;
  // Number of queues between register_queue and clear; reaching 0 empties both lists.
  int registered = 0;

  void empty() {
    // Unlinked one by one: a long chain freed recursively could exhaust the stack.
    while (vertex_head) vertex_head = std::move(vertex_head->next);
    while (indexed_head) indexed_head = std::move(indexed_head->next);
    vertex_count = indexed_count = 0;
  }
};
FreeLists g_free;

// Pushes a node on a free list, or lets it be destroyed when the list already holds
// RENDER_QUEUE_FREE_NODES. The node must arrive unlinked, since its next pointer is overwritten
// here.
template <class Node>
void give_back(std::unique_ptr<Node> node, std::unique_ptr<Node>& head, int& count) {
  if (count >= RENDER_QUEUE_FREE_NODES) return;  // freed as it goes out of scope
  node->next = std::move(head);
  head = std::move(node);
  ++count;
}

void give_back(std::unique_ptr<VertexRun> node) { give_back(std::move(node), g_free.vertex_head, g_free.vertex_count); }
void give_back(std::unique_ptr<IndexedRun> node) {
  give_back(std::move(node), g_free.indexed_head, g_free.indexed_count);
}

// Pops the newest free node or allocates one. A recycled node keeps its old field values, so the
// caller has to fill in every field that drawing reads.
template <class Node>
std::unique_ptr<Node> take(std::unique_ptr<Node>& head, int& count) {
  if (!head) return std::make_unique<Node>();
  std::unique_ptr<Node> node = std::move(head);
  head = std::move(node->next);
  --count;
  return node;
}

// The node after the cursor, kept from an earlier frame or taken from the free list; the
// cursor moves onto it.
template <class Node>
Node* next_node(std::unique_ptr<Node>& first, Node*& cursor, std::unique_ptr<Node>& free_head, int& free_count) {
  // A null cursor means the item has no run yet this frame, so the slot is the head of the chain.
  // With three nodes left from the last frame and two runs added in this one, the first two nodes
  // are reused and the third stays behind with the zero counts rewind gave it.
  std::unique_ptr<Node>& slot = cursor ? cursor->next : first;
  if (!slot) slot = take(free_head, free_count);
  cursor = slot.get();
  return cursor;
}

// Empties both chains of an item into the free lists. Each node is detached from its successor
// before it is given back, so a node refused by a full list is destroyed alone and takes no chain
// with it. The cursors are cleared because they point into those chains.
void return_nodes(QueueItem& item) {
  while (item.vertex_runs) {
    std::unique_ptr<VertexRun> node = std::move(item.vertex_runs);
    item.vertex_runs = std::move(node->next);
    give_back(std::move(node));
  }
  while (item.indexed_runs) {
    std::unique_ptr<IndexedRun> node = std::move(item.indexed_runs);
    item.indexed_runs = std::move(node->next);
    give_back(std::move(node));
  }
  item.vertex_cursor = nullptr;
  item.indexed_cursor = nullptr;
}

uint32_t frame_now() { return sys.frame_count; }

// The unsigned subtraction stays right when the frame counter wraps: a stamp of 0xFFFFFFFE seen at
// frame 2 gives an age of 4. An entry exactly RENDER_QUEUE_MAX_AGE frames old is still kept.
bool too_old(uint32_t stamp) { return frame_now() - stamp > RENDER_QUEUE_MAX_AGE; }

// Adds an entry in the newest freed slot or a new one; its id, or 0.
template <class Entry>
Entry* add_entry(QueuePool<Entry>& pool) {
  // Ids are slot numbers plus one, which leaves 0 to mean "none"; slot 0 holds id 1.
  int32_t id;
  if (!pool.free_slots.empty()) {
    id = pool.free_slots.back();
    pool.free_slots.pop_back();
  } else {
    pool.slots.emplace_back();
    id = pool.slot_count();
  }
  // The reference is taken after a possible emplace_back, which may move the slots. For the same
  // reason an entry pointer should not be held across a later add.
  Entry& e = pool.slots[static_cast<size_t>(id - 1)];
  e.id = id;
  e.stamp = frame_now();
  return &e;
}

// Marks the slot as unused and queues its id for reuse. The id is saved first because the entry's
// own copy is cleared; whatever the entry owns must be released by the caller beforehand.
template <class Entry>
void free_entry(QueuePool<Entry>& pool, Entry& e) {
  const int32_t id = e.id;
  e.id = 0;
  e.stamp = 0;
  pool.free_slots.push_back(id);
}

D3DMATRIX identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

uint32_t stride_of(uint32_t vertex_type) {
  const VertexType* vt = vertex_type_info(static_cast<int>(vertex_type & 0xFFu));
  return vt ? vt->stride : 0;
}

// For vertex types 7 and 11 a run's transform is the first of an array of bone_count frames, not a
// single world transform.
bool bone_blended(uint32_t vertex_type) {
  const uint32_t t = vertex_type & 0xFFu;
  return t == 7 || t == 11;
}

// The bones' world matrices as 4x3 transposed rows, in groups that fit the constant.
void upload_bones(TransformFrame* bones, uint32_t count) {
  VertexShaderSystem* vss = VertexShaderSystem::instance();
  if (!vss || !bones) return;
  // One bone takes three constants of four floats. For 30 bones the first group sends 24 bones as
  // constants 0 to 71 and the second sends 6 bones as constants 72 to 89.
  constexpr uint32_t kGroup = 24;
  float rows[kGroup * 12];
  for (uint32_t first = 0; first < count; first += kGroup) {
    const uint32_t n = std::min(kGroup, count - first);
    for (uint32_t b = 0; b < n; ++b) {
      const D3DMATRIX& w = *bones[first + b].get_world_matrix();
      float* r = rows + 12 * b;
      // Each constant holds one column of the world matrix, with the translation part m[3][c] in
      // its fourth component.
      for (int c = 0; c < 3; ++c) {
        r[4 * c] = w.m[0][c];
        r[4 * c + 1] = w.m[1][c];
        r[4 * c + 2] = w.m[2][c];
        r[4 * c + 3] = w.m[3][c];
      }
    }
    vss->set_constant(nullptr, VSC_HARDWARE_BONE_MATRIX, static_cast<int>(3 * first), static_cast<int>(3 * n), rows);
  }
}

// The world of a run that is not bone-blended. A shader already bound for the item reads the
// world from its constants, which are brought up to date at once.
void set_world(TransformFrame* transform, bool applied) {
  const D3DMATRIX world = transform ? *transform->get_world_matrix() : identity();
  RenderDevice::device->SetTransform(D3DTS_WORLD, &world);
  DeviceWorldRecord::world_state = transform ? DEVICE_WORLD_OBJECT : DEVICE_WORLD_IDENTITY;
  DeviceWorldRecord::object_matrix = world;
  // The recorded matrix and this mark are set before update_transforms is called below, so the
  // shader system is told of the new world first.
  DeviceWorldRecord::transforms_stale = 1;
  VertexShaderSystem* vss = VertexShaderSystem::instance();
  if (vss && applied && RenderDevice::vertex_shader_bound) vss->update_transforms();
}

}  // namespace

// ---------------------------------------------------------------------------
// Keys

void QueueKey::set(uint32_t light_set_id, int vertex_type_number, uint32_t flags, uint32_t material_id,
                   uint32_t primitive_code) {
  light_set = light_set_id;
  vertex_type = static_cast<uint8_t>(vertex_type_number);
  render_flags = flags;
  material = material_id;
  primitive = primitive_code;
}

// Orders keys by light set first, then vertex type, flags, material and primitive, so items that
// share the costlier state lie together. Within a field the lowest byte is compared first: 1 sorts
// before 2, but 256 (bytes 0, 1) sorts before 1. The order is consistent, which is what the binary
// search needs, but it is not the numeric one.
int compare_queue_keys(const QueueKey& a, const QueueKey& b) {
  const uint32_t fa[5] = {a.light_set, a.vertex_type, a.render_flags, a.material, a.primitive};
  const uint32_t fb[5] = {b.light_set, b.vertex_type, b.render_flags, b.material, b.primitive};
  for (int f = 0; f < 5; ++f) {
    if (fa[f] == fb[f]) continue;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t x = (fa[f] >> shift) & 0xFFu, y = (fb[f] >> shift) & 0xFFu;
      if (x != y) return x < y ? -1 : 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Life cycle

RenderQueue::RenderQueue() = default;

RenderQueue::~RenderQueue() { clear(); }

// Joins the users of the shared free lists; a second call without a clear between them changes
// nothing. The first queue to join starts from empty lists.
void RenderQueue::register_queue() {
  if (registered_) return;
  if (g_free.registered == 0) g_free.empty();
  ++g_free.registered;
  registered_ = true;
}

// Nodes go back to the free lists before the queue leaves them, so that when it is the last one
// they are destroyed with the rest. Live materials release their textures before the pool is
// replaced. The queue can be registered and filled again afterwards.
void RenderQueue::clear() {
  for (QueueLayer& layer : layers)
    for (QueueItem& item : layer.items) return_nodes(item);
  layers.clear();
  layers.shrink_to_fit();
  current_layer = 0;
  current_item = nullptr;
  // A queue leaves the free lists once, however often it is cleared.
  if (registered_) {
    registered_ = false;
    if (--g_free.registered == 0) g_free.empty();
  }
  for (QueuedMaterial& m : materials.slots)
    if (m.id) m.material.release_textures();
  materials = QueuePool<QueuedMaterial>();
  lights = QueuePool<QueuedLight>();  // the copies leave their device slots as they go
  light_sets = QueuePool<QueuedLightSet>();
}

int RenderQueue::free_vertex_runs() { return g_free.vertex_count; }
int RenderQueue::free_indexed_runs() { return g_free.indexed_count; }
int RenderQueue::registered_queues() { return g_free.registered; }

// ---------------------------------------------------------------------------
// Filling

void RenderQueue::select_layer(int32_t layer) {
  // Negative layers are folded into layer 0. Growing past the capacity reserves 16 layers beyond
  // the index: layer 20 with room for 16 reserves 36 and leaves 21 in existence.
  if (layer < 0) layer = 0;
  if (layer >= layer_count()) {
    if (static_cast<size_t>(layer) >= layers.capacity()) layers.reserve(static_cast<size_t>(layer) + 16);
    layers.resize(static_cast<size_t>(layer) + 1);
  }
  current_layer = layer;
  // No item is open after a layer change, and the add functions ignore runs until begin_item is
  // called.
  current_item = nullptr;
}

// Opens the item for the current value of key, which must be set first. An existing item with an
// equal key is continued, its runs following those already added this frame, unless force_new asks
// for a separate one. A later call without force_new finds the first of several equal items again.
void RenderQueue::begin_item(uint8_t force_new) {
  if (layers.empty()) select_layer(0);
  std::vector<QueueItem>& items = layers[static_cast<size_t>(current_layer)].items;
  auto less = [](const QueueItem& item, const QueueKey& k) { return compare_queue_keys(item.key, k) < 0; };
  auto at = std::lower_bound(items.begin(), items.end(), key, less);
  if (force_new || at == items.end() || compare_queue_keys(at->key, key) != 0) {
    // After the items equal to the key, so that a forced item follows them.
    while (at != items.end() && compare_queue_keys(at->key, key) == 0) ++at;
    const size_t position = static_cast<size_t>(at - items.begin());
    // Growing in steps of 128 keeps a filling layer from reallocating at every few inserts.
    if (items.size() == items.capacity()) items.reserve(items.size() + 128);
    at = items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), QueueItem());
    at->key = key;
  }
  // This points into the layer's vector, so an insert into that layer makes it stale; each
  // begin_item sets it anew. The stamp lets flush draw the item in this frame and postpones its
  // ageing.
  current_item = &*at;
  current_item->stamp = frame_now();
}

VertexRun* RenderQueue::next_vertex_run(uint32_t first, uint32_t end, uint32_t primitive_count,
                                        TransformFrame* transform, uint32_t bone_count) {
  // Every field except the data source is written here, as the node may be a reused one; the
  // caller sets vertex_data and vertex_buffer, one of them to null, which is how draw_item tells
  // the two kinds apart.
  VertexRun* run =
      next_node(current_item->vertex_runs, current_item->vertex_cursor, g_free.vertex_head, g_free.vertex_count);
  run->vertex_count = end - first;
  run->first_vertex = first;
  run->primitive_count = primitive_count;
  run->transform = transform;
  run->bone_count = bone_count;
  return run;
}

IndexedRun* RenderQueue::next_indexed_run(uint32_t minimum, uint32_t limit, uint32_t start, uint32_t end,
                                          uint32_t primitive_count, TransformFrame* transform, uint32_t bone_count) {
  IndexedRun* run =
      next_node(current_item->indexed_runs, current_item->indexed_cursor, g_free.indexed_head, g_free.indexed_count);
  // The vertex range is half open and kept in 16 bits, so both the minimum and the number of
  // vertices must be below 65536. With minimum 100 and limit 150 the run covers 50 vertices.
  run->vertex_count = static_cast<uint16_t>(limit - minimum);
  run->min_index = static_cast<uint16_t>(minimum);
  run->index_count = end - start;
  run->first_index = start;
  run->primitive_count = primitive_count;
  run->transform = transform;
  run->bone_count = bone_count;
  return run;
}

// Queues vertices from memory. The stored pointer is already moved to the first vertex: first 10
// with a stride of 32 gives an offset of 320 bytes. The stride comes from the key of the open
// item, so the data must be in that vertex type.
void RenderQueue::add_vertex_run(const void* vertex_data, uint32_t first, uint32_t end, uint32_t primitive_count,
                                 TransformFrame* transform, uint32_t bone_count) {
  if (!current_item || !vertex_data || end < first) return;
  VertexRun* run = next_vertex_run(first, end, primitive_count, transform, bone_count);
  run->vertex_data =
      static_cast<const uint8_t*>(vertex_data) + static_cast<size_t>(first) * stride_of(current_item->key.vertex_type);
  run->vertex_buffer = nullptr;
}

// Queues a range of a caller's vertex buffer. Here first is applied by the draw call, not by an
// offset. No reference is taken on the buffer.
void RenderQueue::add_vertex_run_from_buffer(IDirect3DVertexBuffer9* buffer, uint32_t first, uint32_t end,
                                             uint32_t primitive_count, TransformFrame* transform, uint32_t bone_count) {
  if (!current_item || !buffer || end < first) return;
  VertexRun* run = next_vertex_run(first, end, primitive_count, transform, bone_count);
  run->vertex_data = nullptr;
  run->vertex_buffer = buffer;
}

void RenderQueue::add_indexed_run(const void* vertex_data, uint32_t vertex_count, int32_t minimum, int32_t limit,
                                  const uint16_t* indices, uint32_t start, uint32_t end, uint32_t primitive_count,
                                  TransformFrame* transform, uint32_t bone_count) {
  if (!current_item || !vertex_data || !indices || end < start) return;
  // A limit below the minimum asks for the range to be found from the indices. Indices 5, 9 and 7
  // give minimum 5 and limit 10, so five vertices are later uploaded, including those between that
  // no index names.
  if (limit < minimum) {
    minimum = static_cast<int32_t>(vertex_count);
    limit = 0;
    for (uint32_t i = start; i < end; ++i) {
      if (indices[i] < minimum) minimum = indices[i];
      if (indices[i] >= limit) limit = indices[i] + 1;
    }
    if (limit < minimum) limit = minimum;  // no index: an empty range
  }
  IndexedRun* run = next_indexed_run(static_cast<uint32_t>(minimum), static_cast<uint32_t>(limit), start, end,
                                     primitive_count, transform, bone_count);
  run->vertex_data = static_cast<const uint8_t*>(vertex_data);
  run->vertex_buffer = nullptr;
  // Already advanced to the first index of the run, so the upload in draw_item reads index_count
  // entries from here and does not use first_index.
  run->index_data = indices + start;
  run->index_buffer = nullptr;
}

void RenderQueue::add_indexed_run_from_buffers(IDirect3DVertexBuffer9* vertex_buffer, uint32_t minimum, uint32_t limit,
                                               IDirect3DIndexBuffer9* index_buffer, uint32_t start, uint32_t end,
                                               uint32_t primitive_count, TransformFrame* transform,
                                               uint32_t bone_count) {
  // Unlike the version for memory, a limit below the minimum is refused, as there are no indices
  // here to scan.
  if (!current_item || !vertex_buffer || !index_buffer || end < start || limit < minimum) return;
  IndexedRun* run = next_indexed_run(minimum, limit, start, end, primitive_count, transform, bone_count);
  run->vertex_data = nullptr;
  run->vertex_buffer = vertex_buffer;
  run->index_data = nullptr;
  run->index_buffer = index_buffer;
}

// ---------------------------------------------------------------------------
// Pools

int32_t RenderQueue::find_light(int32_t hint, const Light* light) {
  // Returns the id of a queued copy equal to the light, making one when none exists. The hint,
  // usually an id from an earlier call, is tried first to avoid the scan, and is checked for
  // equality because its slot may have been reused or the light changed. The stamp is renewed on
  // every path, so a light looked up each frame does not age out.
  if (!light) return 0;
  QueuedLight* e = lights.live(hint);
  if (!e || !e->light || !e->light->equals(*light)) {
    e = nullptr;
    for (int32_t id = lights.slot_count(); id >= 1 && !e; --id) {
      QueuedLight* c = lights.live(id);
      if (c && c->light && c->light->equals(*light)) e = c;
    }
  }
  if (!e) {
    e = add_entry(lights);
    if (!e->light) e->light = std::make_unique<Light>();
    e->light->copy_from(*light);
  }
  e->stamp = frame_now();
  return e->id;
}

namespace {

int32_t object_light_count(const SceneObject* object) {
  // Negative counts become 0, and lights beyond RENDER_QUEUE_SET_LIGHTS are left out of the set.
  return std::min<int32_t>(std::max<int32_t>(object->light_count(), 0), RENDER_QUEUE_SET_LIGHTS);
}

int32_t object_light_id(const SceneObject* object, int32_t i) {
  const Light* l = object->get_light(i);
  // The id must already have been stored in the light by the time its set is looked up; a missing
  // light counts as 0.
  return l ? l->queue_id : 0;
}

// Compares ids position by position, so the sets 3, 5 and 5, 3 are different entries.
bool set_matches(const QueuedLightSet& set, const SceneObject* object) {
  const int32_t n = object_light_count(object);
  if (set.count != n || set.ignore_scene_lights != object->ignore_scene_lights) return false;
  for (int32_t i = 0; i < n; ++i)
    if (set.light_ids[i] != object_light_id(object, i)) return false;
  return true;
}

}  // namespace

// Same search as find_light, over combinations of light ids and the object's ignore_scene_lights
// flag. The resulting id goes first in the sort key, so objects with the same lights share one set
// and are drawn together.
int32_t RenderQueue::find_light_set(int32_t hint, const SceneObject* object) {
  if (!object) return 0;
  QueuedLightSet* e = light_sets.live(hint);
  if (!e || !set_matches(*e, object)) {
    e = nullptr;
    for (int32_t id = light_sets.slot_count(); id >= 1 && !e; --id) {
      QueuedLightSet* c = light_sets.live(id);
      if (c && set_matches(*c, object)) e = c;
    }
  }
  if (!e) {
    e = add_entry(light_sets);
    e->count = object_light_count(object);
    for (int32_t i = 0; i < RENDER_QUEUE_SET_LIGHTS; ++i)
      e->light_ids[i] = i < e->count ? object_light_id(object, i) : 0;
    e->ignore_scene_lights = object->ignore_scene_lights;
  }
  e->stamp = frame_now();
  return e->id;
}

// Finds or copies a material by value, as find_light does for lights. Changing the caller's
// material later does not alter the queued copy; the next lookup finds or makes another entry
// instead.
int32_t RenderQueue::find_material(int32_t hint, const PlaneMaterial* material) {
  if (!material) return 0;
  QueuedMaterial* e = materials.live(hint);
  if (!e || !e->material.equals(*material)) {
    e = nullptr;
    for (int32_t id = materials.slot_count(); id >= 1 && !e; --id) {
      QueuedMaterial* c = materials.live(id);
      if (c && c->material.equals(*material)) e = c;
    }
  }
  if (!e) {
    e = add_entry(materials);
    // Clears what the slot held, so copy starts from zeroed fields whether the slot is new or
    // reused.
    std::memset(static_cast<void*>(&e->material), 0, sizeof(e->material));
    e->material.copy(*material);
  }
  e->stamp = frame_now();
  return e->id;
}

void RenderQueue::release_light(int32_t id) {
  QueuedLight* e = lights.live(id);
  if (!e) return;
  e->light.reset();
  free_entry(lights, *e);
}

void RenderQueue::release_material(int32_t id) {
  QueuedMaterial* e = materials.live(id);
  if (!e) return;
  // Textures are released before the clearing, which wipes the pointers to them.
  e->material.release_textures();
  std::memset(static_cast<void*>(&e->material), 0, sizeof(e->material));
  free_entry(materials, *e);
}

// ---------------------------------------------------------------------------
// Frames

void RenderQueue::rewind() {
  for (QueueLayer& layer : layers) {
    for (QueueItem& item : layer.items) {
      for (VertexRun* r = item.vertex_runs.get(); r; r = r->next.get()) r->vertex_count = r->primitive_count = 0;
      for (IndexedRun* r = item.indexed_runs.get(); r; r = r->next.get())
        r->vertex_count = r->index_count = r->primitive_count = 0;
      item.vertex_cursor = nullptr;
      item.indexed_cursor = nullptr;
    }
  }
  current_item = nullptr;
}

// Drops items, materials, light sets and lights whose stamp is older than RENDER_QUEUE_MAX_AGE
// frames. Any item open before the call is closed, since compaction may have moved it.
void RenderQueue::age() {
  for (QueueLayer& layer : layers) {
    std::vector<QueueItem>& items = layer.items;
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      if (too_old(items[i].stamp)) {
        // The nodes are saved for reuse before a later item is moved over this one.
        return_nodes(items[i]);
        continue;
      }
      // Kept items close up towards the front in their old order, so the layer remains sorted for
      // begin_item.
      if (kept != i) items[kept] = std::move(items[i]);
      ++kept;
    }
    // Shrinking keeps the capacity: no allocation when the items come back.
    while (items.size() > kept) items.pop_back();
  }
  for (int32_t id = materials.slot_count(); id >= 1; --id) {
    QueuedMaterial* e = materials.live(id);
    if (e && too_old(e->stamp)) release_material(id);
  }
  for (int32_t id = light_sets.slot_count(); id >= 1; --id) {
    QueuedLightSet* e = light_sets.live(id);
    if (e && too_old(e->stamp)) {
      *e = QueuedLightSet();
      // The id is taken from the loop, because the assignment has just reset the entry's own.
      light_sets.free_slots.push_back(id);
    }
  }
  for (int32_t id = lights.slot_count(); id >= 1; --id) {
    QueuedLight* e = lights.live(id);
    if (e && too_old(e->stamp)) release_light(id);
  }
  current_item = nullptr;
}

// ---------------------------------------------------------------------------
// Drawing

void RenderQueue::switch_lights(int32_t set_id, bool on) {
  const QueuedLightSet* set = light_sets.live(set_id);
  if (!set) return;
  for (int32_t i = 0; i < set->count && i < RENDER_QUEUE_SET_LIGHTS; ++i) {
    QueuedLight* l = lights.live(set->light_ids[i]);
    if (!l || !l->light || !l->light->is_active()) continue;
    if (on)
      l->light->enable();
    else
      l->light->disable();
  }
}

// Draws this frame's items for one pass. Each round finds the smallest light set waiting at the
// front of any layer, then lets the layers draw their items up to that set, so a set shared by
// several layers is switched on once for them. If layers wait at sets 2, 1 and 1, the first round
// visits the second and third layers, and the next starts again from what is then in front.
void RenderQueue::flush(Scene* scene, View* view, int32_t pass) {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device) return;
  // Starting over at each call lets the same filled queue be flushed once for each pass.
  for (QueueLayer& layer : layers) layer.flush_cursor = 0;
  const D3DMATRIX world = identity();
  device->SetTransform(D3DTS_WORLD, &world);
  DeviceWorldRecord::world_state = DEVICE_WORLD_IDENTITY;
  DeviceWorldRecord::transforms_stale = 1;
  bool first = true;
  QueueKey previous{};
  for (;;) {
    bool any = false;
    int32_t smallest = 0;
    size_t first_layer = 0, last_layer = 0;
    for (size_t l = 0; l < layers.size(); ++l) {
      const QueueLayer& layer = layers[l];
      if (layer.flush_cursor >= static_cast<int32_t>(layer.items.size())) continue;
      const int32_t set = static_cast<int32_t>(layer.items[static_cast<size_t>(layer.flush_cursor)].key.light_set);
      if (!any || set < smallest) {
        // A new smallest set discards the range found so far; equal sets only extend it. Layers
        // inside the range that wait at a larger set stop at their first item.
        smallest = set;
        first_layer = last_layer = l;
        any = true;
      } else if (set == smallest) {
        last_layer = l;
      }
    }
    if (!any) break;
    for (size_t l = first_layer; l <= last_layer; ++l) {
      QueueLayer& layer = layers[l];
      while (layer.flush_cursor < static_cast<int32_t>(layer.items.size())) {
        QueueItem& item = layer.items[static_cast<size_t>(layer.flush_cursor)];
        // Testing for larger, not different, also draws a lower number that follows in byte order,
        // such as 1 after 256. The front item of the first layer always passes, so every round
        // makes progress and the loop ends.
        if (static_cast<int32_t>(item.key.light_set) > smallest) break;
        ++layer.flush_cursor;
        // Items kept from earlier frames have no current runs, and the ids in their keys may since
        // have been given to other entries.
        if (item.stamp != frame_now()) continue;
        const QueuedMaterial* m = materials.live(static_cast<int32_t>(item.key.material));
        // An item whose material was aged out has nothing to draw with.
        if (!m || !RenderDevice::layer_matches(m->material.render_layer, pass)) continue;
        draw_item(item, scene, view, first, previous);
        previous = item.key;
        first = false;
      }
    }
  }
  // draw_item leaves the last set switched on, so it is switched off here; when nothing was drawn
  // there is nothing to undo.
  if (!first) switch_lights(static_cast<int32_t>(previous.light_set), false);
}

// Sends the state in which the item differs from the last drawn one, then draws its runs. The
// first item of a flush sends everything, since previous is not yet a real key. The caller has
// checked that the material is live.
void RenderQueue::draw_item(QueueItem& item, Scene* scene, View* view, bool first, const QueueKey& previous) {
  IDirect3DDevice9* device = RenderDevice::device;
  const QueueKey& k = item.key;
  if (first || k.light_set != previous.light_set) {
    // The old set goes off before the new one goes on, so a light that belongs to both ends up
    // enabled.
    if (!first) switch_lights(static_cast<int32_t>(previous.light_set), false);
    switch_lights(static_cast<int32_t>(k.light_set), true);
    const QueuedLightSet* set = light_sets.live(static_cast<int32_t>(k.light_set));
    // Despite its name, lights_on is compared with and set to the ignore flag last put in force,
    // so the scene's lights are switched only when that flag changes.
    if (set && scene && set->ignore_scene_lights != scene->lights_on) {
      if (set->ignore_scene_lights)
        scene->disable_lights();
      else
        scene->enable_lights();
      scene->lights_on = set->ignore_scene_lights;
    }
  }
  if (first || k.render_flags != previous.render_flags)
    RenderDevice::set_render_flags((view ? view->get_render_flags() : 0u) | k.render_flags);
  if (first || k.material != previous.material) {
    const PlaneMaterial& m = materials.live(static_cast<int32_t>(k.material))->material;
    D3DMATERIAL9 d3d;
    RenderDevice::set_material(m.to_d3d_material(&d3d));
    for (int s = 0; s < 4; ++s) {
      IDirect3DBaseTexture9* t = m.textures[s] ? m.textures[s]->base_texture : nullptr;
      // The device is called only for a changed texture, and the cache is updated along with it so
      // that other code relying on bound_textures sees the truth.
      if (t != RenderDevice::bound_textures[s]) {
        RenderDevice::bound_textures[s] = t;
        device->SetTexture(static_cast<DWORD>(s), t);
      }
    }
    RenderDevice::set_render_mode(m.render_mode);
    RenderDevice::set_texture_mode(m.texture_mode);
    RenderDevice::set_sampler_mode(m.sampler_mode);
    RenderDevice::set_cull_mode(m.raster_state);
    // The requests are resolved now because the fog code below reads the applied flags and the fog
    // stage, which depend on this material's modes.
    RenderDevice::apply_render_modes(0);
    if (VertexShaderSystem* vss = VertexShaderSystem::instance()) vss->scattering.values[23] = 1.0f;
    if (view) {
      if (RenderDevice::get_applied_render_flags() & (RF_FOG_2 | RF_FOG_4 | RF_FOG_8))
        view->apply_fog(RenderDevice::get_fog_stage());
      else if (view->fog)
        view->fog->disable();
    }
  }

  const uint32_t type = k.vertex_type & 0xFFu;
  const uint32_t stride = stride_of(type);
  const int primitive = static_cast<int>(k.primitive);
  // False until the item's first run is drawn. That run sets its world before the modes are
  // applied; later runs skip the apply, and set_world updates the shader constants for them.
  bool applied = false;
  // Bones go to the shader chosen for the item, so they follow the first apply.
  auto before_draw = [&](TransformFrame* transform, uint32_t bones) {
    if (!bone_blended(type)) set_world(transform, applied);
    if (!applied) {
      RenderDevice::apply_render_modes(0);
      applied = true;
    }
    if (bone_blended(type)) upload_bones(transform, bones);
  };
  for (VertexRun* r = item.vertex_runs.get(); r; r = r->next.get()) {
    // Nodes left over from a fuller frame have a count of 0 and may lie at the end of the chain.
    if (r->vertex_count == 0) continue;
    if (r->vertex_buffer) {
      const HRESULT hr = device->SetStreamSource(0, r->vertex_buffer, 0, stride);
      if (FAILED(hr)) {
        ErrorHandler::fatal("Cannot set vertex buffer (%s)", RenderDevice::error_string(hr));
        return;
      }
      RenderDevice::set_vertex_type(static_cast<int8_t>(type));
      before_draw(r->transform, r->bone_count);
      device->DrawPrimitive(primitive_type(primitive), r->first_vertex, r->primitive_count);
      // Counted by hand, as this draw goes straight to the device instead of through
      // RenderDevice::draw.
      RenderDevice::stats_current[STAT_TRIANGLES] += r->primitive_count;
    } else {
      // A refused upload skips this run alone; the rest of the item is still drawn.
      if (RenderDevice::upload_vertices(static_cast<int>(type), r->vertex_data, r->vertex_count) < 0) continue;
      before_draw(r->transform, r->bone_count);
      RenderDevice::draw(primitive, 0, r->primitive_count);
    }
  }
  for (IndexedRun* r = item.indexed_runs.get(); r; r = r->next.get()) {
    if (r->index_count == 0) continue;
    if (r->vertex_buffer && r->index_buffer) {
      HRESULT hr = device->SetStreamSource(0, r->vertex_buffer, 0, stride);
      if (FAILED(hr)) {
        ErrorHandler::fatal("Cannot set vertex buffer (%s)", RenderDevice::error_string(hr));
        return;
      }
      hr = device->SetIndices(r->index_buffer);
      if (FAILED(hr)) {
        ErrorHandler::fatal("Cannot set index buffer (%s)", RenderDevice::error_string(hr));
        return;
      }
      RenderDevice::set_vertex_type(static_cast<int8_t>(type));
      before_draw(r->transform, r->bone_count);
      // The base vertex is 0, so the indices address the caller's buffer directly; min_index and
      // vertex_count only state which vertices they use.
      device->DrawIndexedPrimitive(primitive_type(primitive), 0, r->min_index, r->vertex_count, r->first_index,
                                   r->primitive_count);
      RenderDevice::stats_current[STAT_TRIANGLES] += r->primitive_count;
    } else {
      if (!r->vertex_data || !r->index_data) continue;
      // Only the vertices in use are uploaded. For a run over vertices 100 to 149 the copy starts
      // at vertex 100 and takes 50, and the indices are passed with a base of -100 to match the
      // shortened vertex data.
      if (RenderDevice::upload_vertices(static_cast<int>(type),
                                        r->vertex_data + static_cast<size_t>(r->min_index) * stride,
                                        r->vertex_count) < 0 ||
          RenderDevice::upload_indices(r->index_data, r->index_count, -static_cast<int32_t>(r->min_index)) < 0)
        continue;
      before_draw(r->transform, r->bone_count);
      RenderDevice::draw_indexed(primitive, 0, r->primitive_count);
    }
  }
}

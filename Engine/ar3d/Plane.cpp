/*
 * Manages the storage and lifetime of a mesh plane: allocation, growth, copying and release of its
 * arrays, frames, materials and attached planes. init or clone starts a record, setup sizes it,
 * the add functions extend it, and destroy empties it. Shallow copies carry their own materials
 * and frames but read geometry through source, so code that writes geometry first goes through
 * make_unique. Changes reach later stages through mark_dirty, which records flags and drops the
 * group tables when triangles change. Levels of detail normally borrow the frame array of their
 * parent, with owns_frames telling who deletes it.
 */
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Math3D.h"

#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ilib/Mem.h"

#include <cstring>

#define PLANE_RESIZE(block, bytes) Mem::resize((block), (bytes), __FILE__, __LINE__)
// Nulls the pointer after the release, so freeing the same field again does nothing. The argument
// is expanded several times and must have no side effects.
#define PLANE_FREE(block)                             \
  do {                                                \
    if (block) Mem::del((block), __FILE__, __LINE__); \
    (block) = nullptr;                                \
  } while (0)

namespace {

// Resizes a block counted in entries of T; a null block gives a new one. Entries are moved as raw
// bytes and no constructor runs, so T must tolerate that, and new entries must be set up by the
// caller.
template <class T>
T* grow(T* block, int64_t entries) {
  return static_cast<T*>(PLANE_RESIZE(block, static_cast<size_t>(entries) * sizeof(T)));
}

// Copies entries into a new block with room for capacity, which must not be smaller than entries.
// A null source stays null, while a present but empty one still gets a block of one entry.
template <class T>
T* copy_of(const T* from, int64_t entries, int64_t capacity) {
  if (!from) return nullptr;
  T* to = grow<T>(nullptr, capacity > 0 ? capacity : 1);
  if (entries > 0) std::memcpy(to, from, static_cast<size_t>(entries) * sizeof(T));
  return to;
}

}  // namespace

int32_t plane_vertex_stride(int type) {
  if (type < 1 || type > 11) return 0;
  const VertexType* info = vertex_type_info(type);
  return info ? static_cast<int32_t>(info->stride) : 0;
}

void plane_delete(Plane* p) {
  if (!p) return;
  p->destroy();
  delete p;
}

// Without the equality test, handing a slot its own plane would destroy it and leave the slot
// pointing at freed memory.
void plane_replace(Plane*& slot, Plane* p) {
  if (p == slot) return;
  plane_delete(slot);
  slot = p;
}

// Overwrites every field without releasing anything, so it is for a new record or one already
// destroyed; arrays still held would leak.
Plane* Plane::init(int8_t type, uint8_t mode) {
  *this = Plane{};
  vertex_type = type;
  buffer_mode = mode;
  opaque_state = 255;
  reset_listener.init(nullptr, 0, 0);
  return this;
}

Plane* Plane::init_like(const Plane* other) {
  init(other->vertex_type, other->buffer_mode);
  bump = other->bump;
  scattering = other->scattering;
  texture_factor_tint = other->texture_factor_tint;
  cel_shading = other->cel_shading;
  diffuse_only = other->diffuse_only;
  two_sided = other->two_sided;
  glow = other->glow;
  texture_animation = other->texture_animation;
  return this;
}

// Does nothing, so a frame that moves does not set PLANE_CHANGED_FRAMES through this callback.
int Plane::on_frame_changed(void*) { return 0; }

// The checks on counts and on the frame source come before free_contents, so a refusal there
// leaves the old contents intact. With frame_entries 0 the plane borrows the frames of lod_parent,
// a pointer that free_contents leaves alone.
bool Plane::setup(int32_t vertices_wanted, int32_t entries, int32_t material_entries, int32_t frame_entries) {
  if (vertices_wanted < 0 || entries < 0 || material_entries < 0 || frame_entries < 0) return false;
  if (vertices_wanted > PLANE_MAX_VERTICES || frame_entries > PLANE_MAX_FRAMES) return false;
  if (frame_entries == 0 && (!lod_parent || !lod_parent->frames)) return false;
  free_contents();
  if (frame_entries > 0) {
    frames = new TransformFrame[frame_entries];
    // Each frame is given this plane's address, as is the reset listener below, so the record must
    // stay at the same address from here on.
    for (int i = 0; i < frame_entries; ++i) frames[i].set_callback(this, on_frame_changed);
    frame_count = static_cast<uint8_t>(frame_entries);
    owns_frames = 1;
  } else {
    frames = lod_parent->frames;
    frame_count = lod_parent->frame_count;
    owns_frames = 0;
  }
  reset_listener.init(on_device_reset, reinterpret_cast<uintptr_t>(this), 0);
  add_vertices(vertices_wanted);
  add_triangles(entries);
  add_materials(material_entries);
  bump_mode = 0;
  tint = 0xFFFFFFFF;
  return true;
}

void Plane::free_strips() {
  PLANE_FREE(strip_counts);
  PLANE_FREE(strip_indices);
  strip_index_capacity = strip_index_count = 0;
  strip_triangle_total = 0;
}

// Returns the plane to an empty state but keeps its layout, options and lod_parent. The
// level-of-detail planes are emptied too, yet stay allocated in lods; destroy is what deletes
// them.
void Plane::free_contents() {
  source = nullptr;
  is_shallow = 0;
  for (int i = PLANE_MAX_LODS - 1; i >= 0; --i)
    if (lods[i]) lods[i]->free_contents();
  lod_count = 0;
  PLANE_FREE(queue_handles_more);
  queue_handles_valid = 0;
  PLANE_FREE(group_ranges);
  PLANE_FREE(group_ends);
  // Drops only this plane's reference. Buffers shared with a shallow copy survive until the other
  // holder releases its own.
  if (index_buffer) index_buffer->Release();
  if (vertex_buffer) vertex_buffer->Release();
  index_buffer = nullptr;
  vertex_buffer = nullptr;
  // Freeing the array runs no destructors, so the textures have to be released while the materials
  // still exist.
  for (int i = material_count - 1; i >= 0; --i) materials[i].release_textures();
  PLANE_FREE(materials);
  PLANE_FREE(texture_matrices);
  PLANE_FREE(texture_stages);
  material_count = material_capacity = 0;
  PLANE_FREE(vertices);
  vertex_count = vertex_capacity = 0;
  PLANE_FREE(triangles);
  PLANE_FREE(triangle_materials);
  triangle_count = triangle_capacity = 0;
  free_strips();
  // The listener must leave the device's list before the plane goes away, or a later reset would
  // call on_device_reset with a dead pointer.
  if (reset_listener.owner) RenderDevice::remove_reset_listener(&reset_listener);
  reset_listener.init(nullptr, 0, 0);
  if (owns_frames) delete[] frames;
  frames = nullptr;
  frame_count = 0;
  owns_frames = 0;
  PLANE_FREE(weld_map);
  Plane* s = shadow_plane;
  Plane* e = extra_plane;
  // Both slots are cleared before the planes are deleted, so this plane never points at a
  // half-destroyed one.
  shadow_plane = extra_plane = nullptr;
  plane_delete(s);
  plane_delete(e);
  attached_to = nullptr;
  PLANE_FREE(bump_basis_u);
  PLANE_FREE(bump_basis_v);
  for (int i = 0; i < constant_block_count; ++i) PLANE_FREE(constant_blocks[i].data);
  PLANE_FREE(constant_blocks);
  constant_block_count = constant_block_capacity = 0;
}

// Walks all four slots instead of lod_count, which free_contents has already set to 0.
void Plane::destroy() {
  free_contents();
  for (int i = PLANE_MAX_LODS - 1; i >= 0; --i) {
    Plane* l = lods[i];
    lods[i] = nullptr;
    plane_delete(l);
  }
  lod_count = 0;
  lod_parent = nullptr;
}

// Resets counts but keeps the arrays and their capacities for refilling. A shallow copy simply
// lets go of its source, as there is no geometry left to preserve.
void Plane::clear_geometry() {
  source = nullptr;
  is_shallow = 0;
  triangle_count = 0;
  has_lines_or_points = 0;
  strip_triangle_total = 0;
  strip_index_count = 0;
  strips_in_use = has_strips = 0;
  vertex_count = 0;
  mark_dirty(0xFFFFFFFF);
}

void Plane::clear() {
  clear_geometry();
  for (int i = 0; i < material_count; ++i) materials[i].release_textures();
  material_count = 0;
  queue_handles_valid = 0;
}

void Plane::share_frames(const Plane* other) {
  if (owns_frames) delete[] frames;
  owns_frames = 0;
  frames = other->frames;
}

// The other plane must not be this one, because the list is emptied before it is read. Only
// material records are copied; the texture matrices and stages start at the identity and -1 that
// add_materials gives them.
void Plane::copy_materials(const Plane* other) {
  for (int i = 0; i < material_count; ++i) materials[i].release_textures();
  material_count = 0;
  const int32_t first = add_materials(other->material_count);
  for (int i = 0; i < other->material_count; ++i) materials[first + i].copy(other->materials[i]);
}

// Like init, overwrites the record without freeing it. A source without frames passes on only its
// layout and options. A shallow copy asks setup for no vertices or triangles, but gets its own
// materials and frames.
void Plane::clone(const Plane* src, bool shallow) {
  *this = Plane{};
  vertex_type = src->vertex_type;
  buffer_mode = src->buffer_mode;
  opaque_state = 255;
  bump = src->bump;
  scattering = src->scattering;
  texture_factor_tint = src->texture_factor_tint;
  cel_shading = src->cel_shading;
  diffuse_only = src->diffuse_only;
  two_sided = src->two_sided;
  glow = src->glow;
  reset_listener.init(nullptr, 0, 0);
  if (!src->frames) return;
  setup(shallow ? 0 : src->vertex_count, shallow ? 0 : src->triangle_count, src->material_count, src->frame_count);
  if (!shallow) {
    if (src->vertices && src->vertex_count > 0)
      std::memcpy(vertices, src->vertices, static_cast<size_t>(src->vertex_count) * get_stride());
    if (src->triangle_count > 0) {
      // An entry is three 16-bit indices plus one 16-bit material: 100 entries copy 600 and 200
      // bytes.
      std::memcpy(triangles, src->triangles, static_cast<size_t>(src->triangle_count) * 6);
      std::memcpy(triangle_materials, src->triangle_materials, static_cast<size_t>(src->triangle_count) * 2);
    }
  }
  world_space = src->world_space;
  has_lines_or_points = src->has_lines_or_points;
  strips_in_use = src->strips_in_use;
  has_strips = src->has_strips;
  if (has_strips && !shallow) {
    strip_triangle_total = src->strip_triangle_total;
    // Sized by this plane's material_capacity, since add_materials writes counts up to that
    // capacity without growing the array.
    strip_counts = copy_of(src->strip_counts, src->material_count, material_capacity);
    strip_index_capacity = src->strip_index_capacity;
    strip_index_count = src->strip_index_count;
    strip_indices = copy_of(src->strip_indices, src->strip_index_count, src->strip_index_capacity);
  }
  for (int i = 0; i < src->material_count; ++i) materials[i].copy(src->materials[i]);
  if (owns_frames) {
    for (int i = 0; i < frame_count; ++i) {
      frames[i].local = src->frames[i].local;
      frames[i].invalidate();
      frames[i].update();
    }
    // A parent inside the source's array becomes the frame with the same index here: if frame 3
    // hangs from source frame 1, the copy hangs from its own frame 1. A parent outside that array
    // is kept as it is.
    for (int i = 0; i < frame_count; ++i) {
      TransformFrame* parent = src->frames[i].get_parent();
      const ptrdiff_t at = parent - src->frames;
      frames[i].set_parent(parent && at >= 0 && at < src->frame_count ? &frames[at] : parent);
    }
  }
  kind = src->kind;
  owner = src->owner;
  // Must precede the group table copies below, because the triangle flag frees both tables.
  mark_dirty(0xFFFFFFFF);
  if (!shallow) {
    group_ends = copy_of(src->group_ends, src->material_count, src->material_count);
    group_ranges = copy_of(src->group_ranges, src->material_count, src->material_count);
  }
  queue_handles_valid = 0;
  // Replaces the 1 that mark_dirty has just stored.
  changed = src->changed;
  shadow_cast_level = src->shadow_cast_level;
  shadow_receive_level = src->shadow_receive_level;
  for (int i = 0; i < PLANE_MAX_LODS; ++i) {
    if (!src->lods[i]) continue;
    Plane* l = new Plane();
    l->clone(src->lods[i], shallow);
    set_lod(i + 1, l);
    // The copied level allocated frames of its own in setup; they are deleted here and the level
    // follows this plane's frames instead.
    l->share_frames(this);
  }
  lod_distance = src->lod_distance;
  lod_count = src->lod_count;
  if (src->shadow_plane) {
    Plane* s = new Plane();
    s->clone(src->shadow_plane, shallow);
    set_shadow_plane(s);
    s->share_frames(this);
  }
  bump_mode = src->bump_mode;
  if (!shallow && src->bump_basis_u && src->bump_basis_v) {
    bump_basis_u = copy_of(src->bump_basis_u, src->vertex_count, src->vertex_count);
    bump_basis_v = copy_of(src->bump_basis_v, src->vertex_count, src->vertex_count);
  }
  if (shallow) {
    // One reference is taken for each shared buffer, matching the Release in free_contents.
    if (src->vertex_buffer) src->vertex_buffer->AddRef();
    if (src->index_buffer) src->index_buffer->AddRef();
    vertex_buffer = src->vertex_buffer;
    index_buffer = src->index_buffer;
    if (vertex_buffer || index_buffer) RenderDevice::add_reset_listener(&reset_listener);
    // A plain pointer with no count behind it: the source must outlive this copy, or the copy must
    // become independent first.
    source = const_cast<Plane*>(src);
    is_shallow = 1;
  }
}

int32_t Plane::get_stride() const { return plane_vertex_stride(vertex_type); }

// New vertices are not written here. Growth may move the array, so pointers from get_vertices have
// to be fetched again afterwards.
int32_t Plane::add_vertices(int32_t n) {
  if (n < 0 || static_cast<int64_t>(vertex_count) + n > PLANE_MAX_VERTICES) return -1;
  if (vertex_count + n > vertex_capacity) {
    make_unique();
    // Leaves 31 spare vertices to save later resizes: adding 100 to an empty plane reserves 131.
    // Near the limit the capacity is cut to 65,535.
    int32_t capacity = vertex_count + n + 31;
    if (capacity > PLANE_MAX_VERTICES) capacity = PLANE_MAX_VERTICES;
    const int32_t stride = get_stride();
    vertices = static_cast<uint8_t*>(PLANE_RESIZE(vertices, static_cast<size_t>(capacity) * (stride ? stride : 1)));
    vertex_capacity = capacity;
  }
  const int32_t first = vertex_count;
  vertex_count += n;
  return first;
}

int32_t Plane::add_triangles(int32_t n) {
  // The margin of 8 keeps the count plus the 7 spare entries below within 32 bits.
  if (n < 0 || static_cast<int64_t>(triangle_count) + n > INT32_MAX - 8) return -1;
  if (triangle_count + n > triangle_capacity) {
    make_unique();
    const int32_t capacity = triangle_count + n + 7;
    triangles = grow(triangles, static_cast<int64_t>(capacity) * 3);
    triangle_materials = grow(triangle_materials, capacity);
    triangle_capacity = capacity;
  }
  const int32_t first = triangle_count;
  triangle_count += n;
  return first;
}

// The limit follows from the 16-bit material numbers in triangle_materials. Materials may move in
// memory when the arrays grow.
int32_t Plane::add_materials(int32_t n) {
  if (n < 0 || static_cast<int64_t>(material_count) + n > 0xFFFF) return -1;
  const int32_t old_count = material_count;
  if (old_count + n > material_capacity) {
    const int32_t capacity = old_count + n + 7;
    materials = grow(materials, capacity);
    texture_matrices = grow(texture_matrices, capacity);
    texture_stages = grow(texture_stages, capacity);
    if (queue_handles_more) queue_handles_more = grow(queue_handles_more, capacity);
    if (has_strips) strip_counts = grow(strip_counts, capacity);
    material_capacity = capacity;
  }
  // Up to four materials keep their queue handles in the inline array; beyond that all of them
  // live in queue_handles_more. Going from 3 to 5 copies three handles across, and the loop below
  // zeroes entries 3 and 4.
  if (queue_handles_valid && old_count <= 4 && old_count + n > 4) {
    if (!queue_handles_more) queue_handles_more = grow<int32_t>(nullptr, material_capacity);
    for (int i = 0; i < old_count; ++i) queue_handles_more[i] = queue_handles[i];
  }
  material_count = old_count + n;
  const D3DMATRIX id = identity_matrix;
  for (int i = old_count; i < material_count; ++i) {
    materials[i].init();
    texture_matrices[i] = id;
    texture_stages[i] = -1;
    if (queue_handles_valid) {
      if (material_count > 4)
        queue_handles_more[i] = 0;
      else
        queue_handles[i] = 0;
    }
    if (has_strips) strip_counts[i] = 0;
  }
  return old_count;
}

// For a shallow copy this is the source's own array, so writing through it changes the source as
// well.
void* Plane::get_vertices(int* stride) {
  if (is_shallow && source) return source->get_vertices(stride);
  const int32_t s = get_stride();
  if (stride) *stride = s;
  return s ? vertices : nullptr;
}

// The index is not checked and must lie below triangle_count. make_unique comes first so that the
// array pointer is read after the plane has its own geometry.
void Plane::set_triangle(int32_t index, uint16_t material, uint16_t i0, uint16_t i1, uint16_t i2) {
  make_unique();
  uint16_t* t = triangles + 3 * static_cast<int64_t>(index);
  t[0] = i0, t[1] = i1, t[2] = i2;
  triangle_materials[index] = material;
}

// PLANE_NO_INDEX cannot clash with a real vertex, as a full plane of 65,535 vertices ends at index
// 65,534.
void Plane::set_line(int32_t index, uint16_t material, uint16_t i0, uint16_t i1) {
  set_triangle(index, material, i0, i1, PLANE_NO_INDEX);
  has_lines_or_points = 1;
}

void Plane::set_point(int32_t index, uint16_t material, uint16_t i0) {
  set_triangle(index, material, i0, PLANE_NO_INDEX, PLANE_NO_INDEX);
  has_lines_or_points = 1;
}

bool Plane::has_geometry() const {
  if (is_shallow && source) return source->has_geometry();
  return vertex_count > 0 && triangle_count > 0;
}

// An owner builds a new array, so frame pointers held elsewhere become invalid. A plane that
// borrows frames takes both pointer and count from its lender, whatever n says.
bool Plane::set_frame_count(int32_t n) {
  if (n < 0 || n > PLANE_MAX_FRAMES) return false;
  if (n == frame_count) return true;
  if (owns_frames) {
    TransformFrame* fresh = n > 0 ? new TransformFrame[n] : nullptr;
    for (int i = 0; i < n; ++i) fresh[i].set_callback(this, on_frame_changed);
    const int both = n < frame_count ? n : frame_count;
    for (int i = 0; i < both; ++i) {
      fresh[i].local = frames[i].local;
      fresh[i].invalidate();
      TransformFrame* parent = frames[i].get_parent();
      const ptrdiff_t at = parent - frames;
      // Parents are remapped by index while the old array still exists. Shrinking from 10 frames
      // to 4, a frame under old frame 1 moves to new frame 1, while one under old frame 7 loses
      // its parent.
      if (parent && at >= 0 && at < frame_count)
        fresh[i].set_parent(at < n ? &fresh[at] : nullptr);
      else
        fresh[i].set_parent(parent);
    }
    delete[] frames;
    frames = fresh;
    frame_count = static_cast<uint8_t>(n);
  } else if (lod_parent && lod_parent->frames) {
    frames = lod_parent->frames;
    frame_count = lod_parent->frame_count;
  } else if (attached_to && attached_to->frames) {
    frames = attached_to->frames;
    frame_count = attached_to->frame_count;
  }
  mark_dirty(PLANE_CHANGED_FRAMES);
  // Runs after this plane's own array is replaced, because borrowing planes read it through
  // lod_parent or attached_to.
  for (Plane* l : lods)
    if (l) l->set_frame_count(n);
  if (shadow_plane) shadow_plane->set_frame_count(n);
  if (extra_plane) extra_plane->set_frame_count(n);
  return true;
}

void Plane::mark_dirty(uint32_t flags) {
  change_flags |= flags;
  if (flags & PLANE_CHANGED_TRIANGLES) {
    PLANE_FREE(group_ends);
    PLANE_FREE(group_ranges);
  }
  // Covers materials, vertices and triangles; a change of frames alone leaves changed untouched.
  if (flags & 0x7) changed = 1;
}

// Writes the levels directly, so planes attached to a level, like the shadow and extra planes
// here, keep their owner.
void Plane::set_owner(void* o) {
  owner = o;
  if (lod_count == 0) return;
  for (Plane* l : lods)
    if (l) l->owner = o;
}

// Without materials, a plane with entries counts as opaque and takes part in pass 1 only.
bool Plane::has_pass(int32_t pass) const {
  if (material_count == 0) return (is_shallow && source ? source->triangle_count : triangle_count) > 0 && pass == 1;
  // Shortcut from the cached state; the unknown value 255 falls through to the scan. A stale 1
  // would hide blended materials, so the cache must follow layer changes.
  if (pass == 2 && opaque_state == 1) return false;
  for (int i = 0; i < material_count; ++i) {
    if (materials[i].render_layer == pass) return true;
    if (pass == 3 && materials[i].glow_pass) return true;
  }
  return false;
}

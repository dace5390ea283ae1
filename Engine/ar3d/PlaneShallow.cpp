// Copy-on-write for shallow clones, the loan of a source's arrays for one read, and the two
// attached planes.
#include "Engine/ar3d/Plane.h"

#include "Engine/ilib/Mem.h"

#include <cstring>

namespace {
// A null source stays null. The capacity must be at least the number of entries, since it alone
// sets the size of the new array; whatever lies beyond the copied entries is uninitialised. A
// capacity of zero still allocates one element.
template <class T>
T* copied(const T* from, int64_t entries, int64_t capacity) {
  if (!from) return nullptr;
  T* to = static_cast<T*>(Mem::alloc(static_cast<size_t>(capacity > 0 ? capacity : 1) * sizeof(T), __FILE__, __LINE__));
  if (entries > 0) std::memcpy(to, from, static_cast<size_t>(entries) * sizeof(T));
  return to;
}
}  // namespace

// Turns a shallow clone into a plane with arrays of its own. True means that the arrays were
// copied; false covers both a plane that was not shallow and one whose source could not be copied.
bool Plane::make_unique() {
  if (!is_shallow) return false;
  // These may be references to the source's buffers, which must not be filled with this plane's
  // own vertices once the two differ.
  if (vertex_buffer) vertex_buffer->Release();
  if (index_buffer) index_buffer->Release();
  vertex_buffer = nullptr;
  index_buffer = nullptr;
  if (reset_listener.owner) RenderDevice::remove_reset_listener(&reset_listener);
  is_shallow = 0;
  Plane* src = source;
  source = nullptr;
  if (!src || !src->frames) return false;
  const int32_t v0 = add_vertices(src->vertex_count);
  const int32_t t0 = add_triangles(src->triangle_count);
  // A negative index reports that the room could not be had, so nothing may be copied.
  if (v0 < 0 || t0 < 0) return false;
  const int32_t stride = get_stride();
  if (src->vertices && stride && src->vertex_count > 0)
    std::memcpy(vertices + static_cast<size_t>(v0) * stride, src->vertices,
                static_cast<size_t>(src->vertex_count) * stride);
  if (src->triangle_count > 0) {
    // Six bytes are the three 16-bit indices of an entry, and the two bytes below are its 16-bit
    // material number.
    std::memcpy(triangles + 3 * static_cast<size_t>(t0), src->triangles, static_cast<size_t>(src->triangle_count) * 6);
    std::memcpy(triangle_materials + t0, src->triangle_materials, static_cast<size_t>(src->triangle_count) * 2);
  }
  if (has_strips) {
    strip_triangle_total = src->strip_triangle_total;
    if (strip_counts) Mem::del(strip_counts, __FILE__, __LINE__);
    strip_counts = nullptr;
    if (src->strip_counts) {
      // The copy is allocated for this plane's material capacity, so no more counts than that may
      // be taken: 6 in the source with a capacity of 4 copies 4.
      const int32_t n = src->material_count < material_capacity ? src->material_count : material_capacity;
      strip_counts = copied(src->strip_counts, n, material_capacity);
    }
    strip_index_capacity = src->strip_index_capacity;
    strip_index_count = src->strip_index_count;
    if (strip_indices) Mem::del(strip_indices, __FILE__, __LINE__);
    strip_indices = copied(src->strip_indices, src->strip_index_count, src->strip_index_capacity);
  }
  // The device buffers were dropped above, so everything is marked for rebuilding.
  mark_dirty(0xFFFFFFFF);
  group_ends = copied(src->group_ends, src->material_count, src->material_count);
  group_ranges = copied(src->group_ranges, src->material_count, src->material_count);
  changed = src->changed;
  if (src->bump_basis_u && src->bump_basis_v) {
    bump_basis_u = copied(src->bump_basis_u, src->vertex_count, src->vertex_count);
    bump_basis_v = copied(src->bump_basis_v, src->vertex_count, src->vertex_count);
  }
  return true;
}

// Only pointers and counts are lent; the source still owns the arrays, so they must not be freed
// or resized through the clone. Loans do not nest, since the first return ends them all. A plane
// that is not shallow passes through unchanged.
Plane* Plane::borrow_source_arrays() {
  if (!is_shallow || !source) return this;
  Plane* s = source;
  vertex_count = s->vertex_count;
  triangle_count = s->triangle_count;
  triangles = s->triangles;
  triangle_materials = s->triangle_materials;
  strip_triangle_total = s->strip_triangle_total;
  strip_counts = s->strip_counts;
  strip_index_count = s->strip_index_count;
  strip_indices = s->strip_indices;
  group_ends = s->group_ends;
  group_ranges = s->group_ranges;
  bump_basis_u = s->bump_basis_u;
  bump_basis_v = s->bump_basis_v;
  vertices = s->vertices;
  return s;
}

// Clears the fields instead of restoring earlier values, which works because a shallow clone holds
// no arrays of its own. Left in place, the pointers would look like owned ones.
Plane* Plane::return_source_arrays() {
  if (!is_shallow) return this;
  vertex_count = triangle_count = 0;
  triangles = triangle_materials = nullptr;
  strip_triangle_total = 0;
  strip_counts = nullptr;
  strip_index_count = 0;
  strip_indices = nullptr;
  group_ends = nullptr;
  group_ranges = nullptr;
  bump_basis_u = bump_basis_v = nullptr;
  vertices = nullptr;
  return this;
}

namespace {
// The slot owns its plane, so putting in another, or null, deletes the old one. Setting the same
// plane again must not delete it and only renews the link back.
void attach(Plane* self, Plane*& slot, Plane* p) {
  if (slot == p) {
    if (p) p->attached_to = self;
    return;
  }
  Plane* old = slot;
  slot = p;
  if (p) p->attached_to = self;
  if (old) {
    // The link back is cut before the deletion, so the dying plane no longer refers to this one.
    old->attached_to = nullptr;
    plane_delete(old);  // owned: nothing else would free it
  }
}
}  // namespace

void Plane::set_shadow_plane(Plane* p) { attach(this, shadow_plane, p); }
void Plane::set_extra_plane(Plane* p) { attach(this, extra_plane, p); }

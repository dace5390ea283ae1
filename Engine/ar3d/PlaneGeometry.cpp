// Reshaping a filled plane: layout conversion, merging, strip copies, material groups and
// baking the frame transform into the vertices.
#include "Engine/ar3d/Plane.h"

#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ilib/Mem.h"

#include <cstring>

// The destination layout and vertex come first, then the source pair. A false result means that
// there is no copy between the two layouts, which copy_exists relies on.
bool plane_copy_vertex(int to, uint8_t* d, int from, uint8_t* s);

namespace {

// Finds out by a trial copy between zeroed scratch vertices, so the answer comes from the same
// function that convert_vertex_type later runs on the real ones. The scratch size has to cover the
// largest vertex layout.
bool copy_exists(int to, int from) {
  uint8_t a[128] = {}, b[128] = {};
  return plane_copy_vertex(to, a, from, b);
}

// The comparison is exact: a matrix that is off by a rounding error counts as a real transform and
// is applied.
bool is_identity(const D3DMATRIX& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
  return true;
}

// Positions by m, and for layouts with a normal the normals by its rotation.
void transform_vertices(uint8_t* v, int32_t first, int32_t end, int type, const D3DMATRIX& m) {
  const VertexType* info = vertex_type_info(type);
  const int32_t stride = plane_vertex_stride(type);
  if (!info || !stride) return;
  // The position sits at offset 0 of every vertex handled here, so a normal offset of 0 can stand
  // for "no normal".
  const uint32_t normal = info->no_normal ? 0 : info->normal_offset;
  for (int32_t i = first; i < end; ++i) {
    uint8_t* p = v + static_cast<size_t>(i) * stride;
    point_transform(*reinterpret_cast<D3DVECTOR*>(p), m);
    if (normal) vector_transform(*reinterpret_cast<D3DVECTOR*>(p + normal), m);
  }
}

}  // namespace

// The layout a conversion of a plane with `count` vertices from `from` to `to` ends in, or -1
// when it would lose them: a layout the table gives no copy for.
int plane_conversion_result(int from, int to, int32_t count) {
  if (to < 1 || to > 11) return -1;
  if (to == from) return to;
  // Without hardware vertex shaders a request for layout 5 ends in layout 2 when the plane holds
  // layout 1 or 2. From other layouts it is refused as soon as there are vertices to lose.
  if (to == 5 && !RenderDevice::hw_vertex_shaders) {
    if (from == 1) return 2;
    if (from == 2) return 2;
    return count > 0 ? -1 : 5;
  }
  if (count > 0 && !copy_exists(to, from)) return -1;
  return to;
}

// True does not promise the requested layout: asking for 5 may leave the plane in 2, so callers
// that depend on the layout must read vertex_type afterwards. On false the vertices and their
// layout are unchanged.
bool Plane::convert_vertex_type(int8_t new_type, SkinMesh* skin) {
  make_unique();
  if (new_type == vertex_type) return true;
  const int result = plane_conversion_result(vertex_type, new_type, vertex_count);
  if (result < 0) return false;
  if (result != vertex_type) {
    const int8_t old_type = vertex_type;
    const int32_t old_stride = get_stride();
    const int32_t stride = plane_vertex_stride(result);
    const int32_t capacity = vertex_capacity;
    // The new array is sized by capacity, not by count, because vertex_capacity stays as it is and
    // must remain true of the new memory.
    uint8_t* fresh = static_cast<uint8_t*>(
        Mem::alloc_zeroed(static_cast<size_t>(capacity > 0 ? capacity : 1) * stride, __FILE__, __LINE__));
    if (vertices)
      for (int32_t i = 0; i < vertex_count; ++i)
        plane_copy_vertex(result, fresh + static_cast<size_t>(i) * stride, old_type,
                          vertices + static_cast<size_t>(i) * old_stride);
    if (vertices) Mem::del(vertices, __FILE__, __LINE__);
    vertices = fresh;
    vertex_type = static_cast<int8_t>(result);
    if (result == 5 && (old_type == 1 || old_type == 2)) {
      tangents_built = 0;
      build_tangent_frames();
    } else if (result == 5 && old_type == 7 && skin) {
      // The order matters: the tangent frames are built from the vertices the first deform leaves,
      // then handed to the skin, and only then does the second deform run.
      skin->deform(this);
      tangents_built = 0;
      build_tangent_frames();
      add_skin_tangents(skin);
      skin->deform(this);
    } else if (result == 11 && skin) {
      tangents_built = 0;
      build_tangent_frames();
    }
    mark_dirty(PLANE_CHANGED_VERTICES);
  }
  // Each level works out its own result from the requested layout, not from the one reached above.
  // A level that refuses keeps its layout without failing the call, and with no skin passed the
  // skin steps are left out.
  for (Plane* l : lods)
    if (l) l->convert_vertex_type(new_type, nullptr);
  return true;
}

// Appends the other plane's vertices, triangles and materials to this one. The checks come before
// the first append, so a refused merge adds nothing.
bool Plane::merge(Plane* other, bool keep_coordinates, int material_mode) {
  make_unique();
  if (!other || other == this) return false;
  // The vertex and triangle arrays are read through o, while materials, frames and flags come from
  // other. Each exit after this point has to call return_source_arrays.
  Plane* o = other->borrow_source_arrays();
  const int32_t ov = o->vertex_count, ot = o->triangle_count;
  // The vertex sum is widened so that it cannot overflow. The material limit keeps indices within
  // 16 bits, including the one past the last material that is used below for the default.
  bool ok = static_cast<int64_t>(vertex_count) + ov <= PLANE_MAX_VERTICES &&
            static_cast<int64_t>(material_count) + other->material_count <= 0xFFFF;
  if (ok && vertex_type != other->vertex_type)
    ok = plane_conversion_result(vertex_type, other->vertex_type, vertex_count) == other->vertex_type;
  if (!ok) {
    other->return_source_arrays();
    return false;
  }
  if (vertex_type != other->vertex_type) convert_vertex_type(other->vertex_type, nullptr);

  const int32_t before = material_count;
  const int32_t om = other->material_count;
  int32_t* map = static_cast<int32_t*>(Mem::alloc(static_cast<size_t>(om > 0 ? om : 1) * 4, __FILE__, __LINE__));
  for (int32_t i = 0; i < om; ++i) {
    const PlaneMaterial& m = other->materials[i];
    int32_t found = -1;
    // Mode 1 looks only among the materials held before the merge, mode 2 also among those just
    // added, and other modes always append. If the other plane brings the same new material twice,
    // mode 1 adds two and mode 2 adds one.
    const int32_t search = material_mode == 1 ? before : material_mode == 2 ? material_count : 0;
    for (int32_t j = 0; j < search && found < 0; ++j)
      if (materials[j].equals(m)) found = j;
    if (found < 0) {
      found = add_materials(1);
      materials[found].copy(m);
    }
    map[i] = found;
  }

  const int32_t first = add_vertices(ov);
  const int32_t stride = get_stride();
  if (ov > 0 && o->vertices && stride)
    std::memcpy(vertices + static_cast<size_t>(first) * stride, o->vertices, static_cast<size_t>(ov) * stride);
  if (!keep_coordinates && ov > 0) {
    // The matrix leads from the other plane's space to the world and then, by the inverse, into
    // this plane's space. With the other at x = 10 and this one at x = 4, a vertex at x = 1
    // becomes 11 and then 7. A plane already in world space skips its half.
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    bool applied = false;
    if (!other->world_space && other->frames) {
      m = *other->frames[0].get_world_matrix();
      applied = true;
    }
    if (!world_space && frames) {
      D3DMATRIX inverse;
      matrix_inverse(inverse, *frames[0].get_world_matrix());
      matrix_multiply(m, inverse);
      applied = true;
    }
    if (applied) transform_vertices(vertices, first, first + ov, vertex_type, m);
  }

  const int32_t t0 = add_triangles(ot);
  for (int32_t k = 0; k < ot; ++k) {
    const uint16_t* s = o->triangles + 3 * static_cast<size_t>(k);
    uint16_t* d = triangles + 3 * static_cast<size_t>(t0 + k);
    for (int c = 0; c < 3; ++c) d[c] = s[c] < ov ? static_cast<uint16_t>(s[c] + first) : s[c];
    const uint16_t mi = o->triangle_materials[k];
    // An index past the other plane's materials still means its default material here.
    triangle_materials[t0 + k] = mi < om ? static_cast<uint16_t>(map[mi]) : static_cast<uint16_t>(material_count);
  }
  Mem::del(map, __FILE__, __LINE__);
  other->return_source_arrays();

  has_lines_or_points |= other->has_lines_or_points;
  if ((vertex_type == 5 || vertex_type == 11) && RenderDevice::bump_mapping) bump = other->bump;
  // The other plane's tint settings replace this plane's for the whole merged result.
  texture_factor_tint = other->texture_factor_tint;
  tint = other->tint;
  mark_dirty(0xFFFFFFFF);
  return true;
}

void Plane::copy_strips(const Plane* other) {
  make_unique();
  strips_in_use = other->strips_in_use;
  has_strips = other->has_strips;
  strip_triangle_total = other->strip_triangle_total;
  if (other->strip_counts && has_strips) {
    strip_counts = static_cast<uint16_t*>(Mem::resize(
        strip_counts, static_cast<size_t>(material_capacity > 0 ? material_capacity : 1) * 2, __FILE__, __LINE__));
    // Only materials both planes have take a count over; the rest get 0. With 5 materials here and
    // 3 there, entries 3 and 4 are cleared.
    const int32_t n = material_count < other->material_count ? material_count : other->material_count;
    if (n > 0) std::memcpy(strip_counts, other->strip_counts, static_cast<size_t>(n) * 2);
    for (int32_t i = n; i < material_count; ++i) strip_counts[i] = 0;
  }
  strip_index_capacity = other->strip_index_capacity;
  strip_index_count = other->strip_index_count;
  if (other->strip_indices && other->strip_index_capacity > 0) {
    strip_indices = static_cast<uint16_t*>(
        Mem::resize(strip_indices, static_cast<size_t>(strip_index_capacity) * 2, __FILE__, __LINE__));
    std::memcpy(strip_indices, other->strip_indices, static_cast<size_t>(strip_index_capacity) * 2);
  }
  mark_dirty(PLANE_CHANGED_TRIANGLES);
}

void Plane::group_by_material(bool sort) {
  // With one group at most no tables are needed: drawing falls back to the full vertex range when
  // group_ranges is null.
  if (triangle_count <= 1 || material_count <= 1) {
    if (group_ranges) Mem::del(group_ranges, __FILE__, __LINE__);
    if (group_ends) Mem::del(group_ends, __FILE__, __LINE__);
    group_ranges = nullptr;
    group_ends = nullptr;
    return;
  }
  const int32_t mc = material_count;
  group_ends = static_cast<uint32_t*>(Mem::resize(group_ends, static_cast<size_t>(mc) * 4, __FILE__, __LINE__));
  std::memset(group_ends, 0, static_cast<size_t>(mc) * 4);
  if (sort) {
    // A stable counting sort; entries whose material is out of range keep their order after
    // the last group, where drawing gives them the default material.
    for (int32_t i = 0; i < triangle_count; ++i)
      if (triangle_materials[i] < mc) ++group_ends[triangle_materials[i]];
    // Counts turn into start positions, and placing the entries then advances each start to its
    // group's end. Materials 1, 0, 1 give counts 1, 2 and starts 0, 1; the entries land at 1, 0, 2
    // and the ends become 1, 3.
    uint32_t running = 0;
    for (int32_t m = 0; m < mc; ++m) {
      const uint32_t n = group_ends[m];
      group_ends[m] = running;
      running += n;
    }
    uint32_t tail = running;
    uint16_t* sorted = static_cast<uint16_t*>(Mem::alloc(static_cast<size_t>(triangle_count) * 6, __FILE__, __LINE__));
    uint16_t* sorted_materials =
        static_cast<uint16_t*>(Mem::alloc(static_cast<size_t>(triangle_count) * 2, __FILE__, __LINE__));
    for (int32_t i = 0; i < triangle_count; ++i) {
      const uint16_t m = triangle_materials[i];
      const uint32_t at = m < mc ? group_ends[m]++ : tail++;
      std::memcpy(sorted + 3 * static_cast<size_t>(at), triangles + 3 * static_cast<size_t>(i), 6);
      sorted_materials[at] = m;
    }
    Mem::del(triangles, __FILE__, __LINE__);
    Mem::del(triangle_materials, __FILE__, __LINE__);
    triangles = sorted;
    triangle_materials = sorted_materials;
    // The sorted arrays were allocated for exactly triangle_count entries, so the old spare room
    // is gone.
    triangle_capacity = triangle_count;
  } else {
    // Nothing is moved here, so the entries must already stand in material order. Later entries
    // overwrite earlier ones, leaving one past the last: materials 0, 0, 1 give ends 2, 3.
    for (int32_t i = 0; i < triangle_count; ++i)
      if (triangle_materials[i] < mc) group_ends[triangle_materials[i]] = static_cast<uint32_t>(i + 1);
  }
  group_ranges =
      static_cast<PlaneGroupRange*>(Mem::resize(group_ranges, static_cast<size_t>(mc) * 4, __FILE__, __LINE__));
  // Ranges start inverted so that the first index seen sets both bounds: with 10 vertices a group
  // starts as 9, 0, and indices 4 and 7 make it 4, 7.
  const uint16_t top = static_cast<uint16_t>(vertex_count > 0 ? vertex_count - 1 : 0);
  for (int32_t m = 0; m < mc; ++m) group_ranges[m] = PlaneGroupRange{top, 0};
  for (int32_t i = 0; i < triangle_count; ++i) {
    const uint16_t m = triangle_materials[i];
    if (m >= mc) continue;
    for (int c = 0; c < 3; ++c) {
      const uint16_t v = triangles[3 * static_cast<size_t>(i) + c];
      // Counting the marker would push the highest vertex to 65535, beyond the vertex buffer.
      if (v == PLANE_NO_INDEX) continue;
      if (v < group_ranges[m].lowest) group_ranges[m].lowest = v;
      if (v > group_ranges[m].highest) group_ranges[m].highest = v;
    }
  }
}

void Plane::bake_one() {
  make_unique();
  if (world_space) return;
  // Set before the early returns, so a plane without frames or vertices also counts as being in
  // world space from now on, and a second call cannot transform twice.
  world_space = 1;
  if (!frames || !vertices) return;
  const D3DMATRIX m = *frames[0].get_world_matrix();
  if (is_identity(m)) return;
  transform_vertices(vertices, 0, vertex_count, vertex_type, m);
  // The device copy still holds the old positions.
  mark_dirty(PLANE_CHANGED_VERTICES);
}

// A plane already in world space returns at once, without visiting its levels or its shadow plane.
void Plane::bake_to_world() {
  make_unique();
  if (world_space) return;
  for (int i = PLANE_MAX_LODS - 1; i >= 0; --i)
    if (lods[i]) lods[i]->bake_one();
  bake_one();
  if (shadow_plane) shadow_plane->bake_one();
}

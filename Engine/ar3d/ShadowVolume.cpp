/*
 * Builds stencil shadow volumes on the CPU and caches finished ones. An extrusion welds a plane's
 * vertices by position, collects the triangles turned to the light, toggles their edges into a
 * sorted set until the outline remains, then adds side quads and rewrites the indices over a
 * compact vertex list. It works in the static scratch, so its pointers hold only until the scratch
 * is used again. ShadowVolume copies a result out of the scratch and later copies it back; callers
 * ask needs_update first to choose between extruding and replaying.
 */
#include "Engine/ar3d/ShadowVolume.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/Mem.h"

namespace {

// The position is the first 12 bytes of a vertex, whatever the layout. Copying it out avoids any
// assumption about the buffer's alignment.
D3DVECTOR position_at(const uint8_t* vertices, int32_t stride, int32_t i) {
  D3DVECTOR p;
  std::memcpy(&p, vertices + static_cast<size_t>(i) * stride, sizeof p);
  return p;
}

// Orders by a, then by b. Each search and insert on the edge set relies on this one order; mixing
// in another would make lower_bound miss edges.
bool edge_less(const ShadowEdge& x, const ShadowEdge& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }

// The raw bits of the three floats, so equality is exact: positions that differ in the last bit
// stay apart.
struct PositionKey {
  uint32_t x, y, z;
  bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
// A separate multiplier per axis keeps points with swapped coordinates from tending to collide.
// Unsigned wrap-around is harmless, and a collision costs only an extra compare.
struct PositionHash {
  size_t operator()(const PositionKey& k) const {
    return (static_cast<size_t>(k.x) * 73856093u) ^ (static_cast<size_t>(k.y) * 19349663u) ^
           (static_cast<size_t>(k.z) * 83492791u);
  }
};

}  // namespace

void shadow_edge_toggle(std::vector<ShadowEdge>* edges, uint16_t a, uint16_t b) {
  // The neighbour across a shared edge walks it the other way, so its reverse is looked for first.
  // With (1, 0) in the set, toggling (0, 1) removes it and leaves nothing.
  const ShadowEdge reverse{b, a};
  auto it = std::lower_bound(edges->begin(), edges->end(), reverse, edge_less);
  if (it != edges->end() && it->a == b && it->b == a) {
    edges->erase(it);
    return;
  }
  // The same direction twice means two triangles wound against each other; that pair cancels as
  // well.
  const ShadowEdge edge{a, b};
  it = std::lower_bound(edges->begin(), edges->end(), edge, edge_less);
  if (it != edges->end() && it->a == a && it->b == b) {
    edges->erase(it);
    return;
  }
  // The iterator comes from the search for (a, b) itself, so inserting there keeps the vector
  // sorted.
  edges->insert(it, edge);
}

// Checks the limits before touching a buffer. Growing can move the storage, so pointers handed out
// earlier may dangle afterwards. New remap entries are zero, not -1: the extrusion fills the range
// it uses itself.
bool ShadowScratch::reserve_for(int32_t vertex_count, int32_t triangle_count) {
  if (vertex_count < 0 || triangle_count < 0 || vertex_count > SHADOW_MAX_PLANE_VERTICES) return false;
  const size_t vertex_bytes = static_cast<size_t>(vertex_count) * 2 * SHADOW_VERTEX_STRIDE;
  const size_t index_count = static_cast<size_t>(triangle_count) * SHADOW_INDICES_PER_TRIANGLE;
  if (vertices.size() < vertex_bytes) vertices.resize(vertex_bytes);
  if (indices.size() < index_count) indices.resize(index_count);
  if (remap.size() < static_cast<size_t>(vertex_count) * 2) remap.resize(static_cast<size_t>(vertex_count) * 2);
  return true;
}

ShadowScratch& shadow_scratch() {
  static ShadowScratch scratch;
  return scratch;
}

// A single pass: emplace keeps the entry already present, so positions A, B, A give 0, 1, 0. An
// entry never exceeds its own index. Indices are stored in 16 bits, which the extrusion guarantees
// by calling reserve_for first.
void shadow_build_weld_map(const uint8_t* vertices, int32_t stride, int32_t count, uint16_t* out) {
  std::unordered_map<PositionKey, uint16_t, PositionHash> first;
  first.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const D3DVECTOR p = position_at(vertices, stride, i);
    PositionKey key;
    std::memcpy(&key.x, &p.x, 4);
    std::memcpy(&key.y, &p.y, 4);
    std::memcpy(&key.z, &p.z, 4);
    // Equal floats with different bits (0 and -0) are equal positions; NaNs never are.
    if (p.x == 0.0f) key.x = 0;
    if (p.y == 0.0f) key.y = 0;
    if (p.z == 0.0f) key.z = 0;
    if (p.x != p.x || p.y != p.y || p.z != p.z) {
      out[i] = static_cast<uint16_t>(i);
      continue;
    }
    auto found = first.emplace(key, static_cast<uint16_t>(i));
    out[i] = found.first->second;
  }
}

// Extrudes along one direction for the whole plane, so the sides are parallel even for a point
// light. The far end gets no cap. On an early refusal only the two output pointers are set, to
// null; counts, flag and matrix are left untouched, so callers must preset them or test the
// pointers.
void Plane::build_shadow_volume(View* view, Light* light, void** out_vertices, int32_t* out_vertex_count,
                                uint16_t** out_indices, int32_t* out_triangle_count, int32_t* out_flag,
                                D3DMATRIX* out_matrix, float extra_distance) {
  *out_vertices = nullptr;
  *out_indices = nullptr;
  Plane* self = this;
  // A shallow plane reads its source's arrays for the duration of the call. The guard below gives
  // them back on every return path.
  const bool borrowed = is_shallow && source;
  if (borrowed) borrow_source_arrays();
  struct Give {
    Plane* p;
    bool on;
    ~Give() {
      if (on) p->return_source_arrays();
    }
  } give{self, borrowed};

  if ((vertex_type != 1 && vertex_type != 2 && vertex_type != 5) || vertex_count < 3 || !vertices || !triangles) return;
  ShadowScratch& s = shadow_scratch();
  if (!s.reserve_for(vertex_count, triangle_count)) return;

  // View direction, light placement and direction.
  D3DVECTOR view_dir;
  matrix_get_axis_z(view_dir, *view->get_camera_matrix());
  D3DVECTOR light_pos, light_dir;
  // A light attached to a frame takes its placement from that frame; otherwise its own position
  // and angles are used.
  if (TransformFrame* f = light->get_frame()) {
    const D3DMATRIX* w = f->get_world_matrix();
    matrix_get_translation(light_pos, *w);
    matrix_get_axis_z(light_dir, *w);
  } else {
    light_pos = light->position;
    D3DMATRIX m;
    matrix_from_camera_angles(m, light->heading, light->pitch, 0.0f, light->distance);
    matrix_get_axis_z(light_dir, m);
  }
  TransformFrame* f0 = frame_count > 0 ? get_frame(0) : nullptr;
  // For these lights the direction runs from the light to the origin of the plane's first frame,
  // replacing the light's own axis.
  if ((light->type == LIGHT_SPOT || light->type == LIGHT_POINT) && f0) {
    D3DVECTOR origin;
    matrix_get_translation(origin, *f0->get_world_matrix());
    const D3DVECTOR d{origin.x - light_pos.x, origin.y - light_pos.y, origin.z - light_pos.z};
    vector_normalize(light_dir, d);
  }
  // Vertices are in the plane's space, so light and view are brought there through the inverse,
  // and the caller gets the world matrix to draw with. A plane already in world space needs
  // neither and gets the identity.
  if (f0 && !world_space) {
    const D3DMATRIX world = *f0->get_world_matrix();
    D3DMATRIX inverse;
    matrix_inverse(inverse, world);
    point_transform(light_pos, inverse);
    vector_transform(light_dir, inverse);
    vector_transform(view_dir, inverse);
    *out_matrix = world;
  } else {
    *out_matrix = identity_matrix;
  }

  // Shifts the lit cap along the view direction by 1/4096 of the depth range, so that it does not
  // coincide with the surface it was copied from. Near 1 and far 4097 give a shift of 1.
  const float cap = (view->far_plane - view->near_plane) / 4096.0f;
  const D3DVECTOR cap_offset{view_dir.x * cap, view_dir.y * cap, view_dir.z * cap};
  // A lower light casts longer shadows, so the length grows as the sine of the pitch shrinks. With
  // no extra distance, a sine of 0.5 gives 600; from 0.1 downwards it stays at 3000, which also
  // avoids dividing by zero.
  float d = extra_distance + 300.0f;
  const float sine = std::fabs(std::sin(light->pitch));
  d = sine >= 0.1f ? d / sine : d * 10.0f;

  s.edges.clear();
  int32_t index_count = 0;
  *out_vertices = s.vertices.data();
  *out_indices = s.indices.data();
  *out_vertex_count = 0;
  *out_triangle_count = 0;
  *out_flag = 0;

  const int32_t stride = get_stride();
  const size_t weld_entries = weld_map ? Mem::get_mem_size(weld_map) / sizeof(uint16_t) : 0;
  if (!weld_map || weld_entries < static_cast<size_t>(vertex_count)) {
    // The map is kept once built; a plane that has grown since gets a new one rather than a
    // read past the old one's end.
    if (weld_map) Mem::del(weld_map, __FILE__, __LINE__);
    weld_map = static_cast<uint16_t*>(Mem::alloc(static_cast<size_t>(vertex_count) * 2, __FILE__, __LINE__));
    shadow_build_weld_map(vertices, stride, vertex_count, weld_map);
  }

  // Other light types collect no triangles: the edge set stays empty and the call ends with valid
  // pointers and zero counts.
  const bool facing_lights = light->type == LIGHT_DIRECTIONAL || light->type == LIGHT_POINT;
  for (int32_t t = 0; t < triangle_count && facing_lights; ++t) {
    const uint16_t* tri = triangles + static_cast<size_t>(t) * 3;
    if (tri[0] >= vertex_count || tri[1] >= vertex_count || tri[2] >= vertex_count) continue;  // lines, points
    // Vertices split for normals or texture coordinates share a position. Without welding, the two
    // sides of such a seam would have different indices and their edge would not cancel.
    const uint16_t v0 = weld_map[tri[0]], v1 = weld_map[tri[1]], v2 = weld_map[tri[2]];
    // Welding can collapse a triangle, which would put an edge from a vertex to itself into the
    // set.
    if (v0 == v1 || v1 == v2 || v0 == v2) continue;
    const D3DVECTOR p0 = position_at(vertices, stride, v0);
    const D3DVECTOR p1 = position_at(vertices, stride, v1);
    const D3DVECTOR p2 = position_at(vertices, stride, v2);
    const D3DVECTOR e0{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const D3DVECTOR e1{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    D3DVECTOR n;
    cross_product(n, e0, e1);
    // Keeps triangles whose normal points against the light direction, along with edge-on and
    // zero-area ones. Written as a negation so that a NaN also skips the triangle.
    if (!(dot_product(n, light_dir) < 0.0000001f)) continue;
    // Edges go in reversed, so the side quads built from them run against the cap along the shared
    // edge and keep a consistent winding.
    shadow_edge_toggle(&s.edges, v1, v0);
    shadow_edge_toggle(&s.edges, v2, v1);
    shadow_edge_toggle(&s.edges, v0, v2);
    s.indices[index_count++] = v0;
    s.indices[index_count++] = v1;
    s.indices[index_count++] = v2;
  }

  // Without an outline nothing is reported, even if cap indices were already written: the output
  // counts are still zero here.
  if (s.edges.empty()) return;
  const uint16_t V = static_cast<uint16_t>(vertex_count);
  // Every lit triangle adds at most three edges, so the worst case is 21 indices per triangle.
  for (const ShadowEdge& e : s.edges) {
    // Two triangles per outline edge. With V = 4, edge (1, 0) gives 1, 0, 5 and 0, 4, 5, where 5
    // and 4 are the extruded copies of 1 and 0.
    uint16_t* out = &s.indices[index_count];
    out[0] = e.a;
    out[1] = e.b;
    out[2] = static_cast<uint16_t>(e.a + V);
    out[3] = e.b;
    out[4] = static_cast<uint16_t>(e.b + V);
    out[5] = static_cast<uint16_t>(e.a + V);
    index_count += 6;
  }
  // Only the first 2 V entries are reset, since the buffer may be larger from an earlier plane.
  std::fill(s.remap.begin(), s.remap.begin() + static_cast<size_t>(vertex_count) * 2, -1);
  int32_t next = 0;
  // Replaces each index in place by an output vertex made on first use, so unused vertices are not
  // emitted. A lone triangle ends with 6 vertices and 21 indices, that is 7 triangles.
  for (int32_t i = 0; i < index_count; ++i) {
    const uint16_t k = s.indices[i];
    if (s.remap[k] < 0) {
      D3DVECTOR p;
      if (k < V) {
        p = position_at(vertices, stride, k);
        p.x += cap_offset.x;
        p.y += cap_offset.y;
        p.z += cap_offset.z;
      } else {
        p = position_at(vertices, stride, k - V);
        p.x += light_dir.x * d;
        p.y += light_dir.y * d;
        p.z += light_dir.z * d;
      }
      uint8_t* out = &s.vertices[static_cast<size_t>(next) * SHADOW_VERTEX_STRIDE];
      std::memset(out, 0, SHADOW_VERTEX_STRIDE);
      std::memcpy(out, &p, sizeof p);
      std::memcpy(out + 24, &SHADOW_VERTEX_COLOUR, 4);
      s.remap[k] = next++;
    }
    s.indices[i] = static_cast<uint16_t>(s.remap[k]);
  }
  *out_vertex_count = next;
  *out_triangle_count = index_count / 3;
}

// --- The cache record

bool ShadowVolume::needs_update() const { return vertices.empty() || valid == 0; }

// Plane and light are compared by address only. A change inside either goes unnoticed until
// invalidate is called.
bool ShadowVolume::needs_update(const Plane* p, const Light* l, float extra) const {
  return needs_update() || p != plane || l != light || extra != extra_distance;
}

void ShadowVolume::clear() {
  // Swapping with a temporary frees the memory; vector::clear would keep the capacity.
  std::vector<uint8_t>().swap(vertices);
  std::vector<uint16_t>().swap(indices);
  vertex_count = triangle_count = 0;
  valid = 0;
}

void ShadowVolume::update_and_get_shadow_volume(Plane* p, View* view, Light* l, void** out_vertices,
                                                int32_t* out_vertex_count, uint16_t** out_indices,
                                                int32_t* out_triangle_count, int32_t* out_flag, D3DMATRIX* out_matrix,
                                                float extra) {
  *out_vertex_count = 0;
  *out_triangle_count = 0;
  p->build_shadow_volume(view, l, out_vertices, out_vertex_count, out_indices, out_triangle_count, out_flag, out_matrix,
                         extra);
  // The old copy goes even if the extrusion gave nothing, so a failed update leaves an empty
  // record that still asks for an update.
  clear();
  if (!*out_vertices || !*out_indices) return;
  const auto* v = static_cast<const uint8_t*>(*out_vertices);
  vertices.assign(v, v + static_cast<size_t>(*out_vertex_count) * SHADOW_VERTEX_STRIDE);
  indices.assign(*out_indices, *out_indices + static_cast<size_t>(*out_triangle_count) * 3);
  vertex_count = *out_vertex_count;
  triangle_count = *out_triangle_count;
  plane = p;
  light = l;
  extra_distance = extra;
  // A volume with something in it is current until the plane, the light or the distance
  // changes, or its owner invalidates it.
  valid = vertices.empty() ? 0 : 1;
}

void ShadowVolume::get_shadow_volume(Plane* p, View*, Light*, void** out_vertices, int32_t* out_vertex_count,
                                     uint16_t** out_indices, int32_t* out_triangle_count, int32_t* out_flag, D3DMATRIX*,
                                     float extra) {
  *out_vertices = nullptr;
  *out_indices = nullptr;
  ShadowScratch& s = shadow_scratch();
  // The record may hold more than the current plane needs, so the larger demand wins. Both
  // divisions round up: 7 vertices ask for 4, giving room for 8, and 8 triangles (24 indices) ask
  // for 2, giving room for 42.
  const int32_t plane_vertices = p ? p->vertex_count : 0;
  const int32_t plane_triangles = p ? p->triangle_count : 0;
  if (!s.reserve_for(std::max(plane_vertices, (vertex_count + 1) / 2),
                     std::max(plane_triangles,
                              (triangle_count * 3 + SHADOW_INDICES_PER_TRIANGLE - 1) / SHADOW_INDICES_PER_TRIANGLE)))
    return;
  *out_vertex_count = 0;
  *out_triangle_count = 0;
  if (vertex_count > 0) std::memcpy(s.vertices.data(), vertices.data(), vertices.size());
  if (triangle_count > 0) std::memcpy(s.indices.data(), indices.data(), indices.size() * sizeof(uint16_t));
  *out_vertices = s.vertices.data();
  *out_indices = s.indices.data();
  *out_vertex_count = vertex_count;
  *out_triangle_count = triangle_count;
  extra_distance = extra;
  *out_flag = 0;
}

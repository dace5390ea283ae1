// Stencil shadow volumes of planes: the extrusion that turns a plane's lit triangles and their
// outline into a closed-enough volume in the plane's own space, and a small cache record that
// keeps a copy of one extrusion so that it can be handed out again without extruding.
//
// The extrusion writes into scratch buffers shared by every plane and kept between calls: a
// caller copies or draws the result before the next extrusion. Not re-entrant.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/d3d9/D3D9Types.h"

class Light;
struct Plane;
class View;

// One directed outline edge of the lit region.
struct ShadowEdge {
  uint16_t a, b;
};

// Output vertices are 36-byte layout-1 records; only the position and the colour are written.
constexpr int32_t SHADOW_VERTEX_STRIDE = 36;
constexpr D3DCOLOR SHADOW_VERTEX_COLOUR = 0xFF000000u;
// The extruded copy of vertex k is vertex k + V, so 2 V must stay a 16-bit index.
constexpr int32_t SHADOW_MAX_PLANE_VERTICES = 65535 / 2;
// An isolated lit triangle gives its cap and three side quads: 7 triangles, 21 indices.
constexpr int32_t SHADOW_INDICES_PER_TRIANGLE = 21;

// Adds (a, b) to the sorted set of directed edges, or removes (b, a) (else (a, b)) when the set
// holds it: an edge shared by two lit triangles of a consistently wound mesh cancels.
void shadow_edge_toggle(std::vector<ShadowEdge>* edges, uint16_t a, uint16_t b);

// The extrusion's scratch, shared by every plane. Each buffer grows to what a plane needs and
// never shrinks: 2 x vertex count records and 21 indices per triangle.
struct ShadowScratch {
  std::vector<uint8_t> vertices;
  std::vector<uint16_t> indices;
  std::vector<ShadowEdge> edges;
  std::vector<int32_t> remap;  // output vertex of each source index, -1 none yet

  // False (nothing changed) for a plane past the extrusion's limits.
  bool reserve_for(int32_t vertex_count, int32_t triangle_count);
};
ShadowScratch& shadow_scratch();

// The weld map of positions: entry i is the first vertex with exactly vertex i's position.
// Built by hashing positions; the same result as comparing every earlier vertex.
void shadow_build_weld_map(const uint8_t* vertices, int32_t stride, int32_t count, uint16_t* out);

// A cached copy of one plane's shadow volume. The copy counts as current until another
// plane, light or extra distance asks for it, or `invalidate` is called; the blocks are freed
// with the record.
class ShadowVolume {
public:
  ShadowVolume() = default;
  ~ShadowVolume() { clear(); }
  ShadowVolume(const ShadowVolume&) = delete;
  ShadowVolume& operator=(const ShadowVolume&) = delete;

  int32_t leading_word = 0;
  std::vector<uint8_t> vertices;
  int32_t vertex_count = 0;
  std::vector<uint16_t> indices;
  int32_t triangle_count = 0;
  float extra_distance = 0.0f;
  const Light* light = nullptr;  // not owned
  const Plane* plane = nullptr;  // not owned
  int32_t valid = 0;

  // True when the record holds nothing, was invalidated, or was made for another plane,
  // light or extra distance.
  bool needs_update() const;
  bool needs_update(const Plane* p, const Light* l, float extra) const;
  void invalidate() { valid = 0; }
  void clear();
  // Extrudes and keeps a copy; the outputs are those of Plane::build_shadow_volume.
  void update_and_get_shadow_volume(Plane* p, View* view, Light* l, void** out_vertices, int32_t* out_vertex_count,
                                    uint16_t** out_indices, int32_t* out_triangle_count, int32_t* out_flag,
                                    D3DMATRIX* out_matrix, float extra);
  // Hands out the cached copy through the shared scratch buffers; the view, the light and the
  // matrix are not used. Null outputs when the scratch cannot hold the plane.
  void get_shadow_volume(Plane* p, View* view, Light* l, void** out_vertices, int32_t* out_vertex_count,
                         uint16_t** out_indices, int32_t* out_triangle_count, int32_t* out_flag, D3DMATRIX* out_matrix,
                         float extra);
};

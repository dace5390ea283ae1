// What planes take from subsystems not built yet: the skin data of animated meshes and the
// actor that owns a model part (the actors' subsystem) and the vertex-shader constant table (the shader
// system). The bodies in PlaneNeeds.cpp are stand-ins that those subsystems replace: no skin
// holds vertices, so a skin can neither deform a plane nor take tangents, and no constant id is
// known.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

class Plane;
struct BoundingSphere;
struct SkinVertex;

class SkinMesh {
public:
  int32_t vertex_count() const;
  const SkinVertex* vertex(int32_t index) const;
  // The index of the first of n new empty records, or -1 when none could be added.
  int32_t add_tangent_vertices(int32_t n);
  int32_t add_binormal_vertices(int32_t n);
  void add_tangent_bone(int32_t record, int32_t bone, const D3DVECTOR& position, const D3DVECTOR& normal, float weight);
  void add_binormal_bone(int32_t record, int32_t bone, const D3DVECTOR& position, const D3DVECTOR& normal,
                         float weight);
  // False when the plane was not deformed.
  bool deform(Plane* plane);
};

// A model part's owner (plane kind 4).
class Actor {
public:
  int32_t get_stencil_mark() const;
  // The actor's bounds in world space; false while actors have none.
  bool get_bounding_sphere(BoundingSphere* out) const;
};

// The kind (1: 4-byte elements; 2 and 3: 16-byte elements) and element count of a
// vertex-shader constant id; false when the table has no such id.
bool vertex_shader_constant_info(int32_t id, int16_t* kind, int16_t* count);

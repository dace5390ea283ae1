// What planes take from subsystems not built yet: the actor that owns a model part (the actors'
// subsystem) and the vertex-shader constant table (the shader system). The bodies in
// PlaneNeeds.cpp are stand-ins that those subsystems replace: no constant id is known.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

class Plane;
struct BoundingSphere;

// A model part's owner (plane kind 4).
class Actor {
public:
  int32_t get_stencil_mark() const;
  // The actor's bounds in world space; false while actors have none.
  bool get_bounding_sphere(BoundingSphere* out) const;
};

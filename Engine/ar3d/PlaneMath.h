// Plane functions: planes are D3DX planes (a, b, c, d), (a, b, c) the normal, and a point lies
// on the positive side when a x + b y + c z + d > 0.
#pragma once

#include "Engine/ar3d/BoundingBox.h"
#include "Platform/d3dx/D3DX9Math.h"

// Normalised; the normal is (p1 - p0) x (p2 - p0), so points listed counter-clockwise as seen
// from the positive side.
D3DXPLANE* plane_from_points(D3DXPLANE* out, const D3DVECTOR& p0, const D3DVECTOR& p1, const D3DVECTOR& p2);
D3DXPLANE* plane_from_point_normal(D3DXPLANE* out, const D3DVECTOR& point, const D3DVECTOR& normal);

inline float plane_distance(const D3DXPLANE& plane, const D3DVECTOR& p) {
  return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}

// The box's lowest and highest signed distances, at the corner nearest and farthest along the
// normal; the corner is written when asked for.
float plane_box_min_distance(const D3DXPLANE& plane, const BoundingBox& box, D3DVECTOR* corner);
float plane_box_max_distance(const D3DXPLANE& plane, const BoundingBox& box, D3DVECTOR* corner);
void plane_box_distance_range(const D3DXPLANE& plane, const BoundingBox& box, float* lo, float* hi);

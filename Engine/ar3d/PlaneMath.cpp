/*
 * Builds planes and measures boxes against them. The sign of each normal component picks one side
 * of the box, so one corner is evaluated instead of eight.
 */
#include "Engine/ar3d/PlaneMath.h"

D3DXPLANE* plane_from_points(D3DXPLANE* out, const D3DVECTOR& p0, const D3DVECTOR& p1, const D3DVECTOR& p2) {
  const D3DXVECTOR3 a(p0), b(p1), c(p2);
  D3DXPlaneFromPoints(out, &a, &b, &c);
  return D3DXPlaneNormalize(out, out);
}

// The normal keeps the length it is given, so plane_distance returns true distances only for a
// unit normal.
D3DXPLANE* plane_from_point_normal(D3DXPLANE* out, const D3DVECTOR& point, const D3DVECTOR& normal) {
  const D3DXVECTOR3 p(point), n(normal);
  return D3DXPlaneFromPointNormal(out, &p, &n);
}

// For the plane (1, 0, 0, -5) and a box from x = 2 to x = 8, this gives -3 and
// plane_box_max_distance gives 3: the box straddles the plane.
float plane_box_min_distance(const D3DXPLANE& plane, const BoundingBox& box, D3DVECTOR* corner) {
  const D3DVECTOR k{plane.a >= 0.0f ? box.min.x : box.max.x, plane.b >= 0.0f ? box.min.y : box.max.y,
                    plane.c >= 0.0f ? box.min.z : box.max.z};
  if (corner) *corner = k;
  return plane_distance(plane, k);
}

float plane_box_max_distance(const D3DXPLANE& plane, const BoundingBox& box, D3DVECTOR* corner) {
  const D3DVECTOR k{plane.a >= 0.0f ? box.max.x : box.min.x, plane.b >= 0.0f ? box.max.y : box.min.y,
                    plane.c >= 0.0f ? box.max.z : box.min.z};
  if (corner) *corner = k;
  return plane_distance(plane, k);
}

void plane_box_distance_range(const D3DXPLANE& plane, const BoundingBox& box, float* lo, float* hi) {
  if (lo) *lo = plane_box_min_distance(plane, box, nullptr);
  if (hi) *hi = plane_box_max_distance(plane, box, nullptr);
}

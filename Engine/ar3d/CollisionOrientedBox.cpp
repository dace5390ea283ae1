// Sweeps of boxes against boxes, either of them oriented.
//
// The pairings work on separating axes: two boxes that do not turn overlap at time t exactly
// when their shadows overlap on each of the fifteen axes (the six face normals and the nine
// edge-by-edge crossings), and on each axis the shadows overlap for one interval of t. The
// first contact is where the last of those intervals opens. This also catches two edges
// crossing, which tests of corners, edges and faces against faces do not see.
#include <cmath>

#include "Engine/ar3d/Collision.h"
#include "Engine/ar3d/VectorLib.h"

namespace {

bool box_finite(const OrientedBox& b) {
  return vector_finite(b.edge0) && vector_finite(b.edge1) && vector_finite(b.edge2) && vector_finite(b.center);
}

// Unit axes and half-lengths; a zero edge takes a direction perpendicular to the others (the
// box is flat there), as in the box's own frame.
struct BoxAxes {
  double u[3][3];
  double half[3];
  double c[3];
};

BoxAxes axes_of(const OrientedBox& b) {
  BoundingBox local;
  D3DMATRIX m;
  oriented_box_local_frame(&local, &m, &b);
  BoxAxes out;
  for (int i = 0; i < 3; ++i) {
    out.u[i][0] = m.m[0][i];
    out.u[i][1] = m.m[1][i];
    out.u[i][2] = m.m[2][i];
  }
  out.half[0] = local.max.x * 0.5;
  out.half[1] = local.max.y * 0.5;
  out.half[2] = local.max.z * 0.5;
  out.c[0] = b.center.x;
  out.c[1] = b.center.y;
  out.c[2] = b.center.z;
  return out;
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool separating_axis_sweep(float* t, const OrientedBox& a, const D3DVECTOR& v, const OrientedBox& b) {
  if (!box_finite(a) || !box_finite(b) || !vector_finite(v)) return false;
  const BoxAxes A = axes_of(a), B = axes_of(b);
  const double vel[3] = {v.x, v.y, v.z};
  const double gap[3] = {B.c[0] - A.c[0], B.c[1] - A.c[1], B.c[2] - A.c[2]};
  double first = 0.0, last = 1.0;
  for (int n = 0; n < 15; ++n) {
    double axis[3];
    if (n < 3) {
      for (int k = 0; k < 3; ++k) axis[k] = A.u[n][k];
    } else if (n < 6) {
      for (int k = 0; k < 3; ++k) axis[k] = B.u[n - 3][k];
    } else {
      const double* p = A.u[(n - 6) / 3];
      const double* q = B.u[(n - 6) % 3];
      axis[0] = p[1] * q[2] - p[2] * q[1];
      axis[1] = p[2] * q[0] - p[0] * q[2];
      axis[2] = p[0] * q[1] - p[1] * q[0];
      // Edges (nearly) parallel span no plane of their own; the face normals cover that case.
      if (dot3(axis, axis) < 1e-10) continue;
    }
    double reach = 0.0;
    for (int i = 0; i < 3; ++i) {
      reach += A.half[i] * std::fabs(dot3(A.u[i], axis)) + B.half[i] * std::fabs(dot3(B.u[i], axis));
    }
    // The centres' distance on the axis at time t is s - w t; the shadows meet while it is
    // within reach.
    const double s = dot3(gap, axis);
    const double w = dot3(vel, axis);
    if (w == 0.0) {
      if (std::fabs(s) > reach) return false;
      continue;
    }
    double enter = (s - reach) / w, leave = (s + reach) / w;
    if (enter > leave) {
      const double x = enter;
      enter = leave;
      leave = x;
    }
    if (enter > first) first = enter;
    if (leave < last) last = leave;
    if (first > last) return false;
  }
  *t = float(first);
  return true;
}

// The radius of the circle around the box's centre that holds its shadow on the ground.
float ground_radius(const OrientedBox& b) {
  float best = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const float s1 = (i & 1) ? 1.0f : -1.0f, s2 = (i & 2) ? 1.0f : -1.0f;
    const float x = b.edge0.x + s1 * b.edge1.x + s2 * b.edge2.x;
    const float y = b.edge0.y + s1 * b.edge1.y + s2 * b.edge2.y;
    best = std::fmax(best, x * x + y * y);
  }
  return 0.5f * std::sqrt(best);
}

// The cheap reject: the boxes' ground circles must meet during the step. The circle of a box
// lying on its side must hold its whole shadow, not only that of its first two edges.
bool ground_circles_meet(const OrientedBox& a, const D3DVECTOR& v, const OrientedBox& b) {
  const BoundingSphere fixed = {{b.center.x, b.center.y, 0.0f}, ground_radius(a) + ground_radius(b)};
  float ignored;
  const D3DVECTOR w = {v.x, v.y, 0.0f};
  // Two upright needles have no circle to sweep; the exact test decides.
  if (!(fixed.radius > 0.0f)) return true;
  return sweep_point_sphere(&ignored, {a.center.x, a.center.y, 0.0f}, w, &fixed);
}

}  // namespace

bool sweep_oriented_box_face(float* t, OrientedBox a, D3DVECTOR v, PlaneEquation face, float ex, float ey, float ez) {
  if (!box_finite(a) || !vector_finite(v)) return false;
  const D3DVECTOR n = {face.a, face.b, face.c};
  const int axis = n.x != 0.0f ? 0 : (n.y != 0.0f ? 1 : 2);
  const float n_axis = vector_component(n, axis);
  const D3DVECTOR* edges[3] = {&a.edge0, &a.edge1, &a.edge2};
  float p[3];
  for (int i = 0; i < 3; ++i) p[i] = vector_component(*edges[i], axis) * n_axis;
  const float h = (std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2])) * 0.5f;
  float tc;
  if (!sweep_sphere_plane(&tc, a.center, h, v, face)) return false;
  const float coord = -face.d * n_axis;
  if (tc == 0.0f) {
    if (!(dot_product(v, n) < 0.0f)) return false;
    if (!oriented_box_overlaps_face(a, n, coord, ex, ey, ez)) return false;
    *t = 0.0f;
    return true;
  }
  const D3DVECTOR at = {a.center.x + v.x * tc, a.center.y + v.y * tc, a.center.z + v.z * tc};
  const float s[3] = {p[0] < 0.0f ? -1.0f : 1.0f, p[1] < 0.0f ? -1.0f : 1.0f, p[2] < 0.0f ? -1.0f : 1.0f};
  int parallel[3];
  int n_parallel = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(p[i]) < 0.0001f) parallel[n_parallel++] = i;
  }
  // The face's rectangle on the two other axes.
  const int u = axis == 0 ? 1 : 0;
  const int w = axis == 2 ? 1 : 2;
  const float ext[3] = {ex, ey, ez};
  auto point_of = [&](float c0, float c1, float c2) {
    const D3DVECTOR q = {at.x - 0.5f * (c0 * a.edge0.x + c1 * a.edge1.x + c2 * a.edge2.x),
                         at.y - 0.5f * (c0 * a.edge0.y + c1 * a.edge1.y + c2 * a.edge2.y),
                         at.z - 0.5f * (c0 * a.edge0.z + c1 * a.edge1.z + c2 * a.edge2.z)};
    return Point2D{vector_component(q, u), vector_component(q, w)};
  };
  bool touches;
  if (n_parallel >= 2) {
    const int ia = parallel[0], ib = parallel[1], k = 3 - ia - ib;
    const float sig[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    Point2D quad[4];
    for (int i = 0; i < 4; ++i) {
      float c[3];
      c[ia] = sig[i][0];
      c[ib] = sig[i][1];
      c[k] = s[k];
      quad[i] = point_of(c[0], c[1], c[2]);
    }
    touches = polygon_2d_overlaps_rect(quad, 4, 0.0f, ext[u], 0.0f, ext[w]);
  } else if (n_parallel == 1) {
    const int ia = parallel[0];
    float c[3] = {s[0], s[1], s[2]};
    c[ia] = 1.0f;
    const Point2D e0 = point_of(c[0], c[1], c[2]);
    c[ia] = -1.0f;
    const Point2D e1 = point_of(c[0], c[1], c[2]);
    touches = segment_2d_overlaps_rect(e0.x, e0.y, e1.x, e1.y, 0.0f, ext[u], 0.0f, ext[w]);
  } else {
    const Point2D q = point_of(s[0], s[1], s[2]);
    touches = q.x >= 0.0f && q.x <= ext[u] && q.y >= 0.0f && q.y <= ext[w];
  }
  if (!touches) return false;
  *t = tc;
  return true;
}

bool sweep_oriented_box_box_faces(float* t, OrientedBox a, D3DVECTOR v, BoundingBox b, bool check_corners) {
  if (!box_finite(a) || !vector_finite(v) || !vector_finite(b.min) || !vector_finite(b.max)) return false;
  if (check_corners) {
    for (int i = 0; i < 8; ++i) {
      if (b.contains_point(a.corner(i))) {
        *t = 0.0f;
        return true;
      }
    }
  }
  const float ex = b.max.x - b.min.x, ey = b.max.y - b.min.y, ez = b.max.z - b.min.z;
  a.center.x -= b.min.x;
  a.center.y -= b.min.y;
  a.center.z -= b.min.z;
  const PlaneEquation faces[6] = {{0.0f, 0.0f, 1.0f, -ez}, {0.0f, 0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, -ex},
                                  {0.0f, 1.0f, 0.0f, -ey}, {-1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f, 0.0f}};
  // The first face that accepts gives the time: reaching one face's rectangle means having
  // crossed the planes of the faces beside it already, so no later face can be met earlier.
  for (const PlaneEquation& face : faces) {
    if (sweep_oriented_box_face(t, a, v, face, ex, ey, ez)) return true;
  }
  return false;
}

bool sweep_oriented_box_oriented_box(float* t, OrientedBox a, D3DVECTOR v, OrientedBox b) {
  if (!box_finite(a) || !box_finite(b) || !vector_finite(v)) return false;
  if (!ground_circles_meet(a, v, b)) return false;
  return separating_axis_sweep(t, a, v, b);
}

bool sweep_oriented_box_box(float* t, OrientedBox a, D3DVECTOR v, BoundingBox b) {
  OrientedBox fixed;
  fixed.set_from_box(b);
  return sweep_oriented_box_oriented_box(t, a, v, fixed);
}

bool sweep_box_oriented_box(float* t, BoundingBox a, D3DVECTOR v, OrientedBox b) {
  OrientedBox moving;
  moving.set_from_box(a);
  return sweep_oriented_box_oriented_box(t, moving, v, b);
}

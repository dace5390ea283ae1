// Sweeps against upright cylinders, and of a point against the torus that rounds a cylinder's
// cap edge when a sphere meets it.
#include <cmath>

#include "Engine/ar3d/Collision.h"
#include "Engine/ar3d/VectorLib.h"

namespace {

bool usable_cylinder(const Cylinder& c) {
  return c.radius > 0.0f && c.height > 0.0f && std::isfinite(c.radius) && std::isfinite(c.height) &&
         vector_finite(c.center);
}

// The ground circles of two shapes moving by v's ground part.
bool sweep_ground_circles(float* t, const D3DVECTOR& a, float ra, const D3DVECTOR& v, const D3DVECTOR& b, float rb) {
  const BoundingSphere ca = {{a.x, a.y, 0.0f}, ra};
  const BoundingSphere cb = {{b.x, b.y, 0.0f}, rb};
  const D3DVECTOR w = {v.x, v.y, 0.0f};
  return sweep_sphere_sphere(t, &ca, &w, &cb);
}

}  // namespace

bool sweep_point_torus(float* t, D3DVECTOR p, D3DVECTOR v, D3DVECTOR c, float big_r, float small_r) {
  if (!vector_finite(p) || !vector_finite(v) || !vector_finite(c) || !std::isfinite(big_r) || !std::isfinite(small_r))
    return false;
  const double dx = double(p.x) - c.x, dy = double(p.y) - c.y, dz = double(p.z) - c.z;
  const double R = big_r, r = small_r;
  // Starting in the tube is contact at once. The quartic alone cannot say so: inside the tube it
  // may have either sign, and its first root would be where the point leaves.
  const double rho = std::sqrt(dx * dx + dy * dy);
  if ((rho - R) * (rho - R) + dz * dz <= r * r) {
    *t = 0.0f;
    return true;
  }
  const double vx = v.x, vy = v.y, vz = v.z;
  const double n = vx * vx + vy * vy + vz * vz;
  // Not moving and not in the tube: no contact.
  if (!(n > 0.0)) return false;
  // In double: the quartic's terms are fourth powers of distances and cancel heavily.
  const double k = dx * dx + dy * dy + dz * dz + R * R - r * r;
  const double m = 2.0 * (dx * vx + dy * vy + dz * vz);
  const double a0 = 4.0 * R * R * (dx * dx + dy * dy);
  const double a1 = 8.0 * R * R * (dx * vx + dy * vy);
  const double a2 = 4.0 * R * R * (vx * vx + vy * vy);
  const double root =
      polynomial_first_root(n * n, 2.0 * m * n, m * m + 2.0 * n * k - a2, 2.0 * k * m - a1, k * k - a0, 0.0, 1.0);
  if (!(root >= 0.0 && root <= 1.0)) return false;
  *t = float(root);
  return true;
}

bool sweep_point_cylinder(float* t, D3DVECTOR p, D3DVECTOR v, Cylinder c) {
  if (!usable_cylinder(c) || !vector_finite(p) || !vector_finite(v)) return false;
  float ts;
  if (!sweep_point_axis_cylinder(&ts, p, v, c.center, c.radius, 2)) return false;
  const float half = c.height * 0.5f;
  const float top = c.center.z + half, bottom = c.center.z - half;
  const float z = p.z + v.z * ts;
  if (z >= bottom && z <= top) {
    *t = ts;
    return true;
  }
  PlaneEquation cap;
  if (p.z >= top) {
    cap = {0.0f, 0.0f, 1.0f, -top};
  } else if (p.z <= bottom) {
    cap = {0.0f, 0.0f, -1.0f, bottom};
  } else {
    return false;
  }
  float tc;
  if (!sweep_point_plane(&tc, p, v, cap)) return false;
  const float ox = p.x + v.x * tc - c.center.x, oy = p.y + v.y * tc - c.center.y;
  if (ox * ox + oy * oy > c.radius * c.radius) return false;
  *t = tc;
  return true;
}

bool sweep_sphere_cylinder(float* t, BoundingSphere s, D3DVECTOR v, Cylinder c) {
  if (!(s.radius > 0.0f) || !std::isfinite(s.radius) || !usable_cylinder(c) || !vector_finite(s.center) ||
      !vector_finite(v)) {
    return false;
  }
  float t0;
  if (!sweep_ground_circles(&t0, s.center, s.radius, v, c.center, c.radius)) return false;
  const float half = c.height * 0.5f;
  const float top = c.center.z + half, bottom = c.center.z - half;
  const float z = s.center.z + v.z * t0;
  if (z >= bottom && z <= top) {
    *t = t0;
    return true;
  }
  // Above (or below) the cylinder when the ground circles first meet: what it meets from then on
  // is that cap's disc or its rounded edge, the earlier of the two. The rim is tried whatever
  // side of the cap plane the sphere starts on: one rising fast from below meets it too.
  const bool above = z > top;
  const float level = above ? top : bottom;
  const PlaneEquation cap = above ? PlaneEquation{0.0f, 0.0f, 1.0f, -top} : PlaneEquation{0.0f, 0.0f, -1.0f, bottom};
  bool hit = false;
  float best = 0.0f;
  float tc;
  if (sweep_sphere_plane(&tc, s.center, s.radius, v, cap)) {
    const float ox = v.x * tc + s.center.x - c.center.x, oy = v.y * tc + s.center.y - c.center.y;
    if (c.radius * c.radius >= ox * ox + oy * oy) {
      hit = true;
      best = tc;
    }
  }
  float tt;
  if (sweep_point_torus(&tt, s.center, v, {c.center.x, c.center.y, level}, c.radius, s.radius) && (!hit || tt < best)) {
    hit = true;
    best = tt;
  }
  if (hit) *t = best;
  return hit;
}

bool sweep_cylinder_sphere(float* t, Cylinder c, D3DVECTOR v, BoundingSphere s) {
  const D3DVECTOR back = {-v.x, -v.y, -v.z};
  return sweep_sphere_cylinder(t, s, back, c);
}

bool sweep_cylinder_cylinder(float* t, Cylinder a, D3DVECTOR v, Cylinder b) {
  if (!usable_cylinder(a) || !usable_cylinder(b) || !vector_finite(v)) return false;
  float t0;
  if (!sweep_ground_circles(&t0, a.center, a.radius, v, b.center, b.radius)) return false;
  const float a_lo = a.center.z - a.height * 0.5f + v.z * t0, a_hi = a.center.z + a.height * 0.5f + v.z * t0;
  const float b_lo = b.center.z - b.height * 0.5f, b_hi = b.center.z + b.height * 0.5f;
  // Heights that merely touch let the cylinders slide over each other.
  if (a_lo <= b_hi && a_hi >= b_lo && a_hi != b_lo && b_hi != a_lo) {
    *t = t0;
    return true;
  }
  if ((a.center.z > b.center.z && v.z > 0.0f) || (a.center.z < b.center.z && v.z < 0.0f)) return false;
  float from, to;
  if (v.z < 0.0f) {
    from = a.center.z - a.height * 0.5f;
    to = b_hi;
    if (from < to) return false;
  } else if (v.z > 0.0f) {
    from = a.center.z + a.height * 0.5f;
    to = b_lo;
    if (from > to) return false;
  } else {
    return false;
  }
  const float tc = (to - from) / v.z;
  if (!(tc >= 0.0f && tc <= 1.0f)) return false;
  const float ox = a.center.x + v.x * tc - b.center.x, oy = a.center.y + v.y * tc - b.center.y;
  const float reach = a.radius + b.radius;
  if (!(ox * ox + oy * oy < reach * reach)) return false;
  *t = tc;
  return true;
}

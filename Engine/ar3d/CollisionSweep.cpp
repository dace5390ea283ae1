// The basic first-contact tests the composite sweeps are built from.
#include <cmath>

#include "Engine/ar3d/Collision.h"
#include "Engine/ar3d/VectorLib.h"

namespace {

bool finite(const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A point moving by w against a sphere of radius r around p + d (d = centre - start).
bool ray_sphere(float* t, const D3DVECTOR& d, const D3DVECTOR& w, float r) {
  // Written as a negation so that a NaN radius fails along with zero and negative ones.
  if (!(r > 0.0f) || !std::isfinite(r) || !finite(d) || !finite(w)) return false;
  const float d2 = length_sq(d);
  if (r * r >= d2) {
    *t = 0.0f;
    return true;
  }
  const float len = length(w);
  // No motion (or none across the axis): what does not touch at the start never will.
  if (!(len > 0.0f)) return false;
  // The distance along the path to the point nearest the centre; zero or less means the point is
  // not approaching. Below, q is r squared less the squared distance between centre and path, so a
  // negative q is a miss. For d = (5,0,0), w = (10,0,0), r = 2: proj = 5, q = 4, s = 3 and the
  // time is 0.3.
  const float proj = dot_product(w, d) / len;
  if (proj <= 0.0f) return false;
  const float q = r * r - (d2 - proj * proj);
  if (q < 0.0f) return false;
  const float s = proj - std::sqrt(q);
  // The contact lies past the end of this step.
  if (len < s) return false;
  const float time = s / len;
  if (!(time >= 0.0f && time <= 1.0f)) return false;
  *t = time;
  return true;
}

}  // namespace

// Accepts a crossing from the front, the side the normal points to; a start behind the plane is
// rejected. The time is a fraction of v: a distance of 3 with vn = -4 gives 0.75. The normal need
// not be unit length, since its scale cancels.
bool sweep_point_plane(float* t, D3DVECTOR p, D3DVECTOR v, PlaneEquation plane) {
  const float dist = plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
  if (dist == 0.0f) {
    *t = 0.0f;
    return true;
  }
  if (!(dist > 0.0f) || !std::isfinite(dist)) return false;
  const float vn = plane.a * v.x + plane.b * v.y + plane.c * v.z;
  if (!(vn < 0.0f)) return false;
  if (-vn < dist) return false;
  *t = -dist / vn;
  return true;
}

// Here the normal must be unit length, because dist is compared with r. A sphere already cutting
// the plane reports 0 whichever way it moves, so a caller that cares about direction must check
// it, as sweep_oriented_box_face does. Otherwise, dist = 5, r = 2 and vn = -6 give 0.5.
bool sweep_sphere_plane(float* t, D3DVECTOR c, float r, D3DVECTOR v, PlaneEquation plane) {
  const float dist = plane.a * c.x + plane.b * c.y + plane.c * c.z + plane.d;
  if (!std::isfinite(dist) || !std::isfinite(r)) return false;
  if (dist < -r) return false;
  if (dist <= r) {
    *t = 0.0f;
    return true;
  }
  const float vn = plane.a * v.x + plane.b * v.y + plane.c * v.z;
  if (!(vn < 0.0f)) return false;
  const float time = -(dist - r) / vn;
  if (!(time <= 1.0f)) return false;
  *t = time;
  return true;
}

// Shrinks a to a point and grows b by its radius. A zero radius on either side means no contact,
// even though the sum could still be positive.
bool sweep_sphere_sphere(float* t, const BoundingSphere* a, const D3DVECTOR* v, const BoundingSphere* b) {
  if (a->radius == 0.0f || b->radius == 0.0f) return false;
  const D3DVECTOR d = {b->center.x - a->center.x, b->center.y - a->center.y, b->center.z - a->center.z};
  return ray_sphere(t, d, *v, a->radius + b->radius);
}

bool sweep_point_sphere(float* t, D3DVECTOR p, D3DVECTOR v, const BoundingSphere* s) {
  const D3DVECTOR d = {s->center.x - p.x, s->center.y - p.y, s->center.z - p.z};
  return ray_sphere(t, d, v, s->radius);
}

// The cylinder is endless along the given axis, so dropping that component leaves a circle test.
// The time is still a fraction of the full v. An axis outside 0 to 2 drops nothing and tests a
// sphere.
bool sweep_point_axis_cylinder(float* t, D3DVECTOR p, D3DVECTOR v, D3DVECTOR q, float r, int axis) {
  D3DVECTOR d = {q.x - p.x, q.y - p.y, q.z - p.z};
  if (axis == 0) {
    d.x = 0.0f;
    v.x = 0.0f;
  } else if (axis == 1) {
    d.y = 0.0f;
    v.y = 0.0f;
  } else if (axis == 2) {
    d.z = 0.0f;
    v.z = 0.0f;
  }
  return ray_sphere(t, d, v, r);
}

bool sweep_point_box(float* t, D3DVECTOR p, D3DVECTOR v, D3DVECTOR min, D3DVECTOR max) {
  const float ps[3] = {p.x, p.y, p.z}, vs[3] = {v.x, v.y, v.z};
  const float lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
  float tmin = 0.0f, tmax = 1.0f;
  for (int k = 0; k < 3; ++k) {
    // Bounds are checked for NaN alone, so an infinite bound passes and leaves that side of the
    // box open.
    if (!std::isfinite(ps[k]) || !std::isfinite(vs[k]) || std::isnan(lo[k]) || std::isnan(hi[k])) return false;
    if (vs[k] != 0.0f) {
      const float q0 = (lo[k] - ps[k]) / vs[k];
      const float q1 = (hi[k] - ps[k]) / vs[k];
      // Narrows the time span in which the point is inside on all axes so far. From 0 at speed 10,
      // a range of 2 to 4 gives 0.2 to 0.4. A start inside the box keeps tmin at 0.
      tmin = std::fmax(tmin, std::fmin(q0, q1));
      tmax = std::fmin(tmax, std::fmax(q0, q1));
      if (!(tmax >= tmin)) return false;
    } else if (!(lo[k] <= ps[k] && ps[k] <= hi[k])) {
      return false;
    }
  }
  *t = tmin;
  return true;
}

bool sweep_box_box(float* t, BoundingBox a, D3DVECTOR v, BoundingBox b) {
  const float amin[3] = {a.min.x, a.min.y, a.min.z}, amax[3] = {a.max.x, a.max.y, a.max.z};
  const float bmin[3] = {b.min.x, b.min.y, b.min.z}, bmax[3] = {b.max.x, b.max.y, b.max.z};
  const float vs[3] = {v.x, v.y, v.z};
  float tmin = 0.0f, tmax = 1.0f;
  for (int k = 0; k < 3; ++k) {
    if (!std::isfinite(vs[k]) || !std::isfinite(amin[k]) || !std::isfinite(amax[k]) || std::isnan(bmin[k]) ||
        std::isnan(bmax[k]))
      return false;
    if (vs[k] != 0.0f) {
      // The smallest and largest of the four quotients are when the ranges start and stop
      // overlapping, whichever way the box moves. For a from 0 to 1, b from 3 to 5 and speed 10
      // they are 0.2, 0.3, 0.4 and 0.5, so the overlap lasts from 0.2 to 0.5.
      const float q[4] = {(bmin[k] - amax[k]) / vs[k], (bmin[k] - amin[k]) / vs[k], (bmax[k] - amax[k]) / vs[k],
                          (bmax[k] - amin[k]) / vs[k]};
      float lo = q[0], hi = q[0];
      for (int i = 1; i < 4; ++i) {
        lo = std::fmin(lo, q[i]);
        hi = std::fmax(hi, q[i]);
      }
      tmin = std::fmax(tmin, lo);
      tmax = std::fmin(tmax, hi);
      if (!(tmax >= tmin)) return false;
    } else if (!(amin[k] <= bmax[k] && amax[k] >= bmin[k])) {
      // Standing still on this axis: the ranges must overlap, however much wider the moving
      // box is.
      return false;
    }
  }
  *t = tmin;
  return true;
}

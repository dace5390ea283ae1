// Sweeps of spheres and upright cylinders against boxes. Each feature test below yields a time
// at which the shapes really touch; the first contact is the earliest of them, since the path
// can meet a later feature inside the region it already entered through an earlier one.
#include <cmath>

#include "Engine/ar3d/Collision.h"
#include "Engine/ar3d/VectorLib.h"

namespace {

struct Earliest {
  bool hit = false;
  float t = 0.0f;
  void offer(float time) {
    if (!hit || time < t) {
      hit = true;
      t = time;
    }
  }
};

// The box's own frame, where it is axis-aligned: the other shape's centre and motion are carried
// into it, and the sweep there is the sweep against the box.
BoundingBox into_box_frame(const OrientedBox& box, D3DVECTOR& centre, D3DVECTOR& motion) {
  BoundingBox local;
  D3DMATRIX m;
  oriented_box_local_frame(&local, &m, &box);
  point_transform(centre, m);
  vector_transform(motion, m);
  return local;
}

}  // namespace

bool sweep_sphere_box(float* t, const BoundingSphere* s, const D3DVECTOR* v, const BoundingBox* box) {
  const D3DVECTOR c = s->center;
  const float r = s->radius;
  const D3DVECTOR mn = box->min, mx = box->max;
  if (!vector_finite(c) || !vector_finite(*v) || !(r >= 0.0f) || !std::isfinite(r) || !vector_finite(mn) ||
      !vector_finite(mx))
    return false;
  if (sphere_overlaps_box(*s, mn, mx)) {
    *t = 0.0f;
    return true;
  }
  Earliest first;
  // Faces, pushed out by r; the centre must be over the face's rectangle when it arrives.
  const PlaneEquation faces[6] = {{-1.0f, 0.0f, 0.0f, mn.x - r}, {1.0f, 0.0f, 0.0f, -mx.x - r},
                                  {0.0f, -1.0f, 0.0f, mn.y - r}, {0.0f, 1.0f, 0.0f, -mx.y - r},
                                  {0.0f, 0.0f, -1.0f, mn.z - r}, {0.0f, 0.0f, 1.0f, -mx.z - r}};
  for (int f = 0; f < 6; ++f) {
    float tf;
    if (!sweep_point_plane(&tf, c, *v, faces[f])) continue;
    const D3DVECTOR at = {c.x + v->x * tf, c.y + v->y * tf, c.z + v->z * tf};
    const int axis = f / 2;
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      if (k != axis &&
          !(vector_component(at, k) >= vector_component(mn, k) && vector_component(at, k) <= vector_component(mx, k)))
        inside = false;
    }
    if (inside) first.offer(tf);
  }
  if (r > 0.0f) {
    // Edges, as cylinders of radius r around their lines; the centre must be beside the edge
    // itself when it arrives.
    const D3DVECTOR edge_points[3][4] = {
        {{mn.x, mn.y, mn.z}, {mn.x, mx.y, mn.z}, {mn.x, mx.y, mx.z}, {mn.x, mn.y, mx.z}},
        {{mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mn.y, mx.z}, {mn.x, mn.y, mx.z}},
        {{mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mx.y, mn.z}, {mn.x, mx.y, mn.z}}};
    for (int axis = 0; axis < 3; ++axis) {
      for (const D3DVECTOR& q : edge_points[axis]) {
        float te;
        if (!sweep_point_axis_cylinder(&te, c, *v, q, r, axis)) continue;
        const float along = vector_component(c, axis) + vector_component(*v, axis) * te;
        if (along >= vector_component(mn, axis) && along <= vector_component(mx, axis)) first.offer(te);
      }
    }
    for (int i = 0; i < 8; ++i) {
      const BoundingSphere corner = {{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z}, r};
      float tc;
      if (sweep_point_sphere(&tc, c, *v, &corner)) first.offer(tc);
    }
  }
  if (first.hit) *t = first.t;
  return first.hit;
}

bool sweep_sphere_oriented_box(float* t, BoundingSphere s, D3DVECTOR v, const OrientedBox* box) {
  const BoundingBox local = into_box_frame(*box, s.center, v);
  return sweep_sphere_box(t, &s, &v, &local);
}

bool sweep_oriented_box_sphere(float* t, OrientedBox box, D3DVECTOR v, BoundingSphere s) {
  D3DVECTOR back = {-v.x, -v.y, -v.z};
  const BoundingBox local = into_box_frame(box, s.center, back);
  return sweep_sphere_box(t, &s, &back, &local);
}

bool sweep_box_sphere(float* t, BoundingBox box, D3DVECTOR v, BoundingSphere s) {
  const D3DVECTOR back = {-v.x, -v.y, -v.z};
  return sweep_sphere_box(t, &s, &back, &box);
}

bool sweep_cylinder_box(float* t, Cylinder c, D3DVECTOR v, BoundingBox box) {
  const D3DVECTOR p = c.center;
  const float r = c.radius, h = c.height;
  const D3DVECTOR mn = box.min, mx = box.max;
  if (!(r > 0.0f) || !(h > 0.0f) || !std::isfinite(r) || !std::isfinite(h) || !vector_finite(p) || !vector_finite(v) ||
      !vector_finite(mn) || !vector_finite(mx)) {
    return false;
  }
  // A cheap ground-plane reject: the footprint's circle here is generous (its full diagonal).
  {
    const float dx = mx.x - mn.x, dy = mx.y - mn.y;
    // Swept as the axis against the summed circle, which a box with no footprint still has.
    const BoundingSphere reach = {{(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, 0.0f}, r + std::sqrt(dx * dx + dy * dy)};
    float ignored;
    if (!sweep_point_sphere(&ignored, {p.x, p.y, 0.0f}, {v.x, v.y, 0.0f}, &reach)) return false;
  }
  if (cylinder_overlaps_box(c, mn, mx)) {
    *t = 0.0f;
    return true;
  }
  const float half = h * 0.5f;
  auto heights_overlap = [&](float time) {
    const float z = p.z + v.z * time;
    return z - half <= mx.z && z + half >= mn.z;
  };
  Earliest first;

  // Caps: the time the height ranges start to meet, with the axis then within r of the footprint.
  {
    float tc = -1.0f;
    if (v.z < 0.0f) {
      const float gap = (p.z - half) - mx.z;
      if (gap >= 0.0f && gap <= -v.z) tc = -gap / v.z;
    } else if (v.z > 0.0f) {
      const float gap = mn.z - (p.z + half);
      if (gap >= 0.0f && gap <= v.z) tc = gap / v.z;
    }
    if (tc >= 0.0f) {
      const float x = p.x + v.x * tc, y = p.y + v.y * tc;
      const float dx = x < mn.x ? mn.x - x : (x > mx.x ? x - mx.x : 0.0f);
      const float dy = y < mn.y ? mn.y - y : (y > mx.y ? y - mx.y : 0.0f);
      if (dx * dx + dy * dy <= r * r) first.offer(tc);
    }
  }
  // Sides, pushed out by r: the axis reaches one beside the footprint's side.
  const PlaneEquation sides[4] = {{1.0f, 0.0f, 0.0f, -(mx.x + r)},
                                  {0.0f, 1.0f, 0.0f, -(mx.y + r)},
                                  {-1.0f, 0.0f, 0.0f, mn.x - r},
                                  {0.0f, -1.0f, 0.0f, mn.y - r}};
  for (int i = 0; i < 4; ++i) {
    float ts;
    if (!sweep_point_plane(&ts, p, v, sides[i]) || !heights_overlap(ts)) continue;
    if (i % 2 == 0) {
      const float y = p.y + v.y * ts;
      if (y >= mn.y && y <= mx.y) first.offer(ts);
    } else {
      const float x = p.x + v.x * ts;
      if (x >= mn.x && x <= mx.x) first.offer(ts);
    }
  }
  // Vertical edges, as circles of radius r. Every one is tried: the axis may pass a side's
  // plane while the heights are apart and reach the edge's circle once they meet.
  const D3DVECTOR edges[4] = {{mx.x, mx.y, 0.0f}, {mx.x, mn.y, 0.0f}, {mn.x, mn.y, 0.0f}, {mn.x, mx.y, 0.0f}};
  for (const D3DVECTOR& q : edges) {
    float te;
    if (sweep_point_axis_cylinder(&te, p, v, q, r, 2) && heights_overlap(te)) first.offer(te);
  }
  if (first.hit) *t = first.t;
  return first.hit;
}

bool sweep_cylinder_oriented_box(float* t, Cylinder c, D3DVECTOR v, OrientedBox box) {
  const BoundingBox local = into_box_frame(box, c.center, v);
  return sweep_cylinder_box(t, c, v, local);
}

bool sweep_box_cylinder(float* t, BoundingBox box, D3DVECTOR v, Cylinder c) {
  const D3DVECTOR back = {-v.x, -v.y, -v.z};
  return sweep_cylinder_box(t, c, back, box);
}

bool sweep_oriented_box_cylinder(float* t, OrientedBox box, D3DVECTOR v, Cylinder c) {
  D3DVECTOR back = {-v.x, -v.y, -v.z};
  const BoundingBox local = into_box_frame(box, c.center, back);
  return sweep_cylinder_box(t, c, back, local);
}

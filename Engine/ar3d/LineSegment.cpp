/*
 * Works out where a segment meets a point, plane, box, sphere or triangle, mostly through the
 * parameter t along it. The box and sphere tests build on the smaller helpers: they find a t, turn
 * it into a point with segment_point_at and check that point against the volume. The parameter
 * helpers do not limit t to the segment, so each caller has to clamp or range-check it.
 */
#include "Engine/ar3d/LineSegment.h"

#include <cmath>

#include "Engine/ar3d/Math3D.h"

namespace {

// Start 2, end 6 and value 3 give t = 0.25. Value 10 gives t = 2 and still returns 1, although it
// lies past the end.
int axis_param(float* t, float start, float end, float value) {
  if (end == start) return value == start ? -1 : 0;
  *t = (value - start) / (end - start);
  return 1;
}

}  // namespace

D3DVECTOR* segment_point_at(D3DVECTOR* out, const LineSegment* s, float t) {
  // Both ends are read before out is written, so out may point at one of the segment's own ends.
  const D3DVECTOR a = s->start, d = vector_sub(s->end, s->start);
  out->x = a.x + d.x * t;
  out->y = a.y + d.y * t;
  out->z = a.z + d.z * t;
  return out;
}

// Projects p onto the direction: for a segment from (0,0,0) to (10,0,0), the point (4,3,0) gives
// 40 / 100 = 0.4.
float segment_closest_param(const LineSegment* s, const D3DVECTOR& p) {
  const D3DVECTOR d = vector_sub(s->end, s->start);
  const float len_sq = length_sq(d);
  if (!(len_sq > 0.0f)) return 0.0f;
  return dot_product(vector_sub(p, s->start), d) / len_sq;
}

// Measures to the endless line, not the segment: for that same segment, (15,3,0) gives 9, not the
// 34 to its end point.
float line_point_distance_sq(const LineSegment* s, const D3DVECTOR& p) {
  D3DVECTOR q;
  segment_point_at(&q, s, segment_closest_param(s, p));
  return length_sq(vector_sub(p, q));
}

float line_point_distance(const LineSegment* s, const D3DVECTOR& p) { return std::sqrt(line_point_distance_sq(s, p)); }

int segment_axis_param_x(float* t, const LineSegment* s, float value) {
  return axis_param(t, s->start.x, s->end.x, value);
}
int segment_axis_param_y(float* t, const LineSegment* s, float value) {
  return axis_param(t, s->start.y, s->end.y, value);
}
int segment_axis_param_z(float* t, const LineSegment* s, float value) {
  return axis_param(t, s->start.z, s->end.z, value);
}

// Solves n·(start + t·dir) + d = 0 for t. For the plane z = 5, stored as (0,0,1,-5), and a segment
// from z = 0 to z = 10, that is 5 / 10 = 0.5.
int segment_plane_param(float* t, const LineSegment* s, const D3DXPLANE& plane) {
  const D3DVECTOR n{plane.a, plane.b, plane.c};
  const float den = dot_product(n, vector_sub(s->end, s->start));
  const float num = -plane.d - dot_product(n, s->start);
  if (den == 0.0f) return num == 0.0f ? -1 : 0;
  *t = num / den;
  return 1;
}

bool segment_intersects_box(const LineSegment* s, const BoundingBox* box) {
  if (box->contains_point(s->start) || box->contains_point(s->end)) return true;
  BoundingBox span;
  span.set_point(s->start)->add_point(s->end);
  if (!box->overlaps(&span)) return false;
  typedef int (*AxisParam)(float*, const LineSegment*, float);
  const AxisParam param[3] = {segment_axis_param_x, segment_axis_param_y, segment_axis_param_z};
  const float faces[3][2] = {{box->min.x, box->max.x}, {box->min.y, box->max.y}, {box->min.z, box->max.z}};
  for (int axis = 0; axis < 3; ++axis) {
    for (float face : faces[axis]) {
      float t = 0.0f;
      // A segment parallel to a face, or lying in it, is skipped. If it enters the box at all, it
      // does so through a face on another axis.
      if (param[axis](&t, s, face) != 1 || t < 0.0f || t > 1.0f) continue;
      D3DVECTOR p;
      segment_point_at(&p, s, t);
      // Exactly on the face, whatever rounding made of it.
      (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = face;
      if (box->contains_point(p)) return true;
    }
  }
  return false;
}

bool segment_overlaps_box(const LineSegment* s, const BoundingBox* box) {
  const D3DVECTOR dir = vector_sub(s->end, s->start);
  const D3DVECTOR mid{s->start.x + dir.x * 0.5f, s->start.y + dir.y * 0.5f, s->start.z + dir.z * 0.5f};
  // The middle from the bounds themselves: a box grown point by point has no stored middle.
  D3DVECTOR center;
  box->get_center(&center);
  const D3DVECTOR T = vector_sub(center, mid);
  const D3DVECTOR e{(box->max.x - box->min.x) * 0.5f, (box->max.y - box->min.y) * 0.5f,
                    (box->max.z - box->min.z) * 0.5f};
  const D3DVECTOR a{std::fabs(dir.x), std::fabs(dir.y), std::fabs(dir.z)};
  // Compares the distance between centres with the sum of half extents. A box from x = 0 to 2 and
  // a segment from x = 4 to 6 give 4 > 1 + 1, so they are apart. Touching counts as overlap.
  if (std::fabs(T.x) > e.x + a.x * 0.5f) return false;
  if (std::fabs(T.y) > e.y + a.y * 0.5f) return false;
  if (std::fabs(T.z) > e.z + a.z * 0.5f) return false;
  // The remaining axes are the cross products of the segment with the box axes. The full dir
  // appears on both sides, so it needs no halving.
  if (std::fabs(T.y * dir.z - T.z * dir.y) > e.y * a.z + e.z * a.y) return false;
  if (std::fabs(T.z * dir.x - T.x * dir.z) > e.x * a.z + e.z * a.x) return false;
  if (std::fabs(T.x * dir.y - T.y * dir.x) > e.x * a.y + e.y * a.x) return false;
  return true;
}

bool segment_intersects_sphere(const LineSegment* s, const BoundingSphere* sphere) {
  const float r2 = sphere->radius * sphere->radius;
  if (length_sq(vector_sub(s->start, sphere->center)) <= r2 || length_sq(vector_sub(s->end, sphere->center)) <= r2)
    return true;
  // The nearest point of the segment itself: a sphere beside the line beyond an end is missed.
  float t = segment_closest_param(s, sphere->center);
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  D3DVECTOR p;
  segment_point_at(&p, s, t);
  return length_sq(vector_sub(p, sphere->center)) <= r2;
}

bool segment_intersects_triangle(float* t, const LineSegment* s, const D3DVECTOR tri[3], float* u, float* v,
                                 float tolerance) {
  const D3DVECTOR dir = vector_sub(s->end, s->start);
  if (vector_equal(dir, zero_vector)) return false;
  const D3DVECTOR e1 = vector_sub(tri[1], tri[0]);
  const D3DVECTOR e2 = vector_sub(tri[2], tri[0]);
  D3DVECTOR pv;
  cross_product(pv, dir, e2);
  // Values stay multiplied by det until a hit is certain, which saves divisions on misses. For the
  // triangle (0,0,0), (1,0,0), (0,1,0) and a segment from (0.25,0.25,1) to (0.25,0.25,-1), det is
  // 2, uu and vv are 0.5, and the results are t = 0.5, u = v = 0.25.
  const float det = dot_product(e1, pv);
  if (det < 0.0001f) return false;  // back-facing or edge-on
  const D3DVECTOR w = vector_sub(s->start, tri[0]);
  float tu = 0.0f;
  // Turns a tolerance in length units into a share of the edge, scaled by det: 0.5 on an edge of
  // length 10 lets u run from -0.05 to 1.05.
  if (tolerance != 0.0f) tu = tolerance * det / length(e1);
  const float uu = dot_product(w, pv);
  if (uu < -tu || uu > det + tu) return false;
  D3DVECTOR q;
  cross_product(q, w, e1);
  float tv = 0.0f, tw = 0.0f;
  if (tolerance != 0.0f) {
    tv = tolerance * det / length(e2);
    tw = tolerance * det / length(D3DVECTOR{e1.x + e2.x, e1.y + e2.y, e1.z + e2.z}) * 0.5f;
  }
  const float vv = dot_product(dir, q);
  if (vv < -tv || vv > det + tv || uu + vv > det + tw) return false;
  *t = dot_product(e2, q) / det;
  *u = uu / det;
  *v = vv / det;
  return true;
}

// Line segments and the segment tests of picking and collision. The parameter t runs from 0 at
// start to 1 at end.
#pragma once

#include "Engine/ar3d/BoundingBox.h"
#include "Platform/d3dx/D3DX9Math.h"

struct LineSegment {
  D3DVECTOR start;
  D3DVECTOR end;
};

D3DVECTOR* segment_point_at(D3DVECTOR* out, const LineSegment* s, float t);
// The parameter of the point of the whole line nearest to p, not clamped. A zero-length
// segment has no direction: its only point, the start, is the nearest (0).
float segment_closest_param(const LineSegment* s, const D3DVECTOR& p);
float line_point_distance(const LineSegment* s, const D3DVECTOR& p);
float line_point_distance_sq(const LineSegment* s, const D3DVECTOR& p);

// Where the segment crosses the given coordinate: 1 with t set; 0 when it runs parallel to that
// plane elsewhere; -1 when it lies in it (t untouched in both).
int segment_axis_param_x(float* t, const LineSegment* s, float value);
int segment_axis_param_y(float* t, const LineSegment* s, float value);
int segment_axis_param_z(float* t, const LineSegment* s, float value);
// The same against a plane.
int segment_plane_param(float* t, const LineSegment* s, const D3DXPLANE& plane);

// Whether any point of the segment lies in the box, found through its end points and its
// crossings of the box's faces.
bool segment_intersects_box(const LineSegment* s, const BoundingBox* box);
// A separating-axis test about the box's middle.
bool segment_overlaps_box(const LineSegment* s, const BoundingBox* box);
// Whether any point of the segment (not of its line) lies in the sphere.
bool segment_intersects_sphere(const LineSegment* s, const BoundingSphere* sphere);
// One-sided: only a triangle counter-clockwise as seen from the segment's start is hit.
// tolerance widens the edges (mesh picking uses it). On a hit, t, u and v are the line
// parameter and the barycentric coordinates of tri[1] and tri[2]; t is not checked against
// [0, 1], callers do that.
bool segment_intersects_triangle(float* t, const LineSegment* s, const D3DVECTOR tri[3], float* u, float* v,
                                 float tolerance);

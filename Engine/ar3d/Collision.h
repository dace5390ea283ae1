// The collision library: yes-or-no clipping and overlap tests, the small root solvers they
// need, and the sweeps that decide where moving things stop.
//
// Sweeps: the moving shape is at start + V*t for t in [0, 1]; a hit returns true and writes the
// time of first contact; a sweep with the roles swapped is the same sweep with -V. Shapes that
// already touch or overlap at the start meet at t = 0. Nothing here allocates; the sweeps are
// per-frame work. Non-finite input gives no contact (or no root) rather than a made-up one.
#pragma once

#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/OrientedBox.h"
#include "Platform/d3d9/D3D9Types.h"

// a x + b y + c z + d; (a, b, c) the front normal. Sphere tests add radii to plane values, so
// they need a unit normal.
struct PlaneEquation {
  float a, b, c, d;
};

// Upright: the axis is parallel to z and the cylinder spans center.z +- height / 2.
struct Cylinder {
  D3DVECTOR center;
  float radius;
  float height;
};

// An upright cylinder cut down to what lies on the non-negative side of two planes.
struct SectorColumn {
  D3DVECTOR center;
  float radius;
  float height;
  PlaneEquation planeA;
  PlaneEquation planeB;
};

static_assert(sizeof(SectorColumn) == 52, "centre, radius, height, two planes");

struct Point2D {
  float x, y;
};

// --- Outcode clipping. Bounds are inclusive: a point on a bound is inside.

int outcode_2d(float x, float y, float xmin, float xmax, float ymin, float ymax);
bool segment_2d_overlaps_rect(float x0, float y0, float x1, float y1, float xmin, float xmax, float ymin, float ymax);
// Any number of points, either winding.
bool polygon_2d_overlaps_rect(const Point2D* points, int count, float xmin, float xmax, float ymin, float ymax);
int outcode_3d(float x, float y, float z, float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
bool segment_3d_overlaps_bounds(float x0, float y0, float z0, float x1, float y1, float z1, float xmin, float xmax,
                                float ymin, float ymax, float zmin, float zmax);

// --- Root solvers.

// Real roots of a x^2 + b x + c: the count; x1 <= x2 when a > 0. With no root the outputs are
// left alone; a = b = 0 has no single answer and gives 0.
short solve_quadratic(float* x1, float* x2, float a, float b, float c);
// a x + b y + c = 0 and d x + e y + f = 0; false (outputs untouched) when the lines are parallel.
bool solve_linear_2x2(float* x, float* y, float a, float b, float c, float d, float e, float f);
// Eight Newton steps on a x^4 + b x^3 + c x^2 + d x + e from x0; the x with the smallest |p| seen.
double quartic_newton(double a, double b, double c, double d, double e, double x0);
// The smallest root of a x^4 + ... + e in [lo, hi], double roots (where the curve only touches
// zero) included; lo - 1 when there is none. The zero polynomial gives lo.
double polynomial_first_root(double a, double b, double c, double d, double e, double lo, double hi);

// --- Sweep primitives.

bool sweep_point_plane(float* t, D3DVECTOR p, D3DVECTOR v, PlaneEquation plane);
bool sweep_sphere_plane(float* t, D3DVECTOR c, float r, D3DVECTOR v, PlaneEquation plane);
bool sweep_sphere_sphere(float* t, const BoundingSphere* a, const D3DVECTOR* v, const BoundingSphere* b);
bool sweep_point_sphere(float* t, D3DVECTOR p, D3DVECTOR v, const BoundingSphere* s);
// Axis 0, 1 or 2 = x, y or z; any other value makes it the point-against-sphere test around q.
bool sweep_point_axis_cylinder(float* t, D3DVECTOR p, D3DVECTOR v, D3DVECTOR q, float r, int axis);
bool sweep_point_box(float* t, D3DVECTOR p, D3DVECTOR v, D3DVECTOR min, D3DVECTOR max);
bool sweep_box_box(float* t, BoundingBox a, D3DVECTOR v, BoundingBox b);

// --- Static overlaps. Touching overlaps unless said otherwise.

bool sphere_overlaps_sphere(BoundingSphere a, BoundingSphere b);
// The radius of the circle in which the sphere meets the height range [zlo, zhi] nearest its
// centre (its own radius when the centre lies within the range). False when it misses the
// range; a sphere exactly its radius beyond a cap meets it only with `touching`.
bool sphere_section_in_heights(float* section, BoundingSphere s, float zlo, float zhi, bool touching);
bool sphere_overlaps_box(BoundingSphere s, D3DVECTOR min, D3DVECTOR max);
bool cylinder_overlaps_cylinder(Cylinder a, Cylinder b);
// A sphere exactly its radius above or below the cylinder does not overlap.
bool cylinder_overlaps_sphere(Cylinder c, BoundingSphere s);
bool cylinder_overlaps_box(Cylinder c, D3DVECTOR min, D3DVECTOR max);
bool oriented_box_edges_hit_box(const OrientedBox& a, const BoundingBox& box);
bool oriented_box_overlaps_box(const OrientedBox& a, const BoundingBox& box);
// Against the rectangle of the box [0, ex] x [0, ey] x [0, ez] whose face has normal n and lies
// at coordinate f on n's axis. Only the world axes and a's face planes are tried as separating
// planes, so a box that only an edge-edge plane separates from the rectangle counts as touching.
bool oriented_box_overlaps_face(const OrientedBox& a, D3DVECTOR n, float f, float ex, float ey, float ez);

// --- Sector columns.

bool sector_column_overlaps_cylinder(SectorColumn s, Cylinder c);
bool sector_column_overlaps_sphere(SectorColumn s, BoundingSphere b);
// In the ground plane only: heights and z are ignored.
bool sector_overlaps_box_footprint(SectorColumn s, D3DVECTOR min, D3DVECTOR max);

// --- Sweeps against upright cylinders and tori. The torus has its axis parallel to z, major
// radius big_r (in the ground plane) and tube radius small_r.

bool sweep_point_torus(float* t, D3DVECTOR p, D3DVECTOR v, D3DVECTOR c, float big_r, float small_r);
bool sweep_point_cylinder(float* t, D3DVECTOR p, D3DVECTOR v, Cylinder c);
bool sweep_sphere_cylinder(float* t, BoundingSphere s, D3DVECTOR v, Cylinder c);
bool sweep_cylinder_sphere(float* t, Cylinder c, D3DVECTOR v, BoundingSphere s);
bool sweep_cylinder_cylinder(float* t, Cylinder a, D3DVECTOR v, Cylinder b);

// --- Sweeps against boxes. Against an oriented box the cylinder stays upright in the box's
// frame: its axis runs along the box's third edge.

bool sweep_sphere_box(float* t, const BoundingSphere* s, const D3DVECTOR* v, const BoundingBox* box);
bool sweep_sphere_oriented_box(float* t, BoundingSphere s, D3DVECTOR v, const OrientedBox* box);
bool sweep_oriented_box_sphere(float* t, OrientedBox box, D3DVECTOR v, BoundingSphere s);
bool sweep_box_sphere(float* t, BoundingBox box, D3DVECTOR v, BoundingSphere s);
bool sweep_cylinder_box(float* t, Cylinder c, D3DVECTOR v, BoundingBox box);
bool sweep_cylinder_oriented_box(float* t, Cylinder c, D3DVECTOR v, OrientedBox box);
bool sweep_box_cylinder(float* t, BoundingBox box, D3DVECTOR v, Cylinder c);
bool sweep_oriented_box_cylinder(float* t, OrientedBox box, D3DVECTOR v, Cylinder c);

// --- Box against box, either oriented.

// Against one face rectangle of the box [0, ex] x [0, ey] x [0, ez]: face.(a, b, c) is one of
// +-x, +-y, +-z.
bool sweep_oriented_box_face(float* t, OrientedBox a, D3DVECTOR v, PlaneEquation face, float ex, float ey, float ez);
// Against the six faces of b; with check_corners a corner of a already inside b gives t = 0.
bool sweep_oriented_box_box_faces(float* t, OrientedBox a, D3DVECTOR v, BoundingBox b, bool check_corners);
bool sweep_oriented_box_oriented_box(float* t, OrientedBox a, D3DVECTOR v, OrientedBox b);
bool sweep_oriented_box_box(float* t, OrientedBox a, D3DVECTOR v, BoundingBox b);
bool sweep_box_oriented_box(float* t, BoundingBox a, D3DVECTOR v, OrientedBox b);

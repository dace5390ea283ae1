// Fitting a light's shadow map to what a camera sees: the camera frustum clipped at the ground
// and pulled toward the light, enclosed by an orthographic light projection.
#pragma once

#include <cstddef>
#include <vector>

#include "Platform/d3d9/D3D9Types.h"

// Componentwise maximum first, then minimum.
struct PointBounds {
  D3DVECTOR max;
  D3DVECTOR min;
  void get_center(D3DVECTOR* out) const;
};

struct CameraFrustumHull {
  float left, right, bottom, top;
  float near_plane, far_plane;
  D3DMATRIX camera_matrix;
  D3DMATRIX camera_view_matrix;
  D3DVECTOR corners[8];
  PointBounds bounds;

  void init(float fovy, float aspect, float near_value, float far_value, const D3DMATRIX& camera,
            const D3DMATRIX& camera_view);
  void build_corners();
  void corners_in_camera_space(D3DVECTOR out[8]) const;
};

void vector_max(D3DVECTOR* out, const D3DVECTOR& a, const D3DVECTOR& b);
void vector_min(D3DVECTOR* out, const D3DVECTOR& a, const D3DVECTOR& b);
// False for an empty list (bounds unchanged).
bool point_bounds(PointBounds* out, const D3DVECTOR* first, const D3DVECTOR* last);
void transform_points(const D3DMATRIX& m, D3DVECTOR* first, D3DVECTOR* last);
void matrix_look_along(D3DMATRIX* out, const D3DVECTOR& eye, const D3DVECTOR& direction, const D3DVECTOR& up);
// The crossing of segment p0..p1 with the plane normal . p = d (given as (a, b, c, d)); false
// when nearly parallel or outside the segment.
bool segment_plane_crossing(const D3DVECTOR& p0, const D3DVECTOR& p1, const float plane[4], float* t, D3DVECTOR* out);
// The points a light's map is fitted around: the view's eight corners and four pushed back
// toward the light. Kept in place, so a frame's fit allocates nothing.
constexpr size_t kShadowFitPoints = 12;
// out[0] world to light space, out[1] the light's orthographic projection around the points
// (the first kShadowFitPoints of them).
void fit_light_matrices(D3DMATRIX out[2], const D3DVECTOR& light_direction, const CameraFrustumHull* hull,
                        const D3DVECTOR* points, size_t count);

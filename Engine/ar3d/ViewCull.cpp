// The view's geometric queries: its frustum, box, sphere and polygon classification, the
// per-frame planes of quad occluders, and the conversions between world points and pixels.

#include <cmath>

#include "Engine/ar3d/PlaneMath.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/View.h"

// Corners are found in camera space first: half the width at depth z is z / _11 in perspective,
// but 1 / _11 at any depth in orthographic, where _34 is 0. An orthographic view 600 pixels high
// at scale 1 has b = 300. The frame is read directly because a matrix getter would re-enter
// update_matrices while the view is still stale.
void View::update_frustum() {
  if (!camera_frame) return;
  const D3DMATRIX& p = projection_matrix;
  const float n = near_plane, f = far_plane;
  D3DVECTOR* c = frustum_corners;
  if (p._34 == 0.0f) {
    const float a = 1.0f / p._11, b = 1.0f / p._22;
    c[0] = {-a, -b, n};
    c[1] = {a, -b, n};
    c[2] = {a, b, n};
    c[3] = {-a, b, n};
    c[4] = {-a, -b, f};
    c[5] = {a, -b, f};
    c[6] = {a, b, f};
    c[7] = {-a, b, f};
  } else {
    const float a = p._34 / p._11, b = p._34 / p._22;
    c[0] = {-a * n, -b * n, n};
    c[1] = {a * n, -b * n, n};
    c[2] = {a * n, b * n, n};
    c[3] = {-a * n, b * n, n};
    c[4] = {-a * f, -b * f, f};
    c[5] = {a * f, -b * f, f};
    c[6] = {a * f, b * f, f};
    c[7] = {-a * f, b * f, f};
  }
  const D3DMATRIX& world = *camera_frame->get_world_matrix();
  for (int i = 0; i < 8; ++i) point_transform(c[i], world);
  frustum_box.set_point(c[0]);
  for (int i = 1; i < 8; ++i) frustum_box.add_point(c[i]);
  // The order of the three points decides which side is positive. Each triple is chosen to face
  // inward, and the classification below depends on that.
  plane_from_points(&frustum_planes[0], c[0], c[1], c[2]);
  plane_from_points(&frustum_planes[1], c[4], c[7], c[6]);
  plane_from_points(&frustum_planes[2], c[1], c[0], c[4]);
  plane_from_points(&frustum_planes[3], c[2], c[1], c[5]);
  plane_from_points(&frustum_planes[4], c[3], c[2], c[6]);
  plane_from_points(&frustum_planes[5], c[0], c[3], c[7]);
}

namespace {

// A box against some planes, narrowing `result`: 0 wholly behind one of them, 1 when it
// straddles one, else as it was.
int classify_box_by_planes(const D3DXPLANE* planes, int count, const BoundingBox& box, int result) {
  float lo, hi;
  // A result of 0 passed in ends the loop at once, so calls can be chained. A box spanning -2 to 3
  // from a plane gives 1, one spanning -5 to -2 gives 0.
  for (int i = 0; i < count && result != 0; ++i) {
    plane_box_distance_range(planes[i], box, &lo, &hi);
    if (hi < 0) return 0;
    if (lo < 0) result = 1;
  }
  return result;
}

}  // namespace

int View::classify_box(const BoundingBox* box) {
  update_matrices();
  if (!frustum_box.overlaps(box)) return 0;
  const int result = classify_box_by_planes(cull_planes, cull_plane_count, *box, 2);
  return classify_box_by_planes(frustum_planes, 6, *box, result);
}

// The near plane (the first frustum plane) is left out.
int View::classify_box_beyond_near(const BoundingBox* box) {
  update_matrices();
  // There is no test against frustum_box here, since that box starts at the near corners and could
  // refuse a box lying before the near plane.
  const int result = classify_box_by_planes(cull_planes, cull_plane_count, *box, 2);
  return classify_box_by_planes(frustum_planes + 1, 5, *box, result);
}

int View::classify_sphere(const D3DVECTOR* centre, float radius) {
  update_matrices();
  int result = 2;
  for (int i = 0; i < cull_plane_count; ++i) {
    const float d = plane_distance(cull_planes[i], *centre);
    if (d < -radius) return 0;
    if (d < radius) result = 1;
  }
  for (const D3DXPLANE& plane : frustum_planes) {
    const float d = plane_distance(plane, *centre);
    if (d < -radius) return 0;
    if (d < radius) result = 1;
  }
  return result;
}

int View::classify_bounding_sphere(const BoundingSphere* sphere, float margin) {
  return classify_sphere(&sphere->center, sphere->radius + margin);
}

// False is certain, true is not: a polygon can miss the frustum near an edge without being wholly
// outside any one plane. The second half refuses a polygon whose plane has all eight corners on
// one side; that plane comes from the first three points, so the polygon has to be flat.
bool View::polygon_in_frustum(int count, const D3DVECTOR* points) {
  if (count < 3) return false;
  update_matrices();
  for (const D3DXPLANE& plane : frustum_planes) {
    bool all_outside = true;
    for (int i = 0; i < count && all_outside; ++i) all_outside = plane_distance(plane, points[i]) < 0;
    if (all_outside) return false;
  }
  D3DXPLANE q;
  plane_from_points(&q, points[0], points[1], points[2]);
  int above = 0, below = 0;
  for (const D3DVECTOR& c : frustum_corners) {
    const float d = plane_distance(q, c);
    if (d > 0) ++above;
    if (d < 0) ++below;
  }
  return above != 8 && below != 8;
}

float View::plane_distance_near(const D3DVECTOR& p) const { return plane_distance(frustum_planes[0], p); }

float View::near_plane_distance(const D3DVECTOR* p) {
  update_matrices();
  return plane_distance_near(*p);
}

// Uses the frustum of the last rebuild and does not update it. A sphere wholly behind the near
// plane counts as reaching it too.
bool View::sphere_reaches_near_plane(const BoundingSphere* sphere) const {
  return plane_distance_near(sphere->center) - sphere->radius < 0;
}

bool View::box_reaches_near_plane(const BoundingBox* box) const {
  BoundingSphere s;
  box->get_center(&s.center);
  const D3DVECTOR diagonal{box->max.x - box->min.x, box->max.y - box->min.y, box->max.z - box->min.z};
  // Half the diagonal: a box of 6 by 8 by 0 gets radius 5. The sphere is looser than the box, so
  // the answer can be true slightly early.
  s.radius = length(diagonal) / 2.0f;
  return sphere_reaches_near_plane(&s);
}

// Builds planes whose positive sides together enclose what the quad hides from the eye. When it
// returns false the occluder is left as it was, so its planes must not be taken as current.
bool View::setup_occluder(SceneOccluder* occluder) {
  if (!camera_frame) return false;
  const D3DMATRIX& world = *camera_frame->get_world_matrix();
  D3DVECTOR e{world._41, world._42, world._43};
  const D3DVECTOR* corner = occluder->corners;
  D3DXPLANE q;
  plane_from_points(&q, corner[0], corner[1], corner[2]);
  float d = plane_distance(q, e);
  if (d == 0.0f) return false;
  if (!polygon_in_frustum(4, corner)) return false;
  int winding = 1;
  // The quad is seen from its positive side, so its plane is turned round to put the eye on the
  // negative side and the hidden space on the positive one.
  if (d > 0) {
    winding = -1;
    plane_from_points(&q, corner[0], corner[2], corner[1]);
    d = plane_distance(q, e);
  }
  // The edge planes fan out from a point at least a unit behind the quad, so that an eye
  // almost in its plane does not give nearly flat edge planes.
  if (d > -1.0f) {
    e.x -= q.a;
    e.y -= q.b;
    e.z -= q.c;
  }
  occluder->planes[0] = q;
  occluder->plane_count = 1;
  for (int i = 0; i < 4; ++i) {
    // The edges follow the direction the plane was built in: corner 0 pairs with 1 for a winding
    // of 1 and with 3 for -1.
    const int j = (i + winding + 4) % 4;
    D3DXPLANE edge;
    plane_from_points(&edge, e, corner[i], corner[j]);
    bool reaches = false;
    for (const D3DVECTOR& c : frustum_corners) {
      if (plane_distance(edge, c) <= 0) {
        reaches = true;
        break;
      }
    }
    // An edge plane with the whole frustum on its positive side cannot rule out anything in view,
    // so it is left out to save tests.
    if (reaches) occluder->planes[occluder->plane_count++] = edge;
  }
  return true;
}

// One occluder has to hide the whole box by itself; several are not combined. An occluder without
// planes would hide everything, so active ones must have passed setup_occluder, which stores at
// least one.
bool View::is_box_occluded(const BoundingBox* box) const {
  if (!scene) return false;
  const int32_t n = scene->active_occluder_count();
  for (int32_t k = 0; k < n; ++k) {
    const SceneOccluder* o = scene->get_occluder(k);
    bool hidden = true;
    for (int i = 0; i < o->plane_count && hidden; ++i)
      hidden = plane_box_min_distance(o->planes[i], *box, nullptr) >= 0;
    if (hidden) return true;
  }
  return false;
}

bool View::is_sphere_occluded(const BoundingSphere* sphere, float margin) const {
  if (!scene) return false;
  const float r = sphere->radius + margin;
  const int32_t n = scene->active_occluder_count();
  for (int32_t k = 0; k < n; ++k) {
    const SceneOccluder* o = scene->get_occluder(k);
    bool hidden = true;
    for (int i = 0; i < o->plane_count && hidden; ++i) hidden = plane_distance(o->planes[i], sphere->center) >= r;
    if (hidden) return true;
  }
  return false;
}

bool View::project_point(const D3DVECTOR* p, int* x, int* y, float* depth_out) {
  update_matrices();
  const D3DXVECTOR3 in(*p);
  D3DXVECTOR3 q;
  const D3DXMATRIX m(screen_matrix);
  D3DXVec3TransformCoord(&q, &in, &m);
  // Floored, so that a point half a pixel left of the viewport is at -1 and off screen.
  const float fx = std::floor(q.x), fy = std::floor(q.y);
  // Far beyond the screen (or not finite) is clamped to stay within int.
  *x = fx > -2e9f && fx < 2e9f ? static_cast<int>(fx) : (fx > 0 ? 2000000000 : -2000000000);
  *y = fy > -2e9f && fy < 2e9f ? static_cast<int>(fy) : (fy > 0 ? 2000000000 : -2000000000);
  if (depth_out) *depth_out = q.z;
  // The outputs are written even when the result is false. Depth 1 is the far plane.
  return *x >= 0 && *y >= 0 && *x < width && *y < height && q.z < 1.0f;
}

// Undoes the projection for a viewport pixel: at 800 wide, x = 600 gives 0.5, half way from the
// middle to the right edge. Y keeps its sign because the screen matrix does not flip it.
void View::unproject(int x, int y, LineSegment* out) {
  update_matrices();
  const float w = (width > 0 ? width : 1) / 2.0f, h = (height > 0 ? height : 1) / 2.0f;
  const D3DMATRIX& p = projection_matrix;
  const float n = near_plane, f = far_plane;
  D3DVECTOR a_pt, b_pt;
  if (p._34 != 0.0f) {
    const float a = (x - w) / w * p._34 / p._11;
    const float b = (y - h) / h * p._34 / p._22;
    a_pt = {a * n, b * n, n};
    b_pt = {a * f, b * f, f};
  } else {
    const float a = (x - w) / w / p._11;
    const float b = (y - h) / h / p._22;
    a_pt = {a, b, n};
    b_pt = {a, b, f};
  }
  const D3DMATRIX& world = *get_camera_matrix();
  point_transform(out->start, a_pt, world);
  point_transform(out->end, b_pt, world);
}

bool View::screen_to_viewport(int x, int y, int* vx, int* vy) const {
  *vx = x - left;
  *vy = y - top;
  // Both outputs are set even for a point outside the viewport.
  return left <= x && x <= right && top <= y && y <= bottom;
}

bool View::viewport_to_screen(int vx, int vy, int* x, int* y) const {
  *x = vx + left;
  *y = vy + top;
  return 0 <= vx && vx < width && 0 <= vy && vy < height;
}

/*
 * Builds, moves and measures boxes held as a centre and three full edge vectors. An axis-aligned
 * box is put into this form and carried through a matrix edge by edge, so a rotation or scale in
 * the matrix ends up in the edges themselves. The last function derives a rigid matrix and plain
 * extents from such a box, so that a test can run in the box's own axes, and fills in directions
 * for edges that have none.
 */
#include "Engine/ar3d/OrientedBox.h"

#include <cmath>

#include "Engine/ar3d/VectorLib.h"

OrientedBox* OrientedBox::set_from_box(const BoundingBox& box) {
  edge0 = {box.max.x - box.min.x, 0.0f, 0.0f};
  edge1 = {0.0f, box.max.y - box.min.y, 0.0f};
  edge2 = {0.0f, 0.0f, box.max.z - box.min.z};
  center = {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f};
  return this;
}

// The factors are halves because the edges are full length. For a box from (0, 0, 0) to (2, 4, 6),
// corner(5) has bits 0 and 2 set and gives (1 + 1, 2 - 2, 3 + 3) = (2, 0, 6).
D3DVECTOR OrientedBox::corner(int i) const {
  const float s0 = (i & 1) ? 0.5f : -0.5f;
  const float s1 = (i & 2) ? 0.5f : -0.5f;
  const float s2 = (i & 4) ? 0.5f : -0.5f;
  return {center.x + s0 * edge0.x + s1 * edge1.x + s2 * edge2.x, center.y + s0 * edge0.y + s1 * edge1.y + s2 * edge2.y,
          center.z + s0 * edge0.z + s1 * edge1.z + s2 * edge2.z};
}

D3DVECTOR* oriented_box_from_box(OrientedBox* out, const BoundingBox* box, const D3DMATRIX* m) {
  out->set_from_box(*box);
  return oriented_box_transform_in_place(out, m);
}

void oriented_box_transform(OrientedBox* out, const OrientedBox* in, const D3DMATRIX* m) {
  vector_transform(out->edge0, in->edge0, *m);
  vector_transform(out->edge1, in->edge1, *m);
  vector_transform(out->edge2, in->edge2, *m);
  point_transform(out->center, in->center, *m);
}

D3DVECTOR* oriented_box_transform_in_place(OrientedBox* box, const D3DMATRIX* m) {
  // The box is source and target at once, so the transforms must accept one vector as both.
  oriented_box_transform(box, box, m);
  return &box->center;
}

namespace {

// A unit vector perpendicular to u (u itself unit length): crossed with the world axis least
// aligned with it.
D3DVECTOR any_perpendicular(const D3DVECTOR& u) {
  // The smallest component of a unit vector is at most 0.577, so the cross product is at least
  // 0.816 long and normalizes well.
  const float ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
  D3DVECTOR axis = {0.0f, 0.0f, 0.0f};
  if (ax <= ay && ax <= az) {
    axis.x = 1.0f;
  } else if (ay <= az) {
    axis.y = 1.0f;
  } else {
    axis.z = 1.0f;
  }
  D3DVECTOR p;
  cross_product(p, u, axis);
  return vector_normalize(p);
}

bool is_zero(const D3DVECTOR& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

void oriented_box_local_frame(BoundingBox* local, D3DMATRIX* m, const OrientedBox* box) {
  const D3DVECTOR* edges[3] = {&box->edge0, &box->edge1, &box->edge2};
  D3DVECTOR u[3];
  float len[3];
  int missing = 0;
  for (int i = 0; i < 3; ++i) {
    len[i] = length(*edges[i]);
    if (!std::isfinite(len[i])) len[i] = 0.0f;
    // vector_normalize gives zero for a vector too short to have a direction.
    vector_normalize(u[i], *edges[i]);
    if (!std::isfinite(u[i].x) || !std::isfinite(u[i].y) || !std::isfinite(u[i].z)) u[i] = {0.0f, 0.0f, 0.0f};
    if (is_zero(u[i])) {
      len[i] = 0.0f;
      ++missing;
    }
  }
  if (missing == 3) {
    u[0] = {1.0f, 0.0f, 0.0f};
    u[1] = {0.0f, 1.0f, 0.0f};
    u[2] = {0.0f, 0.0f, 1.0f};
  } else if (missing == 2) {
    const int k = !is_zero(u[0]) ? 0 : (!is_zero(u[1]) ? 1 : 2);
    const int a = (k + 1) % 3, b = (k + 2) % 3;
    u[a] = any_perpendicular(u[k]);
    cross_product(u[b], u[k], u[a]);
  } else if (missing == 1) {
    // Crossing the other two in cyclic order keeps the frame right-handed: k = 1 takes u[2] x
    // u[0]. The result is normalized because those edges need not be perpendicular.
    const int k = is_zero(u[0]) ? 0 : (is_zero(u[1]) ? 1 : 2);
    cross_product(u[k], u[(k + 1) % 3], u[(k + 2) % 3]);
    vector_normalize(u[k]);
    if (is_zero(u[k])) {
      // The other two edges are parallel: the box is a segment; any rigid frame along it will do.
      const int a = (k + 1) % 3;
      u[k] = any_perpendicular(u[a]);
      cross_product(u[(k + 2) % 3], u[k], u[a]);
    }
  }

  const D3DVECTOR o = {box->center.x - 0.5f * ((box->edge0.x + box->edge1.x) + box->edge2.x),
                       box->center.y - 0.5f * ((box->edge0.y + box->edge1.y) + box->edge2.y),
                       box->center.z - 0.5f * ((box->edge0.z + box->edge1.z) + box->edge2.z)};
  // Points are row vectors, so the axes fill the columns and the last row moves o to the origin.
  // For a box from (1, 2, 3) to (3, 6, 9) that row starts -1, -2, -3 and the far corner lands on
  // (2, 4, 6).
  m->_11 = u[0].x;
  m->_12 = u[1].x;
  m->_13 = u[2].x;
  m->_14 = 0.0f;
  m->_21 = u[0].y;
  m->_22 = u[1].y;
  m->_23 = u[2].y;
  m->_24 = 0.0f;
  m->_31 = u[0].z;
  m->_32 = u[1].z;
  m->_33 = u[2].z;
  m->_34 = 0.0f;
  m->_41 = -dot_product(u[0], o);
  m->_42 = -dot_product(u[1], o);
  m->_43 = -dot_product(u[2], o);
  m->_44 = 1.0f;
  local->min = {0.0f, 0.0f, 0.0f};
  local->max = {len[0], len[1], len[2]};
  local->center = {len[0] * 0.5f, len[1] * 0.5f, len[2] * 0.5f};
}

// Overlap tests of shapes standing still.
#include <cmath>

#include "Engine/ar3d/Collision.h"
#include "Engine/ar3d/VectorLib.h"

// Compares squares, so no root is taken. Spheres that just touch overlap, and a NaN in either one
// makes the comparison false.
bool sphere_overlaps_sphere(BoundingSphere a, BoundingSphere b) {
  const float dx = a.center.x - b.center.x, dy = a.center.y - b.center.y, dz = a.center.z - b.center.z;
  const float r = a.radius + b.radius;
  return r * r >= dx * dx + dy * dy + dz * dz;
}

bool sphere_overlaps_box(BoundingSphere s, D3DVECTOR min, D3DVECTOR max) {
  const float c[3] = {s.center.x, s.center.y, s.center.z};
  const float lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
  const float r = s.radius;
  // A cheap reject against the box grown by r on its sides. The negated form also turns away a NaN
  // centre.
  for (int k = 0; k < 3; ++k) {
    if (!(c[k] >= lo[k] - r && c[k] <= hi[k] + r)) return false;
  }
  // The nearest point of the box. Being within the box's range on one axis does not settle it:
  // beside an edge the distance runs over the other two axes together.
  float dist2 = 0.0f;
  // For a box from 0 to 1 on all axes, r = 1 and a centre at (1.8, 1.8, 0.5), the range test above
  // passes, but dist2 is 0.64 + 0.64 = 1.28, more than 1, so the sphere misses the edge.
  for (int k = 0; k < 3; ++k) {
    float d = 0.0f;
    if (c[k] < lo[k]) {
      d = lo[k] - c[k];
    } else if (c[k] > hi[k]) {
      d = c[k] - hi[k];
    }
    dist2 += d * d;
  }
  return r * r >= dist2;
}

// Both cylinders stand upright with center.z at mid-height, so the test splits into two circles on
// the ground and two height ranges. Touching counts in both parts.
bool cylinder_overlaps_cylinder(Cylinder a, Cylinder b) {
  const float dx = a.center.x - b.center.x, dy = a.center.y - b.center.y;
  const float r = a.radius + b.radius;
  if (!(r * r >= dx * dx + dy * dy)) return false;
  return std::fabs(a.center.z - b.center.z) <= (a.height + b.height) * 0.5f;
}

// Gives the radius of the widest horizontal slice of the sphere between zlo and zhi: the full
// radius when the centre lies between them, otherwise the slice at the nearer end. With r = 5 and
// the centre 3 above zhi that is sqrt(25 - 9) = 4. The flag touching decides whether a sphere that
// just grazes an end, a slice of radius 0, is accepted. On false, section is left unwritten.
bool sphere_section_in_heights(float* section, BoundingSphere s, float zlo, float zhi, bool touching) {
  const float z = s.center.z, r = s.radius;
  if (zlo <= z && z <= zhi) {
    *section = r;
  } else if (zhi < z && (touching ? z <= zhi + r : z < zhi + r)) {
    *section = std::sqrt(r * r - (z - zhi) * (z - zhi));
  } else if (z < zlo && (touching ? zlo - r <= z : zlo - r < z)) {
    *section = std::sqrt(r * r - (zlo - z) * (zlo - z));
  } else {
    return false;
  }
  return true;
}

// Reduces the sphere to its widest slice within the cylinder's height and then compares two
// circles. Passing false for touching means a sphere resting exactly on a cap plane does not
// overlap, while contact at the side does.
bool cylinder_overlaps_sphere(Cylinder c, BoundingSphere s) {
  float section;
  if (!sphere_section_in_heights(&section, s, c.center.z - c.height * 0.5f, c.center.z + c.height * 0.5f, false))
    return false;
  const float dx = c.center.x - s.center.x, dy = c.center.y - s.center.y;
  const float reach = c.radius + section;
  return reach * reach >= dx * dx + dy * dy;
}

bool cylinder_overlaps_box(Cylinder c, D3DVECTOR min, D3DVECTOR max) {
  const float zlo = c.center.z - c.height * 0.5f, zhi = c.center.z + c.height * 0.5f;
  // The height ranges overlap; a box reaching past both caps holds the cylinder's whole height.
  if (!(min.z <= zhi && max.z >= zlo)) return false;
  const float r = c.radius;
  if (!(min.x - r <= c.center.x && c.center.x <= max.x + r && min.y - r <= c.center.y && c.center.y <= max.y + r)) {
    return false;
  }
  // The nearest corner of the box seen from above. If the centre is within the box's range on x or
  // y, the grown range test has already settled the answer, hence the early returns of true; the
  // corner distance matters just when the centre is outside on both.
  float qx, qy;
  if (c.center.x < min.x) {
    qx = min.x;
  } else if (c.center.x > max.x) {
    qx = max.x;
  } else {
    return true;
  }
  if (c.center.y < min.y) {
    qy = min.y;
  } else if (c.center.y > max.y) {
    qy = max.y;
  } else {
    return true;
  }
  const float dx = c.center.x - qx, dy = c.center.y - qy;
  return r * r >= dx * dx + dy * dy;
}

bool oriented_box_edges_hit_box(const OrientedBox& a, const BoundingBox& box) {
  D3DVECTOR corners[8];
  for (int i = 0; i < 8; ++i) corners[i] = a.corner(i);
  for (int i = 0; i < 8; ++i) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      // Joins corners whose numbers differ in one bit, starting from the one with the bit clear,
      // so the twelve edges come up once apiece. Corner 5 (binary 101) yields just the edge to 7.
      // This relies on corner() numbering its results by edge direction.
      if (i & bit) continue;
      const D3DVECTOR& p = corners[i];
      const D3DVECTOR& q = corners[i | bit];
      if (segment_3d_overlaps_bounds(p.x, p.y, p.z, q.x, q.y, q.z, box.min.x, box.max.x, box.min.y, box.max.y,
                                     box.min.z, box.max.z)) {
        return true;
      }
    }
  }
  return false;
}

// Tests the edges of a against box, then the edges of box against a, with box carried into the
// frame where a is axis-aligned. Both passes are needed: a thin bar through the middle of a large
// face has edges that hit the large box, while the large box's edges all miss the bar.
bool oriented_box_overlaps_box(const OrientedBox& a, const BoundingBox& box) {
  if (oriented_box_edges_hit_box(a, box)) return true;
  BoundingBox local;
  D3DMATRIX m;
  oriented_box_local_frame(&local, &m, &a);
  OrientedBox other;
  other.set_from_box(box);
  oriented_box_transform_in_place(&other, &m);
  return oriented_box_edges_hit_box(other, local);
}

// The face is a rectangle from 0 to the extents on two axes, lying at f on the third. The normal n
// must lie along an axis; it just picks that axis, and its sign has no effect here. True means
// that neither the rectangle's bounds nor the box's six face planes separate the two.
bool oriented_box_overlaps_face(const OrientedBox& a, D3DVECTOR n, float f, float ex, float ey, float ez) {
  const int axis = n.x != 0.0f ? 0 : (n.y != 0.0f ? 1 : 2);
  float lo[3] = {0.0f, 0.0f, 0.0f};
  float hi[3] = {ex, ey, ez};
  lo[axis] = hi[axis] = f;
  // Starts with all bits set, so what survives the loop is a side of the rectangle that all eight
  // corners lie beyond.
  int all = ~0;
  for (int i = 0; i < 8; ++i) {
    const D3DVECTOR p = a.corner(i);
    all &= outcode_3d(p.x, p.y, p.z, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
  }
  if (all != 0) return false;

  D3DVECTOR rect[4];
  for (int i = 0; i < 4; ++i) {
    // Corners (0,0), (u,0), (u,v), (0,v) on the two axes other than the face's.
    const int u = axis == 0 ? 1 : 0;
    const int v = axis == 2 ? 1 : 2;
    float p[3];
    p[axis] = f;
    p[u] = (i == 1 || i == 2) ? hi[u] : 0.0f;
    p[v] = (i >= 2) ? hi[v] : 0.0f;
    rect[i] = {p[0], p[1], p[2]};
  }
  const D3DVECTOR half = {(a.edge0.x + a.edge1.x + a.edge2.x) * 0.5f, (a.edge0.y + a.edge1.y + a.edge2.y) * 0.5f,
                          (a.edge0.z + a.edge1.z + a.edge2.z) * 0.5f};
  // Two opposite corners. The three faces on the positive edge sides meet at high and the other
  // three at low, so one of these points serves for any face plane.
  const D3DVECTOR low = {a.center.x - half.x, a.center.y - half.y, a.center.z - half.z};
  const D3DVECTOR high = {a.center.x + half.x, a.center.y + half.y, a.center.z + half.z};
  const D3DVECTOR* edges[3] = {&a.edge0, &a.edge1, &a.edge2};
  for (int k = 0; k < 3; ++k) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const D3DVECTOR normal = {edges[k]->x * sign, edges[k]->y * sign, edges[k]->z * sign};
      const D3DVECTOR& point = sign < 0 ? low : high;
      const float d = -dot_product(normal, point);
      bool all_beyond = true;
      for (const D3DVECTOR& r : rect) {
        // The normals are not unit length, which is harmless because just the sign is used. A
        // rectangle corner exactly on the plane is not beyond it, and a zero edge gives 0 > 0, so
        // a flat direction cannot separate.
        if (!(dot_product(normal, r) + d > 0.0f)) {
          all_beyond = false;
          break;
        }
      }
      if (all_beyond) return false;
    }
  }
  return true;
}

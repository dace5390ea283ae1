// Axis-aligned boxes and spheres: the bounding volumes of culling, the scene tree, picking and
// placement. Plain records; nothing here allocates or keeps state.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

struct BoundingBox {
  D3DVECTOR min;
  D3DVECTOR max;
  // Where placed objects keep the box's middle; the box operations leave it alone, except
  // that merging into an empty box copies the whole record.
  D3DVECTOR center;

  // Empty when min exceeds max on any axis (a NaN comparison does not make it empty).
  bool is_empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  BoundingBox* set_point(const D3DVECTOR& p);
  BoundingBox* add_point(const D3DVECTOR& p);
  BoundingBox* merge(const BoundingBox* other);
  // The common part; no emptiness tests, so the result may be empty.
  BoundingBox* intersect(const BoundingBox* other);
  D3DVECTOR* get_center(D3DVECTOR* out) const;
  // Bounds inclusive: touching counts.
  bool contains_point(const D3DVECTOR& p) const {
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
  }
  bool overlaps(const BoundingBox* other) const {
    return other->min.x <= max.x && other->max.x >= min.x && other->min.y <= max.y && other->max.y >= min.y &&
           other->min.z <= max.z && other->max.z >= min.z;
  }
  bool overlaps_xy(const BoundingBox* other) const {
    return other->min.x <= max.x && other->max.x >= min.x && other->min.y <= max.y && other->max.y >= min.y;
  }
};

static_assert(sizeof(BoundingBox) == 36, "three vectors");

struct BoundingSphere {
  D3DVECTOR center;
  float radius;

  bool contains_point(const D3DVECTOR& p) const;
  bool overlaps(const BoundingSphere* other) const;
};

/*
 * Grows, joins and cuts boxes in place, one axis at a time, and tests spheres by comparing centre
 * distance with radii. The box operations that change a box return it, so calls can be chained.
 * Growing or merging checks for emptiness first, so leftover bounds never leak into the result.
 */
#include "Engine/ar3d/BoundingBox.h"

#include "Engine/ar3d/VectorLib.h"

BoundingBox* BoundingBox::set_point(const D3DVECTOR& p) {
  min = p;
  max = p;
  return this;
}

BoundingBox* BoundingBox::add_point(const D3DVECTOR& p) {
  // A box inverted only in x may still hold y 0..10, which would survive the comparisons below.
  if (is_empty()) return set_point(p);
  if (min.x > p.x) min.x = p.x;
  if (min.y > p.y) min.y = p.y;
  if (min.z > p.z) min.z = p.z;
  if (max.x < p.x) max.x = p.x;
  if (max.y < p.y) max.y = p.y;
  if (max.z < p.z) max.z = p.z;
  return this;
}

BoundingBox* BoundingBox::merge(const BoundingBox* other) {
  if (other->is_empty()) return this;
  if (is_empty()) {
    *this = *other;
    return this;
  }
  if (other->min.x < min.x) min.x = other->min.x;
  if (other->min.y < min.y) min.y = other->min.y;
  if (other->min.z < min.z) min.z = other->min.z;
  if (other->max.x > max.x) max.x = other->max.x;
  if (other->max.y > max.y) max.y = other->max.y;
  if (other->max.z > max.z) max.z = other->max.z;
  return this;
}

// Disjoint x ranges 0..2 and 5..8 leave min 5 and max 2, which is_empty() reports.
BoundingBox* BoundingBox::intersect(const BoundingBox* other) {
  if (other->min.x > min.x) min.x = other->min.x;
  if (other->min.y > min.y) min.y = other->min.y;
  if (other->min.z > min.z) min.z = other->min.z;
  if (other->max.x < max.x) max.x = other->max.x;
  if (other->max.y < max.y) max.y = other->max.y;
  if (other->max.z < max.z) max.z = other->max.z;
  return this;
}

// Computed from the bounds; the center field is neither read nor written.
D3DVECTOR* BoundingBox::get_center(D3DVECTOR* out) const {
  out->x = (min.x + max.x) * 0.5f;
  out->y = (min.y + max.y) * 0.5f;
  out->z = (min.z + max.z) * 0.5f;
  return out;
}

bool BoundingSphere::contains_point(const D3DVECTOR& p) const {
  return length(D3DVECTOR{p.x - center.x, p.y - center.y, p.z - center.z}) <= radius;
}

bool BoundingSphere::overlaps(const BoundingSphere* other) const {
  const D3DVECTOR d{center.x - other->center.x, center.y - other->center.y, center.z - other->center.z};
  // Touching counts: radii 2 and 3 overlap at distance 5.
  return length(d) <= radius + other->radius;
}

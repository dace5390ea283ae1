// Overlap tests of a sector column: an upright cylinder cut down to the part in front of two
// planes.
#include <cmath>

#include "Engine/ar3d/Collision.h"

namespace {

float value_at(const PlaneEquation& p, float x, float y, float z) { return p.a * x + p.b * y + p.c * z + p.d; }

// Where the plane's line at height z meets the column's rim circle, on the kept side of the
// other plane. False when there is no such point.
bool rim_corner(float* cx, float* cy, const SectorColumn& s, const PlaneEquation& plane, const PlaneEquation& other,
                float z) {
  const float a = plane.a, b = plane.b, d = plane.c * z + plane.d;
  const float ox = s.center.x, oy = s.center.y, r = s.radius;
  float r1 = 0.0f, r2 = 0.0f;
  float xs[2], ys[2];
  short n;
  if (std::fabs(b) < std::fabs(a)) {
    // x = k y + m
    const float k = -b / a, m = -d / a - ox;
    n = solve_quadratic(&r1, &r2, k * k + 1.0f, 2.0f * (k * m - oy), m * m + oy * oy - r * r);
    ys[0] = r1;
    ys[1] = r2;
    xs[0] = k * r1 - d / a;
    xs[1] = k * r2 - d / a;
  } else if (b != 0.0f) {
    // y = k x + m
    const float k = -a / b, m = -d / b - oy;
    n = solve_quadratic(&r1, &r2, k * k + 1.0f, 2.0f * (k * m - ox), m * m + ox * ox - r * r);
    xs[0] = r1;
    xs[1] = r2;
    ys[0] = k * r1 - d / b;
    ys[1] = k * r2 - d / b;
  } else {
    return false;  // a level plane has no line in the ground plane
  }
  for (int i = 0; i < n; ++i) {
    if (value_at(other, xs[i], ys[i], z) >= 0.0f) {
      *cx = xs[i];
      *cy = ys[i];
      return true;
    }
  }
  return false;
}

struct Polygon {
  Point2D p[16];
  int n = 0;
};

// Keeps the part of the polygon where a x + b y + d >= 0. False when nothing is left.
bool clip_polygon(Polygon* poly, const PlaneEquation& plane) {
  const int n = poly->n;
  bool inside[16];
  int outside = 0;
  for (int i = 0; i < n; ++i) {
    inside[i] = !(plane.a * poly->p[i].x + plane.b * poly->p[i].y + plane.d < 0.0f);
    if (!inside[i]) ++outside;
  }
  if (outside == n) return false;
  if (outside == 0) return true;
  auto crossing = [&](Point2D from, Point2D to, Polygon* out) {
    float x, y;
    const float ea = to.y - from.y, eb = from.x - to.x, ec = (to.x - from.x) * from.y - (to.y - from.y) * from.x;
    if (out->n < 16 && solve_linear_2x2(&x, &y, plane.a, plane.b, plane.d, ea, eb, ec)) out->p[out->n++] = {x, y};
  };
  Polygon out;
  for (int i = 0; i < n; ++i) {
    if (inside[i]) {
      if (out.n < 16) out.p[out.n++] = poly->p[i];
      continue;
    }
    const int prev = (i + n - 1) % n, next = (i + 1) % n;
    if (inside[prev]) crossing(poly->p[prev], poly->p[i], &out);
    if (inside[next]) crossing(poly->p[i], poly->p[next], &out);
  }
  *poly = out;
  return poly->n > 0;
}

float segment_distance_sq(Point2D a, Point2D b, float x, float y) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  float t = 0.0f;
  if (len2 > 0.0f) {
    t = ((x - a.x) * dx + (y - a.y) * dy) / len2;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  }
  const float px = a.x + dx * t - x, py = a.y + dy * t - y;
  return px * px + py * py;
}

}  // namespace

bool sector_column_overlaps_cylinder(SectorColumn s, Cylinder c) {
  const float va = value_at(s.planeA, c.center.x, c.center.y, c.center.z);
  if (!(va + c.radius >= 0.0f)) return false;
  const float vb = value_at(s.planeB, c.center.x, c.center.y, c.center.z);
  if (!(vb + c.radius >= 0.0f)) return false;
  const float dx = s.center.x - c.center.x, dy = s.center.y - c.center.y;
  const float d2 = dx * dx + dy * dy;
  const float reach = s.radius + c.radius;
  if (d2 > reach * reach) return false;
  if (s.radius * s.radius < d2) {
    const PlaneEquation* planes[2] = {&s.planeA, &s.planeB};
    const bool needs[2] = {va <= 0.0f, vb <= 0.0f};
    for (int i = 0; i < 2; ++i) {
      float kx, ky;
      if (!needs[i] || !rim_corner(&kx, &ky, s, *planes[i], *planes[1 - i], c.center.z)) continue;
      const float ex = kx - c.center.x, ey = ky - c.center.y;
      if (c.radius * c.radius < ex * ex + ey * ey) return false;
    }
  }
  const float s_lo = s.center.z - s.height * 0.5f, s_hi = s.center.z + s.height * 0.5f;
  const float c_lo = c.center.z - c.height * 0.5f, c_hi = c.center.z + c.height * 0.5f;
  return s_lo <= c_hi && c_lo <= s_hi;
}

bool sector_column_overlaps_sphere(SectorColumn s, BoundingSphere b) {
  float section;
  if (!sphere_section_in_heights(&section, b, s.center.z - s.height * 0.5f, s.center.z + s.height * 0.5f, true))
    return false;
  if (!(value_at(s.planeA, b.center.x, b.center.y, b.center.z) + section >= 0.0f)) return false;
  if (!(value_at(s.planeB, b.center.x, b.center.y, b.center.z) + section >= 0.0f)) return false;
  const float dx = s.center.x - b.center.x, dy = s.center.y - b.center.y;
  const float reach = s.radius + section;
  return dx * dx + dy * dy <= reach * reach;
}

bool sector_overlaps_box_footprint(SectorColumn s, D3DVECTOR min, D3DVECTOR max) {
  const float cx = s.center.x, cy = s.center.y, r = s.radius;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return false;
  const float va = s.planeA.a * cx + s.planeA.b * cy + s.planeA.d;
  const float vb = s.planeB.a * cx + s.planeB.b * cy + s.planeB.d;
  if (!(va >= -r) || !(vb >= -r)) return false;
  Polygon poly;
  poly.p[0] = {min.x, min.y};
  poly.p[1] = {min.x, max.y};
  poly.p[2] = {max.x, max.y};
  poly.p[3] = {max.x, min.y};
  poly.n = 4;
  if (!(va > r) && !clip_polygon(&poly, s.planeA)) return false;
  if (!(vb > r) && !clip_polygon(&poly, s.planeB)) return false;

  // Clipping can leave repeated points; an edge of no length has no side.
  Polygon clean;
  for (int i = 0; i < poly.n; ++i) {
    const Point2D& p = poly.p[i];
    if (clean.n > 0 && p.x == clean.p[clean.n - 1].x && p.y == clean.p[clean.n - 1].y) continue;
    clean.p[clean.n++] = p;
  }
  while (clean.n > 1 && clean.p[0].x == clean.p[clean.n - 1].x && clean.p[0].y == clean.p[clean.n - 1].y) --clean.n;

  bool outside = clean.n < 3;
  for (int i = 0; i < clean.n && clean.n >= 3; ++i) {
    const Point2D& p = clean.p[i];
    const Point2D& q = clean.p[(i + 1) % clean.n];
    const float ea = q.y - p.y, eb = p.x - q.x, ec = (q.x - p.x) * p.y - (q.y - p.y) * p.x;
    const float dist = (ea * cx + eb * cy + ec) / std::sqrt(eb * eb + ea * ea);
    if (dist < -r) return false;
    if (dist < 0.0f) outside = true;
  }
  if (!outside) return true;
  // The centre lies outside: the circle reaches the polygon when its nearest edge point is
  // within the radius. A corner between two sides the centre lies beyond is not always the
  // nearest point: at a blunt corner the nearest point can lie on one of the sides.
  for (int i = 0; i < clean.n; ++i) {
    if (segment_distance_sq(clean.p[i], clean.p[(i + 1) % clean.n], cx, cy) <= r * r) return true;
  }
  return false;
}

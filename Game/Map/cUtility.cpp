/*
 * Does the distance, direction and angle arithmetic of the map grid and converts between screen
 * and world positions through main_view. The constructor fills a table of whole square roots,
 * which GetGridDistance reads for small squared distances before it falls back to a floating root.
 * GetGridBounds asks the map system for the current size on each call. The direction, angle,
 * rotation and projection functions are static and use no state of the object.
 */
#include "Game/Map/cUtility.h"

#include <cmath>
#include <limits>

#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/View.h"
#include "Game/Map/cMapSystem.h"

namespace {
constexpr double kDegreesPerRadian = 57.29578;
}

cUtility::cUtility() {
  for (int n = 0; n < kRootTableSize; ++n) {
    uint16_t r = static_cast<uint16_t>(std::sqrt(static_cast<double>(n)));
    // Guard the floating root against rounding at perfect squares.
    while (static_cast<int>(r) * r > n) --r;
    while (static_cast<int>(r + 1) * (r + 1) <= n) ++r;
    m_roots[n] = r;
  }
}

// Both corners are inclusive: x = 3 with radius = 5 on a map 100 cells wide gives 0 to 8. Without
// a map the sizes are -1, so high is at most -2 and a loop from low to high runs no times.
void cUtility::GetGridBounds(int16_t x, int16_t y, int16_t radius, GridPos* low, GridPos* high) const {
  const cMapSystem* map = cMapSystem::GetInstance();
  const int width = map ? map->m_width : -1;
  const int height = map ? map->m_height : -1;
  if (low)
    *low =
        GridPos(x < radius ? 0 : static_cast<int16_t>(x - radius), y < radius ? 0 : static_cast<int16_t>(y - radius));
  if (high) {
    const int hx = x + radius, hy = y + radius;
    *high = GridPos(static_cast<int16_t>(hx < width - 1 ? hx : width - 1),
                    static_cast<int16_t>(hy < height - 1 ? hy : height - 1));
  }
}

int16_t cUtility::GetGridDistance(GridPos a, GridPos b) const {
  const int64_t dx = static_cast<int64_t>(a.x) - b.x;
  const int64_t dy = static_cast<int64_t>(a.y) - b.y;
  const int64_t n = dx * dx + dy * dy;
  // Offsets of 3 and 4 cells give n = 25, and the table answers 5 without a floating root.
  if (n < kRootTableSize) return static_cast<int16_t>(m_roots[n]);
  if (n > std::numeric_limits<int32_t>::max()) return -1;
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  // Only cells far off the map are this far apart; the distance has no 16-bit value.
  if (r > std::numeric_limits<int16_t>::max()) return -1;
  return static_cast<int16_t>(r);
}

int16_t cUtility::GetDirection(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x2 > x1) return y2 > y1 ? 45 : (y2 == y1 ? 0 : 315);
  if (x2 < x1) return y2 > y1 ? 135 : (y2 == y1 ? 180 : 225);
  return y2 > y1 ? 90 : 270;
}

float cUtility::GetAngle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Level and upright pairs get exact values without the rounding of atan2. Equal cells pass this
  // first test and give 0, unlike the 270 of GetDirection.
  if (y1 == y2) return x2 < x1 ? 180.0f : 0.0f;
  if (x1 == x2) return y1 < y2 ? 90.0f : 270.0f;
  float angle =
      static_cast<float>(std::atan2(static_cast<double>(y2 - y1), static_cast<double>(x2 - x1)) * kDegreesPerRadian);
  // atan2 is negative for the lower half turn: from (0, 0) to (1, -1) it gives about -45, which
  // becomes 315.
  if (angle < 0.0f) angle += 360.0f;
  return angle;
}

float cUtility::GetAngleF(float x1, float y1, float x2, float y2) {
  float angle =
      static_cast<float>(std::atan2(static_cast<double>(y2 - y1), static_cast<double>(x2 - x1)) * kDegreesPerRadian);
  if (angle < 0.0f) angle += 360.0f;
  return angle;
}

void cUtility::RotateVector(D3DVECTOR* out, const D3DVECTOR& v, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  const D3DVECTOR in = v;  // out may be v
  out->x = c * in.x - s * in.y;
  out->y = s * in.x + c * in.y;
  out->z = in.z;
}

bool cUtility::WorldToScreen(float x, float y, float z, int* screenX, int* screenY) {
  if (!main_view.can_render()) return false;
  const D3DVECTOR p{x, y, z};
  int sx = 0, sy = 0;
  float depth = 0.0f;
  if (!main_view.project_point(&p, &sx, &sy, &depth)) return false;
  if (screenX) *screenX = sx;
  if (screenY) *screenY = sy;
  return depth > 0.0f;
}

bool cUtility::ScreenToWorld(int screenX, int screenY, float nearPoint[4], float farPoint[4]) {
  if (!main_view.can_render()) return false;
  LineSegment ray;
  main_view.unproject(screenX, screenY, &ray);
  const float n[3] = {ray.start.x, ray.start.y, ray.start.z}, f[3] = {ray.end.x, ray.end.y, ray.end.z};
  for (int i = 0; i < 3; ++i) {
    nearPoint[i] = n[i];
    farPoint[i] = f[i];
  }
  nearPoint[3] = farPoint[3] = 1.0f;
  return true;
}

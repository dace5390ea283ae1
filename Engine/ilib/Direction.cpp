/*
 * Turns the offset between two points into a facing number by comparing horizontal and vertical
 * distances scaled by small integer factors, so no division or trigonometry is needed. Differences
 * and products are computed in unsigned 32-bit values, because signed overflow would be undefined
 * behaviour.
 */
#include "Engine/ilib/Direction.h"

namespace {

// 32-bit wrapping arithmetic, as the facing code has always computed it.
uint32_t abs_diff(int32_t a, int32_t b) {
  uint32_t d = static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
  return static_cast<int32_t>(d) < 0 ? 0u - d : d;
}

int32_t wrap_sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t wrap_mul(int32_t a, int32_t k) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(k));
}

}  // namespace

int direction8(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x1 == x0) return y1 > y0 ? 4 : 0;
  uint32_t dx = abs_diff(x0, x1);
  uint32_t dy = abs_diff(y0, y1);
  uint32_t m = dx > dy ? dx : dy;
  // An axis wins when the other distance is at most half the larger one: offset (10, 5) gives 2,
  // while (10, 6) is diagonal and gives 3.
  bool vertical = 2u * dx <= m;
  bool horizontal = 2u * dy <= m;
  if (x1 < x0) {
    if (y1 > y0) return vertical ? 4 : horizontal ? 6 : 5;
    return vertical ? 0 : horizontal ? 6 : 7;
  }
  if (y1 > y0) return vertical ? 4 : horizontal ? 2 : 3;
  return vertical ? 0 : horizontal ? 2 : 1;
}

// A direction leans off its main axis once the small component reaches a fifth
// of the large one.
int direction16(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t sx = wrap_sub(x1, x0);
  int32_t sy = wrap_sub(y1, y0);
  int32_t ax = sx < 0 ? wrap_sub(0, sx) : sx;
  int32_t ay = sy < 0 ? wrap_sub(0, sy) : sy;
  // A 3:2 ratio picks the main axis, then the factor 5 tests the lean: offset (1, -5) gives 8, (1,
  // -6) gives 0. Coincident points give 8, as 0 <= 0 passes.
  if (wrap_mul(ay, 2) >= wrap_mul(ax, 3)) {
    if (sy <= 0) {
      if (wrap_mul(sx, -5) <= sy) return 8;
      if (wrap_mul(sx, 5) <= sy) return 15;
      return 0;
    }
    if (wrap_mul(sx, 5) >= sy) return 11;
    if (wrap_mul(sx, -5) >= sy) return 12;
    return 4;
  }
  if (wrap_mul(ax, 2) >= wrap_mul(ay, 3)) {
    if (sx <= 0) {
      if (wrap_mul(sy, -5) <= sx) return 13;
      if (wrap_mul(sy, 5) <= sx) return 14;
      return 6;
    }
    if (wrap_mul(sy, 5) >= sx) return 10;
    if (wrap_mul(sy, -5) >= sx) return 9;
    return 2;
  }
  if (sx > 0) return sy > 0 ? 3 : 1;
  return sy > 0 ? 5 : 7;
}

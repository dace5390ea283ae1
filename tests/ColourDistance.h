// How far apart two colours are, for tests that compare decoded or drawn pixels with what they
// should be within a tolerance.
#pragma once

#include <cstdint>
#include <cstdlib>

// The largest difference of the three colour channels (alpha left out).
inline int colour_distance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    if (d > worst) worst = d;
  }
  return worst;
}

// Bounding boxes the engine tests cull, collide and sweep.
#pragma once

#include "Engine/ar3d/BoundingBox.h"

// A box from its corners, its centre between them.
inline BoundingBox box(float x0, float y0, float z0, float x1, float y1, float z1) {
  return BoundingBox{{x0, y0, z0}, {x1, y1, z1}, {(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2}};
}

// A box from its corners, its centre left at the origin: the overlap tests and sweeps read the
// corners alone.
inline BoundingBox box(D3DVECTOR lo, D3DVECTOR hi) { return BoundingBox{lo, hi, {0, 0, 0}}; }

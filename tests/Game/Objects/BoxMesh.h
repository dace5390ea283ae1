// The model the building damage tests and benchmark give their buildings.
#pragma once

#include <cstdint>
#include <cstring>

#include "Engine/ar3d/Plane.h"

// A mesh of eight vertices in layout 1, at the corners of a box 20 wide and 30 high standing on
// the origin. Null when the plane cannot be set up.
inline Plane* BoxMesh() {
  Plane* p = new Plane();
  p->init(1, 0);
  if (!p->setup(8, 1, 1, 1)) {
    p->destroy();
    delete p;
    return nullptr;
  }
  int stride = 0;
  auto* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  for (int i = 0; i < 8; ++i) {
    const float c[3] = {i & 1 ? 10.0f : -10.0f, i & 2 ? 10.0f : -10.0f, i & 4 ? 30.0f : 0.0f};
    std::memset(v + i * stride, 0, stride);
    std::memcpy(v + i * stride, c, sizeof c);
  }
  return p;
}

// A glowing square of 40 units across, facing the default camera from the origin, as a model
// file makes it: drawn in layer 1, and again in the glow layer 3 with the glow's modes, which the
// glow's mask pass draws. The caller owns the plane.
#pragma once

#include <cstring>

#include "Engine/ar3d/Plane.h"

inline Plane* GlowingQuad() {
  Plane* p = new Plane();
  p->init(1, 0);
  p->setup(4, 4, 2, 1);
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  const float corners[4][3] = {{0, -20, -20}, {0, 20, -20}, {0, 20, 20}, {0, -20, 20}};
  for (int i = 0; i < 4; ++i) {
    std::memset(v + i * stride, 0, static_cast<size_t>(stride));
    std::memcpy(v + i * stride, corners[i], sizeof corners[i]);
  }
  for (uint16_t m = 0; m < 2; ++m) {
    p->set_triangle(2 * m, m, 0, 1, 2);
    p->set_triangle(2 * m + 1, m, 0, 2, 3);
    PlaneMaterial& mat = p->materials[m];
    mat.init();
    mat.raster_state = 2;  // no culling
    mat.render_layer = m == 0 ? 1 : 3;
    if (m == 1) {
      mat.render_mode = 46;
      mat.texture_mode = 58;
      mat.glow_pass = 1;
    }
  }
  p->glow = 1;
  p->mark_dirty(0xFFFFFFFFu);
  p->group_by_material(true);
  return p;
}

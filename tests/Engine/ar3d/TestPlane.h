// Planes the drawing and batching tests build by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/ar3d/Plane.h"

// A plane of n zeroed vertices with one triangle per entry of `materials` over vertices
// (k, k + 1, k + 2) mod n, and material_count materials whose diffuse colours differ.
inline Plane* make_test_plane(int32_t n, const std::vector<uint16_t>& materials, int32_t material_count,
                              uint8_t buffer_mode = 0, int8_t type = 1, int32_t frames = 1) {
  Plane* p = new Plane();
  p->init(type, buffer_mode);
  EXPECT_TRUE(p->setup(n, static_cast<int32_t>(materials.size()), material_count, frames));
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  std::memset(v, 0, static_cast<size_t>(n) * stride);
  int32_t k = 0;
  for (uint16_t m : materials) {
    p->set_triangle(k, m, static_cast<uint16_t>(k % n), static_cast<uint16_t>((k + 1) % n),
                    static_cast<uint16_t>((k + 2) % n));
    ++k;
  }
  for (int32_t m = 0; m < material_count; ++m) p->materials[m].diffuse = 0xFF000000u + static_cast<uint32_t>(m);
  return p;
}

// Planes deleted at the end of a case.
struct TestPlanes {
  std::vector<Plane*> list;
  Plane* add(Plane* p) {
    list.push_back(p);
    return p;
  }
  ~TestPlanes() {
    for (Plane* p : list) plane_delete(p);
  }
};

// Planes the rendering benchmarks build their scenes from: what they measure is the scene,
// cull, queue and draw work, so the geometry is plain and the same everywhere.
#pragma once

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TextureBase.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

// A quad of zeroed vertices in two triangles, the cheapest plane a scene object can carry.
inline Plane* quad_plane() {
  Plane* p = new Plane();
  p->init(1, 0);
  p->setup(4, 2, 1, 1);
  std::memset(p->get_vertices(nullptr), 0, 4 * 36);
  p->set_triangle(0, 0, 0, 1, 2);
  p->set_triangle(1, 0, 0, 2, 3);
  return p;
}

// A field of `count` scene objects carrying quads, in rows of `per_row` boxes `spacing` apart,
// each `size` wide and `height` high; the quads cast shadows from `cast_level` on.
inline void add_quad_field(Scene& scene, int count, int per_row, float spacing, float size, float height,
                           int32_t cast_level) {
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i % per_row) * spacing, y = static_cast<float>(i / per_row) * spacing;
    const BoundingBox b{{x, y, 0}, {x + size, y + size, height}, {x + size / 2, y + size / 2, height / 2}};
    SceneObject* o = scene.add_object();
    o->reset(&b);
    Plane* quad = quad_plane();
    quad->shadow_cast_level = cast_level;
    o->set_plane(quad);
  }
}

// A map prop: 24 vertices filled from seed and 12 triangles in kPropMaterials groups of four;
// the caller gives the materials their looks and then groups the plane by material.
constexpr int kPropMaterials = 3;
inline Plane* prop_plane(int seed, uint8_t buffer_mode) {
  Plane* p = new Plane();
  p->init(1, buffer_mode);
  p->setup(24, 12, kPropMaterials, 1);
  std::memset(p->vertices, seed & 0xFF, 24 * 36);
  for (int k = 0; k < 12; ++k)
    p->set_triangle(k, static_cast<uint16_t>(k / 4), static_cast<uint16_t>(2 * k), static_cast<uint16_t>(2 * k + 1),
                    static_cast<uint16_t>((2 * k + 2) % 24));
  return p;
}

// Small managed textures for the props' materials to share.
inline void make_textures(IDirect3DDevice9* device, TextureBase* textures, int count) {
  for (int t = 0; t < count; ++t) {
    IDirect3DTexture9* d3d_texture = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &d3d_texture, nullptr);
    textures[t].base_texture = d3d_texture;
  }
}

// Deletes the props; their materials' textures belong to the caller, so they are let go first.
inline void delete_props(std::vector<Plane*>& planes) {
  for (Plane* p : planes) {
    for (int m = 0; m < p->material_count; ++m)
      for (TextureBase*& t : p->materials[m].textures) t = nullptr;
    plane_delete(p);
  }
  planes.clear();
}

}  // namespace bench

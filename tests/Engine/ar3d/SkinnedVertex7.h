// A vertex of layout 7 as the mesh reader writes it and the skinning shaders read it: two bones,
// each with the vertex's position and normal in its own space.
#pragma once

#include "Platform/d3d9/D3D9.h"

#include <cstdint>

#pragma pack(push, 1)
struct SkinnedVertex {
  float position[2][3];
  float normal[2][3];
  uint16_t bone_register[2];  // bone index x 3: the first of the bone's three matrix registers
  float weight[2];
  D3DCOLOR diffuse;
  float uv0[2];
};
#pragma pack(pop)
static_assert(sizeof(SkinnedVertex) == 72, "vertex type 7 is 72 bytes");

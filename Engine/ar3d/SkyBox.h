// The box drawn around the camera as the sky: a plane of layout 3 (position, colour, 3-component
// texture coordinate), textured either with one cube map or with one 2D texture per face.
#pragma once

#include "Engine/ar3d/Plane.h"

struct SkyBox : Plane {
  uint8_t cube;
  float size;  // half the edge length

  SkyBox();
  void setup(uint8_t cube_map);
  // Appends a box: 8 vertices and 12 triangles of first_material with a cube map, else the
  // faces whose bits are set in faces (bit f: face f), the k-th face added using
  // first_material + k. False, adding nothing, when the plane has no room left.
  bool build(float half_size, int32_t first_material, uint32_t faces);
  void free_contents() { Plane::free_contents(); }
  void destroy();
};

// Turns the four points by the Euler angles (a, b, c), the rotation scaled by scale.
void quad_rotate(D3DVECTOR points[4], float a, float b, float c, float scale);
void quad_translate(D3DVECTOR points[4], const D3DVECTOR& offset);

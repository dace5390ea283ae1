// Presentation parameters of the small windowed device most device tests draw on, and the
// projection that draws on it pixel for pixel.
#pragma once

#include "Platform/d3d9/D3D9.h"

#include <cstring>

inline D3DPRESENT_PARAMETERS windowed_present(UINT width, UINT height, bool depth = false) {
  D3DPRESENT_PARAMETERS pp;
  std::memset(&pp, 0, sizeof(pp));
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.Windowed = TRUE;
  if (depth) {
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  }
  return pp;
}

// Orthographic, left-handed: one unit a pixel of a square target `size` pixels across, origin in
// the middle, y up the screen, depth 0 .. `depth`.
inline D3DMATRIX pixel_ortho(UINT size, float depth) {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof(m));
  m._11 = 2.0f / size;
  m._22 = 2.0f / size;
  m._33 = 1.0f / depth;
  m._44 = 1.0f;
  return m;
}

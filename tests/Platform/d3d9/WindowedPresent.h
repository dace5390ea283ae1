// Presentation parameters of the small windowed device most device tests draw on.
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

// Reads a square A8R8G8B8 render target back to memory, row by row, for the tests that compare
// what the GL backend drew.
#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/d3d9/D3D9.h"

inline std::vector<D3DCOLOR> target_pixels(IDirect3DDevice9* device, IDirect3DSurface9* target, UINT size) {
  std::vector<D3DCOLOR> out;
  IDirect3DSurface9* copy = nullptr;
  EXPECT_EQ(device->CreateOffscreenPlainSurface(size, size, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
            D3D_OK);
  if (!copy) return out;
  EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
  D3DLOCKED_RECT lr;
  if (copy->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    out.resize(static_cast<size_t>(size) * size);
    for (UINT y = 0; y < size; ++y)
      std::memcpy(&out[static_cast<size_t>(y) * size], static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, size * 4);
    copy->UnlockRect();
  }
  copy->Release();
  return out;
}

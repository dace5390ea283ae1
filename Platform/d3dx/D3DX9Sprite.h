// Sprites of our D3DX layer: textured screen rectangles collected between Begin and End
// and drawn in batches, one draw per run of the same texture.
//
// Draws are placed in screen pixels: the rectangle's corners, less the centre, plus the
// position, go through the sprite transform (as row vectors) and are drawn as pre-
// transformed vertices, moved half a pixel so that texels land on pixels. Begin sets the
// render state a sprite needs (alpha blending and alpha test with ALPHABLEND; no depth,
// culling, lighting or fog; texture times vertex colour on stage 0, clamped linear
// sampling) and End puts back what was there, unless DONOTSAVESTATE or
// DONOTMODIFY_RENDERSTATE say otherwise. Sprites are drawn in the order they were given,
// or sorted by texture or depth as the flags ask. Object-space and billboard sprites are
// not offered: Begin refuses those flags.
#pragma once

#include "Platform/d3dx/D3DX9Core.h"
#include "Platform/d3dx/D3DX9Math.h"

#define D3DXSPRITE_DONOTSAVESTATE (1 << 0)
#define D3DXSPRITE_DONOTMODIFY_RENDERSTATE (1 << 1)
#define D3DXSPRITE_OBJECTSPACE (1 << 2)
#define D3DXSPRITE_BILLBOARD (1 << 3)
#define D3DXSPRITE_ALPHABLEND (1 << 4)
#define D3DXSPRITE_SORT_TEXTURE (1 << 5)
#define D3DXSPRITE_SORT_DEPTH_FRONTTOBACK (1 << 6)
#define D3DXSPRITE_SORT_DEPTH_BACKTOFRONT (1 << 7)

class ID3DXSprite : public IDirect3DObject9 {
public:
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  virtual HRESULT GetTransform(D3DXMATRIX* transform) = 0;
  // Applies to the draws that follow.
  virtual HRESULT SetTransform(const D3DXMATRIX* transform) = 0;
  virtual HRESULT Begin(DWORD flags) = 0;
  // Source rectangle null: the whole texture; centre and position null: the origin.
  virtual HRESULT Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* center,
                       const D3DXVECTOR3* position, D3DCOLOR color) = 0;
  virtual HRESULT Flush() = 0;
  virtual HRESULT End() = 0;
};
typedef ID3DXSprite* LPD3DXSPRITE;

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);

// What every kind over one 2D Direct3D texture shares (images, bump maps, render and depth
// targets): the texture and its own reference, the memory and alpha queries over it, and how a
// texture made by Direct3D or elsewhere is taken in.
#pragma once

#include "Engine/ar3d/TextureBase.h"

class Texture2DBase : public TextureBase {
public:
  IDirect3DTexture9* texture = nullptr;  // the same object as base_texture; its own reference

  ~Texture2DBase() override;
  uint32_t get_memory_size() override;
  int32_t get_alpha_kind() override;
  int32_t get_alpha_bits() override;

  // Attaches a texture made elsewhere, taking a reference of its own; its level-0 description
  // must be readable.
  void adopt(IDirect3DTexture9* made, int32_t creation_kind);

protected:
  // A new texture in place of the one held (released), or a refusal through
  // texture_creation_failed. 1 when made.
  int make(int32_t w, int32_t h, int32_t level_count, DWORD usage, D3DFORMAT format, D3DPOOL pool,
           int32_t creation_kind);
};

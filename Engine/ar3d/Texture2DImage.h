// A 2D texture read from a file or created empty, in any pool.
#pragma once

#include "Engine/ar3d/TextureBase.h"

class Texture2DImage : public TextureBase {
public:
  IDirect3DTexture9* texture = nullptr;  // the same object as base_texture; its own reference

  ~Texture2DImage() override;
  uint32_t get_memory_size() override;
  int32_t get_alpha_kind() override;
  int32_t get_alpha_bits() override;

  // `format_code` is the engine's format code; `pool` and `usage` are Direct3D's. 1 when made.
  int create(int32_t w, int32_t h, int32_t level_count, int32_t format_code, int32_t pool, int32_t usage);
  // Attaches a texture made elsewhere, taking a reference of its own.
  void adopt(IDirect3DTexture9* made, int32_t creation_kind);
};

// Shared by every 2D-like kind: takes a reference on `made` into `slot` and gives the base its
// interface and size; the level-0 description must be readable.
void adopt_2d(TextureBase* owner, IDirect3DTexture9** slot, IDirect3DTexture9* made, int32_t creation_kind);

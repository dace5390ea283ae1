// A cube texture, read from a file or created empty.
#pragma once

#include "Engine/ar3d/TextureBase.h"

class TextureCube : public TextureBase {
public:
  IDirect3DCubeTexture9* texture = nullptr;  // the same object as base_texture; its own reference

  ~TextureCube() override;
  uint32_t get_memory_size() override;
  int32_t get_alpha_kind() override;
  int32_t get_alpha_bits() override;

  int create(int32_t size, int32_t level_count);
  void adopt(IDirect3DCubeTexture9* made, int32_t creation_kind);
};

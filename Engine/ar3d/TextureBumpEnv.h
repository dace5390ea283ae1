// A du/dv bump texture, built from a height map or created empty.
#pragma once

#include "Engine/ar3d/Texture2DBase.h"

class TextureBumpEnv : public Texture2DBase {
public:
  int create(int32_t w, int32_t h, int32_t level_count, int32_t format_code);
  // A new V8U8 texture of the height map's size and levels (one reference for the caller), or
  // null when none can be made. The height is the first byte of each source texel; a map whose
  // format has no such byte is refused.
  static void build_from_height_map(IDirect3DTexture9* source, IDirect3DTexture9** out);
};

/*
 * Creates a 2D texture by translating the engine's format code and leaving the rest to the shared
 * make.
 */
#include "Engine/ar3d/Texture2DImage.h"

#include "Engine/ar3d/RenderDevice.h"

int Texture2DImage::create(int32_t w, int32_t h, int32_t level_count, int32_t format_code, int32_t pool,
                           int32_t usage) {
  return make(w, h, level_count, static_cast<DWORD>(usage), code_to_format(format_code), static_cast<D3DPOOL>(pool),
              TEXTURE_KIND_2D);
}

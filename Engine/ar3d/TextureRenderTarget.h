// A colour texture the engine renders into (glow, HDR, reflections, shadow maps). It lives in
// the default pool, so it gives up its Direct3D texture before a device reset and builds an
// identical one after it; the new one is cleared to opaque black, since what was drawn into
// the old one is lost.
#pragma once

#include "Engine/ar3d/TextureDefaultPool.h"

class TextureRenderTarget : public TextureDefaultPool {
public:
  // A requested format 0 stands for the back-buffer format.
  TextureRenderTarget();
  // Format kinds 0 (the back-buffer format in force now) to 9; any other kind makes nothing
  // and gives 0.
  int create_with_kind(int32_t w, int32_t h, int32_t level_count, int32_t format_kind);
  int restore() override;
};

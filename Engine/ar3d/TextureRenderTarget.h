// A colour texture the engine renders into (glow, HDR, reflections, shadow maps). It lives in
// the default pool, so it gives up its Direct3D texture before a device reset and builds an
// identical one after it; the new one is cleared to opaque black, since what was drawn into
// the old one is lost.
#pragma once

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TextureBase.h"

class TextureRenderTarget : public TextureBase {
public:
  IDirect3DTexture9* texture = nullptr;
  D3DFORMAT requested_format = D3DFMT_UNKNOWN;  // as given; 0 = the back-buffer format
  ResetListener reset_listener;

  TextureRenderTarget();
  ~TextureRenderTarget() override;
  uint32_t get_memory_size() override;
  int32_t get_alpha_kind() override;
  int32_t get_alpha_bits() override;

  int create(int32_t w, int32_t h, int32_t level_count, D3DFORMAT format);
  // Format kinds 0 (the back-buffer format in force now) to 9; any other kind makes nothing
  // and gives 0.
  int create_with_kind(int32_t w, int32_t h, int32_t level_count, int32_t format_kind);
  void adopt(IDirect3DTexture9* made, int32_t creation_kind);
  static void on_device_reset(uintptr_t self, int mode, int32_t value);
  int restore();
};

// What a format 0 stands for when a default-pool texture is made again after a reset: the
// device's format in force then, as at its creation.
D3DFORMAT render_target_format(D3DFORMAT requested);
D3DFORMAT depth_stencil_format(D3DFORMAT requested);

// The two default-pool kinds share their life around a reset: made into the owner's slot
// (what was there released) or refused through texture_creation_failed, and given up before
// the reset.
int make_default_pool_texture(TextureBase* owner, IDirect3DTexture9** slot, int32_t w, int32_t h, int32_t levels,
                              DWORD usage, D3DFORMAT format, int32_t creation_kind);
void drop_default_pool_texture(TextureBase* owner, IDirect3DTexture9** slot);

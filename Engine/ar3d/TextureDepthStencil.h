// A depth texture the engine renders into (shadow maps); a default-pool texture that is
// released before a device reset and made again after it.
#pragma once

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TextureBase.h"

class TextureDepthStencil : public TextureBase {
public:
  IDirect3DTexture9* texture = nullptr;
  D3DFORMAT requested_format = D3DFMT_UNKNOWN;  // as given; 0 = the device's depth format
  ResetListener reset_listener;

  TextureDepthStencil();
  ~TextureDepthStencil() override;
  uint32_t get_memory_size() override;
  int32_t get_alpha_kind() override;
  int32_t get_alpha_bits() override;

  int create(int32_t w, int32_t h, int32_t level_count, D3DFORMAT format);
  void adopt(IDirect3DTexture9* made, int32_t creation_kind);
  static void on_device_reset(uintptr_t self, int mode, int32_t value);
  int restore();
};

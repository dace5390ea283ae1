// The life render and depth targets share: a default-pool texture, given up before a device
// reset and made again after it with the format it was asked for.
#pragma once

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Texture2DBase.h"

class TextureDefaultPool : public Texture2DBase {
public:
  D3DFORMAT requested_format = D3DFMT_UNKNOWN;  // as given; 0 = the device's format in force
  ResetListener reset_listener;

  ~TextureDefaultPool() override;

  int create(int32_t w, int32_t h, int32_t level_count, D3DFORMAT format);
  void adopt(IDirect3DTexture9* made, int32_t creation_kind);
  static void on_device_reset(uintptr_t self, int mode, int32_t value);
  // Makes the texture again at its size, levels and format (after a reset). 1 when made.
  virtual int restore();

protected:
  // `resolve` gives what a requested format 0 stands for, taken when the texture is made: the
  // device's format in force then, as at its creation.
  TextureDefaultPool(DWORD usage, int32_t creation_kind, D3DFORMAT (*resolve)(D3DFORMAT));

private:
  void listen_for_resets();
  // Before a reset: a default-pool texture must be gone.
  void give_up();

  DWORD usage_;
  int32_t creation_kind_;
  D3DFORMAT (*resolve_)(D3DFORMAT);
};
